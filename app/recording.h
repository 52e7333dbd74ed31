// A recording of a game: the settings read at start, every window-thread
// input that reached the game, stamped with the tick passes completed when
// its handler took the game lock, and a checkpoint of the record every
// RECORDING_CHECK_EVERY passes and at the end. Text, one entry a line, so
// that a user can read it and a bug report can carry it.
#pragma once

#include <cstdint>
#include <string>

constexpr int RECORDING_VERSION = 1;
constexpr long long RECORDING_CHECK_EVERY = 100;
constexpr const char* RECORDING_MAGIC = "vorlax-recording";

// The parts of the record a checkpoint hashes, in this order; a replay that
// differs names the parts that do.
constexpr int RECORDING_PART_COUNT = 12;
extern const char* const RECORDING_PARTS[RECORDING_PART_COUNT];

struct RecordingCheck {
    uint64_t whole = 0; // every part's bytes, one after the other
    uint32_t parts[RECORDING_PART_COUNT] = {};
};

// The checkpoint of the record as it stands; the caller holds the game lock.
RecordingCheck TakeRecordingCheck();
// "HASH part=HASH ...", as a checkpoint line ends.
std::string FormatRecordingCheck(const RecordingCheck& check);

// Starts recording into the file, after the settings were read; on failure
// says so once (standard error and a box) and the game goes on unrecorded.
// `host` names the host in the header.
void StartRecording(const std::string& path, const char* host);
// Writes the end checkpoint and closes the file; nothing when not recording.
// Outside the game lock.
void StopRecording();
