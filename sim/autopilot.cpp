// The built-in player: steps aside from falling bombs, goes for the mystery
// ship while it crosses, otherwise stands under the nearest live column and
// fires. Deterministic: it sees only the game record and the shield surface.
#include "sim/autopilot.h"

#include <cstdlib>

#include "game/game.h"
#include "game/game_lock.h"
#include "game/geometry.h"
#include "hosts/virtual/events.h"
#include "hosts/virtual/threads.h"
#include "platform/kob_surface.h"
#include "resources/ids.h"

namespace {

constexpr int DECIDE_EVERY_TICKS = 2;
// How far ahead falling bombs are watched, in ticks, and how wide around the
// cannon.
constexpr int BOMB_LOOKAHEAD_TICKS = 16;
constexpr int BOMB_MARGIN = 2;
// The ship is met when the shot reaches its band: 39 steps, 2 pixels each.
constexpr int SAUCER_LEAD = 76;
constexpr int SAUCER_MIN_X = 90;
constexpr int SAUCER_TOLERANCE = 4;
constexpr int INVADER_TOLERANCE = 8;

long long ticksSeen = 0;

struct Decision {
    int direction = MOVE_NONE;
    bool fire = false;
};

void Inject(VirtualEventKind kind, int key, const char* text)
{
    VirtualEvent event;
    event.ms = VirtualScheduler_Now();
    event.kind = kind;
    event.first = key;
    event.text = text;
    VirtualEvents_Inject(event);
}

// True when a shield stands between the bomb and the cannon.
bool ShieldCovers(int x, int y)
{
    for (int row = y; row >= SHIELD_Y; row -= BOMB_FALL) {
        if (Kob_GetPixel(game.shieldSurface, x, row) != 0)
            return true;
    }
    return false;
}

// The first tick at which a falling bomb would meet the cannon if it held
// `direction` from now on (bombs step before the cannon moves), or 0.
int FirstHit(int direction, const bool* watched)
{
    int x = game.cannonX;
    for (int tick = 1; tick <= BOMB_LOOKAHEAD_TICKS; ++tick) {
        for (int i = 0; i < BOMB_COUNT; ++i) {
            if (!watched[i])
                continue;
            const Bomb& b = game.bombs[i];
            const int y = b.y - BOMB_FALL * tick;
            if (y >= CANNON_Y && y < CANNON_TOP && b.x > x - BOMB_MARGIN &&
                b.x < x + CANNON_WIDTH + BOMB_MARGIN)
                return tick;
        }
        x = CannonAfterStep(x, direction);
    }
    return 0;
}

// The wanted direction when it is safe; else the safest other one.
int SafeDirection(int wanted)
{
    bool watched[BOMB_COUNT];
    for (int i = 0; i < BOMB_COUNT; ++i) {
        const Bomb& b = game.bombs[i];
        watched[i] = b.countdown == 0 && b.y >= CANNON_Y && !ShieldCovers(b.x, b.y);
    }
    const int others = wanted == MOVE_LEFT ? MOVE_RIGHT : MOVE_LEFT;
    const int candidates[3] = {wanted, wanted == MOVE_NONE ? MOVE_LEFT : MOVE_NONE,
                               wanted == MOVE_NONE ? MOVE_RIGHT : others};
    int best = wanted;
    int latest = -1;
    for (int direction : candidates) {
        const int hit = FirstHit(direction, watched);
        if (hit == 0)
            return direction;
        if (hit > latest) {
            latest = hit;
            best = direction;
        }
    }
    return best;
}

// Where the cannon should stand to hit the live column nearest to it, with
// the march's drift during the shot's climb allowed for.
int InvaderAim()
{
    int best = -1;
    int bestDistance = 0;
    for (int column = game.colFirst; column <= game.colLast; ++column) {
        if (!ColumnLive(column))
            continue;
        const int aim = game.fleetX + CELL_WIDTH * column;
        const int distance = std::abs(aim - game.cannonX);
        if (best < 0 || distance < bestDistance) {
            best = column;
            bestDistance = distance;
        }
    }
    if (best < 0)
        return game.cannonX;
    const int height = game.fleetY - CELL_HEIGHT * LowestLiveRow(best) - SHOT_START_Y;
    const int climbTicks = height > 0 ? height / SHOT_STEP : 0;
    const int period = game.stepPeriod > 0 ? game.stepPeriod + 1 : 1;
    const int drift = FLEET_SIDE_STEP * climbTicks / period;
    const int sign = game.fleetDir == MOVE_LEFT ? -1 : (game.fleetDir == MOVE_RIGHT ? 1 : 0);
    return game.fleetX + CELL_WIDTH * best + sign * drift;
}

Decision Decide()
{
    Decision decision;
    if (game.playState == PLAY_DYING || game.playState == PLAY_OVER)
        return decision;
    int aim = game.cannonX;
    int tolerance = INVADER_TOLERANCE;
    if (game.saucerState == SAUCER_FLYING && game.saucerX > SAUCER_MIN_X) {
        aim = game.saucerX - SAUCER_LEAD;
        tolerance = SAUCER_TOLERANCE;
    } else {
        aim = InvaderAim();
    }
    if (aim < CANNON_LEFT_BOUND)
        aim = CANNON_LEFT_BOUND;
    const int offset = aim - game.cannonX;
    int wanted = MOVE_NONE;
    if (offset > CANNON_STEP / 2)
        wanted = MOVE_RIGHT;
    else if (offset < -CANNON_STEP / 2)
        wanted = MOVE_LEFT;
    decision.direction = SafeDirection(wanted);
    decision.fire = game.shotY == NO_SHOT && std::abs(offset) <= tolerance;
    // A game waiting for a direction key gets one.
    if (game.playState == PLAY_WAIT && decision.direction == MOVE_NONE)
        decision.direction = game.cannonX < PLAYFIELD_WIDTH / 2 ? MOVE_RIGHT : MOVE_LEFT;
    return decision;
}

} // namespace

void SimAutopilot_Reset()
{
    ticksSeen = 0;
}

void SimAutopilot_AfterTick()
{
    if (++ticksSeen % DECIDE_EVERY_TICKS != 0)
        return;
    Decision decision;
    int held;
    {
        GameLock lock(GameMutex());
        decision = Decide();
        held = game.moveDir;
    }
    if (decision.direction != held) {
        if (held == MOVE_LEFT)
            Inject(VIRTUAL_EVENT_KEYUP, KEY_CODE_LEFT, "keyup left");
        else if (held == MOVE_RIGHT)
            Inject(VIRTUAL_EVENT_KEYUP, KEY_CODE_RIGHT, "keyup right");
        if (decision.direction == MOVE_LEFT)
            Inject(VIRTUAL_EVENT_KEYDOWN, KEY_CODE_LEFT, "keydown left");
        else if (decision.direction == MOVE_RIGHT)
            Inject(VIRTUAL_EVENT_KEYDOWN, KEY_CODE_RIGHT, "keydown right");
    }
    if (decision.fire) {
        Inject(VIRTUAL_EVENT_KEYDOWN, KEY_CODE_SPACE, "keydown space");
        Inject(VIRTUAL_EVENT_KEYUP, KEY_CODE_SPACE, "keyup space");
    }
}
