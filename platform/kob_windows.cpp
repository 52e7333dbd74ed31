// Top-level windows of the slots: creation, placement, painting brackets,
// posted events and the end of the message loop.
#include <cstdio>

#include "platform/kob_window.h"

namespace {

constexpr int WINDOW_SCREEN_X = 20;
constexpr int WINDOW_SCREEN_Y = 20;

} // namespace

int Kob_CreateWindow(int resourceId, const char* title, int* slot, int flags)
{
    const int found = Kob_FindWindow(resourceId);
    if (slot != nullptr)
        *slot = found;
    if (found == -1)
        return -1;

    char className[16];
    std::snprintf(className, sizeof className, "C%05d", resourceId);
    // The create message records the window before the host returns; the
    // returned one is recorded again (null when creation failed).
    kobWindows[found].window =
        Host_CreateWindow(found, className, title, flags & 7, resourceId, resourceId);
    return found;
}

int Kob_MoveWindow(int slot, int, int)
{
    // The size arguments are not used: the window always goes to (20, 20).
    HostWindow window = Kob_SlotWindow(slot);
    if (window == nullptr)
        return 0;
    return Host_MoveWindow(window, WINDOW_SCREEN_X, WINDOW_SCREEN_Y);
}

int Kob_SetWindowTitle(int slot, const char* title)
{
    HostWindow window = Kob_SlotWindow(slot);
    if (window == nullptr || title == nullptr)
        return 0;
    return Host_SetWindowTitle(window, title);
}

void Kob_ShowBanner(int slot, const char* text)
{
    HostWindow window = Kob_SlotWindow(slot);
    if (window != nullptr)
        Host_ShowBanner(window, text);
}

void Kob_GameBegins(int slot)
{
    HostWindow window = Kob_SlotWindow(slot);
    if (window != nullptr)
        Host_GameBegins(window);
}

void Kob_GameOver(int slot, const std::string& recording)
{
    HostWindow window = Kob_SlotWindow(slot);
    if (window != nullptr)
        Host_GameOver(window, recording.data(), recording.size());
}

int Kob_SizeWindow(int slot, int width, int height)
{
    HostWindow window = Kob_SlotWindow(slot);
    if (window == nullptr)
        return 0;
    return Host_SizeWindow(window, width, height);
}

void Kob_SetDrawWindow(int slot)
{
    kobDrawWindow = Kob_SlotWindow(slot);
}

void Kob_BeginPaint(int slot)
{
    HostWindow window = Kob_SlotWindow(slot);
    if (window != nullptr)
        Host_BeginPaint(window);
}

void Kob_EndPaint(int slot)
{
    HostWindow window = Kob_SlotWindow(slot);
    if (window != nullptr)
        Host_EndPaint(window);
}

unsigned Kob_EventMessage(int event)
{
    if (event == KOB_EV_CLOSE)
        return MSG_CLOSE;
    if (event == KOB_EV_PAINT)
        return MSG_PAINT;
    return static_cast<unsigned>(event);
}

int Kob_PostEvent(int slot, int event)
{
    // Create and destroy belong to the window system; it sends them itself.
    if (event == KOB_EV_CREATE || event == KOB_EV_DESTROY)
        return 0;
    HostWindow window = Kob_SlotWindow(slot);
    if (window == nullptr)
        return 0;
    return Host_PostMessage(window, Kob_EventMessage(event), 0, 0);
}

void Kob_Quit(int)
{
    Host_PostQuit(0);
}
