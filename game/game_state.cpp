/*
 * Zeroes the one game record and lends the platform layer addresses inside it.
 */
#include "game/game_state.h"

#include <cstring>

#include "platform/kob_tone.h"
#include "platform/kob_window.h"

GameState game;

void ResetGameState()
{
    // The memset below stops before soundOn, so the atomics are cleared by their own stores.
    game.soundOn = 0;
    game.toneWrite = 0;
    game.toneRead = 0;
    // Everything before the atomics is plain data.
    std::memset(static_cast<void*>(&game), 0, offsetof(GameState, soundOn));
    BindGameToLayer();
}

void BindGameToLayer()
{
    Kob_BindToneRing(&game.soundOn, &game.toneWrite, &game.toneRead);
    Kob_BindMainWindow(&game.mainWindow);
}
