// The virtual clock of the simulator host and the scheduler that runs its
// threads one at a time. Every host thread is a fiber of the window thread's
// system thread, so only one can run; a sleep switches to whoever is due first.
// At one ms the window thread's event waits come first, then the threads in
// the order they were started (the window thread is the first). Work takes
// no virtual time, so a run depends on nothing but its inputs.
// A thread the scheduler neither started nor took as the window thread has no
// place in virtual time: its Host_Sleep returns at once.
#pragma once

// The virtual time in ms since the last reset.
long long VirtualScheduler_Now();

// Forgets every thread but the calling one, which becomes the window thread,
// and sets the clock back to 0 (tests). A thread still running its routine
// is never scheduled again: it stays suspended where it is.
void VirtualScheduler_Reset();

// The window thread waits for its next event: it is suspended until the
// clock reaches `ms`, ahead of any thread due at that ms, or until another
// thread wakes it (VirtualScheduler_WakeWindow). True when woken before `ms`.
// A time already past is taken as now.
bool VirtualScheduler_WaitForEvent(long long ms);

// Called by the running thread: a window thread waiting for its next event
// is due now (after the caller's next sleep, since only one thread runs).
void VirtualScheduler_WakeWindow();

// True on the window thread (the first thread that called the scheduler
// since the last reset).
bool VirtualScheduler_IsWindowThread();

// Threads started and not yet joined, finished ones included.
int VirtualScheduler_ThreadCount();
