// The browser's one top-level window and the window fiber's message loop:
// posted messages first, then the page's events (keys, the lost keyboard,
// the end of the session), each delivered as the platform message a real
// window would get.
#include <emscripten.h>

#include <deque>
#include <string>
#include <vector>

#include "hosts/web/page.h"
#include "hosts/web/scheduler.h"
#include "platform/host.h"
#include "resources/ids.h"

namespace {

constexpr int WINDOW_COUNT = 8;
// Message numbers of the host's own: the page is going away; a click on an
// item of the modal on top (first: the item); its close request.
constexpr unsigned END_SESSION = 0xFFFF0000u;
constexpr unsigned MODAL_ITEM = 0xFFFF0001u;
constexpr unsigned MODAL_CLOSE = 0xFFFF0002u;

struct WebWindowRecord {
    bool inUse = false;
    int slot = -1;
};

struct QueuedMessage {
    WebWindowRecord* window; // null: the main window when it is delivered
    unsigned message;
    uintptr_t first;
    intptr_t second;
};

WebWindowRecord windows[WINDOW_COUNT];
std::deque<QueuedMessage> posted;
std::deque<QueuedMessage> pageEvents;
bool quitRequested = false;
int quitCode = 0;
std::vector<WebModal> modals; // innermost last

HostWindow HandleOf(WebWindowRecord* record)
{
    return reinterpret_cast<HostWindow>(record);
}

WebWindowRecord* Record(HostWindow window)
{
    for (WebWindowRecord& record : windows) {
        if (record.inUse && HandleOf(&record) == window)
            return &record;
    }
    return nullptr;
}

void Send(WebWindowRecord* window, unsigned message, uintptr_t first, intptr_t second)
{
    if (window != nullptr)
        Kob_FonctionFenetreGeneral(HandleOf(window), message, first, second, window->slot);
}

bool Take(std::deque<QueuedMessage>& queue, QueuedMessage* message)
{
    if (queue.empty())
        return false;
    *message = queue.front();
    queue.pop_front();
    return true;
}

void DeliverPageEvent(const QueuedMessage& message)
{
    switch (message.message) {
    case END_SESSION:
        Kob_EndSession();
        return;
    case MODAL_ITEM:
    case MODAL_CLOSE:
        if (!modals.empty()) {
            const WebModal modal = modals.back();
            modal.deliver(modal.context,
                          message.message == MODAL_ITEM ? WEB_MODAL_ITEM : WEB_MODAL_CLOSE,
                          static_cast<int>(message.first));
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
    Send(Record(WebWindows_Main()), message.message, message.first, message.second);
}

// One turn of the window fiber's loop: a posted message, else a page event,
// else a wait for one. False once a quit was asked for; it stays asked until
// the outermost loop ends on it.
bool Step()
{
    QueuedMessage message;
    if (Take(posted, &message)) {
        // A window gone since the message was posted gets nothing; nor
        // does a posted create or destroy, which only the window system sends.
        const bool sentOnly = message.message == MSG_CREATE || message.message == MSG_DESTROY;
        if (!sentOnly && Record(HandleOf(message.window)) != nullptr)
            Send(message.window, message.message, message.first, message.second);
        return true;
    }
    if (quitRequested)
        return false;
    if (Take(pageEvents, &message)) {
        DeliverPageEvent(message);
        return true;
    }
    WebScheduler_WaitForEvent();
    return true;
}

} // namespace

EM_JS(void, WebPage_SetTitle, (const char* title), { document.title = UTF8ToString(title); });

HostWindow WebWindows_Main()
{
    for (WebWindowRecord& record : windows) {
        if (record.inUse)
            return HandleOf(&record);
    }
    return nullptr;
}

void WebWindows_QueueMessage(unsigned message, uintptr_t first)
{
    if (WebWindows_Main() == nullptr)
        return; // no window to have the keyboard yet
    pageEvents.push_back(QueuedMessage{nullptr, message, first, 0});
    WebScheduler_WakeWindow();
}

void WebWindows_QueueModal(WebModalEvent event, int item)
{
    pageEvents.push_back(QueuedMessage{nullptr, event == WEB_MODAL_ITEM ? MODAL_ITEM : MODAL_CLOSE,
                                       static_cast<uintptr_t>(item), 0});
    WebScheduler_WakeWindow();
}

void WebWindows_RunModal(const WebModal& modal, const bool* ended)
{
    modals.push_back(modal);
    while (!*ended && Step()) {}
    modals.pop_back();
}

bool WebWindows_QuitRequested()
{
    return quitRequested;
}

void WebWindows_LoseKeyboard()
{
    Send(Record(WebWindows_Main()), MSG_KILLFOCUS, 0, 0);
}

void WebWindows_QueueEndSession()
{
    pageEvents.push_back(QueuedMessage{nullptr, END_SESSION, 0, 0});
    WebScheduler_WakeWindow();
}

// The page has one window; a second one would have nowhere to be shown, so
// it is recorded only to take its messages.
HostWindow Host_CreateWindow(int slot, const char*, const char* title, int, int menuId, int)
{
    for (WebWindowRecord& record : windows) {
        if (record.inUse)
            continue;
        record = WebWindowRecord{true, slot};
        const bool main = WebWindows_Main() == HandleOf(&record);
        if (main && title != nullptr)
            WebPage_SetTitle(title);
        if (main && menuId == MAIN_RESOURCE_ID)
            WebPage_BuildMenu();
        Send(&record, MSG_CREATE, 0, 0);
        return HandleOf(&record);
    }
    return nullptr;
}

// The page places and sizes the canvas itself.
int Host_MoveWindow(HostWindow window, int, int)
{
    return Record(window) != nullptr ? 1 : 0;
}

int Host_SizeWindow(HostWindow window, int, int)
{
    return Record(window) != nullptr ? 1 : 0;
}

int Host_SetWindowTitle(HostWindow window, const char* title)
{
    if (Record(window) == nullptr || title == nullptr)
        return 0;
    if (window == WebWindows_Main())
        WebPage_SetTitle(title);
    return 1;
}

int Host_PostMessage(HostWindow window, unsigned message, uintptr_t first, intptr_t second)
{
    WebWindowRecord* record = Record(window);
    if (record == nullptr)
        return 0;
    posted.push_back(QueuedMessage{record, message, first, second});
    WebScheduler_WakeWindow();
    return 1;
}

void Host_PostQuit(int code)
{
    if (!quitRequested) {
        quitRequested = true;
        quitCode = code;
    }
    WebScheduler_WakeWindow();
}

// A paint comes only from the page's own need to redraw, which the canvas
// never has: it keeps its picture.
void Host_BeginPaint(HostWindow) {}

void Host_EndPaint(HostWindow window)
{
    if (window == WebWindows_Main())
        WebPage_MarkDirty();
}

intptr_t Host_DefaultWindowProc(HostWindow, unsigned, uintptr_t, intptr_t)
{
    return 0;
}

int Host_MessageLoop()
{
    while (Step()) {}
    quitRequested = false;
    return quitCode;
}
