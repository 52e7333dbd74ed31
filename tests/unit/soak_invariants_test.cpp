// The soak's record checker: a record the game sets up passes, the edges of
// each range pass, and each kind of damage is caught and named.
#include <gtest/gtest.h>

#include <string>

#include "tests/soak/soak_invariants.h"
#include "tests/unit/game_fixture.h"

namespace {

// Keeps the count and the step period in line with the grid but leaves the bounds alone, so a
// caller can break just the bounds. The cell must be alive, or the count drops for nothing.
void KillCell(int row, int column)
{
    game.grid[row][column] = SPR_BLANK;
    --game.aliveCount;
    SetStepPeriod();
}

// From a full formation this leaves 24 alive, with rowFirst and rowLast as they were.
void KillRow(int row)
{
    for (int column = 0; column < FLEET_COLUMNS; ++column)
        KillCell(row, column);
}

void KillColumn(int column)
{
    for (int row = 0; row < FLEET_ROWS; ++row)
        KillCell(row, column);
}

// The lambdas capture nothing, so they convert to plain function pointers and work on the global
// record.
struct Damage {
    const char* name;
    void (*apply)();
    // Null in the edges table, where it is not read; a damage needs a real string, since find is
    // called with it.
    const char* named; // a part of the fault's text
};

// An entry must trip the check it names before any other, so side effects that would raise a
// different fault are put right first.
const Damage damages[] = {
    {"live cell left of the rectangle", [] { game.colFirst = 1; }, "outside"},
    {"live cell below the rectangle", [] { game.rowLast = 2; }, "outside"},
    {"top row emptied, bound kept", [] { KillRow(0); }, "bounding row"},
    {"bottom row emptied, bound kept", [] { KillRow(3); }, "bounding row"},
    {"left column emptied, bound kept", [] { KillColumn(0); }, "bounding column"},
    {"right column emptied, bound kept", [] { KillColumn(7); }, "bounding column"},
    {"bound past the grid", [] { game.colLast = 8; }, "out of the grid"},
    {"bounds crossed",
     [] {
         // Both values lie inside the grid; it is their order that is wrong.
         game.rowFirst = 3;
         game.rowLast = 2;
     },
     "out of the grid"},
    {"cell blanked, count kept", [] { game.grid[2][3] = SPR_BLANK; }, "aliveCount"},
    {"count lowered, period kept",
     [] {
         game.grid[2][3] = SPR_BLANK;
         // With the count corrected, the aliveCount check passes and the stale period is what
         // remains.
         --game.aliveCount;
     },
     "stepPeriod"},
    {"formation empty",
     [] {
         // The bounding rows are empty too, so the missing formation has to be reported ahead of
         // them.
         for (int r = 0; r < FLEET_ROWS; ++r)
             KillRow(r);
     },
     "no live"},
    {"fleet without direction", [] { game.fleetDir = MOVE_NONE; }, "fleetDir"},
    {"unknown held key", [] { game.moveDir = 0; }, "moveDir"},
    {"cannon past the left bound", [] { game.cannonX = 3; }, "cannonX"},
    {"cannon past the right bound", [] { game.cannonX = 477; }, "cannonX"},
    {"shot under its start", [] { game.shotY = 67; }, "shotY"},
    {"shot above the top", [] { game.shotY = 389; }, "shotY"},
    {"bomb countdown below 0", [] { game.bombs[3].countdown = -1; }, "bomb 3"},
    {"wrapped score", [] { game.score = static_cast<int16_t>(32767 + 10); }, "score"},
    {"cannons below 0", [] { game.lives = -1; }, "lives"},
    {"level 0", [] { game.level = 0; }, "level"},
    {"unknown play state", [] { game.playState = 4; }, "playState"},
    {"banner not rewound", [] { game.bannerColumns = 0; }, "bannerColumns"},
    {"banner past its width", [] { game.bannerColumns = 25; }, "bannerColumns"},
    {"tone write past the ring", [] { game.toneWrite = 50; }, "tone"},
    {"tone read below 0", [] { game.toneRead = -1; }, "tone"},
};

// Mostly the last good values beside those in damages: cannonX 4 and 476 against 3 and 477, shotY
// 68 and 388 against 67 and 389. An empty inner column passes because just the bounding ones need
// a live cell.
const Damage edges[] = {
    {"cannon at the left bound", [] { game.cannonX = 4; }, nullptr},
    {"cannon at the right bound", [] { game.cannonX = 476; }, nullptr},
    {"shot just fired", [] { game.shotY = 68; }, nullptr},
    {"shot at the top", [] { game.shotY = 388; }, nullptr},
    {"score at its limit", [] { game.score = 32767; }, nullptr},
    {"last cannon lost", [] { game.lives = 0; }, nullptr},
    {"banner whole", [] { game.bannerColumns = 24; }, nullptr},
    {"tone indices at the ring's end",
     [] {
         game.toneWrite = 49;
         game.toneRead = 49;
     },
     nullptr},
    {"one invader left in a corner",
     [] {
         for (int r = 0; r < FLEET_ROWS; ++r)
             for (int c = 0; c < FLEET_COLUMNS; ++c)
                 if (r != 3 || c != 7)
                     KillCell(r, c);
         // KillCell has not moved the bounds, so they are closed by hand around the survivor at
         // (3, 7).
         game.rowFirst = game.rowLast = 3;
         game.colFirst = game.colLast = 7;
     },
     nullptr},
    {"inner column emptied", [] { KillColumn(4); }, nullptr},
};

class SoakInvariantsTest : public GameFixture {
protected:
    void SetUp() override
    {
        // The base fixture goes first, so that play starts on what it has prepared.
        GameFixture::SetUp();
        StartPlaying();
    }
};

TEST_F(SoakInvariantsTest, NewGamePasses)
{
    std::string fault;
    EXPECT_TRUE(Soak_CheckRecord(game, &fault)) << fault;
}

TEST_F(SoakInvariantsTest, EdgesOfEachRangePass)
{
    for (const Damage& edge : edges) {
        // A fresh record for each edge, so that changes do not add up.
        StartPlaying();
        edge.apply();
        std::string fault;
        EXPECT_TRUE(Soak_CheckRecord(game, &fault)) << edge.name << ": " << fault;
    }
}

TEST_F(SoakInvariantsTest, EachDamageIsCaughtAndNamed)
{
    for (const Damage& damage : damages) {
        // Without a new start, an earlier damage could be the one reported here.
        StartPlaying();
        damage.apply();
        std::string fault;
        EXPECT_FALSE(Soak_CheckRecord(game, &fault)) << damage.name;
        // Failing is not enough: the text must name the expected fault, or another check may have
        // caught it by accident.
        EXPECT_NE(fault.find(damage.named), std::string::npos)
            << damage.name << ": \"" << fault << "\"";
    }
}

} // namespace
