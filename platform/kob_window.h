// Window table and event dispatch: five slots, handler tables, and the
// general window and dialog procedures that turn platform messages into events.
// What a host may call of it (the general procedures, the entry, the slot of a
// window) is declared in platform/host.h.
#pragma once

#include <cstdint>
#include <string>

#include "platform/host.h"

enum {
    KOB_EV_INITDIALOG = 0x600,
    KOB_EV_CLOSE = 0x601,
    KOB_EV_MENU = 0x602,
    KOB_EV_CREATE = 0x603,
    KOB_EV_DESTROY = 0x604,
    KOB_EV_PAINT = 0x605,
    KOB_EV_LBUTTONDOWN = 0x606,
    KOB_EV_RBUTTONDOWN = 0x607,
    KOB_EV_CLICKED = 0x60A,
    KOB_EV_KILLFOCUS = 0x60B,
    KOB_EV_DBLCLK = 0x60C,
    KOB_EV_TIMER = 0x60D,
    KOB_EV_KEYDOWN = 0x60F,
    KOB_EV_KEYUP = 0x610,
    // The window lost the keyboard; its held keys' key-ups came just before.
    KOB_EV_FOCUSLOST = 0x611,
};

enum {
    KOB_KEY_UP = 0x1000,
    KOB_KEY_DOWN = 0x1001,
    KOB_KEY_LEFT = 0x1002,
    KOB_KEY_RIGHT = 0x1003,
};

struct KobPoint {
    int16_t x, y;
};

// A handler gets the slot; the two mouse events also get the point's address.
using KobHandlerFn = int (*)(int slot, KobPoint* point);

struct KobHandler {
    int32_t event;
    int32_t item;
    KobHandlerFn handler;
};

struct KobWindowSlot {
    int32_t resourceId; // -1: free
    int32_t userValue;
    int16_t handlerCount;
    const KobHandler* handlers;
    HostWindow window;
};

extern KobWindowSlot kobWindows[KOB_WINDOW_COUNT];
extern HostInstance kobInstance; // the program instance, recorded first by the entry
extern HostWindow kobDrawWindow;

// The application's main window slot, read by the entry after the start hook
// (handed over by the application, whose record holds it).
void Kob_BindMainWindow(const int32_t* slot);
void Kob_ResetWindows();
int Kob_RegisterWindow(int resourceId, int16_t handlerCount, const KobHandler* handlers,
                       int userValue);
int Kob_FindWindow(int resourceId);
// The slot's recorded window; null for a slot out of range or without one.
HostWindow Kob_SlotWindow(int slot);
// The resource number a slot's table was registered by, -1 for none.
int Kob_SlotResource(int slot);
int Kob_CreateWindow(int resourceId, const char* title, int* slot, int flags);
int Kob_MoveWindow(int slot, int width, int height);
int Kob_SizeWindow(int slot, int width, int height);
int Kob_SetWindowTitle(int slot, const char* title);
void Kob_SetDrawWindow(int slot);
// The banner the host shows over the slot's window (see Host_ShowBanner);
// null or empty: none. Any thread, no layer lock held.
void Kob_ShowBanner(int slot, const char* text);
// A game begins (the first, each New), and the game is over with the
// recording so far: told to the host, for a score server's client.
void Kob_GameBegins(int slot);
void Kob_GameOver(int slot, const std::string& recording);
void Kob_BeginPaint(int slot);
void Kob_EndPaint(int slot);
int Kob_PostEvent(int slot, int event);
// The message number an event is posted as.
unsigned Kob_EventMessage(int event);
void Kob_Quit(int slot);

// Runs the dialog registered for the number; 1 when none is registered but
// the ones already up.
int Kob_ShowDialog(int ownerSlot, int resourceId);
// True while a dialog registered for the number is up.
bool Kob_DialogIsOpen(int resourceId);
// Sends every dialog that is up its close request, the innermost first.
void Kob_CloseOpenDialogs();
int Kob_EndDialog(int slot, int result);
int Kob_GetItemText(int slot, int item, char* buffer, int size);
int Kob_SetItemText(int slot, int item, const char* text);
int Kob_GetCheck(int slot, int item);
void Kob_SetCheck(int slot, int item, int state);
int Kob_CheckedIndex(int slot, int firstItem, int count);
void Kob_LimitText(int slot, int item, int length);

int Kob_TranslateKey(int virtualKey);

// Every row the general procedures run is told to the listeners
// (platform/kob_listen.h), before it runs and once it has returned.
