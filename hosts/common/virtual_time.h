// The virtual clock and the scheduler of the hosts whose threads are fibers
// of one system thread (fiber.h): the simulator's, and the browser page's,
// which a pacer runs from its frame callback by the real clock. Only one
// thread runs at a time, and only a sleep, a join or the window thread's wait
// for events hands over, to whoever is due first: at one ms the window
// thread's event waits come first, then the threads in the order they were
// started (the window thread is the first). Work takes no virtual time, so a
// run depends on nothing but its inputs.
// Host_StartThread, Host_JoinThread, Host_Sleep, Host_ClockNs,
// Host_ThreadIdentity and Host_ThreadCpuNs are defined with it. A thread the
// scheduler neither started nor took as the window thread has no place in
// virtual time: its Host_Sleep returns at once.
#pragma once

#include <climits>

// An event wait that only a wake ends.
constexpr long long VIRTUAL_TIME_NO_LIMIT = LLONG_MAX;

// The virtual time in ms.
long long VirtualTime_Now();

// Forgets every thread but the calling one, which becomes the window thread,
// and sets the clock back to 0 (the simulator, tests). With no window thread
// yet, the first thread that calls the scheduler is taken as it. A thread
// still running its routine is never scheduled again: it stays suspended
// where it is.
void VirtualTime_Reset();

// Forgets every thread as a reset does, and makes the window thread a fiber
// of its own that runs `entry` once it is first due (at 0 ms): for a host
// whose own context is the pacer (the page, tests of its pacing).
void VirtualTime_StartPaced(void (*entry)(), int stackBytes);

// The window thread waits for its next event: it is suspended until the
// clock reaches `ms` (VIRTUAL_TIME_NO_LIMIT: for good), ahead of any thread
// due at that ms, or until another thread wakes it. True when woken before
// `ms`; a time already past is taken as now. False at once on another thread.
bool VirtualTime_WaitForEvent(long long ms);

// A window thread waiting for its next event is due now (after the caller's
// next sleep, when the caller is a thread that runs in virtual time).
void VirtualTime_WakeWindow();

// True on the window thread.
bool VirtualTime_OnWindowThread();
// True on a thread that runs in virtual time: the window thread or a
// started one (not the pacer, not a thread the scheduler never met).
bool VirtualTime_OnScheduledThread();
// True once the window thread's entry (VirtualTime_StartPaced) has returned.
bool VirtualTime_WindowEnded();
// Threads started and not yet joined, finished ones included.
int VirtualTime_ThreadCount();

// The pacer: the context that runs the threads when the real clock says so
// (the page's frame callback). Never from a thread that runs in virtual time.
// Runs every thread due by `ms`, earliest first; the clock then stands at
// `ms` (a time already past runs nothing).
void VirtualTime_RunUntil(long long ms);
// Runs the window thread alone, up to the first time it gives way (a sleep,
// an event wait, a join, its end), the clock standing where it is: the start
// hook, shown before anything else runs.
void VirtualTime_RunWindowAlone();
// Runs in virtual time, as the simulator does, until the window thread waits
// for events with no limit or has ended, for at most `mostMs` of virtual
// time: work that must end before the page goes (the exit hook).
void VirtualTime_RunWindowToIdle(long long mostMs);

// When the thread due first is due (virtual ms), -1 when none is (every
// thread waits for an event or another thread): when a pacer that runs only
// while something is due runs next. Outside the threads.
long long VirtualTime_NextDueMs();

// Told when the window thread is woken from outside every thread (the
// pacer's own context, a thread the scheduler never met): a pacer that runs
// only while something is due runs now (the page's events).
using VirtualTimeWakeObserver = void (*)();
void VirtualTime_ObserveOutsideWakes(VirtualTimeWakeObserver observer);

// Told as each sleep begins (the page's pacing figures): the sleeper's
// number (0 the window thread, then in the order started), the length it
// asked for, the clock.
using VirtualTimeSleepObserver = void (*)(int order, int milliseconds, long long nowMs);
void VirtualTime_ObserveSleeps(VirtualTimeSleepObserver observer);
