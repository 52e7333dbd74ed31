// Create and destroy messages come from the system alone, sent straight to
// the window procedure while a window is made or destroyed, never through the
// queue. One found in the queue was posted by someone (any program may post
// to any window) and would run the layer's create or destroy handling on a
// window that lives on: the tick stopped, the surfaces freed, a blank window.
// Such messages are dropped before they are dispatched.
#pragma once

#include <windows.h>

// True for a queued message that only the system may send.
bool Win32IsForgedMessage(const MSG& message);

// Drops them in every message loop the calling thread runs, the system's own
// included (a modal dialog's, a message box's, a menu's), which the program
// cannot filter itself. The window thread, around the whole run.
void Win32StartDroppingForgedMessages();
void Win32StopDroppingForgedMessages();
