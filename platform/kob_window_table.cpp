// The five window slots: each names a resource number and the handler table
// that its window or dialog dispatches to.
#include "platform/kob_window.h"

KobWindowSlot kobWindows[KOB_WINDOW_COUNT];

void Kob_ResetWindows()
{
    for (KobWindowSlot& slot : kobWindows)
        slot.resourceId = -1;
}

int Kob_RegisterWindow(int resourceId, int16_t handlerCount, const KobHandler* handlers,
                       int userValue)
{
    for (KobWindowSlot& slot : kobWindows) {
        if (slot.resourceId != -1)
            continue;
        slot.resourceId = resourceId;
        slot.userValue = userValue;
        slot.handlerCount = handlerCount;
        slot.handlers = handlers;
        // A window left from the slot's previous owner is not this one's.
        slot.window = nullptr;
        return 0;
    }
    return 3;
}

int Kob_FindWindow(int resourceId)
{
    for (int slot = 0; slot < KOB_WINDOW_COUNT; ++slot) {
        if (kobWindows[slot].resourceId == resourceId)
            return slot;
    }
    return -1;
}

HostWindow Kob_SlotWindow(int slot)
{
    if (slot < 0 || slot >= KOB_WINDOW_COUNT)
        return nullptr;
    return kobWindows[slot].window;
}

int Kob_SlotResource(int slot)
{
    if (slot < 0 || slot >= KOB_WINDOW_COUNT)
        return -1;
    return kobWindows[slot].resourceId;
}

int Kob_WindowSlot(HostWindow window)
{
    for (int slot = 0; slot < KOB_WINDOW_COUNT; ++slot) {
        if (kobWindows[slot].resourceId != -1 && kobWindows[slot].window == window)
            return slot;
    }
    return -1;
}
