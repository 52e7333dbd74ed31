// The one game record and the codes it uses.
#pragma once

#include <atomic>
#include <cstdint>

enum { PLAY_WAIT = 0, PLAY_RUN = 1, PLAY_DYING = 2, PLAY_OVER = 3 };
enum { MOVE_NONE = -1, MOVE_LEFT = 1, MOVE_RIGHT = 2 };
constexpr int16_t NO_SHOT = -1; // shotY while no shot flies
enum {
    SAUCER_IDLE = 0,
    SAUCER_FLYING = 1,
    SAUCER_HIT = 2,
    SAUCER_CLEAR = 3,
    SAUCER_SCORE = 4,
};

constexpr int FLEET_ROWS = 4;
constexpr int FLEET_COLUMNS = 8;
constexpr int BOMB_COUNT = 4;
constexpr int BEST_COUNT = 3;

struct Bomb {
    int16_t x;
    int16_t y;
    int16_t countdown; // 0: falling; > 0: steps left before it drops
};

struct GameState {
    int32_t marchNote;
    int16_t grid[FLEET_ROWS][FLEET_COLUMNS];
    int32_t mainWindow;
    int16_t screenSurface;
    int16_t sheetSurface;
    int16_t shieldSurface;
    int16_t cannonX;
    int16_t fleetX;
    int16_t fleetY;
    int16_t animFrame;
    int16_t stepTimer;
    int16_t stepPeriod;
    int16_t moveDir;
    int16_t colFirst;
    int16_t rowFirst;
    int16_t colLast;
    int16_t rowLast;
    int16_t aliveCount;
    int16_t fleetDir;
    int16_t shotX;
    int16_t shotY;
    int16_t score;
    int16_t lives;
    int16_t level;
    int16_t bombReload;
    Bomb bombs[BOMB_COUNT];
    int16_t playState;
    int16_t blastFrame;
    int16_t bannerColumns;
    int16_t bannerWidth;
    int16_t saucerTimer;
    int16_t saucerPeriod;
    int16_t saucerX;
    int16_t saucerState;
    int16_t shotsFired;
    int16_t bestScore[BEST_COUNT];
    int16_t bestLevel[BEST_COUNT];
    int16_t speed;
    // Read by the tone thread without the game lock.
    std::atomic<int16_t> soundOn;
    std::atomic<int16_t> toneWrite;
    std::atomic<int16_t> toneRead;
};

extern GameState game;

// Every field back to its program-load value (all zero).
void ResetGameState();
// Hands the layer the fields of the record it reads itself: the tone ring's
// indices and the sound option (read by the tone thread without the game
// lock) and the main window's slot. The start hook calls it before anything
// else; ResetGameState does too.
void BindGameToLayer();
