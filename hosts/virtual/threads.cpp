// The simulator's calendar: the virtual clock from a fixed start, so that a
// run's dates are the same on every machine. Its threads are the shared
// scheduler's (hosts/common/virtual_time.cpp).
#include "hosts/virtual/threads.h"
#include "platform/host.h"

namespace {

constexpr long long CALENDAR_START_SECONDS = 1000000000LL;

} // namespace

long long Host_CalendarSeconds()
{
    return CALENDAR_START_SECONDS + VirtualTime_Now() / 1000;
}
