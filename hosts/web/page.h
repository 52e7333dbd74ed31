// What the browser host asks of the page around it (the scripts in hosts/web/page/ and
// the EM_JS functions beside the C++), and what the page calls back.
#pragma once

#include <vector>

#include "platform/host.h"

// The page is told of its main window's title, menu bar and picture from
// now on (at start).
void WebWindows_Start();
// The main window, whose pictures the canvas shows; null before it exists.
HostWindow WebWindows_Main();
// Queues a page event for the main window (any context, no fiber needed).
void WebWindows_QueueMessage(unsigned message, uintptr_t first);
// Queues the end of the session (the page is going away).
void WebWindows_QueueEndSession();

// The modal dialog or box on top of the page: the page's clicks on its
// items and its close request reach it through the window fiber's loop.
enum WebModalEvent { WEB_MODAL_ITEM, WEB_MODAL_CLOSE };
struct WebModal {
    void (*deliver)(void* context, WebModalEvent event, int item);
    void* context;
};
// Queues a click on an item of the modal on top, or its close request.
void WebWindows_QueueModal(WebModalEvent event, int item);
// The window fiber's own loop for a modal (posted messages, the page's
// events, the modal's clicks; the other fibers run on meanwhile) until
// *ended, or until a quit is asked for, which ends every loop.
void WebWindows_RunModal(const WebModal& modal, const bool* ended);
// A dialog or box takes the keyboard: the main window is told at once.
// Window fiber.
void WebWindows_LoseKeyboard();

// Who holds a key: the page's keyboard, a gamepad, the touch controls.
enum WebKeySource { WEB_KEYS_KEYBOARD, WEB_KEYS_PAD, WEB_KEYS_TOUCH, WEB_KEY_SOURCES };
// A key of `source` went down (a repeat included) or up: the game gets the
// key-down, and the key-up once no other source holds the key.
void WebKeys_Key(WebKeySource source, int virtualKey, bool down);
// The page lost the keyboard: every source holds nothing any more, and the
// main window is told.
void WebKeys_LoseKeyboard();

// Builds the page's menu bar from the shared menu.
void WebPage_BuildMenu();

// The main window's picture changed: the next frame draws it.
void WebPage_MarkDirty();
// Draws the main window's picture on the canvas if it changed.
void WebPage_Present();

// The program's arguments for what the page's start asks for (a recording
// made, or one replayed), after the program's name.
void WebRecordings_Arguments(std::vector<const char*>* arguments);
// The program has ended: a recording made is offered as a download.
void WebRecordings_ProgramEnded();
// The recording made so far, ended at its last checkpoint, saved as a
// download; 0 when nothing is recorded or no checkpoint is written yet.
int WebRecordings_SaveSoFar();
