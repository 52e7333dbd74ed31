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
