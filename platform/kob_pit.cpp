// The emulated channel 2 of the interval timer and the speaker gate, for
// hosts that have no port instructions. The game's tone thread writes it and
// a host's audio thread reads it, so one mutex guards the record.
#include "platform/kob_pit.h"

#include <mutex>

namespace {

enum { PORT_COUNTER2 = 0x42, PORT_COMMAND = 0x43, PORT_SYSTEM_CONTROL = 0x61 };
// Access modes of a timer command (bits 4 and 5).
enum { ACCESS_LATCH = 0, ACCESS_LOW = 1, ACCESS_HIGH = 2, ACCESS_LOW_HIGH = 3 };

struct PitEmulation {
    KobPitState state;
    int access;        // access mode of channel 2's last command
    bool highByteNext; // low/high access: the next counter write is the high byte
    uint8_t lowByte;   // low/high access: the low byte written, waiting for the high one
};

std::mutex pitMutex;
PitEmulation pit{{0, 0, 0}, ACCESS_LOW_HIGH, false, 0};

} // namespace

void KobPit_Reset()
{
    std::lock_guard<std::mutex> lock(pitMutex);
    pit = PitEmulation{{0, 0, 0}, ACCESS_LOW_HIGH, false, 0};
}

int KobPit_In(int port)
{
    std::lock_guard<std::mutex> lock(pitMutex);
    if (port == PORT_SYSTEM_CONTROL)
        return pit.state.port61;
    return 0;
}

void KobPit_Out(int port, int value)
{
    const uint8_t byte = static_cast<uint8_t>(value);
    std::lock_guard<std::mutex> lock(pitMutex);
    switch (port) {
    case PORT_SYSTEM_CONTROL:
        pit.state.port61 = byte;
        break;
    case PORT_COMMAND: {
        // Only channel 2 reaches the speaker; a latch command changes nothing here.
        const int channel = byte >> 6;
        const int access = (byte >> 4) & 3;
        if (channel != 2 || access == ACCESS_LATCH)
            break;
        pit.access = access;
        pit.state.mode = static_cast<uint8_t>((byte >> 1) & 7);
        pit.highByteNext = false;
        break;
    }
    case PORT_COUNTER2:
        if (pit.access == ACCESS_LOW) {
            pit.state.divisor = byte;
        } else if (pit.access == ACCESS_HIGH) {
            pit.state.divisor = static_cast<uint16_t>(byte << 8);
        } else if (pit.highByteNext) {
            // As the timer itself does, a count written a byte at a time is
            // loaded once whole: the speaker never sounds half of it.
            pit.state.divisor = static_cast<uint16_t>(pit.lowByte | (byte << 8));
            pit.highByteNext = false;
        } else {
            pit.lowByte = byte;
            pit.highByteNext = true;
        }
        break;
    default:
        break;
    }
}

KobPitState KobPit_State()
{
    std::lock_guard<std::mutex> lock(pitMutex);
    return pit.state;
}

double KobPit_Frequency()
{
    const KobPitState state = KobPit_State();
    if (!state.speakerOn() || state.divisor == 0)
        return 0.0;
    return static_cast<double>(KOB_PIT_CLOCK_HZ) / state.divisor;
}
