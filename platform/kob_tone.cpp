// The ring of queued tones and the thread that plays them one after another.
#include "platform/kob_tone.h"

#include <mutex>

#include "platform/kob_thread.h"

ToneRequest toneQueue[TONE_RING_SIZE];
std::atomic<int> toneRunFlag{0};
int toneThreadSlot = -1;

namespace {

constexpr int TONE_STACK_SIZE = 8192;
constexpr int IDLE_WAIT_MS = 100; // queue empty
constexpr int SOUND_OFF_WAIT_MS = 1000;

std::atomic<int16_t> unboundValue{0};
// Bound by Kob_BindToneRing; until then all three read 0 (sound off).
std::atomic<int16_t>* soundOn = &unboundValue;
std::atomic<int16_t>* toneWrite = &unboundValue;
std::atomic<int16_t>* toneRead = &unboundValue;

// Producers normally hold the game lock already; this one keeps two appends
// whole even for a caller that does not.
std::mutex toneProducerMutex;

int16_t NextTone(int16_t index)
{
    return static_cast<int16_t>(index == TONE_RING_SIZE - 1 ? 0 : index + 1);
}

} // namespace

void Kob_BindToneRing(std::atomic<int16_t>* sound, std::atomic<int16_t>* write,
                      std::atomic<int16_t>* read)
{
    soundOn = sound;
    toneWrite = write;
    toneRead = read;
}

int QueueTone(int frequency, int duration)
{
    std::lock_guard<std::mutex> producer(toneProducerMutex);
    if (soundOn->load(std::memory_order_relaxed) == 0)
        return 1;
    const int16_t write = toneWrite->load(std::memory_order_relaxed);
    const int16_t next = NextTone(write);
    // Acquire: the tone thread has finished with the entry it moved past.
    if (next == toneRead->load(std::memory_order_acquire))
        return 1;
    toneQueue[write] = ToneRequest{frequency, duration};
    // Release: the entry is filled before the tone thread can see it.
    toneWrite->store(next, std::memory_order_release);
    return 0;
}

int StartTones(int)
{
    toneWrite->store(0, std::memory_order_relaxed);
    toneRead->store(0, std::memory_order_relaxed);
    toneRunFlag.store(1);
    const int result = Kob_StartThread(&toneThreadSlot, TONE_STACK_SIZE, ToneThread, nullptr);
    // No thread will ever acknowledge a stop: mark it finished so that
    // StopTones does not wait for ever.
    if (result != 0)
        toneRunFlag.store(-1);
    return result;
}

int StopTones(int)
{
    // Only a running tone thread answers the stop request.
    if (toneRunFlag.load() != 1)
        return 0;
    Kob_SilenceSpeaker();
    toneRunFlag.store(0);
    while (toneRunFlag.load() != -1)
        Kob_Sleep(IDLE_WAIT_MS);
    return 0;
}

unsigned ToneThread(void*)
{
    while (toneRunFlag.load() == 1 && !Kob_StopRequested()) {
        if (soundOn->load(std::memory_order_relaxed) == 0) {
            // Sound off: the queue stays as it is until sound is on again.
            Kob_Sleep(SOUND_OFF_WAIT_MS);
            continue;
        }
        const int16_t read = toneRead->load(std::memory_order_relaxed);
        if (toneWrite->load(std::memory_order_acquire) == read) {
            Kob_Sleep(IDLE_WAIT_MS);
            continue;
        }
        const ToneRequest tone = toneQueue[read];
        Kob_PlayTone(tone.frequency, tone.duration);
        // Release: the entry is read before a producer may fill it again.
        toneRead->store(NextTone(read), std::memory_order_release);
    }
    toneRunFlag.store(-1);
    return 0;
}
