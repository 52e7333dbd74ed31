// The worker-thread table: slots, results and stopping by flag.
#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "hosts/virtual/threads.h"
#include "platform/kob_thread.h"

namespace {

// A worker that paces itself like the game's: sleep, test the flag, work.
struct Worker {
    std::atomic<int> passes{0};
    std::atomic<bool> sawStop{false};
};

unsigned CountingWorker(void* parameter)
{
    Worker* worker = static_cast<Worker*>(parameter);
    for (;;) {
        Kob_Sleep(10);
        if (Kob_StopRequested()) {
            worker->sawStop = true;
            return 0;
        }
        ++worker->passes;
    }
}

unsigned ReturningWorker(void* parameter)
{
    ++static_cast<Worker*>(parameter)->passes;
    return 0;
}

class ThreadTableTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        VirtualScheduler_Reset(); // this thread is the window thread, at 0 ms
        Kob_ResetThreads();
    }
    void TearDown() override
    {
        Kob_StopAllThreads();
        Kob_ResetThreads();
    }
};

} // namespace

TEST_F(ThreadTableTest, FullTableRefusesAndChangesNothing)
{
    static int markers[KOB_THREAD_COUNT];
    for (int slot = 0; slot < KOB_THREAD_COUNT; ++slot)
        kobThreads[slot] = KobThreadSlot{1, reinterpret_cast<HostThread>(&markers[slot])};
    Worker worker;
    int slot = -7;
    EXPECT_EQ(Kob_StartThread(&slot, 4096, CountingWorker, &worker), KOB_THREAD_NO_SLOT);
    EXPECT_EQ(slot, -7);
    for (int i = 0; i < KOB_THREAD_COUNT; ++i) {
        EXPECT_EQ(kobThreads[i].inUse, 1);
        EXPECT_EQ(kobThreads[i].handle, reinterpret_cast<HostThread>(&markers[i]));
    }
    EXPECT_EQ(worker.passes, 0);
    Kob_ResetThreads(); // the markers are no threads to stop
}

TEST_F(ThreadTableTest, StoppingAFreeSlotReportsItAndDoesNothing)
{
    static int marker;
    kobThreads[4] = KobThreadSlot{1, reinterpret_cast<HostThread>(&marker)};
    for (int slot : {0, 3, 5, 9, -1, KOB_THREAD_COUNT}) {
        EXPECT_EQ(Kob_StopThread(slot), KOB_THREAD_UNUSED) << "slot " << slot;
    }
    EXPECT_EQ(kobThreads[4].inUse, 1);
    EXPECT_EQ(kobThreads[4].handle, reinterpret_cast<HostThread>(&marker));
    Kob_ResetThreads();
}

TEST_F(ThreadTableTest, StoppedWorkerFreesItsSlotAndDoesNoMoreWork)
{
    Worker tone;
    Worker tick;
    int toneSlot = -1;
    int tickSlot = -1;
    ASSERT_EQ(Kob_StartThread(&toneSlot, 8192, CountingWorker, &tone), 0);
    ASSERT_EQ(Kob_StartThread(&tickSlot, 4096, CountingWorker, &tick), 0);
    EXPECT_EQ(toneSlot, 0);
    EXPECT_EQ(tickSlot, 1);

    Kob_Sleep(100);
    EXPECT_GT(tick.passes, 0);
    EXPECT_EQ(Kob_StopThread(tickSlot), 0);
    EXPECT_TRUE(tick.sawStop);
    EXPECT_EQ(kobThreads[tickSlot].inUse, 0);
    EXPECT_EQ(kobThreads[toneSlot].inUse, 1);
    // The stop was for the tick worker alone, and not for this thread.
    EXPECT_FALSE(Kob_StopRequested());

    const int tickPasses = tick.passes;
    const int tonePasses = tone.passes;
    Kob_Sleep(100);
    EXPECT_EQ(tick.passes, tickPasses);
    EXPECT_GT(tone.passes, tonePasses);
    EXPECT_FALSE(tone.sawStop);

    // The freed slot is the first free one again.
    Worker next;
    int nextSlot = -1;
    ASSERT_EQ(Kob_StartThread(&nextSlot, 4096, CountingWorker, &next), 0);
    EXPECT_EQ(nextSlot, tickSlot);
    Kob_Sleep(30);
    EXPECT_GT(next.passes, 0);
    EXPECT_FALSE(next.sawStop);

    // The workers write into this frame's records: stop them before it ends.
    EXPECT_EQ(Kob_StopThread(nextSlot), 0);
    EXPECT_EQ(Kob_StopThread(toneSlot), 0);
}

// The programs' end: every thread left in the table is stopped and joined,
// one that returned by itself included, and a slot being started (in use,
// no thread yet) is left to its starter.
TEST_F(ThreadTableTest, StopAllStopsEveryThreadLeftAndFreesTheirSlots)
{
    Worker first, returned, last;
    int firstSlot = -1, returnedSlot = -1, lastSlot = -1;
    ASSERT_EQ(Kob_StartThread(&firstSlot, 4096, CountingWorker, &first), 0);
    ASSERT_EQ(Kob_StartThread(&returnedSlot, 4096, ReturningWorker, &returned), 0);
    kobThreads[2] = KobThreadSlot{1, nullptr};
    ASSERT_EQ(Kob_StartThread(&lastSlot, 4096, CountingWorker, &last), 0);
    ASSERT_EQ(lastSlot, 3);
    Kob_Sleep(30);

    Kob_StopAllThreads();
    EXPECT_TRUE(first.sawStop);
    EXPECT_TRUE(last.sawStop);
    EXPECT_EQ(returned.passes, 1);
    for (int slot : {firstSlot, returnedSlot, lastSlot})
        EXPECT_EQ(kobThreads[slot].inUse, 0) << "slot " << slot;
    EXPECT_EQ(kobThreads[2].inUse, 1);
    EXPECT_EQ(VirtualScheduler_ThreadCount(), 0);
    Kob_ResetThreads();
}

TEST_F(ThreadTableTest, WorkerThatReturnedKeepsItsSlotUntilStopped)
{
    Worker worker;
    int slot = -1;
    ASSERT_EQ(Kob_StartThread(&slot, 4096, ReturningWorker, &worker), 0);
    Kob_Sleep(50);
    EXPECT_EQ(worker.passes, 1);
    EXPECT_EQ(kobThreads[slot].inUse, 1);
    EXPECT_EQ(Kob_StopThread(slot), 0);
    EXPECT_EQ(kobThreads[slot].inUse, 0);
}

// The simulator's threads are fibers of one system thread: each worker still
// draws its own sequence from the first number, whatever the window thread
// and the slot's earlier worker drew.
struct Draws {
    int count = 0;
    std::vector<int> numbers;
};

unsigned DrawingWorker(void* parameter)
{
    Draws* draws = static_cast<Draws*>(parameter);
    for (int i = 0; i < draws->count; ++i) {
        draws->numbers.push_back(Kob_RandomRaw());
        Kob_Sleep(1); // the window thread draws in between
    }
    return 0;
}

TEST_F(ThreadTableTest, EachWorkerDrawsItsOwnSequenceFromTheStart)
{
    const std::vector<int> first = {346, 130, 10982};
    for (int run = 0; run < 2; ++run) { // the second worker gets the same slot
        Draws draws{3, {}};
        int slot = -1;
        ASSERT_EQ(Kob_StartThread(&slot, 4096, DrawingWorker, &draws), 0);
        for (int i = 0; i < 5; ++i) {
            Kob_RandomRaw();
            Kob_Sleep(1);
        }
        EXPECT_EQ(Kob_StopThread(slot), 0);
        EXPECT_EQ(draws.numbers, first) << "worker " << run;
    }
}
