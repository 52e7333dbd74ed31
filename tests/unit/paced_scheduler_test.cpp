// The shared scheduler paced from outside its threads, as the browser page's
// frame callback paces it: the start hook alone, the threads due by each
// frame's time in the simulator's order, a wake from outside every thread,
// the run to idle as the page goes.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "hosts/common/virtual_time.h"
#include "platform/host.h"
#include "tests/shared_log.h"

namespace {

// What the threads did, in the order they did it: "name@ms".
SharedLog<std::string> journal;

void Note(const std::string& name)
{
    journal.Add(name + "@" + std::to_string(VirtualTime_Now()));
}

unsigned Ticker(void*)
{
    for (int i = 0; i < 3; ++i) {
        Host_Sleep(10);
        Note("tick");
    }
    return 0;
}

// The window: a start hook that starts the ticker, then a loop of event
// waits that ends, joining the ticker, once `quit` is set.
std::atomic<bool> quit{false};

void Window()
{
    Note("start");
    const HostThread ticker = Host_StartThread(Ticker, nullptr, 4096);
    while (!quit) {
        VirtualTime_WaitForEvent(VIRTUAL_TIME_NO_LIMIT);
        Note("woken");
    }
    Host_JoinThread(ticker);
    Note("end");
}

// A window that never waits for events: it sleeps for good.
void Sleeper()
{
    for (;;)
        Host_Sleep(1000);
}

class PacedSchedulerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        journal.Clear();
        quit = false;
        VirtualTime_StartPaced(Window, 64 * 1024);
    }
    // What the simulator's tests expect: this thread the window thread. A
    // window left suspended wrote the journal last: it is taken back here.
    void TearDown() override
    {
        VirtualTime_Reset();
        journal.Clear();
    }
};

TEST_F(PacedSchedulerTest, TheStartHookRunsAloneAtZeroUpToItsFirstWait)
{
    VirtualTime_RunWindowAlone();
    EXPECT_EQ(journal.Entries(), (std::vector<std::string>{"start@0"}));
    EXPECT_EQ(VirtualTime_Now(), 0);
    EXPECT_EQ(VirtualTime_ThreadCount(), 1); // started, not yet run
}

TEST_F(PacedSchedulerTest, EachFrameRunsWhatIsDueByItsTimeAndLeavesTheClockThere)
{
    VirtualTime_RunWindowAlone();
    VirtualTime_RunUntil(15);
    EXPECT_EQ(journal.Entries(), (std::vector<std::string>{"start@0", "tick@10"}));
    EXPECT_EQ(VirtualTime_Now(), 15);
    // A thread due at the frame's own ms runs before the frame ends.
    VirtualTime_RunUntil(30);
    EXPECT_EQ(journal.Entries(),
              (std::vector<std::string>{"start@0", "tick@10", "tick@20", "tick@30"}));
    // A frame whose time has passed runs nothing and leaves the clock.
    VirtualTime_RunUntil(20);
    EXPECT_EQ(VirtualTime_Now(), 30);
}

TEST_F(PacedSchedulerTest, AWakeFromOutsideMakesTheWindowDueNow)
{
    VirtualTime_RunWindowAlone();
    VirtualTime_RunUntil(5);
    VirtualTime_WakeWindow();
    VirtualTime_RunUntil(10);
    EXPECT_EQ(journal.Entries(), (std::vector<std::string>{"start@0", "woken@5", "tick@10"}));
}

// A pacer that runs only while something is due: when that is, and a wake
// from outside every thread told to it (not one a thread makes).
int outsideWakes = 0;
void CountOutsideWake()
{
    ++outsideWakes;
}

unsigned Waker(void*)
{
    Host_Sleep(3);
    VirtualTime_WakeWindow();
    return 0;
}

TEST_F(PacedSchedulerTest, ThePacerKnowsWhenTheNextThreadIsDueAndHearsOfWakesFromOutside)
{
    outsideWakes = 0;
    VirtualTime_ObserveOutsideWakes(CountOutsideWake);
    VirtualTime_RunWindowAlone();
    EXPECT_EQ(VirtualTime_NextDueMs(), 0) << "the ticker, started at 0 ms";
    VirtualTime_RunUntil(25);
    EXPECT_EQ(VirtualTime_NextDueMs(), 30);
    VirtualTime_RunUntil(35);
    EXPECT_EQ(VirtualTime_NextDueMs(), -1) << "the ticker ended, the window waits";
    VirtualTime_WakeWindow();
    EXPECT_EQ(outsideWakes, 1);
    EXPECT_EQ(VirtualTime_NextDueMs(), 35);
    VirtualTime_RunUntil(35);
    const HostThread waker = Host_StartThread(Waker, nullptr, 4096);
    VirtualTime_RunUntil(40);
    EXPECT_EQ(journal.Entries().back(), "woken@38");
    EXPECT_EQ(outsideWakes, 1) << "a thread's wake is no news to the pacer";
    VirtualTime_ObserveOutsideWakes(nullptr);
    quit = true;
    VirtualTime_WakeWindow();
    VirtualTime_RunWindowToIdle(1000);
    (void)waker;
}

TEST_F(PacedSchedulerTest, OutsideEveryThreadNothingWaitsAndNoTimePasses)
{
    VirtualTime_RunWindowAlone();
    VirtualTime_RunUntil(5);
    EXPECT_FALSE(VirtualTime_OnScheduledThread());
    EXPECT_FALSE(VirtualTime_OnWindowThread());
    Host_Sleep(100);
    EXPECT_FALSE(VirtualTime_WaitForEvent(50));
    EXPECT_EQ(VirtualTime_Now(), 5);
}

TEST_F(PacedSchedulerTest, TheRunToIdleGoesInVirtualTimeUntilTheWindowHasEnded)
{
    VirtualTime_RunWindowAlone();
    VirtualTime_RunUntil(5);
    quit = true;
    VirtualTime_WakeWindow();
    VirtualTime_RunWindowToIdle(60000);
    EXPECT_TRUE(VirtualTime_WindowEnded());
    EXPECT_EQ(journal.Entries(), (std::vector<std::string>{"start@0", "woken@5", "tick@10",
                                                           "tick@20", "tick@30", "end@30"}));
    EXPECT_EQ(VirtualTime_Now(), 30);
    EXPECT_EQ(VirtualTime_ThreadCount(), 0);
}

TEST_F(PacedSchedulerTest, TheRunToIdleStopsAtItsLimitAndAtOnceWhenTheWindowWaits)
{
    VirtualTime_RunWindowAlone();
    VirtualTime_RunWindowToIdle(60000); // already waiting with no limit
    EXPECT_EQ(VirtualTime_Now(), 0);

    VirtualTime_StartPaced(Sleeper, 64 * 1024);
    VirtualTime_RunWindowAlone();
    VirtualTime_RunWindowToIdle(2500);
    EXPECT_EQ(VirtualTime_Now(), 2500);
    EXPECT_FALSE(VirtualTime_WindowEnded());
}

} // namespace
