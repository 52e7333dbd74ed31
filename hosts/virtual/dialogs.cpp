// Modal dialogs of the simulator: items from the template, the script's
// clicks, and a record of each dialog shown.
#include "hosts/virtual/dialogs.h"

#include <cstring>

#include "hosts/virtual/windows.h"
#include "platform/host.h"
#include "resources/ui_resources.h"

namespace {

// Dialogs open inside one another's procedures at most this deep.
constexpr int DIALOG_DEPTH = 4;

struct VirtualItem {
    int id;
    DialogItemKind kind;
    bool group;
    std::string text;
    int check;
    int limit; // 0: none
};

struct VirtualDialog {
    bool inUse = false;
    int templateId = 0;
    int slot = -1;
    std::vector<VirtualItem> items;
    bool ended = false;
    int result = 0;
};

VirtualDialog dialogs[DIALOG_DEPTH];
std::vector<VirtualDialogShown> shown;
VirtualDialogActionKind nextAction = VIRTUAL_DIALOG_CLOSE;
int nextSpeed = 0;
int nextSound = 0;
VirtualDialogDriver driver = nullptr;

// A dialog's handle is its record; this is the only conversion.
HostWindow HandleOf(VirtualDialog& d)
{
    return reinterpret_cast<HostWindow>(&d);
}

VirtualDialog* Live(HostWindow dialog)
{
    for (VirtualDialog& d : dialogs) {
        if (d.inUse && HandleOf(d) == dialog)
            return &d;
    }
    return nullptr;
}

int ItemIndex(const VirtualDialog& d, int item)
{
    for (size_t i = 0; i < d.items.size(); ++i) {
        if (d.items[i].id == item)
            return static_cast<int>(i);
    }
    return -1;
}

// A group runs from an item that starts one (or the first item) to the next.
void UncheckGroupOthers(VirtualDialog& d, int index)
{
    int first = index;
    while (first > 0 && !d.items[first].group)
        --first;
    int end = index + 1;
    while (end < static_cast<int>(d.items.size()) && !d.items[end].group)
        ++end;
    for (int i = first; i < end; ++i) {
        if (i != index && d.items[i].kind == ITEM_AUTORADIOBUTTON)
            d.items[i].check = 0;
    }
}

void SetCheck(VirtualDialog& d, int index, int state)
{
    d.items[index].check = state;
    if (state == 1 && d.items[index].kind == ITEM_AUTORADIOBUTTON)
        UncheckGroupOthers(d, index);
}

void Send(VirtualDialog& d, unsigned message, uintptr_t first, intptr_t second)
{
    Kob_FonctionDialogueGeneral(HandleOf(d), message, first, second, d.slot);
}

// What the dialog looks like at its end.
void RecordEnd(VirtualDialog& d, bool byHost)
{
    VirtualDialogShown record{d.templateId, {}, d.result, byHost};
    for (const VirtualItem& item : d.items)
        record.items.push_back(VirtualDialogItemState{item.id, item.text, item.check});
    shown.push_back(record);
}

void RunAction(VirtualDialog& d, VirtualDialogActionKind action, int speed, int sound)
{
    if (driver != nullptr) {
        driver(HandleOf(d), d.templateId);
        return;
    }
    if (action == VIRTUAL_DIALOG_OPTIONS) {
        VirtualDialogs_Click(HandleOf(d), ITEM_FIRST_SPEED + speed);
        if (!d.ended)
            VirtualDialogs_Click(HandleOf(d), ITEM_FIRST_SOUND + sound);
        if (!d.ended)
            VirtualDialogs_Click(HandleOf(d), ITEM_OK);
        return;
    }
    VirtualDialogs_Close(HandleOf(d));
}

} // namespace

bool Host_RunDialog(HostWindow, int templateId, int slot)
{
    const DialogTemplate* dialogTemplate = FindDialogTemplate(templateId);
    VirtualDialog* d = nullptr;
    for (VirtualDialog& candidate : dialogs) {
        if (!candidate.inUse) {
            d = &candidate;
            break;
        }
    }
    if (dialogTemplate == nullptr || d == nullptr)
        return false;
    *d = VirtualDialog{};
    d->inUse = true;
    d->templateId = templateId;
    d->slot = slot;
    for (int i = 0; i < dialogTemplate->itemCount; ++i) {
        const DialogItem& item = dialogTemplate->items[i];
        d->items.push_back(VirtualItem{item.id, item.kind, item.group || i == 0,
                                       item.text != nullptr ? item.text : "", 0, 0});
    }
    // The action is taken now: the procedure may open another dialog.
    const VirtualDialogActionKind action = nextAction;
    const int speed = nextSpeed;
    const int sound = nextSound;
    nextAction = VIRTUAL_DIALOG_CLOSE;

    Send(*d, MSG_INITDIALOG, 0, 0);
    if (action == VIRTUAL_DIALOG_WAIT) {
        // Up until an event answers it, as long as the run goes on.
        while (!d->ended && VirtualWindows_Step()) {}
    } else if (!d->ended) {
        RunAction(*d, action, speed, sound);
    }
    // The dialog's own loop delivers what was posted meanwhile (another
    // command to the main window, a close), and ends at a quit, taken from
    // the dialog or not, as the platform's does.
    while (!d->ended && !VirtualWindows_QuitRequested() && VirtualWindows_DeliverPosted()) {}
    if (!d->ended && !VirtualWindows_QuitRequested())
        VirtualDialogs_Close(HandleOf(*d));
    if (!d->ended) {
        // Nobody would ever end it (or the quit ended its loop): the host
        // ends it, since a modal dialog would otherwise hold the window
        // thread for good, and says so in its record.
        d->ended = true;
        d->result = -1;
        RecordEnd(*d, true);
    }
    Send(*d, MSG_DESTROY, 0, 0);
    d->inUse = false;
    return true;
}

HostWindow VirtualDialogs_Top()
{
    for (int i = DIALOG_DEPTH - 1; i >= 0; --i) {
        if (dialogs[i].inUse && !dialogs[i].ended)
            return HandleOf(dialogs[i]);
    }
    return nullptr;
}

void Host_EndDialog(HostWindow dialog, int result)
{
    VirtualDialog* d = Live(dialog);
    if (d == nullptr || d->ended)
        return;
    d->ended = true;
    d->result = result;
    RecordEnd(*d, false);
}

int Host_GetItemText(HostWindow dialog, int item, char* buffer, int size)
{
    if (buffer == nullptr || size <= 0)
        return 0;
    buffer[0] = '\0';
    VirtualDialog* d = Live(dialog);
    const int index = d != nullptr ? ItemIndex(*d, item) : -1;
    if (index < 0)
        return 0;
    const std::string& text = d->items[index].text;
    size_t length = text.size();
    if (length > static_cast<size_t>(size) - 1)
        length = static_cast<size_t>(size) - 1;
    std::memcpy(buffer, text.data(), length);
    buffer[length] = '\0';
    return static_cast<int>(length);
}

int Host_SetItemText(HostWindow dialog, int item, const char* text)
{
    VirtualDialog* d = Live(dialog);
    const int index = d != nullptr ? ItemIndex(*d, item) : -1;
    if (index < 0)
        return 0;
    d->items[index].text = text != nullptr ? text : "";
    return 1;
}

int Host_GetCheck(HostWindow dialog, int item)
{
    VirtualDialog* d = Live(dialog);
    const int index = d != nullptr ? ItemIndex(*d, item) : -1;
    return index < 0 ? 0 : d->items[index].check;
}

void Host_SetCheck(HostWindow dialog, int item, int state)
{
    VirtualDialog* d = Live(dialog);
    const int index = d != nullptr ? ItemIndex(*d, item) : -1;
    if (index >= 0)
        SetCheck(*d, index, state);
}

// Only typing is limited; the simulator types nothing, so the limit is kept.
void Host_LimitText(HostWindow dialog, int item, int length)
{
    VirtualDialog* d = Live(dialog);
    const int index = d != nullptr ? ItemIndex(*d, item) : -1;
    if (index >= 0)
        d->items[index].limit = length;
}

void VirtualDialogs_SetNextAction(VirtualDialogActionKind kind, int speed, int sound)
{
    nextAction = kind;
    nextSpeed = speed;
    nextSound = sound;
}

void VirtualDialogs_SetDriver(VirtualDialogDriver newDriver)
{
    driver = newDriver;
}

void VirtualDialogs_Click(HostWindow dialog, int item)
{
    VirtualDialog* d = Live(dialog);
    if (d == nullptr || d->ended)
        return;
    const int index = ItemIndex(*d, item);
    if (index < 0)
        return;
    if (d->items[index].kind == ITEM_AUTORADIOBUTTON)
        SetCheck(*d, index, 1);
    // The control's handle: any non-zero value that names the item.
    const intptr_t control = reinterpret_cast<intptr_t>(&d->items[index]);
    Send(*d, MSG_COMMAND, static_cast<uintptr_t>(item & 0xFFFF), control);
}

void VirtualDialogs_Close(HostWindow dialog)
{
    VirtualDialog* d = Live(dialog);
    if (d != nullptr && !d->ended)
        Send(*d, MSG_CLOSE, 0, 0);
}

std::vector<VirtualDialogShown> VirtualDialogs_Shown()
{
    return shown;
}

void VirtualDialogs_Reset()
{
    for (VirtualDialog& d : dialogs)
        d = VirtualDialog{};
    shown.clear();
    nextAction = VIRTUAL_DIALOG_CLOSE;
    nextSpeed = 0;
    nextSound = 0;
    driver = nullptr;
}
