// The game's modal dialogs as HTML dialogs built from the shared templates
// (resources/ui_resources.h): the page shows them, and the window fiber
// runs the dialog's own loop until its procedure ends it, the other fibers
// running on.
#include <emscripten.h>

#include <cstring>
#include <vector>

#include "hosts/web/icon.h"
#include "hosts/web/page.h"
#include "hosts/web/scheduler.h"
#include "platform/host.h"
#include "resources/ui_resources.h"

namespace {

// The side of an icon in a dialog, as the desktop shows it.
constexpr int ICON_SIDE = 32;
// Dialogs open inside one another's procedures at most this deep.
constexpr int DIALOG_DEPTH = 4;
constexpr int ID_CANCEL = 2; // the platform's cancel command (Escape)

struct WebDialog {
    bool inUse = false;
    bool ended = false;
    int slot = -1;
    int result = 0;
};

WebDialog dialogs[DIALOG_DEPTH];

HostWindow HandleOf(WebDialog& d)
{
    return reinterpret_cast<HostWindow>(&d);
}

// The dialog's number on the page, or -1 when it names no dialog up.
int Number(HostWindow dialog)
{
    for (int i = 0; i < DIALOG_DEPTH; ++i) {
        if (dialogs[i].inUse && HandleOf(dialogs[i]) == dialog)
            return i;
    }
    return -1;
}

void Send(WebDialog& d, unsigned message, uintptr_t first, intptr_t second)
{
    Kob_FonctionDialogueGeneral(HandleOf(d), message, first, second, d.slot);
}

void Deliver(void* context, WebModalEvent event, int item)
{
    WebDialog& d = *static_cast<WebDialog*>(context);
    if (d.ended)
        return;
    if (event == WEB_MODAL_CLOSE) {
        Send(d, MSG_CLOSE, 0, 0);
        return;
    }
    // The control's handle: any non-zero value that names the item.
    const intptr_t control =
        item == ID_CANCEL ? 0 : (static_cast<intptr_t>(&d - dialogs) + 1) << 16 | (item & 0xFFFF);
    Send(d, MSG_COMMAND, static_cast<uintptr_t>(item & 0xFFFF), control);
}

} // namespace

EM_JS(void, WebPage_DialogOpen, (int number, const char* title, int width, int height),
      { Module.vorlaxDialogs.open(number, UTF8ToString(title), width, height); });

EM_JS(void, WebPage_DialogItem,
      (int number, int id, int kind, const char* text, int group, int x, int y, int w, int h,
       int tabStop),
      {
          Module.vorlaxDialogs.item(number, id, kind, text ? UTF8ToString(text) : "", group, x, y,
                                    w, h, tabStop);
      });

// The picture of the icon item added last (R, G, B, A bytes, rows from the top).
EM_JS(void, WebPage_DialogIcon, (int number, const uint32_t* pixels, int side),
      { Module.vorlaxDialogs.icon(number, HEAPU8.slice(pixels, pixels + side * side * 4), side); });

EM_JS(void, WebPage_DialogShow, (int number), { Module.vorlaxDialogs.show(number); });
EM_JS(void, WebPage_DialogRemove, (int number), { Module.vorlaxDialogs.remove(number); });

// The item's text into `buffer` (UTF-8, cut to fit); -1 when there is no
// such item.
EM_JS(int, WebPage_DialogGetText, (int number, int id, char* buffer, int size), {
    const text = Module.vorlaxDialogs.getText(number, id);
    if (text == null)
        return -1;
    return stringToUTF8(text, buffer, size);
});

EM_JS(int, WebPage_DialogSetText, (int number, int id, const char* text),
      { return Module.vorlaxDialogs.setText(number, id, UTF8ToString(text)) ? 1 : 0; });

EM_JS(int, WebPage_DialogGetCheck, (int number, int id),
      { return Module.vorlaxDialogs.getCheck(number, id); });

EM_JS(void, WebPage_DialogSetCheck, (int number, int id, int state),
      { Module.vorlaxDialogs.setCheck(number, id, state); });

bool Host_RunDialog(HostWindow, int templateId, int slot)
{
    const DialogTemplate* t = FindDialogTemplate(templateId);
    int number = 0;
    while (number < DIALOG_DEPTH && dialogs[number].inUse)
        ++number;
    // Only the window fiber runs a dialog's loop.
    if (t == nullptr || number == DIALOG_DEPTH || !WebScheduler_OnWindowFiber())
        return false;
    WebDialog& d = dialogs[number];
    d = WebDialog{true, false, slot, 0};
    WebPage_DialogOpen(number, t->title != nullptr ? t->title : "", t->w, t->h);
    for (int i = 0; i < t->itemCount; ++i) {
        const DialogItem& item = t->items[i];
        WebPage_DialogItem(number, item.id, item.kind, item.text, item.group || i == 0 ? 1 : 0,
                           item.x, item.y, item.w, item.h, item.tabStop ? 1 : 0);
        // The program carries one icon, the main window's.
        std::vector<uint32_t> icon;
        if (item.kind == ITEM_ICON && item.iconId == MAIN_RESOURCE_ID &&
            WebIcon_Image(ICON_SIDE, &icon))
            WebPage_DialogIcon(number, icon.data(), ICON_SIDE);
    }
    Send(d, MSG_INITDIALOG, 0, 0);
    if (!d.ended) {
        WebPage_DialogShow(number);
        WebWindows_LoseKeyboard();
        WebWindows_RunModal(WebModal{Deliver, &d}, &d.ended);
    }
    if (!d.ended) {
        // The quit ended its loop: nobody would end it now.
        d.ended = true;
        d.result = -1;
    }
    WebPage_DialogRemove(number);
    Send(d, MSG_DESTROY, 0, 0);
    d.inUse = false;
    return true;
}

void Host_EndDialog(HostWindow dialog, int result)
{
    const int number = Number(dialog);
    if (number < 0 || dialogs[number].ended)
        return;
    dialogs[number].ended = true;
    dialogs[number].result = result;
    WebScheduler_WakeWindow();
}

int Host_GetItemText(HostWindow dialog, int item, char* buffer, int size)
{
    if (buffer == nullptr || size <= 0)
        return 0;
    buffer[0] = '\0';
    const int number = Number(dialog);
    if (number < 0 || WebPage_DialogGetText(number, item, buffer, size) < 0)
        return 0;
    return static_cast<int>(std::strlen(buffer));
}

int Host_SetItemText(HostWindow dialog, int item, const char* text)
{
    const int number = Number(dialog);
    return number < 0 ? 0 : WebPage_DialogSetText(number, item, text != nullptr ? text : "");
}

int Host_GetCheck(HostWindow dialog, int item)
{
    const int number = Number(dialog);
    return number < 0 ? 0 : WebPage_DialogGetCheck(number, item);
}

void Host_SetCheck(HostWindow dialog, int item, int state)
{
    const int number = Number(dialog);
    if (number >= 0)
        WebPage_DialogSetCheck(number, item, state != 0 ? 1 : 0);
}

// The templates have no edit items, so there is nothing to limit.
void Host_LimitText(HostWindow, int, int) {}
