// Everything between the portable Kob_ layer and a host (Windows, Qt, the
// virtual-time host). Its first half is what a host provides: the layer calls those
// Host_ functions, and nothing above the layer does. The second half is everything a
// host may call back. A host includes no other header of the layer, and the
// build holds it to that: a host's include root holds this file alone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Opaque handles. Each host decides what stands behind them (an HWND, a
// QWidget, a record of its own) and converts in one place; the types keep a
// window from being passed where a thread or the instance is meant.
struct HostWindowTag;
using HostWindow = HostWindowTag*;
struct HostThreadTag;
using HostThread = HostThreadTag*;
struct HostInstanceTag;
using HostInstance = HostInstanceTag*;

// A pixel buffer made by the host, so that a host can wrap it in something its
// drawing library can write to (a DIB section on Windows, a QImage in Qt).
// Pixels are 0x00BBGGRR, device rows from the top, `stride` pixels per row.
struct HostPixels {
    uint32_t* bits = nullptr;
    int width = 0;
    int height = 0;
    int stride = 0;
    void* native = nullptr; // the host's own object for the buffer; the layer never reads it
};

// The window slots: every window and dialog the game has lives in one.
constexpr int KOB_WINDOW_COUNT = 5;

// The platform's message numbers, the only ones the general procedures
// understand; hosts without them translate their events into these.
enum : unsigned {
    MSG_CREATE = 0x01,
    MSG_DESTROY = 0x02,
    MSG_KILLFOCUS = 0x08, // the window lost the keyboard (to another window, a dialog, a menu)
    MSG_PAINT = 0x0F,
    MSG_CLOSE = 0x10,
    MSG_KEYDOWN = 0x100, // first: the virtual-key code
    MSG_KEYUP = 0x101,
    MSG_INITDIALOG = 0x110,
    MSG_COMMAND = 0x111, // first: item in the low half, notification in the high half
    MSG_TIMER = 0x113,
    MSG_LBUTTONDOWN = 0x201, // second: x in the low half, y in the high half
    MSG_RBUTTONDOWN = 0x204,
    MSG_ENTERMENULOOP = 0x211, // a menu took the keyboard: handled as MSG_KILLFOCUS
    MSG_APP = 0x400,           // and above: the application's own messages
};

// ===========================================================================
// What a host provides
// ===========================================================================
// Locks: the layer may call the pixel and text functions with a surface lock
// or the surface table's lock held (Host_ShowPixels always holds its
// surface's), so none of them may call back into the layer. Only DecodeBmp,
// which takes no lock, is allowed from Host_LoadBitmap.

// --- program ---------------------------------------------------------------
// A host's entry function does what WinMain does: it hands its instance to
// Kob_RunProgram (part 2), which probes the platform, resets the tables, runs
// the start hook, the message loop and the exit hook, and returns the code.

// Runs the window thread's message loop until a quit arrives (or the host's
// own end, as the simulator's end time); returns the quit code. Window
// thread.
int Host_MessageLoop();
// Ends the loop with `code`. A quit asked for before the loop runs ends it
// as soon as it starts.
void Host_PostQuit(int code);
// True when the platform reports the NT family (the beep service exists);
// false sends tones down the speaker path (ports 0x61, 0x43, 0x42).
bool Host_IsNtFamily();
// The host's short name, as a recording's header gives it: "win32", "qt",
// "virtual".
const char* Host_Name();

// --- windows (window thread) -----------------------------------------------
// Creates a visible top-level window whose messages go to
// Kob_FonctionFenetreGeneral(..., slot). The create message is delivered
// before this returns. styleFlags: bit 0 maximise box, bit 1 minimise box,
// bit 2 sizing border. menuId and iconId name resources. Null on failure.
HostWindow Host_CreateWindow(int slot, const char* className, const char* title, int styleFlags,
                             int menuId, int iconId);
// (x, y) is the frame's top-left corner on the screen; the sizes are outer
// sizes, frame and menu included. Non-zero on success. The main window's
// outer size was made for one set of frame metrics: a host whose system
// draws frames of its own sizes that window instead so that its client area
// below the menu bar holds the whole playfield, whatever the frame takes.
int Host_MoveWindow(HostWindow window, int x, int y);
int Host_SizeWindow(HostWindow window, int outerWidth, int outerHeight);
// The window's title bar text; non-zero on success.
int Host_SetWindowTitle(HostWindow window, const char* title);
// Queues a message for the window's thread, delivered after those queued
// before it; non-zero when posted. Any thread.
int Host_PostMessage(HostWindow window, unsigned message, uintptr_t first, intptr_t second);
// The bracket around a paint handler. Once it ends, an exposed part of the
// window shows the screen buffer, even where the handler drew nothing.
void Host_BeginPaint(HostWindow window);
void Host_EndPaint(HostWindow window);
// The answer for a message the general window procedure does not map: the
// platform's default handling where there is one, 0 elsewhere.
intptr_t Host_DefaultWindowProc(HostWindow window, unsigned message, uintptr_t first,
                                intptr_t second);

// --- dialogs (window thread) -----------------------------------------------
// Runs the modal dialog of template `templateId`; its messages go to
// Kob_FonctionDialogueGeneral(..., slot), the init message first. Returns
// when Host_EndDialog was called for it; false when it could not be shown.
bool Host_RunDialog(HostWindow owner, int templateId, int slot);
void Host_EndDialog(HostWindow dialog, int result);
// The item's text, cut to fit and terminated; returns its length.
int Host_GetItemText(HostWindow dialog, int item, char* buffer, int size);
int Host_SetItemText(HostWindow dialog, int item, const char* text);
// Check state: 0 or 1.
int Host_GetCheck(HostWindow dialog, int item);
void Host_SetCheck(HostWindow dialog, int item, int state);
// The most characters a user may type into an edit item.
void Host_LimitText(HostWindow dialog, int item, int length);

// --- pixels (any thread, see "Locks" above) ---------------------------------
// A black width x height buffer; false (and an empty `pixels`) on failure.
bool Host_CreatePixels(HostPixels* pixels, int width, int height);
// Releases a buffer from Host_CreatePixels or Host_LoadBitmap and empties it.
void Host_FreePixels(HostPixels* pixels);
// Decodes bitmap resource `id` into a new buffer (free with Host_FreePixels).
bool Host_LoadBitmap(int id, HostPixels* pixels);
// Something was drawn on a window's screen buffer inside the device rectangle
// given: show it. Called with that surface locked, from the thread that drew;
// it must never lead to a paint message for the game.
void Host_ShowPixels(HostWindow window, const HostPixels* pixels, int x, int y, int w, int h);

// A one-line banner (UTF-8) the host draws over what it shows of the
// window, centred on the playfield, until another one replaces it; null or
// empty takes it away. It is never drawn into the screen buffer, which the
// game reads back. Any thread, no layer lock held; the host copies the text.
void Host_ShowBanner(HostWindow window, const char* text);

// --- a score server's client, on the hosts that have one ------------------------
// A game begins: the program's first, and each New. A host that talks to a
// score server asks it for a session now and notes it (Kob_NoteSession);
// any other does nothing. Window thread.
void Host_GameBegins(HostWindow window);
// The game is over: `recording` (`size` bytes) is the recording being made,
// ended at this moment, which verifies; empty when none is being made. For a
// host that submits games. Any thread, no layer lock held; the host copies
// what it keeps.
void Host_GameOver(HostWindow window, const char* recording, size_t size);

// --- text (any thread, see "Locks" above) -----------------------------------
// Measures text in the font of a window's drawing context.
bool Host_TextExtent(const char* text, int* width, int* height);
// Draws text with its top-left corner at device (x, y), transparent
// background, clipped to the buffer.
bool Host_DrawText(HostPixels* pixels, int x, int y, const char* text, uint32_t colour);

// --- threads and time --------------------------------------------------------
using HostThreadRoutine = unsigned (*)(void*);
// Starts a thread running routine(parameter) with at least `stackSize` bytes
// of stack; null when the platform refuses.
HostThread Host_StartThread(HostThreadRoutine routine, void* parameter, int stackSize);
// Waits until the thread has returned from its routine, then releases it.
// Null returns at once.
void Host_JoinThread(HostThread thread);
// Suspends the calling thread; never called with a layer lock held.
void Host_Sleep(int milliseconds);
long long Host_CalendarSeconds();
// A monotonic clock in ns, from any fixed origin: the game measures its
// tick's sleeps against it, and a recording the moment of each input. The
// virtual-time hosts give their virtual clock, so that work takes no time.
long long Host_ClockNs();
// A number that tells the calling thread apart from every other thread
// alive, threads a host runs as fibers on one system thread included. Any
// thread; the layer keeps its per-thread state by it.
uintptr_t Host_ThreadIdentity();
// The calling thread's processor time in ns, or -1 when the host has no such
// clock (diagnostics only: no rule may depend on it).
long long Host_ThreadCpuNs();

// --- sound (the tone thread) -------------------------------------------------
// The beep service: blocks for the tone's duration (0 Hz a rest).
void Host_Beep(int frequency, int duration);
// Byte port input and output; hosts without ports pass them to the emulated
// timer in part 2.
int Host_PortIn(int port);
void Host_PortOut(int port, int value);

// --- settings store ----------------------------------------------------------
enum { HOST_SETTING_OK = 0, HOST_SETTING_NO_KEY = 1, HOST_SETTING_FAILED = 2 };
// Stores `size` bytes as a string value under the key path (keys created as
// needed).
int Host_WriteSetting(const char* keyPath, const char* name, const char* data, int size);
// Reads a value's bytes; *size is the buffer's size on entry and the value's
// length on success. A value longer than the buffer fails.
int Host_ReadSetting(const char* keyPath, const char* name, char* buffer, int* size);

// --- message boxes -----------------------------------------------------------
// Returned by Host_MessageBox, as the platform's button ids.
enum { HOST_IDOK = 1, HOST_IDCANCEL = 2 };
// A modal box with the platform's style bits; returns the button pressed.
// A null owner makes a box of its own.
int Host_MessageBox(HostWindow owner, const char* text, const char* caption, unsigned style);
void Host_MessageBeep(unsigned type);
// The platform's text for the calling thread's last error; fills `buffer`.
void Host_LastErrorText(char* buffer, int size);
// A string resource; returns its length (0 when absent).
int Host_LoadString(int id, char* buffer, int size);

// ===========================================================================
// What a host may call back
// ===========================================================================

// --- the program entry -------------------------------------------------------
// The entry steps every host's entry function runs; returns the exit code.
// argc and argv as a C main has them: the program's name, then the arguments
// the host left to the program (kept for Kob_CommandLine; none by default).
int Kob_RunProgram(HostInstance instance, int argc = 0, const char* const* argv = nullptr);
// The session is ending (logoff, shutdown, a request to terminate): sends any
// dialog that is up its close request (so Options keeps its choices), runs the
// exit hook now, as a quit would, so the options and best scores are saved
// before the platform ends the process, and asks the loop to end. Once only:
// the exit hook does not run again when the loop ends afterwards. Window
// thread.
void Kob_EndSession();
// The instance handed to Kob_RunProgram. Recorded before the start hook, so
// before any other thread exists; constant after.
HostInstance Kob_ProgramInstance();

// --- the settings store -------------------------------------------------------
// A host whose store can take a whole save at once (one rewrite of a file,
// one transaction) hands the layer its commit, any time before the save ends
// (at each Host_WriteSetting, say). Its Host_WriteSetting then keeps each
// value (a read gives it back) until the commit, which the layer runs at the
// end of a save (Kob_CommitSettings): the commit writes them all as one,
// so the store holds the old set or the new one, never a mix. It returns
// HOST_SETTING_OK, or another code with the reason left for
// Host_LastErrorText. A host without one writes each value as it comes.
// Window thread.
using HostSettingsCommit = int (*)();
void Kob_SetSettingsCommit(HostSettingsCommit commit);

// --- the general procedures (window thread) ----------------------------------
// Hosts deliver every message of a slot's window or dialog here, with the
// platform's message numbers above (the Windows host through its exported
// entry points).
intptr_t Kob_FonctionFenetreGeneral(HostWindow window, unsigned message, uintptr_t first,
                                    intptr_t second, int slot);
intptr_t Kob_FonctionDialogueGeneral(HostWindow dialog, unsigned message, uintptr_t first,
                                     intptr_t second, int slot);
// The slot whose window is `window`, or -1: for an entry point that is not
// tied to one slot. The window table is written only on the window thread,
// where messages arrive, so this is called there and needs no lock.
int Kob_WindowSlot(HostWindow window);

// --- around the game ------------------------------------------------------------
// The score server gave the game being played a session (an id of 1..64
// letters, digits, '-' or '_'): a recording being made notes it, so the
// server can time the game it ranks. Window thread; anything else is ignored.
void Kob_NoteSession(const char* id);

// --- the window's pixels ------------------------------------------------------
// A copy of a screen buffer: width x height pixels, 0x00BBGGRR, device rows
// from the top, `width` per row.
struct HostPicture {
    std::vector<uint32_t> pixels;
    int width = 0;
    int height = 0;
};
// Copies the screen surface shown in `window`, its size and its pixels under
// that surface's one lock, so a surface remade meanwhile cannot tear the
// copy. False (and `picture` unchanged) when the window has no surface in
// use. Any thread, but never from inside Host_ShowPixels, which runs with
// the lock held: a host that shows from there schedules a repaint instead.
bool Kob_CopyWindowPicture(HostWindow window, HostPicture* picture);

// --- the emulated interval timer, for hosts without ports ---------------------
// Channel 2 of the PC's interval timer and the speaker gate of port 0x61: it
// holds what the ports set, under a lock of its own, so a host's audio
// thread may read it while the tone thread writes.
void KobPit_Reset();
int KobPit_In(int port);
void KobPit_Out(int port, int value);
// The frequency the speaker sounds now, 0 when silent.
double KobPit_Frequency();

// --- the BMP decoder, for hosts that decode bitmaps at run time ---------------
enum { BMP_OK = 0 }; // the error codes are in platform/bmp_decode.h
// Decodes the bytes of a Windows BMP file into a buffer made by
// Host_CreatePixels (0x00BBGGRR, device rows from the top). Every length and
// offset is checked against the bytes given, so any input, however
// malformed, gives an error code and no buffer. Takes no lock.
int DecodeBmp(const unsigned char* bytes, size_t size, HostPixels* out);
