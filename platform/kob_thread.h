// Worker threads, the platform probe and random numbers.
#pragma once

#include <cstdint>

#include "platform/host.h"

constexpr int KOB_THREAD_COUNT = 10;

enum { KOB_THREAD_NO_SLOT = 1, KOB_THREAD_REFUSED = 2, KOB_THREAD_UNUSED = 3 };

using KobThreadRoutine = unsigned (*)(void*);

struct KobThreadSlot {
    int inUse;
    HostThread handle; // null while the slot's thread is being started
};

// Read and written under the table's lock, which no join is waited for under.
extern KobThreadSlot kobThreads[KOB_THREAD_COUNT];
extern int isNtFamily;
// Calendar seconds of the first warm-up, 0 until then.
extern long long firstWarmUpTime;

int Kob_StartThread(int* slot, int stackSize, KobThreadRoutine routine, void* parameter);
// Sets the thread's stop flag and waits until it has ended.
int Kob_StopThread(int slot);
// Stops every thread still in the table, in slot order, each as
// Kob_StopThread does (the end of a program run, after the exit hook: the
// tone thread keeps its slot after returning by itself).
void Kob_StopAllThreads();
// True once Kob_StopThread was asked for the calling thread; a worker tests
// it after each sleep and returns.
bool Kob_StopRequested();
// The calling thread's identity (Host_ThreadIdentity): per-thread state of
// the layer's users is kept by it rather than in thread_local variables.
uintptr_t Kob_ThreadIdentity();
// The slot whose routine the calling thread runs, -1 on any other thread.
int Kob_CurrentThreadSlot();
// A slot's thread draws from the first number again (its start).
void Kob_ResetThreadRandom(int slot);
void Kob_ResetThreads();
int Kob_Sleep(int milliseconds);
// The monotonic clock in ns (Host_ClockNs): virtual time on the virtual-time
// hosts.
long long Kob_ClockNs();
// The calling thread's processor time in ns, or -1 when the host has no such
// clock (diagnostics only: no rule may depend on it).
long long Kob_ThreadCpuNs();
void Kob_DetectPlatform();
int Kob_Random(int lo, int hi);
void Kob_WarmUpRandom();
// The calling thread's next raw 15-bit number (for tests and tools).
int Kob_RandomRaw();
