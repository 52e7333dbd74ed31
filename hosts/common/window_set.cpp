// Windows in memory and their posted queue. Any thread may post, show a
// banner or tell of a game: the queue, those notes and the quit are kept
// under one lock, as a real window system's queue orders a post before its
// delivery.
#include "hosts/common/window_set.h"

#include <deque>
#include <mutex>

#include "hosts/common/virtual_time.h"
#include "platform/host.h"

namespace {

constexpr int WINDOW_COUNT = 8;
// Where the platform puts a new window before the program moves and sizes it.
constexpr int DEFAULT_X = 0;
constexpr int DEFAULT_Y = 0;
constexpr int DEFAULT_WIDTH = 320;
constexpr int DEFAULT_HEIGHT = 240;

struct WindowRecord {
    bool inUse = false;
    WindowSetInfo info;
    int paintDepth = 0;
};

struct PostedMessage {
    WindowRecord* window;
    unsigned message;
    uintptr_t first;
    intptr_t second;
};

WindowRecord windows[WINDOW_COUNT];
WindowSetShowing showing{};

std::mutex queueMutex;
std::deque<PostedMessage> posted; // under queueMutex
bool quitRequested = false;       // under queueMutex
int quitCode = 0;                 // under queueMutex

// A window's handle is its record; this is the only conversion.
HostWindow HandleOf(WindowRecord* record)
{
    return reinterpret_cast<HostWindow>(record);
}

WindowRecord* Record(HostWindow window)
{
    for (WindowRecord& record : windows) {
        if (record.inUse && HandleOf(&record) == window)
            return &record;
    }
    return nullptr;
}

void Send(WindowRecord* window, unsigned message, uintptr_t first, intptr_t second)
{
    if (window != nullptr)
        Kob_FonctionFenetreGeneral(HandleOf(window), message, first, second, window->info.slot);
}

bool TakePosted(PostedMessage* message)
{
    std::lock_guard<std::mutex> lock(queueMutex);
    if (posted.empty())
        return false;
    *message = posted.front();
    posted.pop_front();
    return true;
}

} // namespace

void WindowSet_Show(const WindowSetShowing& shown)
{
    showing = shown;
}

HostWindow Host_CreateWindow(int slot, const char* className, const char* title, int styleFlags,
                             int menuId, int iconId)
{
    for (WindowRecord& record : windows) {
        if (record.inUse)
            continue;
        record = WindowRecord{};
        record.inUse = true;
        record.info.slot = slot;
        record.info.className = className != nullptr ? className : "";
        record.info.title = title != nullptr ? title : "";
        record.info.styleFlags = styleFlags;
        record.info.menuId = menuId;
        record.info.iconId = iconId;
        record.info.x = DEFAULT_X;
        record.info.y = DEFAULT_Y;
        record.info.width = DEFAULT_WIDTH;
        record.info.height = DEFAULT_HEIGHT;
        if (showing.created != nullptr)
            showing.created(HandleOf(&record), title, menuId);
        Send(&record, MSG_CREATE, 0, 0);
        return HandleOf(&record);
    }
    return nullptr;
}

int Host_MoveWindow(HostWindow window, int x, int y)
{
    WindowRecord* record = Record(window);
    if (record == nullptr)
        return 0;
    record->info.x = x;
    record->info.y = y;
    return 1;
}

int Host_SizeWindow(HostWindow window, int outerWidth, int outerHeight)
{
    WindowRecord* record = Record(window);
    if (record == nullptr)
        return 0;
    record->info.width = outerWidth;
    record->info.height = outerHeight;
    return 1;
}

int Host_SetWindowTitle(HostWindow window, const char* title)
{
    WindowRecord* record = Record(window);
    if (record == nullptr || title == nullptr)
        return 0;
    record->info.title = title;
    if (showing.titled != nullptr)
        showing.titled(window, title);
    return 1;
}

int Host_PostMessage(HostWindow window, unsigned message, uintptr_t first, intptr_t second)
{
    WindowRecord* record = Record(window);
    if (record == nullptr)
        return 0;
    {
        std::lock_guard<std::mutex> lock(queueMutex);
        posted.push_back(PostedMessage{record, message, first, second});
    }
    VirtualTime_WakeWindow();
    return 1;
}

void Host_PostQuit(int code)
{
    {
        std::lock_guard<std::mutex> lock(queueMutex);
        if (!quitRequested) {
            quitRequested = true;
            quitCode = code;
        }
    }
    VirtualTime_WakeWindow();
}

void Host_BeginPaint(HostWindow window)
{
    WindowRecord* record = Record(window);
    if (record != nullptr)
        ++record->paintDepth;
}

void Host_EndPaint(HostWindow window)
{
    WindowRecord* record = Record(window);
    if (record == nullptr)
        return;
    if (record->paintDepth > 0) {
        --record->paintDepth;
        ++record->info.paints;
    }
    if (showing.painted != nullptr)
        showing.painted(window);
}

intptr_t Host_DefaultWindowProc(HostWindow, unsigned, uintptr_t, intptr_t)
{
    return 0;
}

HostWindow WindowSet_Main()
{
    for (WindowRecord& record : windows) {
        if (record.inUse)
            return HandleOf(&record);
    }
    return nullptr;
}

bool WindowSet_Info(HostWindow window, WindowSetInfo* info)
{
    WindowRecord* record = Record(window);
    if (record == nullptr)
        return false;
    // The banner is written from any thread.
    std::lock_guard<std::mutex> lock(queueMutex);
    *info = record->info;
    return true;
}

void WindowSet_Send(HostWindow window, unsigned message, uintptr_t first, intptr_t second)
{
    Send(Record(window), message, first, second);
}

void WindowSet_SetBanner(HostWindow window, const char* text)
{
    WindowRecord* record = Record(window);
    if (record == nullptr)
        return;
    const std::string shown = text == nullptr ? "" : text;
    std::lock_guard<std::mutex> lock(queueMutex);
    if (record->info.banner == shown)
        return;
    record->info.banner = shown;
    ++record->info.bannersShown;
}

void WindowSet_NoteGameBegins(HostWindow window)
{
    WindowRecord* record = Record(window);
    if (record == nullptr)
        return;
    std::lock_guard<std::mutex> lock(queueMutex);
    ++record->info.gamesBegun;
}

void WindowSet_NoteGameOver(HostWindow window, const char* recording, size_t size)
{
    WindowRecord* record = Record(window);
    if (record == nullptr)
        return;
    std::lock_guard<std::mutex> lock(queueMutex);
    ++record->info.gamesOver;
    record->info.overRecording.assign(recording, size);
}

bool WindowSet_DeliverPosted()
{
    PostedMessage message;
    if (!TakePosted(&message))
        return false;
    const bool sentOnly = message.message == MSG_CREATE || message.message == MSG_DESTROY;
    if (!sentOnly && Record(HandleOf(message.window)) != nullptr)
        Send(message.window, message.message, message.first, message.second);
    return true;
}

bool WindowSet_QuitRequested()
{
    std::lock_guard<std::mutex> lock(queueMutex);
    return quitRequested;
}

bool WindowSet_Step(bool (*hostStep)())
{
    if (WindowSet_DeliverPosted())
        return true;
    if (WindowSet_QuitRequested())
        return false;
    return hostStep();
}

int WindowSet_RunLoop(bool (*hostStep)())
{
    while (WindowSet_Step(hostStep)) {}
    std::lock_guard<std::mutex> lock(queueMutex);
    const int code = quitRequested ? quitCode : 0;
    quitRequested = false;
    quitCode = 0;
    return code;
}

void WindowSet_Reset()
{
    for (WindowRecord& record : windows)
        record = WindowRecord{};
    std::lock_guard<std::mutex> lock(queueMutex);
    posted.clear();
    quitRequested = false;
    quitCode = 0;
}
