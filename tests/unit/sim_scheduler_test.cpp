// The simulator's scheduler: which thread runs at one ms, how long a sleep
// lasts, and joining in virtual time.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "hosts/virtual/threads.h"
#include "platform/host.h"
#include "tests/shared_log.h"

namespace {

// What the threads did, in the order they did it: "name@ms".
SharedLog<std::string> journal;

void Note(const std::string& name)
{
    journal.Add(name + "@" + std::to_string(VirtualScheduler_Now()));
}

struct Sleeper {
    std::string name;
    std::vector<int> sleeps; // one note after each
};

unsigned SleeperRoutine(void* parameter)
{
    const Sleeper* sleeper = static_cast<const Sleeper*>(parameter);
    Note(sleeper->name + " starts");
    for (int ms : sleeper->sleeps) {
        Host_Sleep(ms);
        Note(sleeper->name);
    }
    return 0;
}

class SimSchedulerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        VirtualScheduler_Reset();
        journal.Clear();
    }
    void TearDown() override
    {
        for (HostThread thread : started_)
            Host_JoinThread(thread);
        VirtualScheduler_Reset();
    }
    void Start(const Sleeper* sleeper)
    {
        started_.push_back(Host_StartThread(SleeperRoutine, const_cast<Sleeper*>(sleeper), 4096));
    }
    std::vector<HostThread> started_;
};

struct OrderCase {
    const char* name;
    std::vector<Sleeper> sleepers; // started in this order at 0 ms
    int windowSleep;               // the window thread's own sleep, then a note
    bool windowWaitsForEvent;      // an event wait instead of a sleep
    std::vector<std::string> expected;
};

void PrintTo(const OrderCase& c, std::ostream* out)
{
    for (const Sleeper& sleeper : c.sleepers)
        *out << sleeper.name << " sleeps " << ::testing::PrintToString(sleeper.sleeps) << ", ";
    *out << "the window " << (c.windowWaitsForEvent ? "waits for an event " : "sleeps ")
         << c.windowSleep;
}

class SimSchedulerOrder : public SimSchedulerTest,
                          public ::testing::WithParamInterface<OrderCase> {};

TEST_P(SimSchedulerOrder, ThreadsRunByWakeTimeThenByStartOrderWindowFirst)
{
    const OrderCase& c = GetParam();
    for (const Sleeper& sleeper : c.sleepers)
        Start(&sleeper);
    if (c.windowWaitsForEvent)
        VirtualScheduler_WaitForEvent(c.windowSleep);
    else
        Host_Sleep(c.windowSleep);
    Note("window");
    for (HostThread thread : started_)
        Host_JoinThread(thread);
    started_.clear();
    EXPECT_EQ(journal.Entries(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SimSchedulerOrder,
    ::testing::Values(
        // Started threads first run after the starter's sleep began.
        OrderCase{"SameMsWindowThenStartOrder",
                  {{"a", {10}}, {"b", {10}}},
                  10,
                  false,
                  {"a starts@0", "b starts@0", "window@10", "a@10", "b@10"}},
        OrderCase{"EarlierWakeFirstWhateverTheStartOrder",
                  {{"a", {20}}, {"b", {5, 5}}},
                  30,
                  false,
                  {"a starts@0", "b starts@0", "b@5", "b@10", "a@20", "window@30"}},
        OrderCase{"LaterStartedRunsAfterAtTheSameMs",
                  {{"a", {5, 10}}, {"b", {15}}},
                  15,
                  false,
                  {"a starts@0", "b starts@0", "a@5", "window@15", "a@15", "b@15"}},
        // An event wait comes before every thread due at its ms, even one
        // started before the wait began.
        OrderCase{"EventWaitBeforeThreadsDueThen",
                  {{"a", {0, 7}}},
                  7,
                  true,
                  {"a starts@0", "a@0", "window@7", "a@7"}},
        OrderCase{"EventAtZeroBeforeANewThreadsFirstRun",
                  {{"a", {10}}},
                  0,
                  true,
                  {"window@0", "a starts@0", "a@10"}}),
    [](const ::testing::TestParamInfo<OrderCase>& test) { return test.param.name; });

// A sleep's length is what it was when it began: a worker that reads its
// delay before each sleep sees a change only at its next sleep.
std::atomic<int> workerDelay{0};
unsigned DelayReader(void*)
{
    for (int i = 0; i < 3; ++i) {
        Host_Sleep(workerDelay);
        Note("tick");
    }
    return 0;
}

TEST_F(SimSchedulerTest, SleepLengthIsFixedWhenItBegins)
{
    workerDelay = 30;
    started_.push_back(Host_StartThread(DelayReader, nullptr, 4096));
    Host_Sleep(5);
    workerDelay = 10; // during the worker's first sleep
    Host_Sleep(100);
    EXPECT_EQ(journal.Entries(), (std::vector<std::string>{"tick@30", "tick@40", "tick@50"}));
}

TEST_F(SimSchedulerTest, JoinWaitsInVirtualTimeAndAFinishedThreadJoinsAtOnce)
{
    static const Sleeper slow{"slow", {50, 25}};
    HostThread thread = Host_StartThread(SleeperRoutine, const_cast<Sleeper*>(&slow), 4096);
    Host_JoinThread(thread);
    EXPECT_EQ(VirtualScheduler_Now(), 75);
    EXPECT_EQ(journal.Entries().back(), "slow@75");
    EXPECT_EQ(VirtualScheduler_ThreadCount(), 0);

    static const Sleeper quick{"quick", {}};
    thread = Host_StartThread(SleeperRoutine, const_cast<Sleeper*>(&quick), 4096);
    Host_Sleep(10);
    EXPECT_EQ(journal.Entries().back(), "quick starts@75");
    Host_JoinThread(thread);
    EXPECT_EQ(VirtualScheduler_Now(), 85);
}

TEST_F(SimSchedulerTest, AloneTheWindowThreadMovesTheClockAndTheCalendar)
{
    EXPECT_TRUE(VirtualScheduler_IsWindowThread());
    const long long start = Host_CalendarSeconds();
    for (int i = 0; i < 1000; ++i)
        Host_Sleep(7);
    Host_Sleep(-3); // no time at all
    EXPECT_EQ(VirtualScheduler_Now(), 7000);
    EXPECT_EQ(Host_CalendarSeconds(), start + 7);
}

// Another thread can end the window's event wait early (a posted message).
unsigned Waker(void*)
{
    Host_Sleep(12);
    VirtualScheduler_WakeWindow();
    Note("woke the window");
    Host_Sleep(1);
    Note("after");
    return 0;
}

TEST_F(SimSchedulerTest, WakingTheWindowEndsItsEventWaitAtThatMs)
{
    started_.push_back(Host_StartThread(Waker, nullptr, 4096));
    EXPECT_TRUE(VirtualScheduler_WaitForEvent(100));
    Note("window");
    EXPECT_FALSE(VirtualScheduler_WaitForEvent(20));
    Note("window");
    EXPECT_EQ(journal.Entries(), (std::vector<std::string>{"woke the window@12", "window@12",
                                                           "after@13", "window@20"}));
}

// Whether a turn is short or takes a real millisecond, one thread runs at a
// time, in virtual-time order.
std::atomic<int> runningNow{0};
std::atomic<int> overlaps{0};

void Turn(const std::string& name, int round)
{
    if (runningNow.fetch_add(1) != 0)
        ++overlaps;
    if (round % 4 == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    Note(name);
    runningNow.fetch_sub(1);
}

constexpr int RELAY_ROUNDS = 120;

struct Runner {
    std::string name;
    int firstSleep;
};

unsigned RunnerRoutine(void* parameter)
{
    const Runner* runner = static_cast<const Runner*>(parameter);
    Host_Sleep(runner->firstSleep);
    for (int round = 0; round < RELAY_ROUNDS; ++round) {
        Turn(runner->name, round);
        Host_Sleep(2);
    }
    return 0;
}

TEST_F(SimSchedulerTest, HandOffsRunOneThreadAtATimeWhetherTheBatonReturnsSoonOrLate)
{
    overlaps = 0;
    static const Runner odd{"odd", 1}, even{"even", 2};
    started_.push_back(Host_StartThread(RunnerRoutine, const_cast<Runner*>(&odd), 4096));
    started_.push_back(Host_StartThread(RunnerRoutine, const_cast<Runner*>(&even), 4096));
    std::vector<std::string> expected;
    for (int round = 0; round < RELAY_ROUNDS; ++round) {
        Host_Sleep(2);
        Turn("window", round);
        // At an odd ms "odd" alone; at an even one the window, then "even".
        expected.push_back("odd@" + std::to_string(2 * round + 1));
        expected.push_back("window@" + std::to_string(2 * round + 2));
        expected.push_back("even@" + std::to_string(2 * round + 2));
    }
    for (HostThread thread : started_)
        Host_JoinThread(thread);
    started_.clear();
    EXPECT_EQ(overlaps.load(), 0);
    EXPECT_EQ(journal.Entries(), expected);
}

} // namespace
