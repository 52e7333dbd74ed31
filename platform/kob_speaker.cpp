// One tone at a time: the beep service on the NT family, otherwise the PC
// speaker driven through the interval timer's channel 2.
#include "platform/host.h"
#include "platform/kob_pit.h"
#include "platform/kob_thread.h"
#include "platform/kob_tone.h"

namespace {
enum { PORT_COUNTER2 = 0x42, PORT_COMMAND = 0x43, PORT_SYSTEM_CONTROL = 0x61 };
// Timer gate and speaker data: both set connects channel 2 to the speaker.
constexpr int SPEAKER_BITS = 0x03;
// Channel 2, low byte then high byte, mode 3 (square wave), binary count.
constexpr int CHANNEL2_SQUARE_WAVE = 0xB6;
} // namespace

void Kob_PlayTone(int frequency, int duration)
{
    if (isNtFamily == 1) {
        Host_Beep(frequency, duration);
        return;
    }
    Kob_SpeakerOn(frequency);
    Kob_Sleep(duration);
    Kob_SpeakerOff();
}

// A frequency of 0 leaves the speaker off: the request is a rest.
void Kob_SpeakerOn(int frequency)
{
    if (frequency == 0)
        return;
    const int divisor = KOB_PIT_CLOCK_HZ / frequency;
    const int control = Kob_PortIn(PORT_SYSTEM_CONTROL);
    if ((control & SPEAKER_BITS) == 0) {
        Kob_PortOut(PORT_SYSTEM_CONTROL, control | SPEAKER_BITS);
        Kob_PortOut(PORT_COMMAND, CHANNEL2_SQUARE_WAVE);
    }
    Kob_PortOut(PORT_COUNTER2, divisor & 0xFF);
    Kob_PortOut(PORT_COUNTER2, (divisor >> 8) & 0xFF);
}

void Kob_SpeakerOff()
{
    const int control = Kob_PortIn(PORT_SYSTEM_CONTROL);
    Kob_PortOut(PORT_SYSTEM_CONTROL, control & ~SPEAKER_BITS);
}

// The beep service stops by itself; only the speaker can be left sounding.
void Kob_SilenceSpeaker()
{
    if (isNtFamily == 0)
        Kob_SpeakerOff();
}

int Kob_PortIn(int port)
{
    return Host_PortIn(port) & 0xFF;
}

void Kob_PortOut(int port, int value)
{
    Host_PortOut(port, value & 0xFF);
}
