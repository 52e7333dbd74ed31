// Per-address token buckets: a burst at once, then so many a minute.
#pragma once

#include <chrono>
#include <mutex>
#include <string>
#include <unordered_map>

class RateLimit {
public:
    RateLimit(int perMinute, int burst) : perMinute_(perMinute), burst_(burst) {}
    // True when the address may go on; otherwise false with the seconds to wait.
    bool Take(const std::string& address, int* retryAfterSeconds);

private:
    struct Bucket {
        double tokens;
        std::chrono::steady_clock::time_point last;
    };
    void Forget(std::chrono::steady_clock::time_point now);

    int perMinute_;
    int burst_;
    std::mutex mutex_;
    std::unordered_map<std::string, Bucket> buckets_;
};
