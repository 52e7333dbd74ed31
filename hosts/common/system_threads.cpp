// The thread duties that are the same wherever a thread is one of the
// system's own (the Windows and the Qt programs): the calendar, and a
// thread's identity. The virtual-time hosts, whose threads are fibers of one
// system thread, tell them apart in their scheduler instead.
#include <ctime>

#include "platform/host.h"

long long Host_CalendarSeconds()
{
    return static_cast<long long>(std::time(nullptr));
}

// Each system thread has its own copy of a thread_local, so its address tells
// the threads apart.
uintptr_t Host_ThreadIdentity()
{
    static thread_local const char marker = 0;
    return reinterpret_cast<uintptr_t>(&marker);
}
