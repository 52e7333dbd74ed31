// Worker threads, sleeping and the calendar time. The workers (the tick and
// the tones) run at THREAD_PRIORITY_TIME_CRITICAL, which a process of the
// normal class may ask for without any privilege: the busy threads of other
// programs then no longer delay a tick. A sleep waits on a high-resolution
// waitable timer where the system has one (Windows 10 1803 on), otherwise
// on Sleep, which the program's timeBeginPeriod(1) makes precise to 1 ms.
// Under Wine, Sleep is the precise one (10 ms: 10.08 against the timer's
// 10.1 to 10.5), and the priority changes nothing on Linux.
#include <windows.h>

#include <atomic>
#include <ctime>

#include "hosts/win32/handles.h"
#include "hosts/win32/wine.h"
#include "platform/host.h"

namespace {

// CREATE_WAITABLE_TIMER_HIGH_RESOLUTION, which headers for older systems lack;
// a system without it refuses the timer.
constexpr DWORD HIGH_RESOLUTION_TIMER = 0x00000002;

struct SleepTimer {
    SleepTimer()
        : handle(CreateWaitableTimerExW(nullptr, nullptr, HIGH_RESOLUTION_TIMER,
                                        TIMER_MODIFY_STATE | SYNCHRONIZE))
    {
    }
    ~SleepTimer()
    {
        if (handle != nullptr)
            CloseHandle(handle);
    }
    SleepTimer(const SleepTimer&) = delete;
    SleepTimer& operator=(const SleepTimer&) = delete;
    const HANDLE handle;
};

// What a new thread needs until it has started: a fixed table of records,
// each taken by the starter and given back by the thread as it begins.
struct ThreadStart {
    std::atomic<bool> taken{false};
    HostThreadRoutine routine = nullptr;
    void* parameter = nullptr;
};

constexpr int START_RECORDS = 16;
ThreadStart threadStarts[START_RECORDS];

DWORD WINAPI ThreadEntry(void* record)
{
    ThreadStart* start = static_cast<ThreadStart*>(record);
    const HostThreadRoutine routine = start->routine;
    void* parameter = start->parameter;
    start->taken.store(false, std::memory_order_release);
    return routine(parameter);
}

ThreadStart* TakeStartRecord()
{
    for (ThreadStart& start : threadStarts) {
        bool expected = false;
        if (start.taken.compare_exchange_strong(expected, true, std::memory_order_acquire))
            return &start;
    }
    return nullptr;
}

} // namespace

HostThread Host_StartThread(HostThreadRoutine routine, void* parameter, int stackSize)
{
    ThreadStart* start = TakeStartRecord();
    if (start == nullptr)
        return nullptr;
    start->routine = routine;
    start->parameter = parameter;
    HANDLE thread = CreateThread(nullptr, stackSize > 0 ? static_cast<SIZE_T>(stackSize) : 0,
                                 ThreadEntry, start, CREATE_SUSPENDED, nullptr);
    if (thread == nullptr) {
        start->taken.store(false, std::memory_order_release);
        return nullptr;
    }
    // Refused (never for a normal process), it runs at the normal priority.
    SetThreadPriority(thread, THREAD_PRIORITY_TIME_CRITICAL);
    ResumeThread(thread);
    return Win32HostThread(thread);
}

void Host_JoinThread(HostThread thread)
{
    if (thread == nullptr)
        return;
    WaitForSingleObject(Win32Thread(thread), INFINITE);
    CloseHandle(Win32Thread(thread));
}

void Host_Sleep(int milliseconds)
{
    if (milliseconds <= 0) {
        Sleep(0);
        return;
    }
    if (!Win32RunsUnderWine()) {
        // One timer per thread, made at its first sleep and closed with it.
        static thread_local const SleepTimer sleepTimer;
        LARGE_INTEGER due;
        due.QuadPart = -static_cast<LONGLONG>(milliseconds) * 10000; // relative, in 100 ns
        if (sleepTimer.handle != nullptr &&
            SetWaitableTimer(sleepTimer.handle, &due, 0, nullptr, nullptr, FALSE) &&
            WaitForSingleObject(sleepTimer.handle, INFINITE) == WAIT_OBJECT_0)
            return;
    }
    Sleep(static_cast<DWORD>(milliseconds));
}

// The performance counter: steady, and finer than the tick count.
long long Host_ClockNs()
{
    static const long long frequency = [] {
        LARGE_INTEGER value;
        return QueryPerformanceFrequency(&value) && value.QuadPart > 0 ? value.QuadPart : 1000LL;
    }();
    LARGE_INTEGER counter;
    if (!QueryPerformanceCounter(&counter))
        return static_cast<long long>(GetTickCount64()) * 1000000LL;
    const long long ticks = counter.QuadPart;
    // Whole seconds and the rest apart, so the product cannot overflow.
    return ticks / frequency * 1000000000LL + ticks % frequency * 1000000000LL / frequency;
}

long long Host_CalendarSeconds()
{
    return static_cast<long long>(std::time(nullptr));
}

// Counted in scheduler quanta: only sums over many ticks mean anything.
// Each system thread has its own copy of a thread_local, so its address tells
// the threads apart.
uintptr_t Host_ThreadIdentity()
{
    static thread_local const char marker = 0;
    return reinterpret_cast<uintptr_t>(&marker);
}

long long Host_ThreadCpuNs()
{
    FILETIME created, exited, kernel, user;
    if (!GetThreadTimes(GetCurrentThread(), &created, &exited, &kernel, &user))
        return -1;
    const ULONGLONG hundredsOfNs =
        ((static_cast<ULONGLONG>(kernel.dwHighDateTime) << 32) | kernel.dwLowDateTime) +
        ((static_cast<ULONGLONG>(user.dwHighDateTime) << 32) | user.dwLowDateTime);
    return static_cast<long long>(hundredsOfNs * 100);
}
