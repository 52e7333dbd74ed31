// What the application provides: the layer's one call up into the shell,
// beside platform/host.h (what a host provides). The entry runs the start
// hook before the message loop and the exit hook after it; the shell
// (app/app_hooks.cpp) defines both. Nothing else of the layer calls the game
// or the shell, and the link_walls test holds it to that list.
#pragma once

// AppStart returns KOB_START_RUN for the program to run; anything else is the
// exit code of a program that ends at once (0 after printing its usage, say),
// with no message loop and no exit hook.
constexpr int KOB_START_RUN = -1;
int AppStart();
// Runs once: when the loop ends, or earlier when the session ends
// (Kob_EndSession), whichever comes first.
void AppExit();
