#include "scores/clock.h"

#include <chrono>
#include <ctime>

long long ScoresNowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

namespace {

std::string Utc(long long ms, const char* format)
{
    const std::time_t seconds = static_cast<std::time_t>(ms / 1000);
    std::tm parts{};
    gmtime_r(&seconds, &parts);
    char text[32];
    std::strftime(text, sizeof text, format, &parts);
    return text;
}

} // namespace

std::string ScoresIsoDate(long long ms)
{
    return Utc(ms, "%Y-%m-%dT%H:%M:%SZ");
}

std::string ScoresShownDate(long long ms)
{
    return Utc(ms, "%Y-%m-%d %H:%M UTC");
}
