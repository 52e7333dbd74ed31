// The browser's one top-level window (hosts/common/window_set.cpp keeps it)
// and the window fiber's message loop: posted messages first, then the
// page's events (keys, the lost keyboard, the end of the session), each
// delivered as the platform message a real window would get.
#include <emscripten.h>

#include <deque>
#include <vector>

#include "hosts/common/window_set.h"
#include "hosts/web/page.h"
#include "hosts/web/scheduler.h"
#include "platform/host.h"
#include "resources/ids.h"

namespace {

// Message numbers of the host's own: the page is going away; a click on an
// item of the modal on top (first: the item); its close request.
constexpr unsigned END_SESSION = 0xFFFF0000u;
constexpr unsigned MODAL_ITEM = 0xFFFF0001u;
constexpr unsigned MODAL_CLOSE = 0xFFFF0002u;

struct PageEvent {
    unsigned message;
    uintptr_t first;
};

std::deque<PageEvent> pageEvents;
std::vector<WebModal> modals; // innermost last

void DeliverPageEvent(const PageEvent& event)
{
    switch (event.message) {
    case END_SESSION:
        Kob_EndSession();
        return;
    case MODAL_ITEM:
    case MODAL_CLOSE:
        if (!modals.empty()) {
            const WebModal modal = modals.back();
            modal.deliver(modal.context,
                          event.message == MODAL_ITEM ? WEB_MODAL_ITEM : WEB_MODAL_CLOSE,
                          static_cast<int>(event.first));
        }
        return;
    case MSG_KEYDOWN:
    case MSG_KEYUP:
    case MSG_COMMAND:
        // A modal dialog or box has the keyboard and the menu.
        if (!modals.empty())
            return;
        break;
    default:
        break;
    }
    WindowSet_Send(WindowSet_Main(), event.message, event.first, 0);
}

// The page's own turn of the window fiber's loop, after the posted
// messages: a page event, else a wait for one.
bool PageStep()
{
    if (!pageEvents.empty()) {
        const PageEvent event = pageEvents.front();
        pageEvents.pop_front();
        DeliverPageEvent(event);
        return true;
    }
    WebScheduler_WaitForEvent();
    return true;
}

void QueuePageEvent(unsigned message, uintptr_t first)
{
    pageEvents.push_back(PageEvent{message, first});
    WebScheduler_WakeWindow();
}

} // namespace

EM_JS(void, WebPage_SetTitle, (const char* title), { document.title = UTF8ToString(title); });

namespace {

// The page shows the main window alone: its title, its menu bar, its picture.
void Created(HostWindow window, const char* title, int menuId)
{
    if (window != WindowSet_Main())
        return;
    if (title != nullptr)
        WebPage_SetTitle(title);
    if (menuId == MAIN_RESOURCE_ID)
        WebPage_BuildMenu();
}

void Titled(HostWindow window, const char* title)
{
    if (window == WindowSet_Main())
        WebPage_SetTitle(title);
}

void Painted(HostWindow window)
{
    if (window == WindowSet_Main())
        WebPage_MarkDirty();
}

} // namespace

void WebWindows_Start()
{
    WindowSet_Show(WindowSetShowing{Created, Titled, Painted});
}

HostWindow WebWindows_Main()
{
    return WindowSet_Main();
}

void WebWindows_QueueMessage(unsigned message, uintptr_t first)
{
    if (WindowSet_Main() == nullptr)
        return; // no window to have the keyboard yet
    QueuePageEvent(message, first);
}

void WebWindows_QueueModal(WebModalEvent event, int item)
{
    QueuePageEvent(event == WEB_MODAL_ITEM ? MODAL_ITEM : MODAL_CLOSE,
                   static_cast<uintptr_t>(item));
}

void WebWindows_RunModal(const WebModal& modal, const bool* ended)
{
    modals.push_back(modal);
    while (!*ended && WindowSet_Step(PageStep)) {}
    modals.pop_back();
}

void WebWindows_LoseKeyboard()
{
    WindowSet_Send(WindowSet_Main(), MSG_KILLFOCUS, 0, 0);
}

void WebWindows_QueueEndSession()
{
    QueuePageEvent(END_SESSION, 0);
}

int Host_MessageLoop()
{
    return WindowSet_RunLoop(PageStep);
}
