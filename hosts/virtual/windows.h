// The simulator's top-level windows, for tests and for the vorlax-sim
// program: what the game asked of them (the window set the browser page
// shares, hosts/common/window_set.h), and the window thread's loop that
// delivers the script's events (events.h).
#pragma once

#include "hosts/common/window_set.h"
#include "platform/host.h"

using VirtualWindowInfo = WindowSetInfo;

// The first window created and still recorded, or null.
inline HostWindow VirtualWindows_Main()
{
    return WindowSet_Main();
}

// False when `window` is not one of the simulator's windows.
inline bool VirtualWindows_Info(HostWindow window, VirtualWindowInfo* info)
{
    return WindowSet_Info(window, info);
}

// Forgets every window, posted message and quit request, and the script.
void VirtualWindows_Reset();

// For a modal dialog's own loop, which runs while the dialog is up: delivers
// the first posted message to its window; false when none is queued.
inline bool VirtualWindows_DeliverPosted()
{
    return WindowSet_DeliverPosted();
}

// True once a quit was asked for: a modal loop ends then, as the platform's
// does, whether or not the dialog's procedure ended the dialog.
inline bool VirtualWindows_QuitRequested()
{
    return WindowSet_QuitRequested();
}

// One step of the message loop (a posted message, an event, or time up to
// the next one); false once the loop would end: a quit, the end time, the
// script used up. A dialog left up by a replay runs its loop with it.
bool VirtualWindows_Step();
