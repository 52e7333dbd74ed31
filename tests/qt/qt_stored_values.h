// The Qt program's stored values as its tests set and read them: the user's
// own store, where the program keeps them.
#pragma once

#include <QByteArray>

// The value's bytes, empty when there is none.
QByteArray QtStoredBytes(const char* name);
// Stores the bytes, or removes the value for empty bytes.
void QtStore(const char* name, const QByteArray& bytes);
