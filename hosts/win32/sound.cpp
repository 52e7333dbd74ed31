// The platform probe and the two ways of making a tone: the beep service on
// the NT family, the speaker's I/O ports on Windows 9x.
#include <windows.h>

#include "platform/host.h"

namespace {
// Frequencies the beep service plays; anything else it refuses at once.
constexpr int BEEP_LOWEST = 37;
constexpr int BEEP_HIGHEST = 32767;
} // namespace

bool Host_IsNtFamily()
{
    OSVERSIONINFOA version = {};
    static_assert(sizeof version == 148, "the version record the probe asks for");
    version.dwOSVersionInfoSize = sizeof version;
    if (!GetVersionExA(&version))
        return false;
    return version.dwPlatformId == VER_PLATFORM_WIN32_NT;
}

// A rest (0 Hz) or a frequency the service refuses keeps its duration as
// silence, so the tones after it come at their time.
void Host_Beep(int frequency, int duration)
{
    if (duration <= 0)
        return;
    if (frequency < BEEP_LOWEST || frequency > BEEP_HIGHEST) {
        Sleep(static_cast<DWORD>(duration));
        return;
    }
    Beep(static_cast<DWORD>(frequency), static_cast<DWORD>(duration));
}

// Real port instructions: reached only on Windows 9x, where user programs
// may use them.
int Host_PortIn(int port)
{
    unsigned char value;
    const unsigned short address = static_cast<unsigned short>(port);
    __asm__ __volatile__("inb %1, %0" : "=a"(value) : "Nd"(address));
    return value;
}

void Host_PortOut(int port, int value)
{
    const unsigned char byte = static_cast<unsigned char>(value);
    const unsigned short address = static_cast<unsigned short>(port);
    __asm__ __volatile__("outb %0, %1" : : "a"(byte), "Nd"(address));
}
