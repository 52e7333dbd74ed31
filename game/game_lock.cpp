/*
 * Keeps one mutex, built on first call, and an initially empty hook.
 */
#include "game/game_lock.h"

std::atomic<GameLockHook> gameLockTakenHook{nullptr};

std::mutex& GameMutex()
{
    static std::mutex mutex;
    return mutex;
}
