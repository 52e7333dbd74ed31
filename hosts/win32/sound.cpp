// The platform probe and the beep service. The program runs on Windows Vista
// (6.0) and later only: its PE header asks for 6.0, and it imports functions
// that older systems lack (GetTickCount64). Every system it loads on is
// therefore of the NT family, where the beep service plays the tones and a
// port instruction in a user program faults.
#include <windows.h>

#include "hosts/win32/wave_tones.h"
#include "hosts/win32/wine.h"
#include "platform/host.h"

namespace {
// Frequencies the beep service plays; anything else it refuses at once.
constexpr int BEEP_LOWEST = 37;
constexpr int BEEP_HIGHEST = 32767;
} // namespace

// Only a credible Windows 9x answer counts as "not NT". A query that fails
// counts as NT, and so does a 9x answer from a process that has ntdll.dll
// loaded, which only the NT family has: that answer comes from a
// compatibility setting that makes the version query claim Windows 9x, on a
// system that is NT all the same.
bool Host_IsNtFamily()
{
    OSVERSIONINFOA version = {};
    static_assert(sizeof version == 148, "the version record the probe asks for");
    version.dwOSVersionInfoSize = sizeof version;
    if (!GetVersionExA(&version))
        return true;
    if (version.dwPlatformId == VER_PLATFORM_WIN32_NT)
        return true;
    return GetModuleHandleA("ntdll.dll") != nullptr;
}

const char* Host_Name()
{
    return "win32";
}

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
