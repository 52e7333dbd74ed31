// Top-level windows, the message loop and the paint bracket.
#include <windows.h>

#include "hosts/win32/entry_points.h"
#include "hosts/win32/forged_messages.h"
#include "hosts/win32/handles.h"
#include "hosts/win32/screen.h"
#include "hosts/win32/window_size.h"
#include "platform/host.h"
#include "resources/ids.h"

namespace {

// The loop's code when GetMessage fails (-1): no quit code came, and the
// program did not end as asked, so it reports a failure.
constexpr int MESSAGE_LOOP_FAILED = 1;

// One paint record, as the layer has one paint bracket at a time.
PAINTSTRUCT paintRecord;
bool painting = false;

DWORD StyleOf(int styleFlags)
{
    DWORD style = WS_VISIBLE | WS_SYSMENU;
    if (styleFlags & 1)
        style |= WS_MAXIMIZEBOX;
    if (styleFlags & 2)
        style |= WS_MINIMIZEBOX;
    if (styleFlags & 4)
        style |= WS_THICKFRAME;
    return style;
}

} // namespace

HostWindow Host_CreateWindow(int slot, const char* className, const char* title, int styleFlags,
                             int menuId, int iconId)
{
    if (slot < 0 || slot >= KOB_WINDOW_COUNT)
        return nullptr;
    WNDCLASSA windowClass = {};
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = windowEntryPoints[slot];
    windowClass.hInstance = Win32Instance();
    windowClass.hIcon = LoadIconA(Win32Instance(), MAKEINTRESOURCEA(iconId));
    windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    windowClass.lpszMenuName = MAKEINTRESOURCEA(menuId);
    windowClass.lpszClassName = className;
    RegisterClassA(&windowClass); // a class left from an earlier window is used as it is
    return Win32HostWindow(CreateWindowExA(0, className, title, StyleOf(styleFlags), CW_USEDEFAULT,
                                           CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr,
                                           nullptr, Win32Instance(), nullptr));
}

int Host_MoveWindow(HostWindow window, int x, int y)
{
    HWND handle = Win32LiveWindow(window);
    return handle != nullptr &&
           SetWindowPos(handle, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
}

// The outer size asked for was made for one set of frame metrics. The main
// window (the one with the game's menu) is sized instead so that the whole
// playfield fits its client area exactly on the metrics this system has;
// where they are the ones the size was made for, that is the size asked for.
int Host_SizeWindow(HostWindow window, int outerWidth, int outerHeight)
{
    HWND handle = Win32LiveWindow(window);
    if (handle == nullptr)
        return 0;
    if (GetMenu(handle) != nullptr)
        return Win32FitClientArea(handle, PLAYFIELD_WIDTH, PLAYFIELD_HEIGHT);
    return SetWindowPos(handle, nullptr, 0, 0, outerWidth, outerHeight, SWP_NOMOVE | SWP_NOZORDER);
}

int Host_SetWindowTitle(HostWindow window, const char* title)
{
    HWND handle = Win32LiveWindow(window);
    return handle != nullptr && SetWindowTextA(handle, title);
}

int Host_PostMessage(HostWindow window, unsigned message, uintptr_t first, intptr_t second)
{
    HWND handle = Win32LiveWindow(window);
    return handle != nullptr &&
           PostMessageA(handle, message, static_cast<WPARAM>(first), static_cast<LPARAM>(second));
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

void Host_BeginPaint(HostWindow window)
{
    painting = BeginPaint(Win32Window(window), &paintRecord) != nullptr;
}

// The whole screen buffer goes to the invalid area before it is validated,
// so an exposed part shows even when the handler drew nothing there.
void Host_EndPaint(HostWindow window)
{
    if (!painting)
        return;
    Win32ShowScreenBuffer(Win32Window(window), paintRecord.hdc);
    EndPaint(Win32Window(window), &paintRecord);
    painting = false;
}

intptr_t Host_DefaultWindowProc(HostWindow window, unsigned message, uintptr_t first,
                                intptr_t second)
{
    return DefWindowProcA(Win32Window(window), message, static_cast<WPARAM>(first),
                          static_cast<LPARAM>(second));
}
