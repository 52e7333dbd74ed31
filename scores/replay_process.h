// vorlax-sim run as a child of its own on one recording, so that a hostile
// recording can take down nothing but that child: its own process group, a
// cap on processor time, address space and file size, a wall-clock time-out
// and a bounded read of what it prints.
#pragma once

#include <string>

struct ReplayLimits {
    int cpuSeconds = 10;
    long long addressSpaceBytes = 1LL << 30;
    long long fileSizeBytes = 0; // the replay writes no file
    int wallMs = 20000;
    size_t outputBytes = 64 * 1024;
};

struct ReplayOutcome {
    bool started = false; // false: the program could not be run (startError says why)
    std::string startError;
    bool exited = false; // exited of itself, with exitStatus
    int exitStatus = -1;
    int signal = 0;             // the signal that ended it, if one did
    bool timedOut = false;      // killed at the wall-clock limit
    bool outputTooLong = false; // killed for printing past its limit
    std::string output;         // standard output
    std::string errors;         // the start of standard error, for the log
};

ReplayOutcome ScoresRunReplay(const std::string& simProgram, const std::string& recordingPath,
                              const ReplayLimits& limits);
