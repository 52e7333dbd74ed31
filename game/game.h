// The game's operations. They act on `game` and return nothing unless told.
#pragma once

#include <cstdint>

#include "game/game_state.h"

struct KobPoint;

// Constant tables.
extern const int16_t fleetTemplate[FLEET_ROWS][FLEET_COLUMNS];
extern const int16_t tickDelayMs[3];
extern const int32_t marchNotes[4];
extern const int32_t saucerBonus[16];
extern const char gameOverBanner[12][31];
extern char bonusText[8];
extern int32_t tickThread;

// Wave set-up.
void NewGame();
void NewWave();
void SetStepPeriod();
void InitGameOverBanner();

// Playfield drawing.
void LoadSprites();
void ClearCells(int16_t surface, int16_t firstColumn, int16_t firstRow, int16_t columnSpan,
                int16_t rowSpan);
void DrawGround();
void DrawLives();
void DrawCannon();
void DrawFleet();
void DrawHud();
void BuildShields();
void CopyShields();
void RedrawPlayfield();

// Tick and cannon.
unsigned GameTick(void*);
int StartGameTick(int window);
int StopGameTick(int window);
// One tick's work for the current play state, without the sleep; the caller
// holds the game lock.
void TickWork();
// The delay of the current speed (a speed outside the table counts as Normal).
int TickDelay();
// A paused game's tick passes do nothing and are not counted. Set under the
// game lock on the window thread, which may read it without the lock.
void SetPlayPaused(bool paused);
bool PlayPaused();
// Where a cannon at x stands after a tick's step in `direction`.
int CannonAfterStep(int x, int direction);
int OnLeftKeyDown(int window, KobPoint* = nullptr);
int OnRightKeyDown(int window, KobPoint* = nullptr);
int OnLeftKeyUp(int window, KobPoint* = nullptr);
int OnRightKeyUp(int window, KobPoint* = nullptr);

// Fleet.
void StepFleet();
void EraseFleet();
void ShrinkFleetBounds(int16_t row, int16_t col);
// Whether a column holds a live invader within the live rows; a column
// outside the grid holds none.
bool ColumnLive(int column);
// The lowest such row of a column (the one nearest the cannon), or -1.
int LowestLiveRow(int column);

// Shot.
int FireShot(int window, KobPoint* = nullptr);
void StepShot();

// Bombs.
void StepBombs();
void CannonHit();

// Mystery ship.
void StepSaucer();
void SaucerHit();

// Adds points; the score stops at 32767 instead of wrapping.
void AddScore(int points);

// Loss and game over.
void StepDying();
void StepGameOver();
void InsertBestScore(int16_t score, int16_t level);

// A pause the current tick takes after its work, outside the game lock (the
// explosion's 100 ms). The tick thread takes it; tests may read and clear it.
void RequestTickPause(int milliseconds);
int TakeTickPause();

// The tick passes completed since the program started its tick: counted under
// the game lock at the end of each pass's work, so read under it the count is
// exact. The order of a window-thread operation among the passes is this count.
long long TickPasses();
void ResetTickPasses();
// Listeners (platform/kob_listen.h) hear of each pass's end under the game
// lock, of each sleep of the tick thread as it begins, and of what follows
// each pass outside the lock.

// Where the tick thread stands, to the ms: the passes completed, the sleeps it
// has begun since the last of them (the explosion's pause, the wait for the
// next tick; many while the game is paused) and the ms since the last of
// those began (0 when none has). Read under the game lock, it places a
// window-thread operation exactly: a replay in virtual time puts it at the
// same place again.
struct TickStamp {
    long long passes = 0;
    int sleeps = 0;
    long long ms = 0;
};
TickStamp CurrentTickStamp();
