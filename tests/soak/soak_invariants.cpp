// One check per property, each naming the fields it found wrong.
#include "tests/soak/soak_invariants.h"

#include <cstdio>

#include "game/geometry.h"
#include "game/sprites.h"

namespace {

// The cannon stops at the left bound and takes its last step to the right
// from left of the playfield's edge; the shot climbs from above the cannon.
constexpr int CANNON_RIGHTMOST = PLAYFIELD_WIDTH - CANNON_STEP;
constexpr int SHOT_HIGHEST = 388; // its last step below the top edge
constexpr int BANNER_MAX_COLUMNS = 24;
constexpr int TONE_RING_SIZE = 50;

bool Fail(std::string* fault, const char* format, int a, int b = 0, int c = 0, int d = 0)
{
    char text[160];
    std::snprintf(text, sizeof text, format, a, b, c, d);
    *fault = text;
    return false;
}

bool Live(const GameState& g, int row, int column)
{
    return g.grid[row][column] != SPR_BLANK;
}

bool RowHasLive(const GameState& g, int row)
{
    for (int column = g.colFirst; column <= g.colLast; ++column) {
        if (Live(g, row, column))
            return true;
    }
    return false;
}

bool ColumnHasLive(const GameState& g, int column)
{
    for (int row = g.rowFirst; row <= g.rowLast; ++row) {
        if (Live(g, row, column))
            return true;
    }
    return false;
}

bool CheckFleet(const GameState& g, std::string* fault)
{
    int live = 0;
    for (int row = 0; row < FLEET_ROWS; ++row) {
        for (int column = 0; column < FLEET_COLUMNS; ++column)
            live += Live(g, row, column) ? 1 : 0;
    }
    if (g.aliveCount != live)
        return Fail(fault, "aliveCount %d but %d live cells", g.aliveCount, live);
    if (g.stepPeriod != g.aliveCount - 1)
        return Fail(fault, "stepPeriod %d with aliveCount %d", g.stepPeriod, g.aliveCount);
    // The wave that clears the last invader builds the next one in the same
    // tick, so no one ever sees an empty formation.
    if (live == 0)
        return Fail(fault, "no live invader: the next wave was not set up", 0);
    // The bounds index the grid: a bad one is a fault before anything else.
    if (g.rowFirst < 0 || g.rowFirst > g.rowLast || g.rowLast >= FLEET_ROWS || g.colFirst < 0 ||
        g.colFirst > g.colLast || g.colLast >= FLEET_COLUMNS)
        return Fail(fault, "live rectangle rows %d..%d columns %d..%d out of the grid", g.rowFirst,
                    g.rowLast, g.colFirst, g.colLast);
    for (int row = 0; row < FLEET_ROWS; ++row) {
        for (int column = 0; column < FLEET_COLUMNS; ++column) {
            const bool inside = row >= g.rowFirst && row <= g.rowLast && column >= g.colFirst &&
                                column <= g.colLast;
            if (!inside && Live(g, row, column))
                return Fail(fault, "live cell row %d column %d outside rows %d..%d", row, column,
                            g.rowFirst, g.rowLast);
        }
    }
    if (!RowHasLive(g, g.rowFirst) || !RowHasLive(g, g.rowLast))
        return Fail(fault, "bounding row %d or %d has no live cell", g.rowFirst, g.rowLast);
    if (!ColumnHasLive(g, g.colFirst) || !ColumnHasLive(g, g.colLast))
        return Fail(fault, "bounding column %d or %d has no live cell", g.colFirst, g.colLast);
    return true;
}

bool CheckDirections(const GameState& g, std::string* fault)
{
    if (g.fleetDir != MOVE_LEFT && g.fleetDir != MOVE_RIGHT)
        return Fail(fault, "fleetDir %d", g.fleetDir);
    if (g.moveDir != MOVE_NONE && g.moveDir != MOVE_LEFT && g.moveDir != MOVE_RIGHT)
        return Fail(fault, "moveDir %d", g.moveDir);
    return true;
}

bool CheckPieces(const GameState& g, std::string* fault)
{
    if (g.cannonX < CANNON_LEFT_BOUND || g.cannonX > CANNON_RIGHTMOST)
        return Fail(fault, "cannonX %d", g.cannonX);
    if (g.shotY != NO_SHOT && (g.shotY < SHOT_START_Y || g.shotY > SHOT_HIGHEST))
        return Fail(fault, "shotY %d", g.shotY);
    for (int i = 0; i < BOMB_COUNT; ++i) {
        if (g.bombs[i].countdown < 0)
            return Fail(fault, "bomb %d countdown %d", i, g.bombs[i].countdown);
    }
    return true;
}

bool CheckCounters(const GameState& g, std::string* fault)
{
    // A 16-bit score is never above 32767: a wrap shows as a negative one.
    if (g.score < 0)
        return Fail(fault, "score %d", g.score);
    if (g.lives < 0)
        return Fail(fault, "lives %d", g.lives);
    if (g.level < 1)
        return Fail(fault, "level %d", g.level);
    if (g.playState < PLAY_WAIT || g.playState > PLAY_OVER)
        return Fail(fault, "playState %d", g.playState);
    if (g.bannerColumns < 1 || g.bannerColumns > BANNER_MAX_COLUMNS)
        return Fail(fault, "bannerColumns %d", g.bannerColumns);
    const int write = g.toneWrite.load();
    const int read = g.toneRead.load();
    if (write < 0 || write >= TONE_RING_SIZE || read < 0 || read >= TONE_RING_SIZE)
        return Fail(fault, "tone indices write %d read %d", write, read);
    return true;
}

} // namespace

bool Soak_CheckRecord(const GameState& record, std::string* fault)
{
    return CheckFleet(record, fault) && CheckDirections(record, fault) &&
           CheckPieces(record, fault) && CheckCounters(record, fault);
}
