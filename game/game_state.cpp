#include "game_state.h"

#include <cstring>

GameState game;

void ResetGameState() {
    game.soundOn = 0;
    game.toneWrite = 0;
    game.toneRead = 0;
    // Everything before the atomics is plain data.
    std::memset(static_cast<void*>(&game), 0, offsetof(GameState, soundOn));
}
