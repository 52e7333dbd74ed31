// A value that the fibers of one system thread share, read and written as a
// relaxed atomic. Only one fiber runs at a time, so program order is all the
// order they need; the thread sanitizer, told of each fiber switch without a
// synchronisation, sees no race on it and no happens-before edge through it
// (an edge there would hide a lock missing between two of the game's threads).
#pragma once

#include <atomic>

template <typename T>
class Relaxed {
public:
    constexpr Relaxed() : value_{} {}
    constexpr Relaxed(T value) : value_{value} {}
    Relaxed(const Relaxed&) = delete;
    // Assigning one to another copies the value, as for a plain variable.
    Relaxed& operator=(const Relaxed& other) { return *this = static_cast<T>(other); }

    Relaxed& operator=(T value)
    {
        value_.store(value, std::memory_order_relaxed);
        return *this;
    }
    operator T() const { return value_.load(std::memory_order_relaxed); }

private:
    std::atomic<T> value_;
};
