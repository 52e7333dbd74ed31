// The vorlax-sim script: one event a line, `MS EVENT [ARGS]`, times never
// going back, `#` starting a comment.
#pragma once

#include <string>
#include <vector>

#include "hosts/virtual/events.h"

struct SimScriptError {
    int line = 0; // 1-based
    std::string reason;
};

// Parses a whole script. A bad line gives false, its number and why; the
// events are then left as they were.
bool SimScript_Parse(const std::string& text, std::vector<VirtualEvent>* events,
                     SimScriptError* error);
