// The simulator's windows and the window thread's message loop: posted
// messages first, then the script's events at their virtual times, each
// delivered as the platform message a real window would get.
#include "hosts/virtual/windows.h"

#include <algorithm>
#include <deque>
#include <mutex>

#include "hosts/virtual/dialogs.h"
#include "hosts/virtual/events.h"
#include "hosts/virtual/threads.h"
#include "platform/host.h"
#include "resources/ids.h"

void (*virtualEventObserver)(const VirtualEvent& event) = nullptr;

namespace {

constexpr int WINDOW_COUNT = 8;
// Where the platform puts a new window before the program moves and sizes it.
constexpr int DEFAULT_X = 0;
constexpr int DEFAULT_Y = 0;
constexpr int DEFAULT_WIDTH = 320;
constexpr int DEFAULT_HEIGHT = 240;

struct VirtualWindowRecord {
    bool inUse = false;
    VirtualWindowInfo info;
    int paintDepth = 0;
};

struct PostedMessage {
    VirtualWindowRecord* window;
    unsigned message;
    uintptr_t first;
    intptr_t second;
};

VirtualWindowRecord windows[WINDOW_COUNT];

// Guards what other threads may touch: the posted queue, injected events and
// the timed events (the script's, and those scheduled as the run goes).
std::mutex queueMutex;
std::deque<PostedMessage> posted;
std::deque<VirtualEvent> injected;
std::deque<VirtualEvent> timed; // in the order they are due

bool quitRequested = false;
int quitCode = 0;
long long endMs = -1;

// A window's handle is its record; this is the only conversion.
HostWindow HandleOf(VirtualWindowRecord* record)
{
    return reinterpret_cast<HostWindow>(record);
}

VirtualWindowRecord* Record(HostWindow window)
{
    for (VirtualWindowRecord& record : windows) {
        if (record.inUse && HandleOf(&record) == window)
            return &record;
    }
    return nullptr;
}

VirtualWindowRecord* MainRecord()
{
    return Record(VirtualWindows_Main());
}

void Send(VirtualWindowRecord* window, unsigned message, uintptr_t first, intptr_t second)
{
    if (window != nullptr)
        Kob_FonctionFenetreGeneral(HandleOf(window), message, first, second, window->info.slot);
}

void AnswerDialog(const VirtualEvent& event)
{
    const HostWindow dialog = VirtualDialogs_Top();
    if (dialog == nullptr)
        return;
    if (event.first >= 0)
        VirtualDialogs_Click(dialog, ITEM_FIRST_SPEED + event.first);
    if (event.second >= 0)
        VirtualDialogs_Click(dialog, ITEM_FIRST_SOUND + event.second);
    if (event.kind == VIRTUAL_EVENT_DIALOG_OK)
        VirtualDialogs_Click(dialog, ITEM_OK);
    else
        VirtualDialogs_Close(dialog);
}

void Deliver(const VirtualEvent& event)
{
    VirtualWindowRecord* main = MainRecord();
    switch (event.kind) {
    case VIRTUAL_EVENT_KEYDOWN:
        Send(main, MSG_KEYDOWN, static_cast<uintptr_t>(event.first), 0);
        break;
    case VIRTUAL_EVENT_KEYUP:
        Send(main, MSG_KEYUP, static_cast<uintptr_t>(event.first), 0);
        break;
    case VIRTUAL_EVENT_PAINT:
        Send(main, MSG_PAINT, 0, 0);
        break;
    case VIRTUAL_EVENT_MENU:
        // A dialog the command opens is closed at once.
        VirtualDialogs_SetNextAction(VIRTUAL_DIALOG_CLOSE, 0, 0);
        Send(main, MSG_COMMAND, static_cast<uintptr_t>(event.first & 0xFFFF), 0);
        break;
    case VIRTUAL_EVENT_OPTIONS:
        VirtualDialogs_SetNextAction(VIRTUAL_DIALOG_OPTIONS, event.first, event.second);
        Send(main, MSG_COMMAND, CMD_OPTIONS, 0);
        break;
    case VIRTUAL_EVENT_CLOSE:
        Send(main, MSG_CLOSE, 0, 0);
        break;
    case VIRTUAL_EVENT_FOCUS_OUT:
        Send(main, MSG_KILLFOCUS, 0, 0);
        break;
    case VIRTUAL_EVENT_OPEN:
        VirtualDialogs_SetNextAction(VIRTUAL_DIALOG_WAIT, 0, 0);
        Send(main, MSG_COMMAND, static_cast<uintptr_t>(event.first & 0xFFFF), 0);
        break;
    case VIRTUAL_EVENT_DIALOG_OK:
    case VIRTUAL_EVENT_DIALOG_CLOSE:
        AnswerDialog(event);
        break;
    case VIRTUAL_EVENT_SESSION:
        Kob_NoteSession(event.argument.c_str());
        break;
    case VIRTUAL_EVENT_MARK:
        break;
    }
    // An action no dialog took does not linger for a later one.
    VirtualDialogs_SetNextAction(VIRTUAL_DIALOG_CLOSE, 0, 0);
    if (virtualEventObserver != nullptr)
        virtualEventObserver(event);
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

bool TakeInjected(VirtualEvent* event)
{
    std::lock_guard<std::mutex> lock(queueMutex);
    if (injected.empty())
        return false;
    *event = injected.front();
    injected.pop_front();
    return true;
}

// The next timed event that falls before the end, if any.
bool PeekTimed(VirtualEvent* event)
{
    std::lock_guard<std::mutex> lock(queueMutex);
    if (timed.empty() || (endMs >= 0 && timed.front().ms > endMs))
        return false;
    *event = timed.front();
    return true;
}

void PopTimed()
{
    std::lock_guard<std::mutex> lock(queueMutex);
    timed.pop_front();
}

} // namespace

HostWindow Host_CreateWindow(int slot, const char* className, const char* title, int styleFlags,
                             int menuId, int iconId)
{
    for (VirtualWindowRecord& record : windows) {
        if (record.inUse)
            continue;
        record = VirtualWindowRecord{};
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
        Send(&record, MSG_CREATE, 0, 0);
        return HandleOf(&record);
    }
    return nullptr;
}

int Host_MoveWindow(HostWindow window, int x, int y)
{
    VirtualWindowRecord* record = Record(window);
    if (record == nullptr)
        return 0;
    record->info.x = x;
    record->info.y = y;
    return 1;
}

int Host_SizeWindow(HostWindow window, int outerWidth, int outerHeight)
{
    VirtualWindowRecord* record = Record(window);
    if (record == nullptr)
        return 0;
    record->info.width = outerWidth;
    record->info.height = outerHeight;
    return 1;
}

int Host_SetWindowTitle(HostWindow window, const char* title)
{
    VirtualWindowRecord* record = Record(window);
    if (record == nullptr)
        return 0;
    record->info.title = title;
    return 1;
}

int Host_PostMessage(HostWindow window, unsigned message, uintptr_t first, intptr_t second)
{
    VirtualWindowRecord* record = Record(window);
    if (record == nullptr)
        return 0;
    {
        std::lock_guard<std::mutex> lock(queueMutex);
        posted.push_back(PostedMessage{record, message, first, second});
    }
    VirtualScheduler_WakeWindow();
    return 1;
}

void Host_PostQuit(int code)
{
    if (!quitRequested) {
        quitRequested = true;
        quitCode = code;
    }
}

void Host_BeginPaint(HostWindow window)
{
    VirtualWindowRecord* record = Record(window);
    if (record != nullptr)
        ++record->paintDepth;
}

void Host_EndPaint(HostWindow window)
{
    VirtualWindowRecord* record = Record(window);
    if (record != nullptr && record->paintDepth > 0) {
        --record->paintDepth;
        ++record->info.paints;
    }
}

intptr_t Host_DefaultWindowProc(HostWindow, unsigned, uintptr_t, intptr_t)
{
    return 0;
}

bool VirtualWindows_DeliverPosted()
{
    PostedMessage message;
    if (!TakePosted(&message))
        return false;
    // A window gone since the message was posted gets nothing; nor does a
    // posted create or destroy, which the window system only ever sends.
    const bool sentOnly = message.message == MSG_CREATE || message.message == MSG_DESTROY;
    if (!sentOnly && Record(HandleOf(message.window)) != nullptr)
        Send(message.window, message.message, message.first, message.second);
    return true;
}

bool VirtualWindows_QuitRequested()
{
    return quitRequested;
}

// Posted messages go first, as on the platform; the quit ends the loop once
// they are handled; the script's events come at their own times.
bool VirtualWindows_Step()
{
    if (VirtualWindows_DeliverPosted())
        return true;
    if (quitRequested)
        return false;
    VirtualEvent event;
    if (TakeInjected(&event)) {
        Deliver(event);
        return true;
    }
    if (PeekTimed(&event)) {
        if (VirtualScheduler_WaitForEvent(event.ms))
            return true; // something was posted, injected or scheduled first
        PopTimed();
        Deliver(event);
        return true;
    }
    if (endMs < 0)
        return false; // the script is used up and no end was set
    // Past the end time: as if a quit arrived.
    return VirtualScheduler_WaitForEvent(endMs);
}

int Host_MessageLoop()
{
    while (VirtualWindows_Step()) {}
    return quitRequested ? quitCode : 0;
}

void VirtualEvents_SetScript(const std::vector<VirtualEvent>& events, long long end)
{
    std::lock_guard<std::mutex> lock(queueMutex);
    timed.assign(events.begin(), events.end());
    endMs = end;
}

void VirtualEvents_Schedule(const VirtualEvent& event)
{
    {
        std::lock_guard<std::mutex> lock(queueMutex);
        const auto later = std::upper_bound(
            timed.begin(), timed.end(), event.ms,
            [](long long ms, const VirtualEvent& queued) { return ms < queued.ms; });
        timed.insert(later, event);
    }
    VirtualScheduler_WakeWindow();
}

void VirtualEvents_Inject(const VirtualEvent& event)
{
    {
        std::lock_guard<std::mutex> lock(queueMutex);
        injected.push_back(event);
    }
    VirtualScheduler_WakeWindow();
}

void VirtualEvents_Reset()
{
    std::lock_guard<std::mutex> lock(queueMutex);
    injected.clear();
    timed.clear();
    endMs = -1;
}

HostWindow VirtualWindows_Main()
{
    for (VirtualWindowRecord& record : windows) {
        if (record.inUse)
            return HandleOf(&record);
    }
    return nullptr;
}

bool VirtualWindows_Info(HostWindow window, VirtualWindowInfo* info)
{
    VirtualWindowRecord* record = Record(window);
    if (record == nullptr)
        return false;
    // The banner is written from any thread.
    std::lock_guard<std::mutex> lock(queueMutex);
    *info = record->info;
    return true;
}

// Kept for the tests: the simulator talks to no score server.
void Host_GameBegins(HostWindow window)
{
    VirtualWindowRecord* record = Record(window);
    if (record == nullptr)
        return;
    std::lock_guard<std::mutex> lock(queueMutex);
    ++record->info.gamesBegun;
}

void Host_GameOver(HostWindow window, const char* recording, size_t size)
{
    VirtualWindowRecord* record = Record(window);
    if (record == nullptr)
        return;
    std::lock_guard<std::mutex> lock(queueMutex);
    ++record->info.gamesOver;
    record->info.overRecording.assign(recording, size);
}

void Host_ShowBanner(HostWindow window, const char* text)
{
    VirtualWindowRecord* record = Record(window);
    if (record == nullptr)
        return;
    const std::string shown = text == nullptr ? "" : text;
    std::lock_guard<std::mutex> lock(queueMutex);
    if (record->info.banner == shown)
        return;
    record->info.banner = shown;
    ++record->info.bannersShown;
}

void VirtualWindows_Reset()
{
    for (VirtualWindowRecord& record : windows)
        record = VirtualWindowRecord{};
    {
        std::lock_guard<std::mutex> lock(queueMutex);
        posted.clear();
    }
    quitRequested = false;
    quitCode = 0;
    VirtualEvents_Reset();
}
