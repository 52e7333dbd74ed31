// Worker threads with the stack size asked for, sleeps and calendar time.
#include <pthread.h>

#include <chrono>
#include <ctime>
#include <thread>

#include "platform/host.h"

namespace {

// The platform reserves a larger stack than a thread's commit size; a few
// kilobytes would not hold a thread that draws text here.
constexpr size_t LEAST_STACK = 256 * 1024;

struct QtThread {
    pthread_t id;
    HostThreadRoutine routine;
    void* parameter;
};

// A HostThread is the QtThread record; these two are the only conversions.
HostThread HandleOf(QtThread* thread)
{
    return reinterpret_cast<HostThread>(thread);
}
QtThread* ThreadOf(HostThread handle)
{
    return reinterpret_cast<QtThread*>(handle);
}

void* RunThread(void* parameter)
{
    auto* thread = static_cast<QtThread*>(parameter);
    thread->routine(thread->parameter);
    return nullptr;
}

} // namespace

HostThread Host_StartThread(HostThreadRoutine routine, void* parameter, int stackSize)
{
    if (routine == nullptr)
        return nullptr;
    auto* thread = new QtThread{pthread_t{}, routine, parameter};
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0) {
        delete thread;
        return nullptr;
    }
    size_t stack = stackSize > 0 ? static_cast<size_t>(stackSize) : 0;
    if (stack < LEAST_STACK)
        stack = LEAST_STACK;
    pthread_attr_setstacksize(&attributes, stack);
    const int started = pthread_create(&thread->id, &attributes, RunThread, thread);
    pthread_attr_destroy(&attributes);
    if (started != 0) {
        delete thread;
        return nullptr;
    }
    return HandleOf(thread);
}

void Host_JoinThread(HostThread handle)
{
    QtThread* thread = ThreadOf(handle);
    if (thread == nullptr)
        return;
    pthread_join(thread->id, nullptr);
    delete thread;
}

void Host_Sleep(int milliseconds)
{
    if (milliseconds > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

long long Host_ClockNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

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

long long Host_ThreadCpuNs()
{
    timespec now;
    if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now) != 0)
        return -1;
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}
