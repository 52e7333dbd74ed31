// vorlax-sim --replay: a recording played back in virtual time, each input
// delivered on the window thread where it reached the game when it was
// played (after the same pass, in the same sleep of the tick thread, at the
// same ms into it), and every checkpoint compared with the record as the
// replay has it then. The run ends at the recording's end line.
#pragma once

#include <string>
#include <vector>

#include "hosts/virtual/events.h"

// Reads the recording; false with "FILE:LINE: reason" for one that cannot be
// replayed (nothing is run then).
bool SimReplay_Load(const std::string& path, std::string* error);
// The recording's settings into the store, the inputs that came before the
// tick's first sleep as the script, and no end time: the end line ends it.
void SimReplay_Prepare(std::vector<VirtualEvent>* script, long long* untilMs);
// After each tick pass's observers, on the tick thread.
void SimReplay_AfterTick();
// True once the replay reached its end (or a difference): nothing after is
// part of the game replayed, and the trace has no more tick lines.
bool SimReplay_Ended();
// After each delivered event, on the window thread; true for the replay's
// own marks, which are no inputs of the game's.
bool SimReplay_AfterEvent(const VirtualEvent& event);
// Prints the verdict, one line or one JSON object, and gives the exit
// status: 0 verified, 1 differs.
int SimReplay_Finish(bool json);
// The JSON summary of the file SimReplay_Load refused (exit status 2).
void SimReplay_PrintRefusal(const std::string& path);
