// The tick, the tone thread and the window thread's operations on real,
// concurrent threads (the simulator host returns at once from the sleeps of
// threads it did not start), so ThreadSanitizer sees every access that the
// game lock, the surface locks and the tone ring must order.
#include <atomic>
#include <thread>

#include "game/game_lock.h"
#include "hosts/virtual/records.h"
#include "hosts/virtual/threads.h"
#include "tests/unit/game_fixture.h"

namespace {

using ConcurrencyTest = GameFixture;

// Enough interleavings for the sanitizer to see every pair of accesses; the
// run is counted in work done, not in time, so a loaded machine or a slow
// sanitizer build only makes it last longer.
constexpr long TICKS = 1000;
constexpr long ROUNDS = 20000;

TEST_F(ConcurrencyTest, TickToneAndWindowThreadsShareTheGameSafely)
{
    VirtualScheduler_Reset(); // this thread is the window thread
    VirtualResetSound();
    {
        GameLock lock(GameMutex());
        StartPlaying();
        game.soundOn = 1;
    }
    std::atomic<bool> stop{false};
    std::atomic<long> ticks{0};

    // The tick thread's pass, without its sleep.
    std::thread tick([&] {
        while (!stop) {
            GameLock lock(GameMutex());
            TickWork();
            TakeTickPause();
            ticks.fetch_add(1, std::memory_order_relaxed);
        }
    });
    toneRunFlag = 1;
    std::thread tone([] { ToneThread(nullptr); });

    // The window thread: fire, keys, repaints, new games, options.
    long round = 0;
    while (round < ROUNDS || ticks.load(std::memory_order_relaxed) < TICKS) {
        ++round;
        FireShot(0);
        if (round % 2)
            OnLeftKeyDown(0);
        else
            OnRightKeyDown(0);
        if (round % 3 == 0)
            OnLeftKeyUp(0);
        if (round % 5 == 0) {
            GameLock lock(GameMutex());
            RedrawPlayfield();
        }
        if (round % 97 == 0) {
            GameLock lock(GameMutex());
            NewGame();
            game.playState = PLAY_RUN;
        }
        if (round % 31 == 0) {
            GameLock lock(GameMutex());
            game.speed = static_cast<int16_t>(round % 3);
            game.soundOn = static_cast<int16_t>(round % 2);
        }
    }
    stop = true;
    tick.join();
    toneRunFlag = 0;
    tone.join();

    EXPECT_EQ(toneRunFlag, -1);
    GameLock lock(GameMutex());
    EXPECT_GE(game.cannonX, 4);
    EXPECT_LE(game.cannonX, 476);
    EXPECT_GE(game.toneWrite, 0);
    EXPECT_LT(game.toneWrite, TONE_RING_SIZE);
    EXPECT_GE(game.toneRead, 0);
    EXPECT_LT(game.toneRead, TONE_RING_SIZE);
}

} // namespace
