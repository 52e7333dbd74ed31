#include "scores/rate_limit.h"

#include <boost/asio/ip/address.hpp>
#include <cmath>

namespace {

// Past this many addresses, the full buckets (those that forgot their
// address's past) are dropped, so that a sweep of addresses cannot grow the
// table without end.
constexpr size_t BUCKETS_KEPT = 100000;

} // namespace

std::string ScoresRateKey(const std::string& address)
{
    boost::system::error_code error;
    const auto parsed = boost::asio::ip::make_address(address, error);
    if (error || !parsed.is_v6())
        return address;
    const auto v6 = parsed.to_v6();
    if (v6.is_v4_mapped())
        return boost::asio::ip::make_address_v4(boost::asio::ip::v4_mapped, v6).to_string();
    auto bytes = v6.to_bytes();
    for (size_t i = 8; i < bytes.size(); ++i)
        bytes[i] = 0;
    return boost::asio::ip::address_v6(bytes).to_string() + "/64";
}

bool RateLimit::Take(const std::string& address, int* retryAfterSeconds)
{
    const auto now = std::chrono::steady_clock::now();
    std::lock_guard<std::mutex> lock(mutex_);
    if (buckets_.size() >= BUCKETS_KEPT)
        Forget(now);
    auto [at, added] = buckets_.try_emplace(address, Bucket{static_cast<double>(burst_), now});
    Bucket& bucket = at->second;
    const double perSecond = perMinute_ / 60.0;
    const double elapsed = std::chrono::duration<double>(now - bucket.last).count();
    bucket.tokens = std::min<double>(burst_, bucket.tokens + elapsed * perSecond);
    bucket.last = now;
    if (bucket.tokens >= 1.0) {
        bucket.tokens -= 1.0;
        return true;
    }
    *retryAfterSeconds =
        perSecond > 0 ? static_cast<int>(std::ceil((1.0 - bucket.tokens) / perSecond)) : 60;
    return false;
}

void RateLimit::Forget(std::chrono::steady_clock::time_point now)
{
    const double perSecond = perMinute_ / 60.0;
    for (auto at = buckets_.begin(); at != buckets_.end();) {
        const double elapsed = std::chrono::duration<double>(now - at->second.last).count();
        if (at->second.tokens + elapsed * perSecond >= burst_)
            at = buckets_.erase(at);
        else
            ++at;
    }
}
