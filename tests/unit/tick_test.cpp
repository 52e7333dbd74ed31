#include <cstddef>
#include <cstring>
#include <ostream>
#include <vector>

#include "game/game_lock.h"
#include "hosts/virtual/records.h"
#include "hosts/virtual/threads.h"
#include "platform/kob_settings.h"
#include "platform/kob_thread.h"
#include "tests/listening.h"
#include "tests/shared_log.h"
#include "tests/unit/game_fixture.h"

namespace {

// The plain part of the record, to see whether a tick changed anything.
std::vector<unsigned char> RecordBytes()
{
    // The copy ends where soundOn begins, so a change in that field or a later one goes unseen by
    // the comparisons.
    std::vector<unsigned char> bytes(offsetof(GameState, soundOn));
    std::memcpy(bytes.data(), static_cast<const void*>(&game), bytes.size());
    return bytes;
}

// No bomb drops for the length of a test.
void HoldBombs()
{
    // The longest run here is 95 ticks, far short of this count. Call it after StartPlaying or
    // NewGame, and before RecordBytes where the record is compared.
    for (Bomb& b : game.bombs)
        b.countdown = 30000;
}

} // namespace

using TickTest = GameFixture;

struct CannonRun {
    int moveDir;
    int ticks; // ticks until the cannon stops
    int end;
};

// Names the case in a failure message; without it the test library would print the struct's raw
// bytes.
std::ostream& operator<<(std::ostream& out, const CannonRun& c)
{
    return out << (c.moveDir == MOVE_LEFT ? "left" : "right") << " to " << c.end;
}

class CannonRangeTest : public GameFixture, public ::testing::WithParamInterface<CannonRun> {};

TEST_P(CannonRangeTest, HeldKeyMovesFourPixelsATickToTheBound)
{
    const CannonRun& c = GetParam();
    StartPlaying();
    HoldBombs();
    game.moveDir = static_cast<int16_t>(c.moveDir);
    // Stops one tick short, so the next tick must be the one that reaches the bound: to the right,
    // 93 ticks give 472 and the 94th gives 476.
    for (int t = 1; t < c.ticks; ++t)
        TickWork();
    EXPECT_NE(game.cannonX, c.end) << "stopped too early";
    TickWork();
    EXPECT_EQ(game.cannonX, c.end);
    EXPECT_NE(Screen(c.end + 10, 49), 0u); // drawn at its last place
    // The direction is still held, so this tick shows that the bound keeps the cannon where it is.
    TickWork();
    EXPECT_EQ(game.cannonX, c.end);
}

// The cannon starts at 100, so the counts are (476 - 100) / 4 = 94 and (100 - 4) / 4 = 24.
INSTANTIATE_TEST_SUITE_P(BothWays, CannonRangeTest,
                         ::testing::Values(CannonRun{MOVE_RIGHT, 94, 476},
                                           CannonRun{MOVE_LEFT, 24, 4}));

TEST_F(TickTest, TheLastKeyEventDecidesTheDirection)
{
    struct KeyStep {
        int (*handler)(int, KobPoint*);
        int moveDir;
        int cannonStep;
    };
    // Right pressed while left is held, then both released in turn, then
    // left pressed again.
    const KeyStep steps[] = {
        {OnLeftKeyDown, MOVE_LEFT, -4}, {OnRightKeyDown, MOVE_RIGHT, 4},
        {OnLeftKeyUp, MOVE_RIGHT, 4},   {OnRightKeyUp, MOVE_NONE, 0},
        {OnLeftKeyUp, MOVE_NONE, 0},    {OnLeftKeyDown, MOVE_LEFT, -4},
    };
    StartPlaying();
    HoldBombs();
    // Far enough from both bounds for full steps: the cannon goes to 196, 200, 204, stays there
    // twice, then returns to 200. Releasing left while moving right must not stop it.
    game.cannonX = 200;
    for (const KeyStep& s : steps) {
        const int before = game.cannonX;
        EXPECT_EQ(s.handler(game.mainWindow, nullptr), 0);
        EXPECT_EQ(game.moveDir, s.moveDir);
        TickWork();
        EXPECT_EQ(game.cannonX - before, s.cannonStep) << "moveDir " << s.moveDir;
    }
}

TEST_F(TickTest, WaitingEndsOnTheFirstTickThatFindsAKeyAndMovesNothingThen)
{
    NewGame();
    HoldBombs();
    const auto start = RecordBytes();
    TickWork();
    EXPECT_EQ(RecordBytes(), start) << "a tick without a key changed the record";

    // Pressed and released within one sleep: the tick never sees it.
    OnRightKeyDown(0);
    OnRightKeyUp(0);
    TickWork();
    EXPECT_EQ(game.playState, PLAY_WAIT);

    OnRightKeyDown(0);
    TickWork();
    EXPECT_EQ(game.playState, PLAY_RUN);
    // The start is meant to change the state, and the key the direction. Both are put back for a
    // moment so that the rest of the record can be compared byte for byte.
    game.playState = PLAY_WAIT;
    game.moveDir = MOVE_NONE;
    EXPECT_EQ(RecordBytes(), start) << "the starting tick moved something";
    game.playState = PLAY_RUN;
    game.moveDir = MOVE_RIGHT;

    // The first playing tick moves the cannon by 4, from 100, and the formation by 6, from 50.
    TickWork();
    EXPECT_EQ(game.cannonX, 104);
    EXPECT_EQ(game.fleetX, 56);
    EXPECT_EQ(game.animFrame, 1);
}

// The timer counts up to a period one below the number alive: with 32 alive, steps are 32 ticks
// apart, and with one alive the period is 0 and every tick steps.
TEST_F(TickTest, FormationStepsOnceEveryAliveCountTicks)
{
    struct Case {
        int alive;
        std::vector<int> stepTicks; // within the first 70 ticks
    };
    std::vector<int> everyTick;
    for (int t = 1; t <= 70; ++t)
        everyTick.push_back(t);
    const Case cases[] = {{32, {1, 33, 65}}, {1, everyTick}};
    for (const Case& c : cases) {
        StartPlaying();
        HoldBombs();
        // With sound off no tone would be queued, and the tones are the second witness of a step.
        game.soundOn = 1;
        if (c.alive == 1) {
            // Only the bottom-left invader is left.
            for (auto& row : game.grid)
                for (int16_t& cell : row)
                    cell = SPR_BLANK;
            // No kill did this, so the bounds and the count are set by hand to match the grid.
            // SetStepPeriod comes last because it works from aliveCount.
            game.grid[3][0] = SPR_ALIEN_D;
            game.rowFirst = game.rowLast = 3;
            game.colFirst = game.colLast = 0;
            game.aliveCount = 1;
            SetStepPeriod();
        }
        std::vector<int> seen;
        for (int t = 1; t <= 70; ++t) {
            ClearTones();
            const int fleetX = game.fleetX;
            const int fleetY = game.fleetY;
            TickWork();
            // Either coordinate counts, so a step that only lowers the formation is seen too.
            const bool stepped = game.fleetX != fleetX || game.fleetY != fleetY;
            EXPECT_EQ(QueuedTones().size(), stepped ? 1u : 0u) << "tick " << t;
            if (stepped)
                seen.push_back(t);
        }
        EXPECT_EQ(seen, c.stepTicks) << c.alive << " alive";
    }
}

TEST_F(TickTest, AKillThatLowersThePeriodStepsTheFormationOnTheNextTick)
{
    StartPlaying();
    HoldBombs();
    game.stepTimer = 20; // counted towards a 31-tick period
    game.aliveCount = 20;
    SetStepPeriod();
    const int fleetX = game.fleetX;
    TickWork(); // 21 > 19: the count starts again
    EXPECT_EQ(game.stepTimer, 0);
    EXPECT_EQ(game.fleetX, fleetX);
    TickWork();
    EXPECT_EQ(game.fleetX, fleetX + 6);
}

TEST_F(TickTest, DelayFollowsTheSpeedAndAStrangeSpeedCountsAsNormal)
{
    struct Case {
        int speed;
        int delay;
    };
    // Beyond the three real speeds come the nearest values on both sides and the two ends of
    // int16_t.
    for (Case c : {Case{0, 30}, Case{1, 20}, Case{2, 10}, Case{3, 20}, Case{-1, 20},
                   Case{32767, 20}, Case{-32768, 20}}) {
        game.speed = static_cast<int16_t>(c.speed);
        EXPECT_EQ(TickDelay(), c.delay) << "speed " << c.speed;
    }
}

TEST_F(TickTest, OtherStatesDoNotPlay)
{
    struct Case {
        int state;
        bool bannerCounts; // PLAY_OVER counts towards the banner's next action
    };
    for (Case c : {Case{PLAY_OVER, true}, Case{7, false}, Case{-2, false}}) {
        StartPlaying();
        HoldBombs();
        game.moveDir = MOVE_RIGHT;
        game.shotX = 300;
        game.shotY = 200;
        game.playState = static_cast<int16_t>(c.state);
        // The step timer doubles as the banner's counter in PLAY_OVER, so it alone may advance
        // there.
        const int stepTimer = game.stepTimer;
        TickWork();
        EXPECT_EQ(game.cannonX, 100) << c.state;
        EXPECT_EQ(game.fleetX, 50) << c.state;
        EXPECT_EQ(game.shotY, 200) << c.state;
        EXPECT_EQ(game.saucerTimer, 1) << c.state;
        EXPECT_EQ(game.stepTimer, stepTimer + (c.bannerCounts ? 1 : 0)) << c.state;
    }
}

TEST_F(TickTest, PauseIsTakenOnce)
{
    // Taking a pause also clears it, so one request delays a single pass.
    EXPECT_EQ(TakeTickPause(), 0);
    RequestTickPause(100);
    EXPECT_EQ(TakeTickPause(), 100);
    EXPECT_EQ(TakeTickPause(), 0);
}

// Sleeping between tests of the flag hands time to the simulator's other threads, which share one
// system thread.
static unsigned IdleWorker(void*)
{
    while (!Kob_StopRequested())
        Kob_Sleep(10);
    return 0;
}

TEST_F(TickTest, AFailedStartShowsTheErrorBoxAndLeavesNoThreadToStop)
{
    // The box a kind-E message of text 1 with the code 1 and 0 shows.
    VirtualResetMessageBoxes();
    Kob_MessageBox(0, 1, KOB_THREAD_NO_SLOT, 0, 'E');
    ASSERT_EQ(VirtualMessageBoxes().size(), 1u);
    // A copy, because the records are cleared next. Showing the box directly spares the test from
    // spelling out its text.
    const VirtualMessageBoxRecord expected = VirtualMessageBoxes()[0];
    VirtualResetMessageBoxes();

    VirtualScheduler_Reset();
    Kob_ResetThreads();
    // Another worker in slot 0 (the tone thread starts first), the rest taken.
    int other = -1;
    ASSERT_EQ(Kob_StartThread(&other, 8192, IdleWorker, nullptr), 0);
    ASSERT_EQ(other, 0);
    static int markers[KOB_THREAD_COUNT];
    for (int slot = 1; slot < KOB_THREAD_COUNT; ++slot)
        kobThreads[slot] = KobThreadSlot{1, reinterpret_cast<HostThread>(&markers[slot])};
    // A stale number that names the other worker. If the failed start left it in place,
    // StopGameTick would stop that worker.
    tickThread = 0;
    EXPECT_EQ(StartGameTick(0), KOB_THREAD_NO_SLOT);
    const auto boxes = VirtualMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, expected.text);
    EXPECT_EQ(boxes[0].caption, expected.caption);
    EXPECT_EQ(boxes[0].style, expected.style);
    // Destroying the window now must not stop the other worker.
    EXPECT_EQ(StopGameTick(0), KOB_THREAD_UNUSED);
    EXPECT_EQ(kobThreads[0].inUse, 1);
    // The markers are no threads, so they go before the table is used again. Slot 0 is kept, as
    // its worker still has to be stopped.
    for (int slot = 1; slot < KOB_THREAD_COUNT; ++slot)
        kobThreads[slot] = KobThreadSlot{0, nullptr};
    EXPECT_EQ(Kob_StopThread(other), 0);
    Kob_ResetThreads();
    VirtualResetMessageBoxes();
}

namespace {

SharedLog<long long> observedTicks;
int16_t FleetX()
{
    GameLock lock(GameMutex());
    return game.fleetX;
}

void ObserveTick()
{
    observedTicks.Add(VirtualScheduler_Now());
}

} // namespace

// The tick thread itself, in virtual time: this thread is the window thread.
class TickThreadTest : public GameFixture {
protected:
    void SetUp() override
    {
        GameFixture::SetUp();
        VirtualScheduler_Reset();
        Kob_ResetThreads();
        observedTicks.Clear();
        observing = std::make_unique<Listening>(AfterEachPass(ObserveTick));
        TakeTickPause();
    }
    void TearDown() override
    {
        if (tickThread >= 0 && tickThread < KOB_THREAD_COUNT && kobThreads[tickThread].inUse)
            StopGameTick(0);
        observing.reset();
        Kob_ResetThreads();
        GameFixture::TearDown();
    }

    std::unique_ptr<Listening> observing;
};

TEST_F(TickThreadTest, SleepsTheSpeedsDelayAndStopsBetweenTicks)
{
    StartPlaying();
    HoldBombs();
    game.speed = 1;
    ASSERT_EQ(StartGameTick(0), 0);
    Kob_Sleep(90);
    EXPECT_EQ(observedTicks.Entries(), (std::vector<long long>{20, 40, 60, 80}));
    {
        GameLock lock(GameMutex());
        game.speed = 2; // the sleep under way keeps its length
    }
    Kob_Sleep(40);
    EXPECT_EQ(observedTicks.Entries(), (std::vector<long long>{20, 40, 60, 80, 100, 110, 120}));
    const int16_t fleetX = FleetX();
    // The tick due now sees the stop after its sleep and does no more work.
    EXPECT_EQ(StopGameTick(0), 0);
    Kob_Sleep(100);
    EXPECT_EQ(observedTicks.Entries().size(), 7u);
    EXPECT_EQ(FleetX(), fleetX);
    EXPECT_EQ(StopGameTick(0), KOB_THREAD_UNUSED);
}

TEST_F(TickThreadTest, TheExplosionsPauseFollowsTheWorkOutsideTheLock)
{
    StartPlaying();
    game.speed = 1;
    CannonHit();
    ASSERT_EQ(StartGameTick(0), 0);
    Kob_Sleep(50); // the first frame was drawn at 20; its pause runs to 120
    {
        GameLock lock(GameMutex());
        EXPECT_EQ(game.blastFrame, 451);
    }
    EXPECT_TRUE(observedTicks.Entries().empty()) << "the pass ends after its pause";
    ASSERT_TRUE(GameMutex().try_lock()) << "the lock was held through the pause";
    GameMutex().unlock();
    Kob_Sleep(680);
    EXPECT_EQ(observedTicks.Entries(), (std::vector<long long>{120, 240, 360, 480, 600, 720}));
    GameLock lock(GameMutex());
    EXPECT_EQ(game.playState, PLAY_WAIT);
    EXPECT_EQ(game.lives, 2);
}
