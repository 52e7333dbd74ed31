// Shows a window's screen buffer, scaled by a whole factor without smoothing.
#pragma once

#include <QWidget>

#include <atomic>

#include "platform/host.h"

class QtPlayfield : public QWidget {
public:
    QtPlayfield(QWidget* parent, HostWindow window, int scale);

    // Schedules a repaint from the buffer; safe from any thread, and never a
    // paint message for the game.
    void ScheduleShow();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    HostWindow window_;
    int scale_;
    HostPicture frame_; // the buffer's copy, taken under its lock at each repaint
    std::atomic<bool> showPending_{false};
};
