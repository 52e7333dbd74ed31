// What the Qt host's files share: a host window is a QWidget (the main window
// or a dialog) carrying its slot, and every message for it goes through one
// delivery function to the general window or dialog procedure.
#pragma once

#include <cstdint>

#include "platform/host.h"

class QWidget;

// The one place where the Qt host turns a window handle into its widget and back.
inline QWidget* QtWidget(HostWindow window)
{
    return reinterpret_cast<QWidget*>(window);
}
inline HostWindow QtHandle(QWidget* widget)
{
    return reinterpret_cast<HostWindow>(widget);
}

// Records the slot and kind on the widget, so that delivery knows the procedure.
void QtMarkHostWindow(QWidget* widget, int slot, bool dialog);
// Hands a message to the widget's general procedure at once (window thread).
intptr_t QtDeliver(QWidget* widget, unsigned message, uintptr_t first, intptr_t second);
// Queues a message for the window thread; safe from any thread.
bool QtPost(QWidget* widget, unsigned message, uintptr_t first, intptr_t second);
// Starts the sound output once (silent when there is no audio device).
void QtStartSound();
