// The per-user settings store: QSettings in its native format, with the
// registry's meaning (a value's data is kept byte for byte, NUL included),
// each save written as one whole new file.
#pragma once

#include <QString>

// The QSettings group of a registry key path: none for the program's own
// key, the rest of the path (backslashes as slashes) for any other.
QString QtSettingsGroup(const char* keyPath);
// The store's file (~/.config/Brenmoor/VRX.conf).
QString QtSettingsFileName();
// Whether the store's file can be read: missing, or a regular file within
// its limit (64 KiB). Otherwise false with the text to show, which names the
// file and why.
bool QtSettingsFileUsable(QString* error);
// Writes the values kept since the last commit as one new file renamed over
// the old one (the layer's commit, see Kob_SetSettingsCommit); on failure the
// old file is as it was and the last error names the system's reason.
int QtCommitSettings();
