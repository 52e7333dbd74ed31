// A record of the real pacing: when the environment variable VORLAX_TICK_LOG
// names a file, each tick's time, the speed and play state, and the tick
// thread's processor time are written to it (tools/pacing_report.py reads it).
#pragma once

// Opens the log and watches the ticks; does nothing when the variable is
// unset or empty, or the file cannot be created. Called before the tick
// thread starts.
void StartTickLog();
// Writes what is left and closes the log; later ticks are not recorded.
void StopTickLog();
