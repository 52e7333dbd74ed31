// The text of the calling thread's last failure in this host.
#pragma once

#include <QString>

void QtSetLastErrorText(const QString& text);
