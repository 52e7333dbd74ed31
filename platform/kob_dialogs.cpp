// Modal dialogs of the slots and the calls on their items.
#include "platform/kob_window.h"

int Kob_ShowDialog(int ownerSlot, int resourceId)
{
    const int slot = Kob_FindWindow(resourceId);
    if (slot == -1)
        return 1;
    // The end code is not reported; a dialog the host could not show keeps
    // its registration.
    Host_RunDialog(Kob_SlotWindow(ownerSlot), resourceId, slot);
    return 0;
}

int Kob_EndDialog(int slot, int result)
{
    HostWindow dialog = Kob_SlotWindow(slot);
    if (dialog != nullptr)
        Host_EndDialog(dialog, result);
    return 0;
}

int Kob_GetItemText(int slot, int item, char* buffer, int size)
{
    if (buffer == nullptr || size <= 0)
        return 0;
    buffer[0] = '\0';
    HostWindow dialog = Kob_SlotWindow(slot);
    if (dialog == nullptr)
        return 0;
    return Host_GetItemText(dialog, item, buffer, size);
}

int Kob_SetItemText(int slot, int item, const char* text)
{
    HostWindow dialog = Kob_SlotWindow(slot);
    if (dialog == nullptr)
        return 0;
    return Host_SetItemText(dialog, item, text);
}

int Kob_GetCheck(int slot, int item)
{
    HostWindow dialog = Kob_SlotWindow(slot);
    if (dialog == nullptr)
        return 0;
    return Host_GetCheck(dialog, item);
}

void Kob_SetCheck(int slot, int item, int state)
{
    HostWindow dialog = Kob_SlotWindow(slot);
    if (dialog != nullptr)
        Host_SetCheck(dialog, item, state);
}

int Kob_CheckedIndex(int slot, int firstItem, int count)
{
    for (int offset = 0; offset < count; ++offset) {
        if (Kob_GetCheck(slot, firstItem + offset) != 0)
            return offset;
    }
    return count;
}

void Kob_LimitText(int slot, int item, int length)
{
    HostWindow dialog = Kob_SlotWindow(slot);
    if (dialog != nullptr)
        Host_LimitText(dialog, item, length);
}
