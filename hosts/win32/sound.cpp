// The beep service. Every system the program loads on is of the NT family
// (program.cpp), where the beep service plays the tones and a port
// instruction in a user program faults.
#include <windows.h>

#include "hosts/win32/wave_tones.h"
#include "hosts/win32/wine.h"
#include "platform/host.h"

namespace {
// Frequencies the beep service plays; anything else it refuses at once.
constexpr int BEEP_LOWEST = 37;
constexpr int BEEP_HIGHEST = 32767;
} // namespace

// A rest (0 Hz) or a frequency the service refuses keeps its duration as
// silence, so the tones after it come at their time.
// Under Wine the beep service is silent and returns at once: the wave output
// plays the tone and takes its time instead. The service is still asked, so
// a trace of it sees every tone as on Windows.
void Host_Beep(int frequency, int duration)
{
    if (duration <= 0)
        return;
    const bool beepable = frequency >= BEEP_LOWEST && frequency <= BEEP_HIGHEST;
    if (Win32RunsUnderWine()) {
        if (beepable)
            Beep(static_cast<DWORD>(frequency), static_cast<DWORD>(duration));
        Win32PlayWaveTone(beepable ? frequency : 0, duration);
        return;
    }
    if (!beepable) {
        Sleep(static_cast<DWORD>(duration));
        return;
    }
    Beep(static_cast<DWORD>(frequency), static_cast<DWORD>(duration));
}

// No system the program loads on lets a user program reach the speaker's
// ports: a real port instruction would end the process. Should the layer
// ever take the speaker path, it drives the emulated interval timer and
// stays silent.
int Host_PortIn(int port)
{
    return KobPit_In(port);
}

void Host_PortOut(int port, int value)
{
    KobPit_Out(port, value);
}
