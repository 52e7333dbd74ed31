// Per-user settings store and message boxes.
#pragma once

#include "platform/host.h"

int Kob_WriteSetting(const char* subkey, const char* name, const char* value);
int Kob_ReadSetting(const char* subkey, const char* name, const char* defaultText, char* buffer,
                    int size);
// The end of a save: the host's commit, where it has one, writes the values
// written since as one whole. 0 done (or nothing to do), 2 when the commit
// failed, which the system-error box then shows.
int Kob_CommitSettings();
void Kob_ShowSystemError();
int Kob_MessageBox(int window, int stringId, int argument1, int argument2, char kind);
// The same box around a text of the program's own rather than a string
// resource (the command line's errors, which the resources do not hold).
int Kob_TextBox(int window, const char* text, char kind);
int Kob_LoadText(int stringId, char* buffer, int size);
