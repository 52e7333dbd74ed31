// The simulator's input: the events of a script, delivered by the window
// thread's message loop at their virtual times, and the events the built-in
// player adds as it goes.
#pragma once

#include <string>
#include <vector>

#include "platform/host.h"

enum VirtualEventKind {
    VIRTUAL_EVENT_KEYDOWN, // first: virtual-key code
    VIRTUAL_EVENT_KEYUP,   // first: virtual-key code
    VIRTUAL_EVENT_PAINT,
    VIRTUAL_EVENT_MENU,    // first: command id
    VIRTUAL_EVENT_OPTIONS, // first: speed 0..2, second: sound 0..1
    VIRTUAL_EVENT_CLOSE,
    // The main window loses the keyboard, as to another program's window;
    // the simulator's own dialogs take none.
    VIRTUAL_EVENT_FOCUS_OUT,
    // A replay's dialogs, answered at the tick their answer was recorded at:
    VIRTUAL_EVENT_OPEN,         // first: command id; the dialog it opens stays up
    VIRTUAL_EVENT_DIALOG_OK,    // the dialog up: speed and sound checked (-1: as
    VIRTUAL_EVENT_DIALOG_CLOSE, //   they are), then OK clicked or its close request
    // Reaches no window: only the observer hears of it, at its time (a
    // replay's marks of where it stands).
    VIRTUAL_EVENT_MARK,
    // A score server's session for the game, as a host that asked one for it
    // notes it: `argument` is its id.
    VIRTUAL_EVENT_SESSION,
};

struct VirtualEvent {
    long long ms = 0;
    VirtualEventKind kind = VIRTUAL_EVENT_PAINT;
    int first = 0;
    int second = 0;
    std::string text;     // the event's words, as the trace shows them
    std::string argument; // a session's id
    int line = 0;         // script line, 0 for the built-in player's events
};

// The script the message loop delivers, in order, and the time at which the
// run ends as if a quit arrived then (after that ms's events, before any
// thread due then). A negative end: the run ends when the script is used up.
void VirtualEvents_SetScript(const std::vector<VirtualEvent>& events, long long endMs);
// An event to deliver now, before the next script event (the built-in player;
// any thread may call it).
void VirtualEvents_Inject(const VirtualEvent& event);
// An event to deliver at its own `ms`, as a script's is (ahead of any thread
// due then), after the script's events of that ms and those scheduled before
// it; a time already past is taken as now. Any thread.
void VirtualEvents_Schedule(const VirtualEvent& event);
// Forgets the script, the injected events and the end time.
void VirtualEvents_Reset();

// Called on the window thread after each delivered event.
extern void (*virtualEventObserver)(const VirtualEvent& event);
