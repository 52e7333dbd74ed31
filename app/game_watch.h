// Tells the host when a game begins (the first, each New) and when it is
// over, with the recording so far: what a score server's client needs.
// Nothing during a replay, which is no game of the player's.
#pragma once

// After the recording starts, and before the main window's start.
void StartGameWatch();
// Before the recording stops.
void StopGameWatch();
// The window thread's handlers of a game's start call it.
void GameBegins(int window);
