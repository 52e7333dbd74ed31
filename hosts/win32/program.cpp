// The program's entry: the portable entry steps, with the system timer made
// precise for the run so that a tick's sleep lasts its nominal length, and
// forged create and destroy messages dropped in every loop of this thread.
#include <windows.h>

#include <cstdlib>

#include "hosts/win32/forged_messages.h"
#include "hosts/win32/handles.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int)
{
    timeBeginPeriod(1);
    Win32StartDroppingForgedMessages();
    // The C runtime split the command line as it does for main().
    const int code = Kob_RunProgram(Win32HostInstance(instance), __argc, __argv);
    Win32StopDroppingForgedMessages();
    timeEndPeriod(1);
    return code;
}
