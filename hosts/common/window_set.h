// The top-level windows of the hosts that keep them in memory (the
// simulator, the browser page) and their posted queue, which the window
// thread's loop takes first, as on the platform. Host_CreateWindow,
// Host_MoveWindow, Host_SizeWindow, Host_SetWindowTitle, Host_PostMessage,
// Host_PostQuit, Host_BeginPaint, Host_EndPaint and Host_DefaultWindowProc
// are defined here; a host adds its own events to the loop (WindowSet_Step).
#pragma once

#include <string>

#include "platform/host.h"

struct WindowSetInfo {
    int slot = -1;
    std::string className;
    std::string title;
    int styleFlags = 0;
    int menuId = 0;
    int iconId = 0;
    int x = 0, y = 0;          // outer top-left corner on the screen
    int width = 0, height = 0; // outer size
    int paints = 0;            // completed Host_BeginPaint/EndPaint brackets
    std::string banner;        // what WindowSet_SetBanner shows over it now, "" none
    int bannersShown = 0;      // WindowSet_SetBanner calls that changed the banner
    int gamesBegun = 0;        // WindowSet_NoteGameBegins calls
    int gamesOver = 0;         // WindowSet_NoteGameOver calls
    std::string overRecording; // the last one's recording
};

// What a host that shows its windows is told, each on the thread that did
// it (the page: its title, its menu bar, its picture). Any may be null.
struct WindowSetShowing {
    // A window was made, before its creation message: its title (null
    // none) and menu number.
    void (*created)(HostWindow window, const char* title, int menuId);
    void (*titled)(HostWindow window, const char* title);
    void (*painted)(HostWindow window); // at each Host_EndPaint
};
void WindowSet_Show(const WindowSetShowing& showing);

// The first window created and still there, or null.
HostWindow WindowSet_Main();
// False when `window` is not one of the set's.
bool WindowSet_Info(HostWindow window, WindowSetInfo* info);
// Sends a message to a window of the set now (a host's own events); nothing
// when it is not one.
void WindowSet_Send(HostWindow window, unsigned message, uintptr_t first, intptr_t second);
// The text shown over a window (Host_ShowBanner's), from any thread.
void WindowSet_SetBanner(HostWindow window, const char* text);
// A game begun and a game over in a window, as Host_GameBegins and
// Host_GameOver tell them, kept for a host that only records them.
void WindowSet_NoteGameBegins(HostWindow window);
void WindowSet_NoteGameOver(HostWindow window, const char* recording, size_t size);

// Delivers the first posted message to its window; false when none is
// queued. A window gone since it was posted gets nothing, nor does a posted
// create or destroy, which only the window system sends.
bool WindowSet_DeliverPosted();
// True once a quit was asked for, until the outermost loop has ended on it:
// a modal loop ends then, as the platform's does.
bool WindowSet_QuitRequested();
// One turn of the window thread's loop: a posted message first; false once
// a quit was asked for; else the host's own turn (its next event, or a wait
// for one), whose answer it gives (false: the loop ends).
bool WindowSet_Step(bool (*hostStep)());
// The message loop: turns until one says to end; the quit it ended on is
// taken (a later loop runs anew) and its code returned, 0 without one.
int WindowSet_RunLoop(bool (*hostStep)());

// Forgets every window, posted message and quit request.
void WindowSet_Reset();
