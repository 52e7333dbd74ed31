// The exported procedures. The portable procedures share the French names
// (the window one even overloads the exported general one): these entry
// points only fix the slot and the calling convention.
#include "hosts/win32/entry_points.h"

#include "hosts/win32/handles.h"
#include "hosts/win32/screen.h"

namespace {

// The end of the session is the host's to handle: the layer knows no such
// messages, and its general procedure would only pass them on to the default.
bool SessionMessage(UINT message, WPARAM first, LRESULT* answer)
{
    switch (message) {
    case WM_QUERYENDSESSION:
        *answer = TRUE; // nothing to ask the user: the session may end
        return true;
    case WM_ENDSESSION:
        // The system may end the process as soon as this returns, so the
        // options and best scores are saved now. A cancelled end (FALSE)
        // leaves the game running as it was.
        if (first != FALSE)
            Kob_EndSession();
        *answer = 0;
        return true;
    default:
        return false;
    }
}

LRESULT WindowMessage(HWND window, UINT message, WPARAM first, LPARAM second, int slot)
{
    LRESULT answer = 0;
    if (SessionMessage(message, first, &answer))
        return answer;
    if (Win32PresentMessage(window, message))
        return 0;
    if (message == WM_NCDESTROY)
        Win32ForgetBanner(window);
    return static_cast<LRESULT>(Kob_FonctionFenetreGeneral(Win32HostWindow(window), message,
                                                           static_cast<uintptr_t>(first),
                                                           static_cast<intptr_t>(second), slot));
}

INT_PTR DialogMessage(HWND dialog, UINT message, WPARAM first, LPARAM second, int slot)
{
    return static_cast<INT_PTR>(Kob_FonctionDialogueGeneral(Win32HostWindow(dialog), message,
                                                            static_cast<uintptr_t>(first),
                                                            static_cast<intptr_t>(second), slot));
}

} // namespace

extern "C" {

LRESULT CALLBACK Kob_FonctionFenetreGeneral(HWND window, UINT message, WPARAM first, LPARAM second)
{
    const int slot = Kob_WindowSlot(Win32HostWindow(window));
    if (slot < 0)
        return DefWindowProcA(window, message, first, second);
    return WindowMessage(window, message, first, second, slot);
}

LRESULT CALLBACK Kob_FonctionFenetreGeneral1(HWND window, UINT message, WPARAM first, LPARAM second)
{
    return WindowMessage(window, message, first, second, 0);
}

LRESULT CALLBACK Kob_FonctionFenetreGeneral2(HWND window, UINT message, WPARAM first, LPARAM second)
{
    return WindowMessage(window, message, first, second, 1);
}

LRESULT CALLBACK Kob_FonctionFenetreGeneral3(HWND window, UINT message, WPARAM first, LPARAM second)
{
    return WindowMessage(window, message, first, second, 2);
}

LRESULT CALLBACK Kob_FonctionFenetreGeneral4(HWND window, UINT message, WPARAM first, LPARAM second)
{
    return WindowMessage(window, message, first, second, 3);
}

LRESULT CALLBACK Kob_FonctionFenetreGeneral5(HWND window, UINT message, WPARAM first, LPARAM second)
{
    return WindowMessage(window, message, first, second, 4);
}

INT_PTR CALLBACK Kob_FonctionDialogueGeneral1(HWND dialog, UINT message, WPARAM first,
                                              LPARAM second)
{
    return DialogMessage(dialog, message, first, second, 0);
}

INT_PTR CALLBACK Kob_FonctionDialogueGeneral2(HWND dialog, UINT message, WPARAM first,
                                              LPARAM second)
{
    return DialogMessage(dialog, message, first, second, 1);
}

INT_PTR CALLBACK Kob_FonctionDialogueGeneral3(HWND dialog, UINT message, WPARAM first,
                                              LPARAM second)
{
    return DialogMessage(dialog, message, first, second, 2);
}

INT_PTR CALLBACK Kob_FonctionDialogueGeneral4(HWND dialog, UINT message, WPARAM first,
                                              LPARAM second)
{
    return DialogMessage(dialog, message, first, second, 3);
}

INT_PTR CALLBACK Kob_FonctionDialogueGeneral5(HWND dialog, UINT message, WPARAM first,
                                              LPARAM second)
{
    return DialogMessage(dialog, message, first, second, 4);
}

} // extern "C"

const WNDPROC windowEntryPoints[KOB_WINDOW_COUNT] = {
    Kob_FonctionFenetreGeneral1, Kob_FonctionFenetreGeneral2, Kob_FonctionFenetreGeneral3,
    Kob_FonctionFenetreGeneral4, Kob_FonctionFenetreGeneral5,
};

const DLGPROC dialogEntryPoints[KOB_WINDOW_COUNT] = {
    Kob_FonctionDialogueGeneral1, Kob_FonctionDialogueGeneral2, Kob_FonctionDialogueGeneral3,
    Kob_FonctionDialogueGeneral4, Kob_FonctionDialogueGeneral5,
};
