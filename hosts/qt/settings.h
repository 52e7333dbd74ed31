// The per-user settings store: QSettings in its native format, with the
// registry's meaning (a value's data is kept byte for byte, NUL included).
#pragma once

#include <QString>

// The QSettings group of a registry key path: none for the program's own
// key, the rest of the path (backslashes as slashes) for any other.
QString QtSettingsGroup(const char* keyPath);
