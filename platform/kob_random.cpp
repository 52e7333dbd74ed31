// Bounded random numbers from a generator per thread, and the warm-up.
#include <cstdint>

#include "platform/host.h"
#include "platform/kob_thread.h"

long long firstWarmUpTime = 0;

namespace {
// Every thread starts from 1, so each thread draws the same sequence in
// every run whatever the other threads do. A worker's state is kept by its
// slot, not in a thread_local: a host may run its threads as fibers of one
// system thread, which share those.
uint32_t slotStates[KOB_THREAD_COUNT];
thread_local uint32_t otherThreadState = 1; // threads the layer did not start

uint32_t& State()
{
    const int slot = Kob_CurrentThreadSlot();
    return slot < 0 ? otherThreadState : slotStates[slot];
}
} // namespace

void Kob_ResetThreadRandom(int slot)
{
    if (slot >= 0 && slot < KOB_THREAD_COUNT)
        slotStates[slot] = 1;
}

int Kob_RandomRaw()
{
    uint32_t& randomState = State();
    randomState = randomState * 22695477u + 1u;
    return static_cast<int>((randomState >> 16) & 0x7FFFu);
}

// hi itself comes out only for the raw value 32767.
int Kob_Random(int lo, int hi)
{
    const uint32_t r = static_cast<uint32_t>(Kob_RandomRaw());
    const uint32_t span = static_cast<uint32_t>(hi - lo);
    return lo + static_cast<int>((span * r) / 32767u);
}

void Kob_WarmUpRandom()
{
    if (firstWarmUpTime == 0) {
        firstWarmUpTime = Host_CalendarSeconds();
        return;
    }
    const long long elapsed = Host_CalendarSeconds() - firstWarmUpTime;
    for (long long i = 0; i < elapsed; ++i)
        Kob_Random(0, 10);
}
