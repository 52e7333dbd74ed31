// What the browser host asks of the page around it (hosts/web/page.js and
// the EM_JS functions of page.cpp), and what the page calls back.
#pragma once

#include "platform/host.h"

// The main window, whose pictures the canvas shows; null before it exists.
HostWindow WebWindows_Main();
// Queues a page event for the main window (any context, no fiber needed).
void WebWindows_QueueMessage(unsigned message, uintptr_t first);
// Queues the end of the session (the page is going away).
void WebWindows_QueueEndSession();

// The main window's picture changed: the next frame draws it.
void WebPage_MarkDirty();
// Draws the main window's picture on the canvas if it changed.
void WebPage_Present();
