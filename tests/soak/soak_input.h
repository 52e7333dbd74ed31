// The soak's random window-thread input: a seeded generator that gives the
// same events on every machine, and the choice of the event after a tick.
#pragma once

#include <cstdint>

#include "game/game_state.h"
#include "hosts/virtual/events.h"

struct SoakRandom {
    uint64_t state;
};

void Soak_Seed(SoakRandom* random, uint64_t seed);
// A number in 0..bound-1 (bound > 0).
uint32_t Soak_Below(SoakRandom* random, uint32_t bound);

// After each tick: false when no event comes now; otherwise the event to
// deliver, its kind and arguments and its text as a script would name it.
// The record is read (under the game lock) only to choose how often a new
// game is asked for: often once a game is over, rarely during play.
bool Soak_NextEvent(SoakRandom* random, const GameState& record, VirtualEvent* event);
