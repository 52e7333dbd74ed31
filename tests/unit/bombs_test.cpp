/*
 * Checks how StepBombs drops, moves and ends the four bombs, by setting the global game state,
 * running one or more steps, and reading back both that state and the drawn pixels. Heights grow
 * upwards, and a falling bomb loses 4 per step. A countdown of 0 means a bomb is in flight, and a
 * positive one means it is waiting. Tests start from StartQuiet, which parks all the bombs, and
 * then set up just the ones they need. Because collisions are found on the surfaces, what is drawn
 * or cleared before a step matters as much as the fields.
 */
#include <ostream>
#include <thread>

#include "platform/kob_thread.h"
#include "tests/unit/game_fixture.h"

namespace {

// The added 1 matches the pixel call to the heights bombs use: a bomb at y lights rows y to y + 4
// as counted here.
bool Lit(int16_t surface, int x, int row)
{
    return Kob_GetPixel(surface, x, row + 1) != 0;
}

} // namespace

class BombsTest : public GameFixture {
protected:
    // Play with every bomb waiting far off, so a test sets up only its own.
    void StartQuiet()
    {
        StartPlaying();
        for (Bomb& b : game.bombs)
            b = Bomb{-100, -100, 30000};
    }
    // Only column 2 keeps invaders, in rows first..last.
    static void OnlyColumnTwo(int first, int last)
    {
        for (int r = 0; r < FLEET_ROWS; ++r)
            for (int k = 0; k < FLEET_COLUMNS; ++k)
                game.grid[r][k] =
                    (k == 2 && r >= first && r <= last) ? fleetTemplate[r][k] : int16_t{SPR_BLANK};
        // The bounds and the count must agree with the grid just written, and are set before the
        // step period is worked out again. With a single column left, the count is simply the
        // number of rows.
        game.colFirst = game.colLast = 2;
        game.rowFirst = static_cast<int16_t>(first);
        game.rowLast = static_cast<int16_t>(last);
        game.aliveCount = static_cast<int16_t>(last - first + 1);
        SetStepPeriod();
    }
};

// The drop height is 328 less 29 for each row down to the lowest live one: rows 0..3 give 328 - 87
// = 241. The first live row has no influence.
TEST_F(BombsTest, DropsBelowTheLowestLiveInvaderOfTheColumn)
{
    struct Case {
        int first, last; // live rows of column 2
        int x, y;
    };
    for (Case c :
         {Case{0, 3, 130, 241}, Case{0, 0, 130, 328}, Case{0, 1, 130, 299}, Case{1, 2, 130, 270}}) {
        StartQuiet();
        OnlyColumnTwo(c.first, c.last);
        // Due at the very next call.
        game.bombs[0].countdown = 1;
        // Empties the screen so that the pixel checks see only the bomb and nothing lit lies in
        // its path.
        ClearCells(game.screenSurface, 0, 0, 16, 15);
        // The draw may give colLast + 1, an empty column: the next call tries again.
        int calls = 0;
        // The cap of ten calls keeps a bomb that never drops from hanging the test.
        while (game.bombs[0].countdown != 0 && calls < 10) {
            ASSERT_EQ(game.bombs[0].countdown, 1);
            StepBombs();
            ++calls;
        }
        ASSERT_EQ(game.bombs[0].countdown, 0);
        EXPECT_EQ(game.bombs[0].x, c.x) << "rows " << c.first << ".." << c.last;
        EXPECT_EQ(game.bombs[0].y, c.y) << "rows " << c.first << ".." << c.last;
        EXPECT_FALSE(Lit(game.screenSurface, c.x, c.y)) << "not drawn on its drop";
        ClearCells(game.screenSurface, 0, 0, 16, 15);
        StepBombs();
        EXPECT_EQ(game.bombs[0].y, c.y - 4);
        // The lowest left and highest right pixels of the picture, which is two columns wide and
        // five rows high.
        EXPECT_TRUE(Lit(game.screenSurface, c.x, c.y - 4));
        EXPECT_TRUE(Lit(game.screenSurface, c.x + 1, c.y));
    }
}

TEST_F(BombsTest, AnEmptyColumnRetriesAtTheNextCall)
{
    StartQuiet();
    OnlyColumnTwo(0, 3);
    // The bounds still name column 2, so a draw of either 2 or 3 meets a column without invaders.
    game.grid[0][2] = game.grid[1][2] = game.grid[2][2] = game.grid[3][2] = SPR_BLANK;
    // An arbitrary position that must survive, showing that a failed drop writes no coordinates.
    game.bombs[0] = Bomb{77, 88, 1};
    for (int call = 0; call < 3; ++call) {
        StepBombs();
        EXPECT_EQ(game.bombs[0].countdown, 1);
        EXPECT_EQ(game.bombs[0].x, 77);
        EXPECT_EQ(game.bombs[0].y, 88);
    }
}

TEST_F(BombsTest, ADrawOfColumnEightIsAnEmptyColumn)
{
    StartQuiet();
    game.bombs[0] = Bomb{77, 88, 1};
    // The generator starts afresh on a new thread; its 5554th raw number is
    // 32767, the only one that draws colLast + 1 = 8.
    int top = 0;
    // Reading the number uses it up, so this thread only confirms it. The second thread repeats
    // the 5553 draws and leaves the next one to StepBombs. Each is joined at once, so the game
    // state is never touched by two threads together.
    std::thread check([&top] {
        for (int i = 1; i < 5554; ++i)
            Kob_RandomRaw();
        top = Kob_RandomRaw();
    });
    check.join();
    ASSERT_EQ(top, 32767) << "the generator's sequence changed";
    std::thread drop([] {
        for (int i = 1; i < 5554; ++i)
            Kob_RandomRaw();
        StepBombs();
    });
    drop.join();
    EXPECT_EQ(game.bombs[0].countdown, 1);
    EXPECT_EQ(game.bombs[0].x, 77);
    EXPECT_EQ(game.bombs[0].y, 88);
}

struct CannonZone {
    int startY; // before the step that meets the ground or the cannon
    int dx;     // bomb x - cannonX
    bool destroys;
};

// Lets googletest name a failing case in words. It has to stay in the same namespace as CannonZone
// to be found.
std::ostream& operator<<(std::ostream& out, const CannonZone& c)
{
    return out << "from " << c.startY << ", dx " << c.dx;
}

class BombCannonTest : public BombsTest, public ::testing::WithParamInterface<CannonZone> {};

// Starts 59 and 83 both pass heights 51 and 47, yet dx 3 misses and dx 16 hits, so the outcome
// depends on the bomb's place across the cannon as well as on its height.
TEST_P(BombCannonTest, OnlyAProbeInsideTheZoneDestroysTheCannon)
{
    const CannonZone& c = GetParam();
    StartQuiet();
    game.cannonX = 200;
    ClearCells(game.screenSurface, 0, 0, 16, 15);
    DrawGround();
    DrawCannon();
    game.bombs[0] = Bomb{static_cast<int16_t>(200 + c.dx), static_cast<int16_t>(c.startY), 0};
    int calls = 0;
    // Ten calls lower a bomb by up to 40, enough to bring the highest start, 83, down to 43.
    while (game.bombs[0].countdown == 0 && calls < 10) {
        StepBombs();
        ++calls;
    }
    // A bomb is reloaded however it ends; only the play state and the blast picture tell a hit
    // from a miss.
    EXPECT_EQ(game.bombs[0].countdown, game.bombReload);
    EXPECT_EQ(game.playState, c.destroys ? PLAY_DYING : PLAY_RUN)
        << "from " << c.startY << ", dx " << c.dx << ", ended at " << game.bombs[0].y;
    EXPECT_EQ(game.blastFrame, c.destroys ? SPR_BLAST_1 : 0);
}

// A bomb from row r passes heights 52 - r and 48 - r beside the cannon.
INSTANTIATE_TEST_SUITE_P(BesideAndOnTheCannon, BombCannonTest,
                         ::testing::Values(CannonZone{60, 1, true}, CannonZone{60, 5, true},
                                           CannonZone{60, 26, true}, CannonZone{60, 31, true},
                                           CannonZone{59, 3, false}, CannonZone{58, 3, false},
                                           CannonZone{57, 28, false}, CannonZone{60, 0, false},
                                           CannonZone{60, 32, false}, CannonZone{83, 16, true},
                                           CannonZone{83, 0, false}));

TEST_F(BombsTest, ACannonHitStopsTheStepForTheLaterBombs)
{
    StartQuiet();
    game.cannonX = 200;
    DrawCannon();
    // Falls to 48 at dx 3 and destroys the cannon. The others are one in flight, one waiting and
    // one due to drop, so each kind of later work is shown to be skipped.
    game.bombs[0] = Bomb{203, 52, 0};
    game.bombs[1] = Bomb{300, 200, 0};
    game.bombs[2] = Bomb{10, 20, 7};
    game.bombs[3] = Bomb{400, 250, 1};
    StepBombs();
    ASSERT_EQ(game.playState, PLAY_DYING);
    const Bomb expected[] = {{300, 200, 0}, {10, 20, 7}, {400, 250, 1}};
    for (int i = 1; i < 4; ++i) {
        EXPECT_EQ(game.bombs[i].x, expected[i - 1].x) << i;
        EXPECT_EQ(game.bombs[i].y, expected[i - 1].y) << i;
        EXPECT_EQ(game.bombs[i].countdown, expected[i - 1].countdown) << i;
    }
}

TEST_F(BombsTest, OutsidePlayTheCannonZoneOnlyEndsTheBomb)
{
    for (int state : {PLAY_WAIT, PLAY_DYING, PLAY_OVER}) {
        StartQuiet();
        game.cannonX = 200;
        game.lives = 0;
        // Has to come through the repaint unchanged, which shows that no new blast was started.
        game.blastFrame = 455;
        game.playState = static_cast<int16_t>(state);
        game.bombs[0] = Bomb{203, 52, 0};
        game.bombs[1] = Bomb{300, 200, 0};
        // The repaint's bomb step.
        RedrawPlayfield();
        EXPECT_EQ(game.playState, state);
        EXPECT_EQ(game.blastFrame, 455) << state;
        EXPECT_EQ(game.bombs[0].countdown, game.bombReload) << state;
        EXPECT_EQ(game.bombs[1].y, 196) << "the later bombs still fall, state " << state;
    }
}

TEST_F(BombsTest, AShieldHitLeavesTheSameCrossOnBothSurfaces)
{
    StartQuiet();
    const int x = 88, y = 110; // inside the first shield's solid part
    game.bombs[2] = Bomb{static_cast<int16_t>(x), static_cast<int16_t>(y + 4), 0};
    StepBombs();
    EXPECT_EQ(game.bombs[2].countdown, game.bombReload);
    // The bomb steps from 114 to 110, covering columns 88..89 and rows 110..114. The cross is that
    // area widened by one column on each side, plus a two-column bar over rows 106..116.
    auto inCross = [&](int col, int row) {
        return (col >= x - 1 && col <= x + 2 && row >= y && row <= y + 4) ||
               (col >= x && col <= x + 1 && row >= y - 4 && row <= y + 6);
    };
    // The scan reaches past the cross on all sides, so erasing too much fails as well as erasing
    // too little.
    for (int row = y - 6; row <= y + 9; ++row) {
        for (int col = x - 3; col <= x + 4; ++col) {
            EXPECT_EQ(Lit(game.shieldSurface, col, row), !inCross(col, row))
                << "shield " << col << "," << row;
            // The screen also lost the bomb's previous picture.
            const bool oldPicture = col >= x && col <= x + 1 && row >= y + 4 && row <= y + 8;
            EXPECT_EQ(Lit(game.screenSurface, col, row), !inCross(col, row) && !oldPicture)
                << "screen " << col << "," << row;
        }
    }
}

TEST_F(BombsTest, AnotherScreenHitEndsTheBombAndLeavesWhatItHit)
{
    StartQuiet();
    // The shot in flight under a falling bomb.
    Kob_DrawSprite(game.screenSurface, game.sheetSurface, SPR_SHOT, 420, 195, KOB_ROP_COPY);
    // One step brings it to 200, just above the shot's lit row 199, and that contact is enough to
    // end it.
    game.bombs[1] = Bomb{420, 204, 0};
    StepBombs();
    EXPECT_EQ(game.bombs[1].countdown, game.bombReload);
    EXPECT_EQ(game.bombs[1].y, 200);
    EXPECT_TRUE(Lit(game.screenSurface, 420, 199));
    EXPECT_FALSE(Lit(game.screenSurface, 420, 200)) << "the bomb is not drawn again";
}
