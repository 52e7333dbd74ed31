// One lock makes each tick's work and each window-thread operation that
// changes the record or draws whole with respect to the others.
#pragma once

#include <atomic>
#include <mutex>

std::mutex& GameMutex();

// Called on the taking thread just after the game lock was taken, while it
// is held: a recording stamps a window-thread input with the tick passes
// completed then. Atomic: a tick thread still running when it is cleared.
using GameLockHook = void (*)();
extern std::atomic<GameLockHook> gameLockTakenHook;

class GameLock {
public:
    explicit GameLock(std::mutex& mutex) : guard_(mutex)
    {
        if (const GameLockHook hook = gameLockTakenHook.load(std::memory_order_relaxed))
            hook();
    }
    GameLock(const GameLock&) = delete;
    GameLock& operator=(const GameLock&) = delete;

private:
    std::lock_guard<std::mutex> guard_;
};
