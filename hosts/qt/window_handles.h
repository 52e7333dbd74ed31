// The one place where the Qt host turns a window handle into its widget and
// back. A handle is a number given out once, never the widget's address: a
// dialog made where an ended one lived gets a new number, so a handle kept
// past its dialog's end names nothing.
#pragma once

#include "platform/host.h"

class QWidget;

// What delivery needs to know of a host window.
struct QtWindowRecord {
    HostWindow handle = nullptr;
    int slot = -1;
    bool dialog = false;
    bool ended = false; // a dialog whose end was asked for: only its destroy message is left
};

// Gives the widget its handle, with its slot and kind (window thread). The
// widget's destruction forgets it.
HostWindow QtRegisterWindow(QWidget* widget, int slot, bool dialog);
// From now on the widget's handle names nothing (window thread).
void QtEndWindowHandle(QWidget* widget);
// The live widget a handle names, or null: unknown, ended or destroyed.
// Any thread.
QWidget* QtWidget(HostWindow window);
// A registered widget's handle, also once it ended; null for any other.
HostWindow QtHandle(QWidget* widget);
// The record of a registered widget; false for any other.
bool QtWindowRecordOf(QWidget* widget, QtWindowRecord* record);
