// Sound in the browser: tones take the speaker path, whose port writes
// drive the emulated interval timer; each change of the speaker's frequency
// goes to the page at the scheduler's time, and page.js plays the square
// wave through Web Audio at that time (once a key or click allowed sound).
// A count written a byte at a time is told only once it is whole.
#include <emscripten.h>

#include "hosts/web/scheduler.h"
#include "platform/host.h"

namespace {

enum { PORT_COUNTER2 = 0x42, PORT_COMMAND = 0x43 };
// Channel 2's access modes (a command's bits 4 and 5), as the timer takes them.
enum { ACCESS_LATCH = 0, ACCESS_LOW_HIGH = 3 };

double sounding = 0; // the frequency the page was last told
// Low byte then high byte (the timer's access after a reset): the low byte
// alone is half a count, which leaves the speaker's frequency a mix of the
// old count and the new one until the high byte comes.
int access = ACCESS_LOW_HIGH;
bool halfCount = false;

// Follows channel 2's access as platform/kob_pit.cpp does; true while a count
// is half written.
bool HalfCountAfter(int port, int value)
{
    if (port == PORT_COMMAND) {
        const int channel = (value >> 6) & 3;
        const int requested = (value >> 4) & 3;
        if (channel == 2 && requested != ACCESS_LATCH) {
            access = requested;
            halfCount = false;
        }
    } else if (port == PORT_COUNTER2) {
        halfCount = access == ACCESS_LOW_HIGH && !halfCount;
    }
    return halfCount;
}

} // namespace

EM_JS(void, WebPage_Speaker, (double frequency, double atMs), {
    if (Module.vorlaxSpeaker)
        Module.vorlaxSpeaker(frequency, atMs);
});

// Not the NT family: the browser has no beep service, so tones go down the
// speaker path.
bool Host_IsNtFamily()
{
    return false;
}

const char* Host_Name()
{
    return "web";
}

// Only the NT path beeps; kept silent and as long as its tone.
void Host_Beep(int, int duration)
{
    Host_Sleep(duration);
}

int Host_PortIn(int port)
{
    return KobPit_In(port);
}

void Host_PortOut(int port, int value)
{
    KobPit_Out(port, value);
    if (HalfCountAfter(port, value))
        return;
    const double frequency = KobPit_Frequency();
    if (frequency != sounding) {
        sounding = frequency;
        WebPage_Speaker(frequency, static_cast<double>(WebScheduler_Now()));
    }
}
