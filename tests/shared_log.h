// What a test's threads write down for the test to read, kept under a lock.
// The simulator's threads are fibers that never run at once, but the thread
// sanitizer is told of their switches as a real system's (without a
// synchronisation), so what they share must be shared as between threads.
#pragma once

#include <mutex>
#include <string>
#include <utility>
#include <vector>

template <typename T>
class SharedLog {
public:
    void Add(T entry)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        entries_.push_back(std::move(entry));
    }
    std::vector<T> Entries() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return entries_;
    }
    void Clear()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        entries_.clear();
    }

private:
    mutable std::mutex mutex_;
    std::vector<T> entries_;
};

// Text appended to by one thread or another and read whole.
class SharedText {
public:
    void Append(const std::string& text)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        text_ += text;
    }
    std::string Text() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return text_;
    }
    void Clear()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        text_.clear();
    }

private:
    mutable std::mutex mutex_;
    std::string text_;
};
