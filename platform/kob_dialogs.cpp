// Modal dialogs of the slots and the calls on their items.
#include "platform/kob_window.h"

namespace {

// The dialogs up now, the innermost last: a modal dialog may open another.
int openDialogs[KOB_WINDOW_COUNT];
int openCount = 0;

bool IsOpen(int slot)
{
    for (int i = 0; i < openCount; ++i) {
        if (openDialogs[i] == slot)
            return true;
    }
    return false;
}

} // namespace

int Kob_ShowDialog(int ownerSlot, int resourceId)
{
    // The first registration of the number that is not up already: a dialog
    // that is up is never shown a second time on its own slot.
    int slot = -1;
    for (int s = 0; s < KOB_WINDOW_COUNT && slot == -1; ++s) {
        if (kobWindows[s].resourceId == resourceId && !IsOpen(s))
            slot = s;
    }
    if (slot == -1 || openCount == KOB_WINDOW_COUNT)
        return 1;
    // The end code is not reported; a dialog the host could not show keeps
    // its registration.
    openDialogs[openCount++] = slot;
    Host_RunDialog(Kob_SlotWindow(ownerSlot), resourceId, slot);
    --openCount;
    return 0;
}

bool Kob_DialogIsOpen(int resourceId)
{
    for (int i = 0; i < openCount; ++i) {
        if (kobWindows[openDialogs[i]].resourceId == resourceId)
            return true;
    }
    return false;
}

void Kob_CloseOpenDialogs()
{
    // Innermost first, each through its own close request, as a click on its
    // close box would; one that does not end stays up.
    for (int i = openCount - 1; i >= 0; --i) {
        const int slot = openDialogs[i];
        HostWindow dialog = Kob_SlotWindow(slot);
        if (dialog != nullptr)
            Kob_FonctionDialogueGeneral(dialog, MSG_CLOSE, 0, 0, slot);
    }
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
