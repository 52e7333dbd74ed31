// Modal dialogs from the program's templates and their items. A dialog's
// handle outlives its window in the layer's table: every call checks that the
// window is still there and fails, doing nothing, once it is gone.
#include <windows.h>

#include "hosts/win32/entry_points.h"
#include "hosts/win32/handles.h"
#include "platform/host.h"

bool Host_RunDialog(HostWindow owner, int templateId, int slot)
{
    if (slot < 0 || slot >= KOB_WINDOW_COUNT)
        return false;
    // An owner that is gone would leave the dialog with no window to block.
    HWND ownerWindow = Win32LiveWindow(owner);
    if (owner != nullptr && ownerWindow == nullptr)
        return false;
    const INT_PTR result = DialogBoxParamA(Win32Instance(), MAKEINTRESOURCEA(templateId),
                                           ownerWindow, dialogEntryPoints[slot], 0);
    return result != -1;
}

void Host_EndDialog(HostWindow dialog, int result)
{
    if (HWND handle = Win32LiveWindow(dialog))
        EndDialog(handle, result);
}

int Host_GetItemText(HostWindow dialog, int item, char* buffer, int size)
{
    if (buffer == nullptr || size <= 0)
        return 0;
    HWND handle = Win32LiveWindow(dialog);
    if (handle == nullptr) {
        buffer[0] = '\0';
        return 0;
    }
    return static_cast<int>(GetDlgItemTextA(handle, item, buffer, size));
}

int Host_SetItemText(HostWindow dialog, int item, const char* text)
{
    HWND handle = Win32LiveWindow(dialog);
    return handle != nullptr && SetDlgItemTextA(handle, item, text);
}

int Host_GetCheck(HostWindow dialog, int item)
{
    HWND handle = Win32LiveWindow(dialog);
    if (handle == nullptr)
        return 0;
    return static_cast<int>(SendDlgItemMessageA(handle, item, BM_GETCHECK, 0, 0));
}

void Host_SetCheck(HostWindow dialog, int item, int state)
{
    if (HWND handle = Win32LiveWindow(dialog))
        SendDlgItemMessageA(handle, item, BM_SETCHECK, static_cast<WPARAM>(state), 0);
}

void Host_LimitText(HostWindow dialog, int item, int length)
{
    if (HWND handle = Win32LiveWindow(dialog))
        SendDlgItemMessageA(handle, item, EM_LIMITTEXT, static_cast<WPARAM>(length), 0);
}
