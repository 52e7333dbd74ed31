// A record of the real pacing, asked for with --tick-log FILE: each tick's
// time, the speed and play state, and the tick thread's processor time
// (tools/pacing_report.py reads it).
#pragma once

#include <string>

// Creates the log (app/safe_file.h: a regular file or a character device,
// never blocking) and starts listening to the passes; false, and `error` the
// whole text to show, when the file cannot be created or written, and then
// nothing is recorded. Called before the tick thread starts.
bool StartTickLog(const char* path, std::string* error);
// Stops listening, then writes what is left and closes the log;
// false, and `error` the text to show, when any of it could not be written
// (the first failure's reason; writing stopped there).
bool StopTickLog(std::string* error);
