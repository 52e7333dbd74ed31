// The cannon's shot: placed by the fire key, moved up 8 pixels a tick, and
// ended by the first non-black pixel its six probes find.
#include "game/game.h"
#include "game/game_lock.h"
#include "game/geometry.h"
#include "game/sprites.h"
#include "platform/kob_surface.h"
#include "platform/kob_tone.h"

namespace {

constexpr int SHOT_LAST_Y = 395;
constexpr int MAX_SCORE = 32767;
constexpr int PROBES = 6;

// Probe k's offsets from the shot's corner; k itself, not the offset, is what
// the erosion and the invader's row subtract.
constexpr int PROBE_DX[PROBES] = {0, 1, 0, 1, 0, 1};
constexpr int PROBE_DY[PROBES] = {0, 0, 2, 2, 4, 4};

void Draw(int16_t surface, int id, int x, int y)
{
    Kob_DrawSprite(surface, game.sheetSurface, id, x, y, KOB_ROP_COPY);
}

// The index of the first probe that reads non-black on the surface, or -1.
int FirstProbeHit(int16_t surface)
{
    for (int k = 0; k < PROBES; ++k)
        if (Kob_GetPixel(surface, game.shotX + PROBE_DX[k], game.shotY - PROBE_DY[k]) != 0)
            return k;
    return -1;
}

// 12 eraser stamps, screen then shield surface at each point: a hole 3
// columns wide and 15 rows high on both.
void ErodeShield(int k)
{
    const int y = game.shotY - k;
    for (int j = 0; j <= 1; ++j) {
        const int x = game.shotX + j;
        for (int dy : {0, 5, -5}) {
            Draw(game.screenSurface, SPR_SHOT_ERASE, x, y + dy);
            Draw(game.shieldSurface, SPR_SHOT_ERASE, x, y + dy);
        }
    }
}

// True when a bomb's stored place lies 0..3 pixels above the shot; that bomb
// then waits to drop again and is erased.
bool HitBomb()
{
    for (Bomb& b : game.bombs) {
        if ((b.x == game.shotX || b.x == game.shotX + 1) && b.y - 4 < game.shotY &&
            game.shotY <= b.y) {
            b.countdown = game.bombReload;
            Draw(game.screenSurface, SPR_SHOT_ERASE, b.x, b.y);
            return true;
        }
    }
    return false;
}

void KillInvader(int row, int column)
{
    game.grid[row][column] = SPR_BLANK;
    Draw(game.screenSurface, SPR_BLANK, game.fleetX + CELL_WIDTH * column,
         game.fleetY - CELL_HEIGHT * row);
    game.aliveCount = static_cast<int16_t>(game.aliveCount - 1);
    AddScore(40 - 10 * row);
    SetStepPeriod();
    if (game.aliveCount != 0) {
        ShrinkFleetBounds(static_cast<int16_t>(row), static_cast<int16_t>(column));
        DrawHud();
    } else {
        game.level = static_cast<int16_t>(game.level + 1);
        NewWave();
    }
}

// The invader whose cell the hit point of probe k lies in, if it is live.
void HitInvader(int k)
{
    // Truncating division toward zero, as the original arithmetic does.
    const int16_t column = static_cast<int16_t>((game.shotX - game.fleetX) / CELL_WIDTH);
    const int16_t row =
        static_cast<int16_t>((game.fleetY + CELL_HEIGHT - game.shotY - k) / CELL_HEIGHT);
    if (column < game.colFirst || column > game.colLast)
        return;
    if (row < game.rowFirst || row > game.rowLast)
        return;
    if (game.grid[row][column] == SPR_BLANK)
        return;
    KillInvader(row, column);
}

} // namespace

void AddScore(int points)
{
    const int total = game.score + points;
    game.score = static_cast<int16_t>(total > MAX_SCORE ? MAX_SCORE : total);
}

int FireShot(int, KobPoint*)
{
    GameLock lock(GameMutex());
    if (game.shotY != NO_SHOT)
        return 0;
    // shotX first: the tick never pairs a new shotY with an old shotX.
    game.shotX = static_cast<int16_t>(game.cannonX + CANNON_WIDTH / 2);
    game.shotY = SHOT_START_Y;
    game.shotsFired = static_cast<int16_t>((game.shotsFired + 1) & 15);
    QueueTone(300, 20);
    QueueTone(320, 20);
    QueueTone(340, 20);
    return 0;
}

void StepShot()
{
    if (game.shotY == NO_SHOT)
        return;
    Draw(game.screenSurface, SPR_SHOT_ERASE, game.shotX, game.shotY);
    game.shotY = static_cast<int16_t>(game.shotY + SHOT_STEP);
    if (game.shotY > SHOT_LAST_Y) {
        game.shotY = NO_SHOT; // left the playfield, untested
        return;
    }
    const int shieldProbe = FirstProbeHit(game.shieldSurface);
    if (shieldProbe >= 0) {
        ErodeShield(shieldProbe);
        game.shotY = NO_SHOT;
        return;
    }
    const int k = FirstProbeHit(game.screenSurface);
    if (k < 0) {
        Draw(game.screenSurface, SPR_SHOT, game.shotX, game.shotY);
        return;
    }
    if (game.shotY > SAUCER_Y) {
        // Whatever was seen up here ends the shot; only a flying ship is hit.
        if (game.saucerState == SAUCER_FLYING)
            SaucerHit();
    } else if (!HitBomb()) {
        HitInvader(k);
    }
    // Last of all, so no new shot is placed while a hit is resolved.
    game.shotY = NO_SHOT;
}
