// The checkpoint of a recording: hashes of the game record, part by part, as
// a recording writes them every RECORDING_CHECK_EVERY passes and at its end,
// and as a replay takes them again to compare.
#pragma once

#include <cstdint>
#include <string>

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
// The parts of two checkpoints that differ, by name, comma-separated; "the
// whole record" when only the whole hash does.
std::string DifferingParts(const RecordingCheck& expected, const RecordingCheck& actual);
// True when the whole hash and every part agree.
bool SameRecordingCheck(const RecordingCheck& a, const RecordingCheck& b);
