// One lock makes each tick's work and each window-thread operation that
// changes the record or draws whole with respect to the others.
#pragma once

#include <mutex>

#include "platform/kob_listen.h"

std::mutex& GameMutex();

class GameLock {
public:
    // Listeners hear of it on the taking thread, while it is held: a
    // recording stamps a window-thread input with where the tick stood then.
    explicit GameLock(std::mutex& mutex) : guard_(mutex) { Kob_TellLockTaken(); }
    GameLock(const GameLock&) = delete;
    GameLock& operator=(const GameLock&) = delete;

private:
    std::lock_guard<std::mutex> guard_;
};
