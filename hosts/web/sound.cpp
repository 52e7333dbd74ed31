// Sound in the browser: tones take the speaker path, whose port writes
// drive the emulated interval timer; each change of the speaker's frequency
// goes to the page at the scheduler's time, and page/audio.js plays the square
// wave through Web Audio at that time (once a key or click allowed sound).
#include <emscripten.h>

#include "hosts/web/scheduler.h"
#include "platform/host.h"

namespace {

double sounding = 0; // the frequency the page was last told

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
    const double frequency = KobPit_Frequency();
    if (frequency != sounding) {
        sounding = frequency;
        WebPage_Speaker(frequency, static_cast<double>(WebScheduler_Now()));
    }
}
