// The listener list: every listener told at its points, in the order it
// began to listen, any number at once; one that stops is not told again,
// and a stop waits for a call under way on another thread. And the points as
// the tick, the game lock and the dispatch reach them.
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "game/game.h"
#include "game/game_lock.h"
#include "hosts/virtual/threads.h"
#include "platform/kob_listen.h"
#include "platform/kob_thread.h"
#include "platform/kob_window.h"
#include "tests/listening.h"
#include "tests/shared_log.h"
#include "tests/unit/game_fixture.h"

namespace {

// Pieces appended one by one: GCC 12 at -O3 takes a literal put before a
// temporary string for an overlapping copy (-Wrestrict).
template <typename... Pieces>
void Append(std::string& to, const Pieces&... pieces)
{
    (to.append(pieces), ...);
}

// "A@20 B@20 ...": who was told, at which virtual ms.
SharedText calls;

template <char Name>
void Told()
{
    std::string told;
    Append(told, std::string(1, Name), "@", std::to_string(VirtualScheduler_Now()), " ");
    calls.Append(told);
}

KobListenToken selfToken = 0;
void StopsItself()
{
    Told<'S'>();
    Kob_StopListening(selfToken);
}

// The real tick thread in virtual time, at 20 ms a tick; this thread is the
// window thread.
class ListenTest : public GameFixture {
protected:
    void SetUp() override
    {
        GameFixture::SetUp();
        VirtualScheduler_Reset();
        Kob_ResetThreads();
        calls.Clear();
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
        Kob_ResetThreads();
        GameFixture::TearDown();
    }
};

TEST_F(ListenTest, EveryListenerIsToldAfterEachPassInTheOrderItBeganToListen)
{
    const KobListener a = AfterEachPass(Told<'A'>), b = AfterEachPass(Told<'B'>),
                      c = AfterEachPass(Told<'C'>);
    const KobListenToken first = Kob_Listen(&c);
    KobListenToken second = Kob_Listen(&a);
    const KobListenToken third = Kob_Listen(&b);
    ASSERT_EQ(StartGameTick(0), 0);
    Kob_Sleep(50);
    EXPECT_EQ(calls.Text(), "C@20 A@20 B@20 C@40 A@40 B@40 ");

    // Stopped between passes: the next pass tells the others only.
    calls.Clear();
    Kob_StopListening(second);
    Kob_Sleep(20);
    EXPECT_EQ(calls.Text(), "C@60 B@60 ");

    // Listening again, it comes after the ones still there.
    calls.Clear();
    second = Kob_Listen(&a);
    Kob_Sleep(20);
    EXPECT_EQ(calls.Text(), "C@80 B@80 A@80 ");
    for (KobListenToken token : {first, second, third})
        Kob_StopListening(token);
    Kob_StopListening(second); // stopped already: nothing happens
    Kob_StopListening(0);
}

TEST_F(ListenTest, AListenerMayStopItselfDuringACall)
{
    const Listening a(AfterEachPass(Told<'A'>));
    const KobListener self = AfterEachPass(StopsItself);
    selfToken = Kob_Listen(&self);
    const Listening b(AfterEachPass(Told<'B'>));
    ASSERT_EQ(StartGameTick(0), 0);
    Kob_Sleep(50);
    EXPECT_EQ(calls.Text(), "A@20 S@20 B@20 A@40 B@40 ");
}

// No bound to fill: a recording, a replay, a tick log, a trace and a test's
// own listeners, and more, all at once.
TEST_F(ListenTest, AnyNumberListenAtOnce)
{
    std::vector<std::unique_ptr<Listening>> many;
    for (int i = 0; i < 40; ++i)
        many.push_back(std::make_unique<Listening>(AfterEachPass(Told<'x'>)));
    Kob_TellAfterPass();
    EXPECT_EQ(calls.Text().size(), 40u * 4);
    many.clear();
    calls.Clear();
    Kob_TellAfterPass();
    EXPECT_EQ(calls.Text(), "");
}

// The points of a pass and of the sleeps around it: a blast frame's pass
// (its 100 ms pause after the work), then a plain one.
struct PointLog {
    static inline std::string text;
    static void Pass(long long passes) { Append(text, "pass ", std::to_string(passes), "; "); }
    static void Sleep(long long passes, int sleeps, int length, bool afterWork)
    {
        Append(text, "sleep ", std::to_string(passes), ".", std::to_string(sleeps), " ",
               std::to_string(length), afterWork ? " pause" : "", "; ");
    }
    static void After() { Append(text, "after@", std::to_string(VirtualScheduler_Now()), "; "); }
};

TEST_F(ListenTest, TheTickTellsEachPassItsSleepsAndWhatFollowsInOrder)
{
    KobListener listener;
    listener.passComplete = PointLog::Pass;
    listener.sleepBegins = PointLog::Sleep;
    listener.afterPass = PointLog::After;
    const Listening listening(listener);
    PointLog::text.clear();
    ResetTickPasses();
    game.playState = PLAY_DYING;
    game.blastFrame = SPR_BLAST_1;
    ASSERT_EQ(StartGameTick(0), 0);
    Kob_Sleep(145);
    StopGameTick(0);
    game.playState = PLAY_RUN;
    EXPECT_EQ(PointLog::text, "sleep 0.1 20; pass 1; sleep 1.1 100 pause; after@120; "
                              "sleep 1.2 20; pass 2; sleep 2.1 100 pause; after@240; ");
}

std::string inputs;
void InputBefore(int slot, int32_t event, int32_t item)
{
    Append(inputs, "(", std::to_string(slot), " ", std::to_string(event), " ", std::to_string(item),
           " ");
}
void InputAfter()
{
    inputs += ") ";
}
void LockTaken()
{
    inputs += "lock ";
}
void Session(const char* id)
{
    Append(inputs, "session ", id, " ");
}

int TakesTheLock(int, KobPoint*)
{
    GameLock lock(GameMutex());
    return 0;
}

TEST_F(ListenTest, TheLockTheRowsAndASessionAreTold)
{
    KobListener listener;
    listener.lockTaken = LockTaken;
    listener.inputBefore = InputBefore;
    listener.inputAfter = InputAfter;
    listener.session = Session;
    const Listening listening(listener);
    inputs.clear();
    const KobHandler rows[] = {{KOB_EV_KEYDOWN, 'A', TakesTheLock}};
    Kob_ResetWindows();
    ASSERT_EQ(Kob_RegisterWindow(MAIN_RESOURCE_ID, 1, rows, 0), 0);
    Kob_FonctionFenetreGeneral(nullptr, MSG_KEYDOWN, 'A', 0, 0);
    Kob_FonctionFenetreGeneral(nullptr, MSG_KEYDOWN, 'B', 0, 0); // no row: nothing told
    Kob_NoteSession("abc");
    Kob_ResetWindows();
    EXPECT_EQ(inputs, "(0 " + std::to_string(KOB_EV_KEYDOWN) + " 65 lock ) session abc ");
}

// Real threads here, no scheduler: one thread's call is held inside the
// listener while another thread stops it.
std::promise<void> entered;
std::shared_future<void> release;
std::atomic<int> heldCalls{0};
std::atomic<bool> stopReturned{false};
std::atomic<bool> stopReturnedBeforeTheCallEnded{false};

void Held()
{
    // The first call waits to be let go; the others only count.
    if (heldCalls.fetch_add(1) == 0) {
        entered.set_value();
        release.wait();
        stopReturnedBeforeTheCallEnded = stopReturned.load();
    }
}

TEST(ListenStop, WaitsForACallUnderWayOnAnotherThread)
{
    std::promise<void> letGo;
    release = letGo.get_future().share();
    const KobListener held = AfterEachPass(Held);
    const KobListenToken token = Kob_Listen(&held);
    std::thread teller(Kob_TellAfterPass);
    entered.get_future().wait();

    std::thread stopper([token] {
        Kob_StopListening(token);
        stopReturned = true;
    });
    // Until the stop has put out its snapshot, a call here still reaches the
    // listener; after that the stop can only be waiting.
    for (int before = heldCalls.load();; before = heldCalls.load()) {
        Kob_TellAfterPass();
        if (heldCalls.load() == before)
            break;
    }
    letGo.set_value();
    teller.join();
    stopper.join();
    EXPECT_TRUE(stopReturned.load());
    EXPECT_FALSE(stopReturnedBeforeTheCallEnded.load()) << "returned while the listener ran";
    const int called = heldCalls.load();
    Kob_TellAfterPass();
    EXPECT_EQ(heldCalls.load(), called) << "told after it stopped";
}

} // namespace
