// Per-address token buckets: a burst at once, then so many a minute.
#pragma once

#include <chrono>
#include <mutex>
#include <string>
#include <unordered_map>

// What a limit counts: an IPv4 address, or an IPv6 address's /64 (the
// block one subscriber is given, so a client cannot step around its limit by
// taking the next address of its own).
std::string ScoresRateKey(const std::string& address);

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
