// A built-in player for vorlax-sim: every few ticks it looks at the game and
// presses the keys a player would, through the window's own key events.
#pragma once

// Forgets what it was doing (a new run).
void SimAutopilot_Reset();
// Called after each tick on the tick thread.
void SimAutopilot_AfterTick();
