// Per-user settings store and message boxes.
#pragma once

#include "platform/host.h"

int Kob_WriteSetting(const char* subkey, const char* name, const char* value);
int Kob_ReadSetting(const char* subkey, const char* name, const char* defaultText, char* buffer,
                    int size);
void Kob_ShowSystemError();
int Kob_MessageBox(int window, int stringId, int argument1, int argument2, char kind);
int Kob_LoadText(int stringId, char* buffer, int size);
