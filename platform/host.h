// The one narrow interface every host implements (Windows, Qt, simulator).
// The portable Kob_ layer calls these; nothing above the layer does.
#pragma once

#include <cstdint>

// Opaque host objects. On Windows a HostWindow is an HWND.
using HostWindow = void*;
using HostThread = void*;

// A pixel buffer made by the host, so that a host can wrap it in something its
// drawing library can write to (a DIB section on Windows, a QImage in Qt).
// Pixels are 0x00BBGGRR, device rows from the top, `stride` pixels per row.
struct HostPixels {
    uint32_t* bits = nullptr;
    int width = 0;
    int height = 0;
    int stride = 0;
    void* native = nullptr; // host's own handle for the buffer
};

// The platform's message numbers that the general procedures understand.
enum : unsigned {
    MSG_CREATE = 0x01,
    MSG_DESTROY = 0x02,
    MSG_PAINT = 0x0F,
    MSG_CLOSE = 0x10,
    MSG_KEYDOWN = 0x100,
    MSG_KEYUP = 0x101,
    MSG_INITDIALOG = 0x110,
    MSG_COMMAND = 0x111,
    MSG_TIMER = 0x113,
    MSG_LBUTTONDOWN = 0x201,
    MSG_RBUTTONDOWN = 0x204,
    MSG_APP = 0x400,
};

// Returned by Host_MessageBox, as the platform's button ids.
enum { HOST_IDOK = 1, HOST_IDCANCEL = 2 };

// --- program ---------------------------------------------------------------
// Runs the thread's message loop until a quit arrives; returns the quit code.
int Host_MessageLoop();
void Host_PostQuit(int code);
// True when the platform reports the NT family (the beep service exists).
bool Host_IsNtFamily();

// --- windows ---------------------------------------------------------------
// Creates a visible top-level window whose messages go to
// Kob_FonctionFenetreGeneral(..., slot). The create message is delivered
// before this returns. styleFlags: bit 0 maximise box, bit 1 minimise box,
// bit 2 sizing border. Returns null on failure.
HostWindow Host_CreateWindow(int slot, const char* className, const char* title, int styleFlags,
                             int menuId, int iconId);
int Host_MoveWindow(HostWindow window, int x, int y);
int Host_SizeWindow(HostWindow window, int outerWidth, int outerHeight);
// Queues a message for the window's thread; non-zero when posted.
int Host_PostMessage(HostWindow window, unsigned message, uintptr_t first, intptr_t second);
void Host_BeginPaint(HostWindow window);
void Host_EndPaint(HostWindow window);

// --- dialogs ---------------------------------------------------------------
// Runs the modal dialog of template `templateId`; its messages go to
// Kob_FonctionDialogueGeneral(..., slot). Returns when Host_EndDialog was
// called for it; false when the dialog could not be shown.
bool Host_RunDialog(HostWindow owner, int templateId, int slot);
void Host_EndDialog(HostWindow dialog, int result);
int Host_GetItemText(HostWindow dialog, int item, char* buffer, int size);
int Host_SetItemText(HostWindow dialog, int item, const char* text);
int Host_GetCheck(HostWindow dialog, int item);
void Host_SetCheck(HostWindow dialog, int item, int state);
void Host_LimitText(HostWindow dialog, int item, int length);

// --- pixels ----------------------------------------------------------------
bool Host_CreatePixels(HostPixels* pixels, int width, int height);
void Host_FreePixels(HostPixels* pixels);
// Decodes bitmap resource `id` into a new buffer (free with Host_FreePixels).
bool Host_LoadBitmap(int id, HostPixels* pixels);
// Measures text in the font of a window's drawing context.
bool Host_TextExtent(const char* text, int* width, int* height);
// Draws text with its top-left corner at device (x, y), transparent background.
bool Host_DrawText(HostPixels* pixels, int x, int y, const char* text, uint32_t colour);
// Something was drawn on the window's screen buffer inside the device
// rectangle given: show it. Called with the surface's pixels locked.
void Host_ShowPixels(HostWindow window, const HostPixels* pixels, int x, int y, int w, int h);

// --- threads and time ------------------------------------------------------
using HostThreadRoutine = unsigned (*)(void*);
HostThread Host_StartThread(HostThreadRoutine routine, void* parameter, int stackSize);
// Waits until the thread has returned from its routine, then releases it.
void Host_JoinThread(HostThread thread);
void Host_Sleep(int milliseconds);
long long Host_CalendarSeconds();

// --- sound -----------------------------------------------------------------
// The beep service: blocks for the tone's duration.
void Host_Beep(int frequency, int duration);
int Host_PortIn(int port);
void Host_PortOut(int port, int value);

// --- settings store and message boxes ----------------------------------------
enum { HOST_SETTING_OK = 0, HOST_SETTING_NO_KEY = 1, HOST_SETTING_FAILED = 2 };
// Stores `size` bytes as a string value under the key path (keys created as
// needed).
int Host_WriteSetting(const char* keyPath, const char* name, const char* data, int size);
// Reads a value's bytes; *size is the buffer's size on entry and the value's
// length on success. A value longer than the buffer fails.
int Host_ReadSetting(const char* keyPath, const char* name, char* buffer, int* size);
int Host_MessageBox(HostWindow owner, const char* text, const char* caption, unsigned style);
void Host_MessageBeep(unsigned type);
// The platform's text for the calling thread's last error; fills `buffer`.
void Host_LastErrorText(char* buffer, int size);
// A string resource; returns its length (0 when absent).
int Host_LoadString(int id, char* buffer, int size);
