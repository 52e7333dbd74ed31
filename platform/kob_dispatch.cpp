// The general window and dialog procedures: platform messages become events,
// and the first matching row of the slot's table runs.
#include "platform/kob_window.h"

#include <bitset>

#include "platform/kob_listen.h"
#include "resources/ids.h"

namespace {

constexpr int NO_ITEM_EVENT = 0; // marks an event matched on its code alone

struct MappedEvent {
    int32_t event;
    bool hasItem;
    int32_t item;
};

int LowHalf(uintptr_t value)
{
    return static_cast<int>(value & 0xFFFF);
}

int HighHalf(uintptr_t value)
{
    return static_cast<int>((value >> 16) & 0xFFFF);
}

// Items are compared as 16-bit signed values widened to 32 bits.
int32_t WidenItem(int item)
{
    return static_cast<int16_t>(static_cast<uint16_t>(item & 0xFFFF));
}

// Runs the first row that matches; false when none did. A freed slot still
// has its table, which the destroy event needs.
bool Dispatch(int slot, const MappedEvent& mapped, KobPoint* point)
{
    const KobWindowSlot& entry = kobWindows[slot];
    if (entry.handlers == nullptr)
        return false;
    for (int row = 0; row < entry.handlerCount; ++row) {
        const KobHandler& handler = entry.handlers[row];
        if (handler.event != mapped.event)
            continue;
        if (mapped.hasItem && handler.item != mapped.item)
            continue;
        if (handler.handler == nullptr)
            return false;
        Kob_TellInputBefore(slot, handler.event, handler.item);
        handler.handler(slot, point);
        Kob_TellInputAfter();
        return true;
    }
    return false;
}

MappedEvent Plain(int32_t event)
{
    return {event, false, NO_ITEM_EVENT};
}

MappedEvent WithItem(int32_t event, int item)
{
    return {event, true, WidenItem(item)};
}

bool ValidSlot(int slot)
{
    return slot >= 0 && slot < KOB_WINDOW_COUNT;
}

KobPoint PointOf(intptr_t second)
{
    const uintptr_t bits = static_cast<uintptr_t>(second);
    return {static_cast<int16_t>(LowHalf(bits)), static_cast<int16_t>(HighHalf(bits))};
}

// The virtual-key codes each slot's window has had a key-down for and no
// key-up since: a window that loses the keyboard gets their key-ups, so no
// key stays held in the game while its real key-up goes elsewhere. Window
// thread only.
constexpr int KEY_CODE_COUNT = 256;
std::bitset<KEY_CODE_COUNT> heldKeys[KOB_WINDOW_COUNT];

void NoteKey(int slot, unsigned message, uintptr_t code)
{
    if (code >= KEY_CODE_COUNT)
        return;
    heldKeys[slot].set(code, message == MSG_KEYDOWN);
}

void ReleaseHeldKeys(int slot)
{
    for (int code = 0; code < KEY_CODE_COUNT; ++code) {
        if (!heldKeys[slot].test(code))
            continue;
        heldKeys[slot].reset(code);
        Dispatch(slot, WithItem(KOB_EV_KEYUP, Kob_TranslateKey(code)), nullptr);
    }
}

} // namespace

void Kob_NoteSession(const char* id)
{
    if (id != nullptr)
        Kob_TellSession(id);
}

int Kob_TranslateKey(int virtualKey)
{
    switch (virtualKey) {
    case KEY_CODE_LEFT:
        return KOB_KEY_LEFT;
    case KEY_CODE_UP:
        return KOB_KEY_UP;
    case KEY_CODE_RIGHT:
        return KOB_KEY_RIGHT;
    case KEY_CODE_DOWN:
        return KOB_KEY_DOWN;
    default:
        return virtualKey;
    }
}

intptr_t Kob_FonctionFenetreGeneral(HostWindow window, unsigned message, uintptr_t first,
                                    intptr_t second, int slot)
{
    if (!ValidSlot(slot))
        return Host_DefaultWindowProc(window, message, first, second);

    KobPoint point{0, 0};
    KobPoint* pointArgument = nullptr;
    MappedEvent mapped;
    switch (message) {
    case MSG_CREATE:
        kobWindows[slot].window = window;
        heldKeys[slot].reset();
        mapped = Plain(KOB_EV_CREATE);
        break;
    case MSG_DESTROY:
        kobWindows[slot].resourceId = -1;
        mapped = Plain(KOB_EV_DESTROY);
        break;
    case MSG_PAINT:
        mapped = Plain(KOB_EV_PAINT);
        break;
    case MSG_CLOSE:
        mapped = Plain(KOB_EV_CLOSE);
        break;
    case MSG_KEYDOWN:
        NoteKey(slot, message, first);
        mapped = WithItem(KOB_EV_KEYDOWN, Kob_TranslateKey(static_cast<int>(first)));
        break;
    case MSG_KEYUP:
        NoteKey(slot, message, first);
        mapped = WithItem(KOB_EV_KEYUP, Kob_TranslateKey(static_cast<int>(first)));
        break;
    case MSG_KILLFOCUS:
    case MSG_ENTERMENULOOP:
        // The key-ups first, so the focus handler sees no key held.
        ReleaseHeldKeys(slot);
        mapped = Plain(KOB_EV_FOCUSLOST);
        break;
    case MSG_COMMAND:
        // A control's notification 0 is a click; menus and accelerators
        // have no control.
        if (second != 0 && HighHalf(first) == 0)
            mapped = WithItem(KOB_EV_CLICKED, LowHalf(first));
        else
            mapped = WithItem(KOB_EV_MENU, LowHalf(first));
        break;
    case MSG_TIMER:
        mapped = Plain(KOB_EV_TIMER);
        break;
    case MSG_LBUTTONDOWN:
    case MSG_RBUTTONDOWN:
        point = PointOf(second);
        pointArgument = &point;
        mapped = Plain(message == MSG_LBUTTONDOWN ? KOB_EV_LBUTTONDOWN : KOB_EV_RBUTTONDOWN);
        break;
    default:
        if (message < MSG_APP)
            return Host_DefaultWindowProc(window, message, first, second);
        // Only the window system creates and destroys: the layer's own numbers
        // for those events, arriving as messages, came from someone else.
        if (message == KOB_EV_CREATE || message == KOB_EV_DESTROY)
            return 0;
        mapped = Plain(static_cast<int32_t>(message));
        break;
    }
    Dispatch(slot, mapped, pointArgument);
    return 0;
}

intptr_t Kob_FonctionDialogueGeneral(HostWindow dialog, unsigned message, uintptr_t first, intptr_t,
                                     int slot)
{
    if (!ValidSlot(slot))
        return 0;
    // A slot belongs to the dialog first shown on it: another dialog's
    // messages, or those of its own dialog once destroyed, reach nothing.
    KobWindowSlot& entry = kobWindows[slot];
    if (message == MSG_INITDIALOG ? entry.window != nullptr || entry.resourceId == -1
                                  : entry.window != dialog || dialog == nullptr)
        return 0;

    MappedEvent mapped;
    switch (message) {
    case MSG_INITDIALOG:
        entry.window = dialog;
        mapped = Plain(KOB_EV_INITDIALOG);
        break;
    case MSG_CLOSE:
        mapped = Plain(KOB_EV_CLOSE);
        break;
    case MSG_DESTROY:
        entry.resourceId = -1;
        entry.window = nullptr;
        return 0;
    case MSG_COMMAND:
        switch (HighHalf(first)) {
        case 0:
            mapped = WithItem(KOB_EV_CLICKED, LowHalf(first));
            break;
        case 2:
            mapped = WithItem(KOB_EV_DBLCLK, LowHalf(first));
            break;
        case 0x200:
            mapped = WithItem(KOB_EV_KILLFOCUS, LowHalf(first));
            break;
        default:
            mapped = Plain(KOB_EV_MENU);
            break;
        }
        break;
    default:
        if (message < MSG_APP)
            return 0;
        mapped = Plain(static_cast<int32_t>(message));
        break;
    }
    // The platform's default dialog handling applies to every message.
    const bool ran = Dispatch(slot, mapped, nullptr);
    // A dialog shown is told of even when its table has nothing to do then
    // (About): a recording has every dialog the player opened.
    if (!ran && message == MSG_INITDIALOG) {
        Kob_TellInputBefore(slot, KOB_EV_INITDIALOG, NO_ITEM_EVENT);
        Kob_TellInputAfter();
    }
    return 0;
}
