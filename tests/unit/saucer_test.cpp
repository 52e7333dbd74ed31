/*
 * Drives the bonus ship through its whole cycle: idle wait, launch, flight to the left, hit, bonus
 * display, clearing and idle again. The tests set fields of the shared game state, advance it with
 * StepSaucer or a whole TickWork, then check state, timer, score, tones and lit pixels. Each test
 * calls StartQuiet first, so bombs do not disturb what is measured.
 */
#include <string>
#include <vector>

#include "tests/unit/game_fixture.h"

class SaucerTest : public GameFixture {
protected:
    // Play with no bomb dropping for the length of a test.
    void StartQuiet()
    {
        StartPlaying();
        for (Bomb& b : game.bombs)
            b = Bomb{-100, -100, 30000};
    }
    static bool ShipCellLit(int x) { return AnyLit(game.screenSurface, x, 376, 32, 24); }
    // A flying ship at x, hit by the shot.
    static void HitShipAt(int x)
    {
        game.saucerState = SAUCER_FLYING;
        game.saucerX = static_cast<int16_t>(x);
        // Draws the ship as a flight would have left it, so that the tests can see it being
        // erased. The bonus is checked only after a further StepSaucer.
        Kob_DrawSprite(game.screenSurface, game.sheetSurface, SPR_SAUCER, x, 376, KOB_ROP_COPY);
        SaucerHit();
    }
};

TEST_F(SaucerTest, LaunchedOnTick800AndAgainEvery1024)
{
    StartQuiet();
    std::vector<int> launches;
    for (int tick = 1; tick <= 3000; ++tick) {
        // Taken before the tick, so that each change from idle to flying is counted once.
        const int state = game.saucerState;
        TickWork();
        if (state == SAUCER_IDLE && game.saucerState == SAUCER_FLYING) {
            launches.push_back(tick);
            EXPECT_EQ(game.saucerX, 448);
            EXPECT_FALSE(ShipCellLit(448)) << "drawn on its launch";
        }
    }
    // A flight takes 224 steps after the launch, 223 for x from 446 to 2 and one for 0. The next
    // wait is 800 steps, so launches are 1024 ticks apart.
    EXPECT_EQ(launches, (std::vector<int>{800, 1824, 2848}));
}

TEST_F(SaucerTest, CrossesFrom446To2ThenClearsItsCellAtZero)
{
    StartQuiet();
    game.saucerTimer = 0;
    StepSaucer(); // the launch
    for (int x = 446; x >= 2; x -= 2) {
        StepSaucer();
        ASSERT_EQ(game.saucerX, x);
        ASSERT_EQ(game.saucerState, SAUCER_FLYING);
        ASSERT_TRUE(ShipCellLit(x)) << x;
        // The previous picture is covered, no trail is left on the right.
        ASSERT_FALSE(AnyLit(game.screenSurface, x + 28, 376, 4, 24)) << x;
    }
    StepSaucer();
    EXPECT_EQ(game.saucerX, 0);
    EXPECT_EQ(game.saucerState, SAUCER_IDLE);
    // Left at 1, not 0, since 0 would launch the next ship on the following step.
    EXPECT_EQ(game.saucerTimer, 1);
    EXPECT_FALSE(AnyLit(game.screenSurface, 0, 376, 32, 24));
}

TEST_F(SaucerTest, BonusFollowsTheShotsFired)
{
    struct Case {
        int shotsFired;
        int bonus;
    };
    for (Case c : {Case{0, 300}, Case{1, 50}, Case{2, 50}, Case{3, 100}, Case{6, 200}, Case{8, 100},
                   Case{11, 200}, Case{13, 100}, Case{15, 50}}) {
        StartQuiet();
        // Starting above zero shows that the bonus is added to the score and does not replace it.
        game.score = 120;
        game.shotsFired = static_cast<int16_t>(c.shotsFired);
        HitShipAt(200);
        StepSaucer();
        EXPECT_EQ(game.score, 120 + c.bonus) << c.shotsFired;
        EXPECT_EQ(std::string(bonusText), std::to_string(c.bonus));
        EXPECT_EQ(game.saucerState, SAUCER_SCORE);
        EXPECT_EQ(game.saucerTimer, 0);
        EXPECT_FALSE(ShipCellLit(200)) << "the ship is erased";
    }
}

TEST_F(SaucerTest, BonusShowsFor19TicksWithRisingTonesThenClears)
{
    StartQuiet();
    game.soundOn = 1;
    HitShipAt(200);
    StepSaucer();
    // Drops whatever the hit and the first step queued, so the loop sees one tone a step, from 210
    // up to 390.
    ClearTones();
    for (int t = 1; t <= 19; ++t) {
        StepSaucer();
        const auto tones = QueuedTones();
        ASSERT_EQ(tones.size(), 1u) << t;
        EXPECT_EQ(tones[0].frequency, 200 + 10 * t);
        EXPECT_EQ(tones[0].duration, 20);
        EXPECT_TRUE(ShipCellLit(200)) << "bonus text shown, tick " << t;
        ClearTones();
    }
    StepSaucer();
    EXPECT_EQ(game.saucerState, SAUCER_CLEAR);
    EXPECT_TRUE(QueuedTones().empty());
    StepSaucer();
    EXPECT_EQ(game.saucerState, SAUCER_IDLE);
    EXPECT_EQ(game.saucerTimer, 1);
    EXPECT_FALSE(ShipCellLit(200));
    // The next ship comes 800 steps later.
    for (int i = 1; i < 800; ++i)
        StepSaucer();
    EXPECT_EQ(game.saucerState, SAUCER_IDLE);
    StepSaucer();
    EXPECT_EQ(game.saucerState, SAUCER_FLYING);
}

TEST_F(SaucerTest, TheShotsHitIsCountedInTheSameTick)
{
    StartQuiet();
    game.saucerState = SAUCER_FLYING;
    game.saucerX = 200;
    game.shotsFired = 3;
    // Something in the ship's band where the shot will look.
    Kob_DrawSprite(game.screenSurface, game.sheetSurface, SPR_SHOT, 214, 383, KOB_ROP_COPY);
    game.shotX = 214;
    game.shotY = 380;
    // One tick must both find the hit and pay for it, here the 100 that belong to three shots.
    TickWork();
    EXPECT_EQ(game.shotY, -1);
    EXPECT_EQ(game.saucerState, SAUCER_SCORE);
    EXPECT_EQ(game.score, 100);
}

TEST_F(SaucerTest, BonusStopsTheScoreAt32767)
{
    StartQuiet();
    game.score = 32700;
    HitShipAt(100);
    StepSaucer();
    // A bonus of 300, for example, would make 33000, more than a signed 16-bit number holds.
    EXPECT_EQ(game.score, 32767);
}
