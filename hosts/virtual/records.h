// What the virtual-time host was asked to show or sound, kept for tests and
// for the vorlax-sim program, and the answers it gives back.
#pragma once

#include <string>
#include <vector>

#include "platform/host.h"

// --- sound -----------------------------------------------------------------
struct VirtualBeepRecord {
    long long ms; // virtual time when the tone began
    int frequency;
    int duration;
};

struct VirtualPortRecord {
    long long ms;
    int port;
    int value;
    bool write; // false: a read, value is what it returned
};

std::vector<VirtualBeepRecord> VirtualBeeps();
std::vector<VirtualPortRecord> VirtualPortAccesses();
// Forgets the tones and port accesses and resets the emulated timer.
void VirtualResetSound();

// --- pixels shown --------------------------------------------------------------
struct VirtualShowRecord {
    HostWindow window;
    int x, y, w, h; // the device rectangle the layer said changed
};

// Forgets the shows kept and keeps those that follow, or none.
void VirtualKeepShows(bool keep);
// The Host_ShowPixels calls kept, in order.
std::vector<VirtualShowRecord> VirtualShows();

// --- message boxes -----------------------------------------------------------
struct VirtualMessageBoxRecord {
    std::string text;
    std::string caption;
    unsigned style;
    HostWindow owner;
};

std::vector<VirtualMessageBoxRecord> VirtualMessageBoxes();
std::vector<unsigned> VirtualMessageBeeps();
// The button the next boxes answer, one each, in order; then the default.
void VirtualQueueMessageBoxAnswer(int button);
// The answer when none is queued (HOST_IDOK unless set).
void VirtualSetDefaultMessageBoxAnswer(int button);
// The text Host_LastErrorText gives.
void VirtualSetLastErrorText(const char* text);
// Forgets boxes and beeps, queued answers; default answer IDOK, the default
// last-error text.
void VirtualResetMessageBoxes();
