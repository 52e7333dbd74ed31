#include <cstring>
#include <string>

#include "tests/unit/game_fixture.h"

using WaveTest = GameFixture;

TEST_F(WaveTest, NewGameSetsUpTheFirstLevel)
{
    // Set before the call so that the last two checks can tell a value that was kept from one that
    // was cleared.
    game.marchNote = 2;
    game.bestScore[0] = 900;
    NewGame();
    EXPECT_EQ(game.score, 0);
    EXPECT_EQ(game.lives, 3);
    EXPECT_EQ(game.level, 1);
    EXPECT_EQ(game.playState, PLAY_WAIT);
    EXPECT_EQ(game.bombReload, 16);
    EXPECT_EQ(game.cannonX, 100);
    EXPECT_EQ(game.fleetX, 50);
    EXPECT_EQ(game.fleetY, 328);
    EXPECT_EQ(game.animFrame, 0);
    EXPECT_EQ(game.stepTimer, 0);
    EXPECT_EQ(game.colFirst, 0);
    EXPECT_EQ(game.rowFirst, 0);
    // Columns 0 to 7 and rows 0 to 3 make 8 * 4 = 32 alive, and the step period is one less, 31.
    EXPECT_EQ(game.colLast, 7);
    EXPECT_EQ(game.rowLast, 3);
    EXPECT_EQ(game.aliveCount, 32);
    EXPECT_EQ(game.stepPeriod, 31);
    EXPECT_EQ(game.fleetDir, MOVE_RIGHT);
    EXPECT_EQ(game.moveDir, MOVE_NONE);
    EXPECT_EQ(std::memcmp(game.grid, fleetTemplate, sizeof game.grid), 0);
    EXPECT_EQ(game.shotY, -1);
    EXPECT_EQ(game.shotsFired, 0);
    EXPECT_EQ(game.saucerPeriod, 800);
    EXPECT_EQ(game.saucerTimer, 1);
    EXPECT_EQ(game.saucerX, -1);
    EXPECT_EQ(game.saucerState, SAUCER_IDLE);
    EXPECT_EQ(game.bannerColumns, 1);
    EXPECT_EQ(game.bannerWidth, 24);
    // The set-up's redraw counts the waiting bombs down once.
    for (int i = 0; i < BOMB_COUNT; ++i)
        EXPECT_EQ(game.bombs[i].countdown, 30 - i) << i;
    // Things a new game leaves alone.
    EXPECT_EQ(game.marchNote, 2);
    EXPECT_EQ(game.bestScore[0], 900);
}

TEST_F(WaveTest, NewGameFromAnyStateReturnsToWaiting)
{
    for (int state : {PLAY_RUN, PLAY_DYING, PLAY_OVER}) {
        StartPlaying();
        game.playState = static_cast<int16_t>(state);
        game.lives = 0;
        game.score = 1234;
        game.level = 7;
        NewGame();
        EXPECT_EQ(game.playState, PLAY_WAIT) << state;
        EXPECT_EQ(game.lives, 3);
        EXPECT_EQ(game.score, 0);
        EXPECT_EQ(game.level, 1);
    }
}

// The level a cleared wave leads to, with its start height and bomb reload.
struct ClearedWave {
    int level;
    int fleetY;
    int bombReload;
};

void PrintTo(const ClearedWave& c, std::ostream* out)
{
    *out << "level " << c.level << " starts at " << c.fleetY << ", bombs reload in "
         << c.bombReload;
}

class ClearedWaveTest : public GameFixture, public ::testing::WithParamInterface<ClearedWave> {};

TEST_P(ClearedWaveTest, NextWaveStartsLowerAndReloadsFaster)
{
    const ClearedWave& c = GetParam();
    // At level 1 the loop makes no pass and the checks see what StartPlaying left, so score and
    // lives are compared only above it.
    StartPlaying();
    // Play through the earlier levels as the shot does: level + 1, then NewWave.
    for (int level = 2; level <= c.level; ++level) {
        game.level = static_cast<int16_t>(level);
        game.score = 480;
        game.lives = 2;
        game.cannonX = 300;
        game.shotY = 200;
        game.moveDir = MOVE_LEFT;
        game.grid[1][2] = SPR_BLANK;
        game.aliveCount = 0;
        NewWave();
    }
    EXPECT_EQ(game.fleetY, c.fleetY);
    EXPECT_EQ(game.fleetY - 28 * 3, c.fleetY - 84);
    EXPECT_EQ(game.bombReload, c.bombReload);
    if (c.level > 1) {
        EXPECT_EQ(game.score, 480);
        EXPECT_EQ(game.lives, 2);
    }
    EXPECT_EQ(game.playState, PLAY_RUN);
    EXPECT_EQ(game.cannonX, 100);
    EXPECT_EQ(game.moveDir, MOVE_NONE);
    EXPECT_EQ(game.shotY, -1);
    EXPECT_EQ(game.aliveCount, 32);
    EXPECT_EQ(game.stepPeriod, 31);
    // Above level 1 the loop has blanked this cell, so 409 shows that the grid was filled again.
    EXPECT_EQ(game.grid[1][2], 409);
    for (int i = 0; i < BOMB_COUNT; ++i)
        EXPECT_EQ(game.bombs[i].countdown, 30 - i);
}

INSTANTIATE_TEST_SUITE_P(Levels, ClearedWaveTest,
                         ::testing::Values(ClearedWave{1, 328, 16}, ClearedWave{2, 300, 12},
                                           ClearedWave{3, 272, 8}, ClearedWave{4, 244, 4},
                                           ClearedWave{5, 216, 4}, ClearedWave{6, 216, 4},
                                           ClearedWave{9, 216, 4}),
                         [](const ::testing::TestParamInfo<ClearedWave>& test) {
                             return "Level" + std::to_string(test.param.level);
                         });

TEST_F(WaveTest, StepPeriodFollowsTheLiveCount)
{
    // With none alive the period is -1: it is not held at zero.
    for (int alive : {32, 16, 1, 0}) {
        game.aliveCount = static_cast<int16_t>(alive);
        SetStepPeriod();
        EXPECT_EQ(game.stepPeriod, alive - 1);
    }
}
