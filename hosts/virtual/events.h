// The simulator's input: the events of a script, delivered by the window
// thread's message loop at their virtual times, and the events the built-in
// player adds as it goes.
#pragma once

#include <string>
#include <vector>

#include "platform/host.h"

enum SimEventKind {
    SIM_EVENT_KEYDOWN, // first: virtual-key code
    SIM_EVENT_KEYUP,   // first: virtual-key code
    SIM_EVENT_PAINT,
    SIM_EVENT_MENU,    // first: command id
    SIM_EVENT_OPTIONS, // first: speed 0..2, second: sound 0..1
    SIM_EVENT_CLOSE,
};

struct SimEvent {
    long long ms = 0;
    SimEventKind kind = SIM_EVENT_PAINT;
    int first = 0;
    int second = 0;
    std::string text; // the event's words, as the trace shows them
    int line = 0;     // script line, 0 for the built-in player's events
};

// The script the message loop delivers, in order, and the time at which the
// run ends as if a quit arrived then (after that ms's events, before any
// thread due then). A negative end: the run ends when the script is used up.
void SimEvents_SetScript(const std::vector<SimEvent>& events, long long endMs);
// An event to deliver now, before the next script event (the built-in player;
// any thread may call it).
void SimEvents_Inject(const SimEvent& event);
// Forgets the script, the injected events and the end time.
void SimEvents_Reset();

// Called on the window thread after each delivered event.
extern void (*simEventObserver)(const SimEvent& event);
