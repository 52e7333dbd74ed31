// The properties of the game record that hold at every moment another thread
// can see it: after each tick and after each window event.
#pragma once

#include <string>

#include "game/game_state.h"

// True when the record keeps every property; otherwise false, with the
// first broken one and the values that break it in `fault`.
bool Soak_CheckRecord(const GameState& record, std::string* fault);
