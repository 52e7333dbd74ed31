// The one place where the Windows host turns the layer's opaque handles into
// the system's and back: a HostWindow is an HWND (a window or a dialog), a
// HostThread a thread HANDLE, the program instance an HINSTANCE.
#pragma once

#include <windows.h>

#include "platform/host.h"

inline HWND Win32Window(HostWindow window)
{
    return reinterpret_cast<HWND>(window);
}
inline HostWindow Win32HostWindow(HWND window)
{
    return reinterpret_cast<HostWindow>(window);
}
// The window behind a handle the layer kept, or null once that window is
// gone. A handle the system has since given to another program's window
// counts as gone too: nothing of ours may move, draw on or post to that.
inline HWND Win32LiveWindow(HostWindow window)
{
    HWND handle = Win32Window(window);
    DWORD process = 0;
    if (handle == nullptr || !IsWindow(handle) || GetWindowThreadProcessId(handle, &process) == 0 ||
        process != GetCurrentProcessId())
        return nullptr;
    return handle;
}

inline HANDLE Win32Thread(HostThread thread)
{
    return reinterpret_cast<HANDLE>(thread);
}
inline HostThread Win32HostThread(HANDLE thread)
{
    return reinterpret_cast<HostThread>(thread);
}

inline HostInstance Win32HostInstance(HINSTANCE instance)
{
    return reinterpret_cast<HostInstance>(instance);
}
// The program's instance, as WinMain handed it to the layer.
inline HINSTANCE Win32Instance()
{
    return reinterpret_cast<HINSTANCE>(Kob_ProgramInstance());
}
