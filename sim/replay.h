// vorlax-sim --replay: a recording played back in virtual time, each input
// delivered on the window thread after the tick pass it was stamped with, and
// every checkpoint compared with the record as the replay has it then.
#pragma once

#include <string>
#include <vector>

#include "hosts/virtual/events.h"

// Reads the recording; false with "LINE: reason" for one that cannot be
// replayed (nothing is run then).
bool SimReplay_Load(const std::string& text, std::string* error);
// The recording's settings into the store, and the inputs that came before
// the first tick as the script (with the end of the run as a bound only).
void SimReplay_Prepare(std::vector<VirtualEvent>* script, long long* untilMs);
// After each tick pass, on the tick thread: the inputs of that pass.
void SimReplay_AfterTick();
// After each delivered event, on the window thread; true for the replay's
// own mark of its end, which is no input of the game's.
bool SimReplay_AfterEvent(const VirtualEvent& event);
// Prints the verdict line and gives the exit status: 0 verified, 1 differs.
int SimReplay_Finish();
