// The ten-slot worker-thread table, the sleep and the platform probe.
#include "platform/kob_thread.h"

#include <atomic>

#include "platform/host.h"

KobThreadSlot kobThreads[KOB_THREAD_COUNT];
int isNtFamily = 0;

namespace {

// What the trampoline needs to start a slot's routine. One record per slot:
// a slot's record is rewritten only once that slot is free again, after its
// thread was joined.
struct ThreadStart {
    KobThreadRoutine routine;
    void* parameter;
    int slot;
};

ThreadStart threadStarts[KOB_THREAD_COUNT];
// Set by Kob_StopThread, read by the worker itself after each sleep.
std::atomic<bool> stopFlags[KOB_THREAD_COUNT];
// The slot of the thread running this code; -1 on threads not started here.
thread_local int currentSlot = -1;

unsigned ThreadTrampoline(void* parameter)
{
    const ThreadStart* start = static_cast<const ThreadStart*>(parameter);
    currentSlot = start->slot;
    return start->routine(start->parameter);
}

} // namespace

int Kob_StartThread(int* slot, int stackSize, KobThreadRoutine routine, void* parameter)
{
    int found = -1;
    for (int i = 0; i < KOB_THREAD_COUNT; ++i) {
        if (kobThreads[i].inUse == 0) {
            found = i;
            break;
        }
    }
    if (found < 0)
        return KOB_THREAD_NO_SLOT;

    threadStarts[found] = ThreadStart{routine, parameter, found};
    stopFlags[found].store(false, std::memory_order_release);
    HostThread handle = Host_StartThread(ThreadTrampoline, &threadStarts[found], stackSize);
    if (handle == nullptr)
        return KOB_THREAD_REFUSED;

    kobThreads[found].handle = handle;
    kobThreads[found].inUse = 1;
    *slot = found;
    return 0;
}

// No forced termination: the worker sees its flag after its current sleep and
// returns, so it does no further work once this call has returned. A thread
// that already returned by itself is joined at once.
int Kob_StopThread(int slot)
{
    if (slot < 0 || slot >= KOB_THREAD_COUNT || kobThreads[slot].inUse == 0)
        return KOB_THREAD_UNUSED;
    stopFlags[slot].store(true, std::memory_order_release);
    Host_JoinThread(kobThreads[slot].handle);
    kobThreads[slot].handle = nullptr;
    kobThreads[slot].inUse = 0;
    return 0;
}

bool Kob_StopRequested()
{
    return currentSlot >= 0 && stopFlags[currentSlot].load(std::memory_order_acquire);
}

// Empties the table without touching any thread (program start, tests).
void Kob_ResetThreads()
{
    for (int i = 0; i < KOB_THREAD_COUNT; ++i) {
        kobThreads[i].inUse = 0;
        kobThreads[i].handle = nullptr;
        stopFlags[i].store(false, std::memory_order_release);
    }
}

int Kob_Sleep(int milliseconds)
{
    Host_Sleep(milliseconds);
    return 0;
}

void Kob_DetectPlatform()
{
    isNtFamily = Host_IsNtFamily() ? 1 : 0;
}
