// An emulated channel 2 of the PC's interval timer and the speaker gate of
// port 0x61, for hosts without real ports: it holds what the ports set, and a
// host reads it to make the square wave. What a host calls of it is in
// platform/host.h; the whole state is for the layer and its tests.
#pragma once

#include <cstdint>

#include "platform/host.h"

struct KobPitState {
    uint8_t port61;   // bit 0 timer gate, bit 1 speaker data
    uint8_t mode;     // channel 2 mode from the last command
    uint16_t divisor; // channel 2 count
    bool speakerOn() const { return (port61 & 3) == 3; }
};

constexpr int KOB_PIT_CLOCK_HZ = 1193181;

KobPitState KobPit_State();
