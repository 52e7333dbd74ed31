// The `--settings` file of vorlax-sim: read at start within its limit, and
// written at the end as one whole (a new file renamed over the old one), so a
// failed or cut-short save leaves the old file as it was.
#pragma once

#include "hosts/virtual/settings.h"

// Loads the file at `path` into the store: a missing file is an empty store;
// false (and the store unchanged) when it cannot be read, is not a regular
// file, is longer than SETTINGS_LIMIT_BYTES or is malformed (error.line then
// names the line).
bool SimSettings_Load(const char* path, VirtualSettingsError* error);
// Writes the store to `path` whole; false, and `reason` set, when it cannot.
bool SimSettings_Save(const char* path, std::string* reason);
