// The simulator's window thread's message loop: the window set's posted
// messages first (hosts/common/window_set.cpp), then the script's events at
// their virtual times, each delivered as the platform message a real window
// would get.
#include "hosts/virtual/windows.h"

#include <algorithm>
#include <deque>
#include <mutex>

#include "hosts/virtual/dialogs.h"
#include "hosts/virtual/events.h"
#include "hosts/virtual/threads.h"
#include "platform/host.h"
#include "resources/ids.h"

// Deliver calls this after the event's message has been handled, so an observer sees the state the
// event left behind. Posted messages do not pass through it, and a reset leaves it set.
void (*virtualEventObserver)(const VirtualEvent& event) = nullptr;

namespace {

// Guards what other threads may touch: the injected events and the timed
// events (the script's, and those scheduled as the run goes).
std::mutex queueMutex;
std::deque<VirtualEvent> injected;
std::deque<VirtualEvent> timed; // in the order they are due
// Negative means no end time: the loop then ends when the script is used up.
long long endMs = -1;

void SendMain(unsigned message, uintptr_t first)
{
    WindowSet_Send(WindowSet_Main(), message, first, 0);
}

// The choices are clicked before OK, since OK may end the dialog. A negative value leaves its
// group alone: first 2 and second -1 click ITEM_FIRST_SPEED + 2 and no sound item.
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
    switch (event.kind) {
    case VIRTUAL_EVENT_KEYDOWN:
        SendMain(MSG_KEYDOWN, static_cast<uintptr_t>(event.first));
        break;
    case VIRTUAL_EVENT_KEYUP:
        SendMain(MSG_KEYUP, static_cast<uintptr_t>(event.first));
        break;
    case VIRTUAL_EVENT_PAINT:
        SendMain(MSG_PAINT, 0);
        break;
    case VIRTUAL_EVENT_MENU:
        // A dialog the command opens is closed at once.
        VirtualDialogs_SetNextAction(VIRTUAL_DIALOG_CLOSE, 0, 0);
        SendMain(MSG_COMMAND, static_cast<uintptr_t>(event.first & 0xFFFF));
        break;
    case VIRTUAL_EVENT_OPTIONS:
        VirtualDialogs_SetNextAction(VIRTUAL_DIALOG_OPTIONS, event.first, event.second);
        SendMain(MSG_COMMAND, CMD_OPTIONS);
        break;
    case VIRTUAL_EVENT_CLOSE:
        SendMain(MSG_CLOSE, 0);
        break;
    case VIRTUAL_EVENT_FOCUS_OUT:
        SendMain(MSG_KILLFOCUS, 0);
        break;
    case VIRTUAL_EVENT_OPEN:
        VirtualDialogs_SetNextAction(VIRTUAL_DIALOG_WAIT, 0, 0);
        SendMain(MSG_COMMAND, static_cast<uintptr_t>(event.first & 0xFFFF));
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

// The simulator's own turn of the loop, after the posted messages: the
// built-in player's events at once, the script's at their own times, then
// the end time as if a quit arrived.
bool ScriptStep()
{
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
    return VirtualScheduler_WaitForEvent(endMs);
}

} // namespace

bool VirtualWindows_Step()
{
    return WindowSet_Step(ScriptStep);
}

int Host_MessageLoop()
{
    return WindowSet_RunLoop(ScriptStep);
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

// Kept for the tests: the simulator talks to no score server.
void Host_GameBegins(HostWindow window)
{
    WindowSet_NoteGameBegins(window);
}

void Host_GameOver(HostWindow window, const char* recording, size_t size)
{
    WindowSet_NoteGameOver(window, recording, size);
}

void Host_ShowBanner(HostWindow window, const char* text)
{
    WindowSet_SetBanner(window, text);
}

void VirtualWindows_Reset()
{
    WindowSet_Reset();
    VirtualEvents_Reset();
}
