// The program's entry: the portable entry steps, with the system timer made
// precise for the run so that a tick's sleep lasts its nominal length, and
// forged create and destroy messages dropped in every loop of this thread;
// the message loop and its quit; the platform probe. The program runs on
// Windows Vista (6.0) and later only: its PE header asks for 6.0, and it
// imports functions that older systems lack (GetTickCount64). Every system it
// loads on is therefore of the NT family.
#include <windows.h>

#include <cstdlib>

#include "hosts/win32/forged_messages.h"
#include "hosts/win32/handles.h"
#include "platform/host.h"

namespace {

// The loop's code when GetMessage fails (-1): no quit code came, and the
// program did not end as asked, so it reports a failure.
constexpr int MESSAGE_LOOP_FAILED = 1;

} // namespace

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

void Host_PostQuit(int code)
{
    PostQuitMessage(code);
}

int Host_MessageLoop()
{
    MSG message;
    for (;;) {
        const BOOL got = GetMessageA(&message, nullptr, 0, 0);
        if (got == 0)
            return static_cast<int>(message.wParam); // the quit's code
        // An error ends the loop too, rather than spinning on a message that
        // never comes; the message record holds nothing then.
        if (got == -1)
            return MESSAGE_LOOP_FAILED;
        if (Win32IsForgedMessage(message))
            continue;
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}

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
