// Sound in the browser, this far: the beep service is silent and takes its
// tone's duration, so the game's pacing is as with sound; ports go to the
// emulated interval timer.
#include "platform/host.h"

// The beep path: a tone is a frequency and a duration, which Web Audio
// can play directly once the page has sound.
bool Host_IsNtFamily()
{
    return true;
}

const char* Host_Name()
{
    return "web";
}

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
}
