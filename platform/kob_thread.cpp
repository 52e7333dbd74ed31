// The ten-slot worker-thread table, the sleep and the platform probe.
#include "platform/kob_thread.h"

#include <atomic>
#include <mutex>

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
// Each slot's thread as Host_ThreadIdentity tells it while its routine
// runs, 0 otherwise.
std::atomic<uintptr_t> slotThreads[KOB_THREAD_COUNT];

ThreadStart threadStarts[KOB_THREAD_COUNT];
// Guards kobThreads. Never held while a thread starts or is joined: a host
// may run the new thread's first steps, or wait for its end, in that call.
std::mutex tableLock;
// Set by Kob_StopThread, read by the worker itself after each sleep.
std::atomic<bool> stopFlags[KOB_THREAD_COUNT];
// Not a thread_local: a host may run its threads as fibers of one system
// thread, which share those.
unsigned ThreadTrampoline(void* parameter)
{
    const ThreadStart* start = static_cast<const ThreadStart*>(parameter);
    Kob_ResetThreadRandom(start->slot);
    slotThreads[start->slot].store(Host_ThreadIdentity(), std::memory_order_release);
    const unsigned result = start->routine(start->parameter);
    // A thread started later may be given the same identity.
    slotThreads[start->slot].store(0, std::memory_order_release);
    return result;
}

} // namespace

int Kob_CurrentThreadSlot()
{
    const uintptr_t me = Host_ThreadIdentity();
    for (int slot = 0; slot < KOB_THREAD_COUNT; ++slot)
        if (slotThreads[slot].load(std::memory_order_acquire) == me)
            return slot;
    return -1;
}

// The slot is claimed (in use, no handle yet) before its thread starts, so
// no other start can take it meanwhile.
int Kob_StartThread(int* slot, int stackSize, KobThreadRoutine routine, void* parameter)
{
    int found = -1;
    {
        std::lock_guard<std::mutex> lock(tableLock);
        for (int i = 0; i < KOB_THREAD_COUNT; ++i) {
            if (kobThreads[i].inUse == 0) {
                found = i;
                break;
            }
        }
        if (found < 0)
            return KOB_THREAD_NO_SLOT;
        kobThreads[found] = KobThreadSlot{1, nullptr};
    }

    threadStarts[found] = ThreadStart{routine, parameter, found};
    slotThreads[found].store(0, std::memory_order_release);
    stopFlags[found].store(false, std::memory_order_release);
    HostThread handle = Host_StartThread(ThreadTrampoline, &threadStarts[found], stackSize);

    std::lock_guard<std::mutex> lock(tableLock);
    if (handle == nullptr) {
        kobThreads[found] = KobThreadSlot{0, nullptr};
        return KOB_THREAD_REFUSED;
    }
    kobThreads[found].handle = handle;
    *slot = found;
    return 0;
}

// No forced termination: the worker sees its flag after its current sleep and
// returns, so it does no further work once this call has returned. A thread
// that already returned by itself is joined at once.
int Kob_StopThread(int slot)
{
    if (slot < 0 || slot >= KOB_THREAD_COUNT)
        return KOB_THREAD_UNUSED;
    HostThread handle = nullptr;
    {
        std::lock_guard<std::mutex> lock(tableLock);
        if (kobThreads[slot].inUse == 0)
            return KOB_THREAD_UNUSED;
        handle = kobThreads[slot].handle;
    }
    stopFlags[slot].store(true, std::memory_order_release);
    Host_JoinThread(handle);
    std::lock_guard<std::mutex> lock(tableLock);
    kobThreads[slot] = KobThreadSlot{0, nullptr};
    return 0;
}

void Kob_StopAllThreads()
{
    for (int slot = 0; slot < KOB_THREAD_COUNT; ++slot) {
        bool running = false;
        {
            std::lock_guard<std::mutex> lock(tableLock);
            running = kobThreads[slot].inUse != 0 && kobThreads[slot].handle != nullptr;
        }
        if (running)
            Kob_StopThread(slot);
    }
}

bool Kob_StopRequested()
{
    const int slot = Kob_CurrentThreadSlot();
    return slot >= 0 && stopFlags[slot].load(std::memory_order_acquire);
}

uintptr_t Kob_ThreadIdentity()
{
    return Host_ThreadIdentity();
}

// Empties the table without touching any thread (program start, tests).
void Kob_ResetThreads()
{
    std::lock_guard<std::mutex> lock(tableLock);
    for (int i = 0; i < KOB_THREAD_COUNT; ++i) {
        kobThreads[i] = KobThreadSlot{0, nullptr};
        stopFlags[i].store(false, std::memory_order_release);
        slotThreads[i].store(0, std::memory_order_release);
    }
}

int Kob_Sleep(int milliseconds)
{
    Host_Sleep(milliseconds);
    return 0;
}

long long Kob_ClockNs()
{
    return Host_ClockNs();
}

long long Kob_ThreadCpuNs()
{
    return Host_ThreadCpuNs();
}

void Kob_DetectPlatform()
{
    isNtFamily = Host_IsNtFamily() ? 1 : 0;
}
