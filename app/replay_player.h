// `--replay FILE` on the desktop: a recording played back in real time in the
// window, at its recorded speed and with its sound. The player's keys and
// menu commands do nothing meanwhile (Quit and the close button still work);
// at the end the game stays on its last frame and the title says whether the
// replay verified. Nothing is stored: the settings are the recording's.
#pragma once

#include <string>

#include "platform/kob_window.h"

// Reads the recording; false with "FILE:LINE: reason" when it cannot be
// played (the program then ends with the command line's error).
bool LoadReplay(const std::string& path, std::string* error);
bool Replaying();
// The recording's settings into the record, in place of the stored ones.
void ApplyReplaySettings();
// The main window's table while a replay plays.
const KobHandler* ReplayWindowTable(int16_t* rowCount);
// Hooks the tick; StopReplay lets it go again (the exit hook, first).
void StartReplay();
void StopReplay();
