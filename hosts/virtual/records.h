// What the virtual-time host was asked to show or sound, kept for tests and
// for the vorlax-sim program, and the answers it gives back.
#pragma once

#include <string>
#include <vector>

#include "platform/host.h"

// --- sound -----------------------------------------------------------------
struct SimBeepRecord {
    long long ms; // virtual time when the tone began
    int frequency;
    int duration;
};

struct SimPortRecord {
    long long ms;
    int port;
    int value;
    bool write; // false: a read, value is what it returned
};

std::vector<SimBeepRecord> SimBeeps();
std::vector<SimPortRecord> SimPortAccesses();
// Forgets the tones and port accesses and resets the emulated timer.
void SimResetSound();

// --- message boxes -----------------------------------------------------------
struct SimMessageBoxRecord {
    std::string text;
    std::string caption;
    unsigned style;
    HostWindow owner;
};

std::vector<SimMessageBoxRecord> SimMessageBoxes();
std::vector<unsigned> SimMessageBeeps();
// The button the next boxes answer, one each, in order; then the default.
void SimQueueMessageBoxAnswer(int button);
// The answer when none is queued (HOST_IDOK unless set).
void SimSetDefaultMessageBoxAnswer(int button);
// The text Host_LastErrorText gives.
void SimSetLastErrorText(const char* text);
// Forgets boxes and beeps, queued answers; default answer IDOK, the default
// last-error text.
void SimResetMessageBoxes();
