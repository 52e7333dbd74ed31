// The program's entry: the portable entry steps, with the system timer made
// precise for the run so that a tick's sleep lasts its nominal length.
#include <windows.h>

#include "platform/kob_window.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int)
{
    timeBeginPeriod(1);
    const int code = Kob_RunProgram(instance);
    timeEndPeriod(1);
    return code;
}
