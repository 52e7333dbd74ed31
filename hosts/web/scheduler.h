// The browser's threads: fibers run one at a time by the scheduler the
// simulator shares (hosts/common/virtual_time.h, on emscripten's fibers),
// paced by the page's frames. The frame callback is the pacer: it moves the
// clock on to the real time and runs every fiber due by then, earliest first;
// at one ms the window fiber's wait for events comes first, then the threads
// in the order they were started (the window fiber is the first). Only a
// sleep, a join or the window's wait gives control away, and none happens
// with a lock held, so the layer's mutexes never contend.
#pragma once

#include "hosts/common/virtual_time.h"

// Makes the window fiber, which runs `entry` once it is first due (at 0 ms).
void WebScheduler_Start(void (*entry)());

// One frame: the first runs the window fiber alone at 0 ms (the start hook,
// up to its first wait), the later ones move the clock to `realMs` (the page's
// clock, ms) and run every fiber due by then. Never from a fiber.
void WebScheduler_Frame(double realMs);

// Runs in virtual time, as the simulator does (the clock jumps to the next
// wake time), until the window fiber waits for events again or has ended:
// for work that must end before the page goes (the exit hook). Never from a
// fiber.
void WebScheduler_RunWindowToIdle();

// The window fiber waits until WebScheduler_WakeWindow. Window fiber only.
inline void WebScheduler_WaitForEvent()
{
    VirtualTime_WaitForEvent(VIRTUAL_TIME_NO_LIMIT);
}

// Something for the window fiber to handle: it is due now. Any context.
inline void WebScheduler_WakeWindow()
{
    VirtualTime_WakeWindow();
}

// When the next fiber is due, on the page's clock (ms); -1 when every fiber
// waits for an event, 0 before the first frame. Never from a fiber.
double WebScheduler_NextDueMs();

// The scheduler's clock, ms since the first frame.
inline long long WebScheduler_Now()
{
    return VirtualTime_Now();
}

// True once the window fiber's entry has returned.
inline bool WebScheduler_WindowEnded()
{
    return VirtualTime_WindowEnded();
}

// True on the window fiber; true on any fiber.
inline bool WebScheduler_OnWindowFiber()
{
    return VirtualTime_OnScheduledThread() && VirtualTime_OnWindowThread();
}

inline bool WebScheduler_InFiber()
{
    return VirtualTime_OnScheduledThread();
}
