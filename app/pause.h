// The pause around the game: P and the Pause key toggle it, and a window that
// loses the keyboard pauses the game unless the player turned that off. A
// paused game stands still; the host says so in a banner over the picture,
// as it says when play waits for a direction key.
#pragma once

#include "game/game.h"
#include "platform/kob_window.h"

constexpr const char* PAUSE_SETTING = "PauseOnFocusLoss"; // "0": focus loss only releases keys
constexpr const char* PAUSED_BANNER = "Paused - press P to play on";
constexpr const char* WAITING_BANNER = "Press \u2190 or \u2192 to play";

// Reads the player's choice; the start hook calls it with the other settings.
void LoadPauseSetting();
// Whether losing the keyboard pauses the game (a replay sets it as recorded).
bool FocusLossPauses();
void SetFocusLossPauses(bool pauses);

// The main window's rows.
int OnPauseKey(int window, KobPoint* = nullptr);
int OnFocusLost(int window, KobPoint* = nullptr);
// Ends a pause (a new game starts unpaused); the caller holds the game lock.
void EndPauseLocked();

// A row's handler that does nothing while the game is paused.
template <KobHandlerFn handler>
int UnlessPaused(int window, KobPoint* point)
{
    return PlayPaused() ? 0 : handler(window, point);
}

// Shows the banner the game's state asks for, if it is not shown already.
// Outside the game lock; the tick's observer and the window thread call it.
void UpdateBanner();
// Watches the tick passes for the banner; the start and exit hooks call them.
void StartBannerWatch();
void StopBannerWatch();
