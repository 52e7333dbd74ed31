// Reading a recording back: its header, its inputs and its checkpoints, with
// the first line that is not as a recording writes it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/recording.h"
#include "game/game_state.h"

struct RecordedInput {
    long long passes;         // tick passes completed when it reached the game
    std::string kind;         // "keydown", "menu", "dialog-click", ...
    std::vector<int> numbers; // its numbers, in order ("options S N" included)
    int line;
};

struct RecordedCheck {
    long long passes;
    RecordingCheck check;
    bool end; // the checkpoint at the end, after every input
    int line;
};

struct RecordingFile {
    std::string host;
    int16_t speed = 1;
    int16_t soundOn = 0;
    int16_t bestScore[BEST_COUNT] = {};
    int16_t bestLevel[BEST_COUNT] = {};
    std::vector<RecordedInput> inputs;
    std::vector<RecordedCheck> checks; // the end last
};

struct RecordingError {
    int line = 0;
    std::string reason;
};

// Reads the whole text; false, with the line and what is wrong with it, for
// a file that is not a whole recording of this version (a truncated one has
// no end).
bool ParseRecording(const std::string& text, RecordingFile* file, RecordingError* error);

// The parts of two checkpoints that differ, by name, comma-separated.
std::string DifferingParts(const RecordingCheck& expected, const RecordingCheck& actual);
