// Message boxes, warning sounds and the system's error texts.
#include <windows.h>

#include <cstdio>
#include <cstring>

#include "hosts/win32/handles.h"
#include "platform/host.h"

// An owner that is gone leaves the box on its own rather than unshown.
int Host_MessageBox(HostWindow owner, const char* text, const char* caption, unsigned style)
{
    return MessageBoxA(Win32LiveWindow(owner), text, caption, style);
}

void Host_MessageBeep(unsigned type)
{
    MessageBeep(type);
}

void Host_LastErrorText(char* buffer, int size)
{
    if (buffer == nullptr || size <= 0)
        return;
    const DWORD code = GetLastError();
    char* text = nullptr;
    // System texts may hold %1-style inserts; with no arguments to give they
    // must be left as they are.
    const DWORD length = FormatMessageA(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), reinterpret_cast<char*>(&text), 0,
        nullptr);
    if (length == 0 || text == nullptr)
        std::snprintf(buffer, static_cast<size_t>(size), "Error %lu", code);
    else
        std::snprintf(buffer, static_cast<size_t>(size), "%s", text);
    if (text != nullptr)
        LocalFree(text);
}
