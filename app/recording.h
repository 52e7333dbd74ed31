// Making a recording of a game: the settings read at start, every
// window-thread input that reached the game, stamped with where the tick
// thread stood when its handler took the game lock, a checkpoint of the
// record every RECORDING_CHECK_EVERY passes and one at the end. The lines are
// described in app/recording_format.h.
#pragma once

#include <string>

// Starts recording into the file, after the settings were read; on failure
// says so once (standard error and a box) and the game goes on unrecorded.
// `host` names the host in the header.
void StartRecording(const std::string& path, const char* host);
// Writes the end checkpoint, where the game stands now, and closes the file;
// nothing when not recording. Outside the game lock.
void StopRecording();
// The recording so far, ended where the game stands now, as a whole
// recording that verifies; empty when not recording. The recording goes on.
// Outside the game lock.
std::string RecordingSoFar();
