// Worker threads, sleeping and the calendar time.
#include <windows.h>

#include <atomic>
#include <ctime>

#include "hosts/win32/handles.h"
#include "platform/host.h"

namespace {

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
                                 ThreadEntry, start, 0, nullptr);
    if (thread == nullptr)
        start->taken.store(false, std::memory_order_release);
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
    Sleep(milliseconds > 0 ? static_cast<DWORD>(milliseconds) : 0);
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
