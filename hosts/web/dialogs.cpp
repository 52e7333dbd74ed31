// Dialogs in the browser, this far: none can be shown yet (they are to be
// HTML forms), so a dialog asked for is refused and the game goes on as it
// does when the platform cannot show one.
#include "platform/host.h"

bool Host_RunDialog(HostWindow, int, int)
{
    return false;
}

void Host_EndDialog(HostWindow, int) {}

int Host_GetItemText(HostWindow, int, char* buffer, int size)
{
    if (buffer != nullptr && size > 0)
        buffer[0] = '\0';
    return 0;
}

int Host_SetItemText(HostWindow, int, const char*)
{
    return 0;
}

int Host_GetCheck(HostWindow, int)
{
    return 0;
}

void Host_SetCheck(HostWindow, int, int) {}

void Host_LimitText(HostWindow, int, int) {}
