// Reading a recording back: its header, its inputs and its checkpoints. The
// reader takes only what a host writes, byte for byte (app/recording_format.h),
// and otherwise names the first line that is not so, before anything runs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/recording_check.h"
#include "app/recording_format.h"
#include "game/game_state.h"

// Where an entry came (TickStamp). Version 1 had the passes alone: sleeps
// and ms are 0 there.
struct RecordedStamp {
    long long passes = 0;
    int sleeps = 0;
    long long ms = 0;
};

struct RecordedInput {
    RecordedStamp at;
    std::string kind;         // "keydown", "menu", "dialog-click", "session", ...
    std::vector<int> numbers; // its numbers, in order ("options S N" included)
    std::string session;      // a session line's id
    int line = 0;
};

struct RecordedCheck {
    RecordedStamp at; // a checkpoint's is its pass alone
    RecordingCheck check;
    bool end = false; // the checkpoint at the end, after every input
    int line = 0;
};

struct RecordingFile {
    int version = RECORDING_VERSION;
    std::string host;
    int16_t speed = 1;
    int16_t soundOn = 0;
    int16_t bestScore[BEST_COUNT] = {};
    int16_t bestLevel[BEST_COUNT] = {};
    std::vector<RecordedInput> inputs;
    std::vector<RecordedCheck> checks; // the end last
    long long bytes = 0;               // the file's size and XXH3-64 of its bytes
    uint64_t hash = 0;
};

struct RecordingError {
    int line = 0; // 0: the file as a whole (it cannot be read, or is too large)
    std::string reason;
};

// Reads the recording in the file, as it streams and never more than
// RECORDING_MAX_BYTES of it; a path that is not a regular file is refused
// without being opened for reading.
bool ReadRecording(const std::string& path, RecordingFile* file, RecordingError* error);
// The same reader over text in memory.
bool ParseRecording(const std::string& text, RecordingFile* file, RecordingError* error);
// "FILE:LINE: reason", or "FILE: reason" for the file as a whole.
std::string DescribeRecordingError(const std::string& path, const RecordingError& error);
