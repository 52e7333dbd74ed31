// One lock makes each tick's work and each window-thread operation that
// changes the record or draws whole with respect to the others.
#pragma once

#include <mutex>

std::mutex& GameMutex();

using GameLock = std::lock_guard<std::mutex>;
