// The tick observers: every one called after each tick pass, in the order
// they were added, and a removal that waits for a call under way.
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <string>
#include <thread>

#include "game/game.h"
#include "game/game_lock.h"
#include "hosts/virtual/threads.h"
#include "platform/kob_thread.h"
#include "tests/unit/game_fixture.h"

namespace {

// "A@20 B@20 ...": who was called, at which virtual ms.
std::string calls;

template <char Name>
void Observer()
{
    calls += std::string(1, Name) + "@" + std::to_string(VirtualScheduler_Now()) + " ";
}

void RemovesItself()
{
    Observer<'S'>();
    RemoveTickObserver(RemovesItself);
}

const TickObserver everyObserver[] = {Observer<'A'>, Observer<'B'>, Observer<'C'>,
                                      Observer<'D'>, Observer<'E'>, RemovesItself};

void RemoveAll()
{
    for (TickObserver observer : everyObserver)
        RemoveTickObserver(observer);
}

// The real tick thread in virtual time, at 20 ms a tick; this thread is the
// window thread.
class TickObserversTest : public GameFixture {
protected:
    void SetUp() override
    {
        GameFixture::SetUp();
        VirtualScheduler_Reset();
        Kob_ResetThreads();
        RemoveAll();
        calls.clear();
        TakeTickPause();
        StartPlaying();
        for (Bomb& b : game.bombs)
            b.countdown = 30000;
        game.speed = 1;
    }
    void TearDown() override
    {
        if (tickThread >= 0 && tickThread < KOB_THREAD_COUNT && kobThreads[tickThread].inUse)
            StopGameTick(0);
        RemoveAll();
        Kob_ResetThreads();
        GameFixture::TearDown();
    }
};

TEST_F(TickObserversTest, EveryObserverIsCalledAfterEachPassInTheOrderAdded)
{
    ASSERT_TRUE(AddTickObserver(Observer<'C'>));
    ASSERT_TRUE(AddTickObserver(Observer<'A'>));
    ASSERT_TRUE(AddTickObserver(Observer<'B'>));
    ASSERT_EQ(StartGameTick(0), 0);
    Kob_Sleep(50);
    EXPECT_EQ(calls, "C@20 A@20 B@20 C@40 A@40 B@40 ");

    // Taken out between passes: the next pass calls the others only.
    calls.clear();
    RemoveTickObserver(Observer<'A'>);
    Kob_Sleep(20);
    EXPECT_EQ(calls, "C@60 B@60 ");

    // Added again, it comes after the ones still there, not in its old place.
    calls.clear();
    ASSERT_TRUE(AddTickObserver(Observer<'A'>));
    Kob_Sleep(20);
    EXPECT_EQ(calls, "C@80 B@80 A@80 ");
}

TEST_F(TickObserversTest, AnObserverMayRemoveItselfDuringAPass)
{
    ASSERT_TRUE(AddTickObserver(Observer<'A'>));
    ASSERT_TRUE(AddTickObserver(RemovesItself));
    ASSERT_TRUE(AddTickObserver(Observer<'B'>));
    ASSERT_EQ(StartGameTick(0), 0);
    Kob_Sleep(50);
    EXPECT_EQ(calls, "A@20 S@20 B@20 A@40 B@40 ");
}

TEST_F(TickObserversTest, TheListRefusesNullTwinsAndMoreThanItHolds)
{
    EXPECT_FALSE(AddTickObserver(nullptr));
    ASSERT_TRUE(AddTickObserver(Observer<'A'>));
    EXPECT_FALSE(AddTickObserver(Observer<'A'>)) << "the same observer twice";
    ASSERT_EQ(TICK_OBSERVER_COUNT, 4);
    ASSERT_TRUE(AddTickObserver(Observer<'B'>));
    ASSERT_TRUE(AddTickObserver(Observer<'C'>));
    ASSERT_TRUE(AddTickObserver(Observer<'D'>));
    EXPECT_FALSE(AddTickObserver(Observer<'E'>)) << "a fifth";
    // A hole in the middle is not reused: E would run before D.
    RemoveTickObserver(Observer<'B'>);
    EXPECT_FALSE(AddTickObserver(Observer<'E'>));
    // The last one's place is free again.
    RemoveTickObserver(Observer<'D'>);
    ASSERT_TRUE(AddTickObserver(Observer<'E'>));
    RemoveTickObserver(Observer<'B'>); // not there: nothing happens

    NotifyTickObservers();
    EXPECT_EQ(calls, "A@0 C@0 E@0 ");
}

// Real threads here, no scheduler: one thread's notification is held inside
// the observer while another thread removes it.
std::promise<void> entered;
std::shared_future<void> release;
std::atomic<int> heldCalls{0};
std::atomic<bool> removeReturned{false};
std::atomic<bool> removeReturnedBeforeTheCallEnded{false};

void HeldObserver()
{
    // The first call waits to be let go; the others only count.
    if (heldCalls.fetch_add(1) == 0) {
        entered.set_value();
        release.wait();
        removeReturnedBeforeTheCallEnded = removeReturned.load();
    }
}

TEST(TickObserverRemoval, WaitsForACallUnderWayOnAnotherThread)
{
    std::promise<void> letGo;
    release = letGo.get_future().share();
    ASSERT_TRUE(AddTickObserver(HeldObserver));
    std::thread ticker(NotifyTickObservers);
    entered.get_future().wait();

    std::thread remover([] {
        RemoveTickObserver(HeldObserver);
        removeReturned = true;
    });
    // Until the removal has emptied the slot, a notification here still
    // calls the observer; after that the removal can only be waiting.
    for (int before = heldCalls.load();; before = heldCalls.load()) {
        NotifyTickObservers();
        if (heldCalls.load() == before)
            break;
    }
    letGo.set_value();
    ticker.join();
    remover.join();
    EXPECT_TRUE(removeReturned.load());
    EXPECT_FALSE(removeReturnedBeforeTheCallEnded.load()) << "returned while the observer ran";
    const int called = heldCalls.load();
    NotifyTickObservers();
    EXPECT_EQ(heldCalls.load(), called) << "called after its removal";
}

} // namespace
