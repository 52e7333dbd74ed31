// What the Qt host's files share: a host window is a QWidget (the main window
// or a dialog) known by its handle, and every message for it goes through one
// delivery function to the general window or dialog procedure.
#pragma once

#include <cstdint>

#include "hosts/qt/window_handles.h"
#include "platform/host.h"

class QWidget;

// Hands a message to the widget's general procedure at once (window thread).
// An ended dialog hears nothing but its destroy message.
intptr_t QtDeliver(QWidget* widget, unsigned message, uintptr_t first, intptr_t second);
// Queues a message for the window thread; safe from any thread. False when
// the handle names no live window.
bool QtPost(HostWindow window, unsigned message, uintptr_t first, intptr_t second);
// Starts the sound output once (silent when there is no audio device).
void QtStartSound();
