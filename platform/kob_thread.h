// Worker threads, the platform probe and random numbers.
#pragma once

#include <cstdint>

constexpr int KOB_THREAD_COUNT = 10;

enum { KOB_THREAD_NO_SLOT = 1, KOB_THREAD_REFUSED = 2, KOB_THREAD_UNUSED = 3 };

using KobThreadRoutine = unsigned (*)(void*);

struct KobThreadSlot {
    int inUse;
    void* handle; // the host's thread
};

extern KobThreadSlot kobThreads[KOB_THREAD_COUNT];
extern int isNtFamily;
// Calendar seconds of the first warm-up, 0 until then.
extern long long firstWarmUpTime;

int Kob_StartThread(int* slot, int stackSize, KobThreadRoutine routine, void* parameter);
// Sets the thread's stop flag and waits until it has ended.
int Kob_StopThread(int slot);
// True once Kob_StopThread was asked for the calling thread; a worker tests
// it after each sleep and returns.
bool Kob_StopRequested();
void Kob_ResetThreads();
int Kob_Sleep(int milliseconds);
void Kob_DetectPlatform();
int Kob_Random(int lo, int hi);
void Kob_WarmUpRandom();
// The calling thread's next raw 15-bit number (for tests and tools).
int Kob_RandomRaw();
