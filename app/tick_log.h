// A record of the real pacing, asked for with --tick-log FILE: each tick's
// time, the speed and play state, and the tick thread's processor time
// (tools/pacing_report.py reads it).
#pragma once

// Creates the log and adds its tick observer; false when the file cannot be
// created (or no observer can be added), and then nothing is recorded.
// Called before the tick thread starts.
bool StartTickLog(const char* path);
// Takes the observer away, then writes what is left and closes the log.
void StopTickLog();
