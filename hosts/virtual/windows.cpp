// The simulator's windows and the window thread's message loop: posted
// messages first, then the script's events at their virtual times, each
// delivered as the platform message a real window would get.
#include "hosts/virtual/windows.h"

#include <deque>
#include <mutex>

#include "platform/host.h"
#include "resources/ids.h"
#include "hosts/virtual/dialogs.h"
#include "hosts/virtual/events.h"
#include "hosts/virtual/threads.h"

void (*simEventObserver)(const SimEvent& event) = nullptr;

namespace {

constexpr int WINDOW_COUNT = 8;
// Where the platform puts a new window before the program moves and sizes it.
constexpr int DEFAULT_X = 0;
constexpr int DEFAULT_Y = 0;
constexpr int DEFAULT_WIDTH = 320;
constexpr int DEFAULT_HEIGHT = 240;

struct SimWindowRecord {
    bool inUse = false;
    SimWindowInfo info;
    int paintDepth = 0;
};

struct PostedMessage {
    SimWindowRecord* window;
    unsigned message;
    uintptr_t first;
    intptr_t second;
};

SimWindowRecord windows[WINDOW_COUNT];

// Guards what other threads may touch: the posted queue and injected events.
std::mutex queueMutex;
std::deque<PostedMessage> posted;
std::deque<SimEvent> injected;

bool quitRequested = false;
int quitCode = 0;
std::vector<SimEvent> script;
size_t nextScriptEvent = 0;
long long endMs = -1;

// A window's handle is its record; this is the only conversion.
HostWindow HandleOf(SimWindowRecord* record)
{
    return reinterpret_cast<HostWindow>(record);
}

SimWindowRecord* Record(HostWindow window)
{
    for (SimWindowRecord& record : windows) {
        if (record.inUse && HandleOf(&record) == window)
            return &record;
    }
    return nullptr;
}

SimWindowRecord* MainRecord()
{
    return Record(SimWindows_Main());
}

void Send(SimWindowRecord* window, unsigned message, uintptr_t first, intptr_t second)
{
    if (window != nullptr)
        Kob_FonctionFenetreGeneral(HandleOf(window), message, first, second, window->info.slot);
}

void Deliver(const SimEvent& event)
{
    SimWindowRecord* main = MainRecord();
    switch (event.kind) {
    case SIM_EVENT_KEYDOWN:
        Send(main, MSG_KEYDOWN, static_cast<uintptr_t>(event.first), 0);
        break;
    case SIM_EVENT_KEYUP:
        Send(main, MSG_KEYUP, static_cast<uintptr_t>(event.first), 0);
        break;
    case SIM_EVENT_PAINT:
        Send(main, MSG_PAINT, 0, 0);
        break;
    case SIM_EVENT_MENU:
        // A dialog the command opens is closed at once.
        SimDialogs_SetNextAction(SIM_DIALOG_CLOSE, 0, 0);
        Send(main, MSG_COMMAND, static_cast<uintptr_t>(event.first & 0xFFFF), 0);
        break;
    case SIM_EVENT_OPTIONS:
        SimDialogs_SetNextAction(SIM_DIALOG_OPTIONS, event.first, event.second);
        Send(main, MSG_COMMAND, CMD_OPTIONS, 0);
        break;
    case SIM_EVENT_CLOSE:
        Send(main, MSG_CLOSE, 0, 0);
        break;
    }
    // An action no dialog took does not linger for a later one.
    SimDialogs_SetNextAction(SIM_DIALOG_CLOSE, 0, 0);
    if (simEventObserver != nullptr)
        simEventObserver(event);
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

bool TakeInjected(SimEvent* event)
{
    std::lock_guard<std::mutex> lock(queueMutex);
    if (injected.empty())
        return false;
    *event = injected.front();
    injected.pop_front();
    return true;
}

} // namespace

HostWindow Host_CreateWindow(int slot, const char* className, const char* title, int styleFlags,
                             int menuId, int iconId)
{
    for (SimWindowRecord& record : windows) {
        if (record.inUse)
            continue;
        record = SimWindowRecord{};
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
    SimWindowRecord* record = Record(window);
    if (record == nullptr)
        return 0;
    record->info.x = x;
    record->info.y = y;
    return 1;
}

int Host_SizeWindow(HostWindow window, int outerWidth, int outerHeight)
{
    SimWindowRecord* record = Record(window);
    if (record == nullptr)
        return 0;
    record->info.width = outerWidth;
    record->info.height = outerHeight;
    return 1;
}

int Host_PostMessage(HostWindow window, unsigned message, uintptr_t first, intptr_t second)
{
    SimWindowRecord* record = Record(window);
    if (record == nullptr)
        return 0;
    {
        std::lock_guard<std::mutex> lock(queueMutex);
        posted.push_back(PostedMessage{record, message, first, second});
    }
    SimScheduler_WakeWindow();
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
    SimWindowRecord* record = Record(window);
    if (record != nullptr)
        ++record->paintDepth;
}

void Host_EndPaint(HostWindow window)
{
    SimWindowRecord* record = Record(window);
    if (record != nullptr && record->paintDepth > 0) {
        --record->paintDepth;
        ++record->info.paints;
    }
}

intptr_t Host_DefaultWindowProc(HostWindow, unsigned, uintptr_t, intptr_t)
{
    return 0;
}

// Posted messages go first, as on the platform; the quit ends the loop once
// they are handled; the script's events come at their own times.
int Host_MessageLoop()
{
    for (;;) {
        PostedMessage message;
        if (TakePosted(&message)) {
            if (Record(HandleOf(message.window)) != nullptr)
                Send(message.window, message.message, message.first, message.second);
            continue;
        }
        if (quitRequested)
            return quitCode;
        SimEvent event;
        if (TakeInjected(&event)) {
            Deliver(event);
            continue;
        }
        const bool scriptLeft = nextScriptEvent < script.size();
        if (scriptLeft && (endMs < 0 || script[nextScriptEvent].ms <= endMs)) {
            if (SimScheduler_WaitForEvent(script[nextScriptEvent].ms))
                continue; // something was posted or injected first
            const SimEvent due = script[nextScriptEvent++];
            Deliver(due);
            continue;
        }
        if (endMs < 0)
            return 0; // the script is used up and no end was set
        if (SimScheduler_WaitForEvent(endMs))
            continue;
        return 0; // the end time: as if a quit arrived
    }
}

void SimEvents_SetScript(const std::vector<SimEvent>& events, long long end)
{
    script = events;
    nextScriptEvent = 0;
    endMs = end;
}

void SimEvents_Inject(const SimEvent& event)
{
    {
        std::lock_guard<std::mutex> lock(queueMutex);
        injected.push_back(event);
    }
    SimScheduler_WakeWindow();
}

void SimEvents_Reset()
{
    std::lock_guard<std::mutex> lock(queueMutex);
    injected.clear();
    script.clear();
    nextScriptEvent = 0;
    endMs = -1;
}

HostWindow SimWindows_Main()
{
    for (SimWindowRecord& record : windows) {
        if (record.inUse)
            return HandleOf(&record);
    }
    return nullptr;
}

bool SimWindows_Info(HostWindow window, SimWindowInfo* info)
{
    SimWindowRecord* record = Record(window);
    if (record == nullptr)
        return false;
    *info = record->info;
    return true;
}

void SimWindows_Reset()
{
    for (SimWindowRecord& record : windows)
        record = SimWindowRecord{};
    {
        std::lock_guard<std::mutex> lock(queueMutex);
        posted.clear();
    }
    quitRequested = false;
    quitCode = 0;
    SimEvents_Reset();
}
