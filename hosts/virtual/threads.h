// The simulator's threads: fibers of the window thread's system thread, run
// one at a time on the virtual clock by the scheduler the browser page shares
// (hosts/common/virtual_time.h, on the ucontext fibers). The first thread that
// calls the scheduler is the window thread.
#pragma once

#include "hosts/common/virtual_time.h"

// The virtual time in ms since the last reset.
inline long long VirtualScheduler_Now()
{
    return VirtualTime_Now();
}

// Forgets every thread but the calling one, which becomes the window thread,
// and sets the clock back to 0 (tests). A thread still running its routine
// is never scheduled again: it stays suspended where it is.
inline void VirtualScheduler_Reset()
{
    VirtualTime_Reset();
}

// The window thread waits for its next event: until the clock reaches `ms`,
// ahead of any thread due at that ms, or until another thread wakes it
// (VirtualScheduler_WakeWindow). True when woken before `ms`.
inline bool VirtualScheduler_WaitForEvent(long long ms)
{
    return VirtualTime_WaitForEvent(ms);
}

inline void VirtualScheduler_WakeWindow()
{
    VirtualTime_WakeWindow();
}

inline bool VirtualScheduler_IsWindowThread()
{
    return VirtualTime_OnWindowThread();
}

// Threads started and not yet joined, finished ones included.
inline int VirtualScheduler_ThreadCount()
{
    return VirtualTime_ThreadCount();
}
