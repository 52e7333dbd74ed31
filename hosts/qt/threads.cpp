// Worker threads with the stack size asked for, sleeps and calendar time.
// The workers (the tick and the tones) keep the scheduling an unprivileged
// program has (SCHED_OTHER at its nice value: anything higher needs
// CAP_SYS_NICE, or a real-time limit most systems do not give), and sleep
// precisely instead: to an absolute time on the monotonic clock, with the
// kernel's timer slack cut from its 50 us to 1 us, so a wake is not put off
// to be merged with others. Where the kernel's fair scheduler takes a slice
// length of a thread's own (EEVDF, Linux 6.12 on; no privilege needed), a
// worker asks for a short one: its share stays the same, in shorter turns,
// and a worker that wakes is run sooner among busy threads.
#include <pthread.h>
#include <sched.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <ctime>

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

constexpr unsigned long WORKER_TIMER_SLACK_NS = 1000;
// The shortest slice the scheduler takes (0.1 ms; its default is 0.7 ms or
// more, scaled with the processor count).
constexpr uint64_t WORKER_SLICE_NS = 100000;

// The kernel's struct sched_attr as its first version has it (glibc has no
// wrapper for the calls, and the kernel's header clashes with its own).
struct SchedulingAttributes {
    uint32_t size;
    uint32_t sched_policy;
    uint64_t sched_flags;
    int32_t sched_nice;
    uint32_t sched_priority;
    uint64_t sched_runtime;
    uint64_t sched_deadline;
    uint64_t sched_period;
};

// The calling thread's slice, its policy and nice value kept as they are.
// Older kernels ignore the length or refuse the call: nothing changes then.
void AskForAShortSlice()
{
    SchedulingAttributes attributes = {};
    if (syscall(SYS_sched_getattr, 0, &attributes, sizeof attributes, 0) != 0 ||
        attributes.sched_policy != SCHED_OTHER)
        return;
    attributes.size = sizeof attributes;
    attributes.sched_flags = 0;
    attributes.sched_runtime = WORKER_SLICE_NS;
    syscall(SYS_sched_setattr, 0, &attributes, 0);
}

void* RunThread(void* parameter)
{
    auto* thread = static_cast<QtThread*>(parameter);
    // Per thread; refused only by a kernel without it, which sleeps as before.
    prctl(PR_SET_TIMERSLACK, WORKER_TIMER_SLACK_NS, 0, 0, 0);
    AskForAShortSlice();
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
    if (milliseconds <= 0)
        return;
    timespec wake;
    clock_gettime(CLOCK_MONOTONIC, &wake);
    wake.tv_sec += milliseconds / 1000;
    wake.tv_nsec += static_cast<long>(milliseconds % 1000) * 1000000L;
    if (wake.tv_nsec >= 1000000000L) {
        wake.tv_nsec -= 1000000000L;
        ++wake.tv_sec;
    }
    // A signal handled meanwhile does not shorten the sleep or stretch it.
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &wake, nullptr) == EINTR) {}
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
