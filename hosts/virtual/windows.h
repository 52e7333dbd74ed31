// The simulator's top-level windows, for tests and for the vorlax-sim
// program: what the game asked of them.
#pragma once

#include <string>

#include "platform/host.h"

struct VirtualWindowInfo {
    int slot = -1;
    std::string className;
    std::string title;
    int styleFlags = 0;
    int menuId = 0;
    int iconId = 0;
    int x = 0, y = 0;          // outer top-left corner on the screen
    int width = 0, height = 0; // outer size
    int paints = 0;            // completed Host_BeginPaint/EndPaint brackets
    std::string banner;        // what Host_ShowBanner shows over it now, "" none
    int bannersShown = 0;      // Host_ShowBanner calls that changed the banner
    int gamesBegun = 0;        // Host_GameBegins calls
    int gamesOver = 0;         // Host_GameOver calls
    std::string overRecording; // the last one's recording
};

// The first window created and still recorded, or null.
HostWindow VirtualWindows_Main();
// False when `window` is not one of the simulator's windows.
bool VirtualWindows_Info(HostWindow window, VirtualWindowInfo* info);
// Forgets every window, posted message and quit request, and the script.
void VirtualWindows_Reset();

// For a modal dialog's own loop, which runs while the dialog is up: delivers
// the first posted message to its window; false when none is queued.
bool VirtualWindows_DeliverPosted();
// True once a quit was asked for: a modal loop ends then, as the platform's
// does, whether or not the dialog's procedure ended the dialog.
bool VirtualWindows_QuitRequested();
// One step of the message loop (a posted message, an event, or time up to
// the next one); false once the loop would end: a quit, the end time, the
// script used up. A dialog left up by a replay runs its loop with it.
bool VirtualWindows_Step();
