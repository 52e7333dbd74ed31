// Setting up a game and a wave, and the marching pace.
#include <algorithm>

#include "game/game.h"
#include "game/geometry.h"
#include "game/sprites.h"

const int16_t fleetTemplate[FLEET_ROWS][FLEET_COLUMNS] = {
    {405, 405, 405, 405, 405, 405, 405, 405},
    {409, 409, 409, 409, 409, 409, 409, 409},
    {407, 407, 407, 407, 407, 407, 407, 407},
    {411, 411, 411, 411, 411, 411, 411, 411},
};

namespace {
constexpr int16_t START_RELOAD = 20;
constexpr int16_t MIN_RELOAD = 4;
constexpr int16_t RELOAD_STEP = 4;
constexpr int16_t BANNER_WIDTH = 24; // length of the banner's first row
} // namespace

void NewGame()
{
    game.score = 0;
    game.lives = 3;
    game.level = 1;
    game.playState = PLAY_WAIT;
    game.bombReload = START_RELOAD;
    NewWave();
    InitGameOverBanner();
}

void NewWave()
{
    game.cannonX = 100;
    game.fleetX = 50;
    game.fleetY = static_cast<int16_t>(356 - CELL_HEIGHT * std::min<int>(game.level, 5));
    game.animFrame = 0;
    game.stepTimer = 0;
    game.colFirst = 0;
    game.rowFirst = 0;
    game.colLast = FLEET_COLUMNS - 1;
    game.rowLast = FLEET_ROWS - 1;
    game.aliveCount = FLEET_ROWS * FLEET_COLUMNS;
    game.fleetDir = MOVE_RIGHT;
    SetStepPeriod();
    // The cannon stops until the next key-down, even with a key still held.
    game.moveDir = MOVE_NONE;
    for (int r = 0; r < FLEET_ROWS; ++r)
        for (int k = 0; k < FLEET_COLUMNS; ++k)
            game.grid[r][k] = fleetTemplate[r][k];
    game.shotY = NO_SHOT;
    game.shotsFired = 0;
    game.saucerPeriod = 800;
    game.saucerTimer = 1;
    game.saucerX = -1;
    game.saucerState = SAUCER_IDLE;
    if (game.bombReload - RELOAD_STEP > MIN_RELOAD)
        game.bombReload = static_cast<int16_t>(game.bombReload - RELOAD_STEP);
    else
        game.bombReload = MIN_RELOAD;
    // The bombs become ready one tick apart; x and y stay where they were.
    for (int i = 0; i < BOMB_COUNT; ++i)
        game.bombs[i].countdown = static_cast<int16_t>(game.stepPeriod - i);
    BuildShields();
    RedrawPlayfield();
}

void SetStepPeriod()
{
    game.stepPeriod = static_cast<int16_t>(game.aliveCount - 1);
}

void InitGameOverBanner()
{
    game.bannerColumns = 1;
    game.bannerWidth = BANNER_WIDTH;
}
