// The page's pacing of the shared scheduler (hosts/common/virtual_time.cpp):
// the frame callback moves the virtual clock on to the real one.
#include <emscripten.h>

#include <ctime>

#include "hosts/web/scheduler.h"
#include "platform/host.h"

namespace {

// The window fiber's C stack.
constexpr int WINDOW_STACK = 256 * 1024;
// A page hidden for a while gets no frames: its clock stands still then
// rather than catching up on every tick it missed.
constexpr long long MOST_CATCH_UP_MS = 250;
// Virtual time a run to idle may take at most (the exit hook's joins).
constexpr long long MOST_IDLE_RUN_MS = 60 * 1000;

bool started = false;  // the first frame has run
double realOffset = 0; // real ms at the clock's 0

} // namespace

// Each sleep as it begins, for the page's pacing figures (the page keeps them
// only when asked): the fiber's number, the sleep's length, the clock.
EM_JS(void, WebPage_Slept, (int order, int milliseconds, double nowMs), {
    if (Module.vorlaxOnSleep)
        Module.vorlaxOnSleep(order, milliseconds, nowMs);
});

// Real time the clock let go by without catching up (a page that had no
// frame for a while), for the page's pacing figures.
EM_JS(void, WebPage_ClockHeld, (double milliseconds), {
    if (Module.vorlaxOnClockHeld)
        Module.vorlaxOnClockHeld(milliseconds);
});

// The page runs the scheduler when something is due: a wake of the window
// fiber from a page event asks it for a frame now (page/start.js).
EM_JS(void, WebPage_Wake, (), {
    if (Module.vorlaxWake)
        Module.vorlaxWake();
});

namespace {

void TellSleep(int order, int milliseconds, long long nowMs)
{
    WebPage_Slept(order, milliseconds, static_cast<double>(nowMs));
}

} // namespace

void WebScheduler_Start(void (*entry)())
{
    VirtualTime_ObserveSleeps(TellSleep);
    VirtualTime_ObserveOutsideWakes(WebPage_Wake);
    VirtualTime_StartPaced(entry, WINDOW_STACK);
}

double WebScheduler_NextDueMs()
{
    if (!started)
        return 0;
    const long long next = VirtualTime_NextDueMs();
    return next < 0 ? -1 : realOffset + static_cast<double>(next);
}

void WebScheduler_Frame(double realMs)
{
    if (!started) {
        // The start hook at 0 ms, shown before anything else runs.
        started = true;
        realOffset = realMs;
        VirtualTime_RunWindowAlone();
        return;
    }
    const long long now = VirtualTime_Now();
    // The page may hand in a due time itself (WebScheduler_NextDueMs), whose
    // difference from the offset can come out a hair short of the whole ms.
    constexpr double HAIR_MS = 1e-6;
    long long target = static_cast<long long>(realMs - realOffset + HAIR_MS);
    if (target - now > MOST_CATCH_UP_MS) {
        const double held = static_cast<double>(target - now - MOST_CATCH_UP_MS);
        realOffset += held;
        target = now + MOST_CATCH_UP_MS;
        WebPage_ClockHeld(held);
    }
    VirtualTime_RunUntil(target);
}

void WebScheduler_RunWindowToIdle()
{
    VirtualTime_RunWindowToIdle(MOST_IDLE_RUN_MS);
}

long long Host_CalendarSeconds()
{
    return static_cast<long long>(std::time(nullptr));
}
