// Modal dialogs from the program's templates and their items.
#include <windows.h>

#include "hosts/win32/entry_points.h"
#include "hosts/win32/handles.h"
#include "platform/host.h"

bool Host_RunDialog(HostWindow owner, int templateId, int slot)
{
    if (slot < 0 || slot >= KOB_WINDOW_COUNT)
        return false;
    const INT_PTR result = DialogBoxParamA(Win32Instance(), MAKEINTRESOURCEA(templateId),
                                           Win32Window(owner), dialogEntryPoints[slot], 0);
    return result != -1;
}

void Host_EndDialog(HostWindow dialog, int result)
{
    EndDialog(Win32Window(dialog), result);
}

int Host_GetItemText(HostWindow dialog, int item, char* buffer, int size)
{
    return static_cast<int>(GetDlgItemTextA(Win32Window(dialog), item, buffer, size));
}

int Host_SetItemText(HostWindow dialog, int item, const char* text)
{
    return SetDlgItemTextA(Win32Window(dialog), item, text);
}

int Host_GetCheck(HostWindow dialog, int item)
{
    return static_cast<int>(SendDlgItemMessageA(Win32Window(dialog), item, BM_GETCHECK, 0, 0));
}

void Host_SetCheck(HostWindow dialog, int item, int state)
{
    SendDlgItemMessageA(Win32Window(dialog), item, BM_SETCHECK, static_cast<WPARAM>(state), 0);
}

void Host_LimitText(HostWindow dialog, int item, int length)
{
    SendDlgItemMessageA(Win32Window(dialog), item, EM_LIMITTEXT, static_cast<WPARAM>(length), 0);
}
