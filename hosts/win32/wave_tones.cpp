// A wave output device opened once, fed one tone at a time in short blocks.
// The caller is held for the tone's duration by the clock, not by the
// device, so a tone lasts its length whatever the device's latency; the
// blocks of consecutive tones queue up behind each other without a gap.
// Wine keeps the last few milliseconds of sound back until more follows: a
// tone that no other follows at once is pushed out by a block of silence.
#include "hosts/win32/wave_tones.h"

#include <windows.h>

#include <cstdint>
#include <mutex>

namespace {

constexpr int RATE = 44100; // mono, 16 bits
constexpr int BLOCK_MS = 20;
constexpr int BLOCK_SAMPLES = RATE * BLOCK_MS / 1000;
constexpr int BLOCKS = 16;          // 320 ms queued at most
constexpr int16_t AMPLITUDE = 6000; // about a fifth of full scale
constexpr int HIGHEST_FREQUENCY = RATE / 2 - 1;
// A block the device has not given back by then is taken as lost.
constexpr ULONGLONG BLOCK_WAIT_MS = 2000;
// A tone that no other follows within this time gets its silence.
constexpr DWORD FLUSH_AFTER_MS = 1;

// Fixed buffers: the device may still read them while the program ends.
std::mutex deviceMutex;
HWAVEOUT device = nullptr; // under deviceMutex, as is everything below
bool opened = false;       // tried, successfully or not
WAVEHDR headers[BLOCKS];
int16_t samples[BLOCKS][BLOCK_SAMPLES];
int nextBlock = 0;
unsigned tonesPlayed = 0;    // counts the tones, so a late flush sees a newer one
bool tailHeld = false;       // sound was written and nothing after it yet
HANDLE flushTimer = nullptr; // the one-shot timer of the last tone

bool OpenDevice()
{
    if (opened)
        return device != nullptr;
    opened = true;
    WAVEFORMATEX format = {};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = 1;
    format.nSamplesPerSec = RATE;
    format.wBitsPerSample = 16;
    format.nBlockAlign = 2;
    format.nAvgBytesPerSec = RATE * 2;
    if (waveOutOpen(&device, WAVE_MAPPER, &format, 0, 0, CALLBACK_NULL) != MMSYSERR_NOERROR)
        device = nullptr;
    return device != nullptr;
}

// The next block, once the device has given it back (waiting at most
// `waitMs`); null when it does not.
WAVEHDR* FreeBlock(ULONGLONG waitMs)
{
    WAVEHDR* header = &headers[nextBlock];
    if (header->dwFlags & WHDR_PREPARED) {
        const ULONGLONG deadline = GetTickCount64() + waitMs;
        while (!(header->dwFlags & WHDR_DONE)) {
            if (GetTickCount64() >= deadline)
                return nullptr;
            Sleep(1);
        }
        waveOutUnprepareHeader(device, header, sizeof *header);
    }
    return header;
}

// Queues `count` samples of the square wave, its phase carried from the
// block before; a frequency of 0 gives silence.
bool QueueBlock(int frequency, int count, double* phase, ULONGLONG waitMs = BLOCK_WAIT_MS)
{
    WAVEHDR* header = FreeBlock(waitMs);
    if (header == nullptr)
        return false;
    int16_t* block = samples[nextBlock];
    const double step = static_cast<double>(frequency) / RATE;
    for (int i = 0; i < count; ++i) {
        block[i] = frequency == 0 ? 0 : (*phase < 0.5 ? AMPLITUDE : -AMPLITUDE);
        *phase += step;
        if (*phase >= 1.0)
            *phase -= 1.0;
    }
    *header = WAVEHDR{};
    header->lpData = reinterpret_cast<LPSTR>(block);
    header->dwBufferLength = static_cast<DWORD>(count * sizeof block[0]);
    if (waveOutPrepareHeader(device, header, sizeof *header) != MMSYSERR_NOERROR)
        return false;
    if (waveOutWrite(device, header, sizeof *header) != MMSYSERR_NOERROR) {
        waveOutUnprepareHeader(device, header, sizeof *header);
        return false;
    }
    nextBlock = (nextBlock + 1) % BLOCKS;
    return true;
}

// The timer of a tone that ended: unless another tone has begun, a block
// of silence follows it (never waiting for a block: this is a pool thread).
VOID CALLBACK FlushTail(void* tone, BOOLEAN)
{
    std::lock_guard<std::mutex> lock(deviceMutex);
    if (!tailHeld || reinterpret_cast<uintptr_t>(tone) != tonesPlayed)
        return;
    double phase = 0;
    if (QueueBlock(0, BLOCK_SAMPLES, &phase, 0))
        tailHeld = false;
}

// Under deviceMutex, as the caller is let go.
void ArmFlush()
{
    if (flushTimer != nullptr)
        DeleteTimerQueueTimer(nullptr, flushTimer, nullptr); // does not wait
    flushTimer = nullptr;
    if (!CreateTimerQueueTimer(&flushTimer, nullptr, FlushTail,
                               reinterpret_cast<void*>(static_cast<uintptr_t>(tonesPlayed)),
                               FLUSH_AFTER_MS, 0, WT_EXECUTEONLYONCE))
        flushTimer = nullptr;
}

long long NowMicroseconds()
{
    LARGE_INTEGER count, frequency;
    QueryPerformanceCounter(&count);
    QueryPerformanceFrequency(&frequency);
    return count.QuadPart / frequency.QuadPart * 1000000 +
           count.QuadPart % frequency.QuadPart * 1000000 / frequency.QuadPart;
}

} // namespace

void Win32PlayWaveTone(int frequency, int duration)
{
    if (duration <= 0)
        return;
    const long long end = NowMicroseconds() + static_cast<long long>(duration) * 1000;
    {
        std::lock_guard<std::mutex> lock(deviceMutex);
        if (OpenDevice()) {
            // Beyond what the format can carry the tone is a rest.
            const int played = frequency > HIGHEST_FREQUENCY ? 0 : frequency;
            double phase = 0;
            long long left = static_cast<long long>(RATE) * duration / 1000;
            ++tonesPlayed;
            tailHeld = true;
            while (left > 0) {
                const int count = left < BLOCK_SAMPLES ? static_cast<int>(left) : BLOCK_SAMPLES;
                if (!QueueBlock(played, count, &phase))
                    break;
                left -= count;
            }
        }
    }
    for (long long now = NowMicroseconds(); now < end; now = NowMicroseconds())
        Sleep(static_cast<DWORD>((end - now + 999) / 1000));
    std::lock_guard<std::mutex> lock(deviceMutex);
    if (device != nullptr)
        ArmFlush();
}
