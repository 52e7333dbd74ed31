// The invaders' four bombs: waiting, dropping from a random column, falling
// and ending on the first non-black pixel they probe.
#include "game/game.h"
#include "game/geometry.h"
#include "game/sprites.h"
#include "platform/kob_surface.h"
#include "platform/kob_thread.h"

namespace {

void Draw(int16_t surface, int id, int x, int y)
{
    Kob_DrawSprite(surface, game.sheetSurface, id, x, y, KOB_ROP_COPY);
}

// An eraser stamp on the screen and then on the shield surface.
void StampBoth(int x, int y)
{
    Draw(game.screenSurface, SPR_SHOT_ERASE, x, y);
    Draw(game.shieldSurface, SPR_SHOT_ERASE, x, y);
}

bool InCannonZone(int x, int y)
{
    return y >= CANNON_Y && y < CANNON_TOP && x > game.cannonX && x < game.cannonX + CANNON_WIDTH;
}

void TryDrop(Bomb& b)
{
    const int column = Kob_Random(game.colFirst, game.colLast + 1);
    // A column outside the grid (the generator's rare top value) holds nobody.
    const int row = LowestLiveRow(column);
    if (row < 0) {
        b.countdown = 1; // a new column at the next step
        return;
    }
    // 29, not the row pitch: the drop point lies `row` pixels below the cell.
    b.x = static_cast<int16_t>(CELL_WIDTH * column + game.fleetX + CELL_WIDTH / 2);
    b.y = static_cast<int16_t>(game.fleetY - 29 * row);
}

} // namespace

void StepBombs()
{
    for (Bomb& b : game.bombs) {
        if (b.countdown != 0) {
            b.countdown = static_cast<int16_t>(b.countdown - 1);
            if (b.countdown <= 0)
                TryDrop(b);
            continue;
        }
        Draw(game.screenSurface, SPR_SHOT_ERASE, b.x, b.y);
        b.y = static_cast<int16_t>(b.y - BOMB_FALL);
        const int x = b.x;
        const int y = b.y;
        if (Kob_GetPixel(game.shieldSurface, x, y) != 0) {
            b.countdown = game.bombReload;
            // A cross-shaped hole, the same on both surfaces.
            StampBoth(x, y);
            StampBoth(x + 1, y);
            StampBoth(x - 1, y);
            StampBoth(x, y + 2);
            StampBoth(x, y - 4);
            continue;
        }
        if (Kob_GetPixel(game.screenSurface, x, y) != 0) {
            b.countdown = game.bombReload;
            // Only play destroys the cannon; a repaint's step in another state
            // just ends the bomb.
            if (game.playState == PLAY_RUN && InCannonZone(x, y)) {
                CannonHit();
                return;
            }
            continue;
        }
        Draw(game.screenSurface, SPR_SHOT, x, y);
    }
}

void CannonHit()
{
    game.blastFrame = SPR_BLAST_1;
    game.playState = PLAY_DYING;
}
