// Shows a window's screen buffer, scaled by a whole factor without smoothing.
#pragma once

#include <QImage>
#include <QRegion>
#include <QWidget>

#include <array>
#include <mutex>

#include "platform/host.h"

class QtPlayfield : public QWidget {
public:
    QtPlayfield(QWidget* parent, HostWindow window, int scale);

    // Something was drawn in that device rectangle of the screen buffer:
    // takes it into the shown picture and schedules the repaint of that part
    // alone. Called with the buffer's lock held, from any thread; never a
    // paint message for the game. Null pixels only schedule the repaint.
    void TakePixels(const HostPixels* pixels, int x, int y, int w, int h);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void Take(const QRect& drawn);
    void RepaintTaken();
    // Before anything was shown: the buffer as it stands, copied under its lock.
    void PaintFromBuffer(QPainter& painter);

    HostWindow window_;
    int scale_;
    // The buffer's pixels as last shown, in the backing store's own format,
    // so a repaint copies them as they are; written with the buffer's lock
    // held, so in the buffer's order. Null until the first show.
    std::mutex pictureLock_;
    QImage picture_;
    const uint32_t* mirrored_ = nullptr; // the buffer that picture_ follows
    static constexpr int MOST_TAKEN = 8;
    std::array<QRect, MOST_TAKEN> taken_; // device pixels taken since the last repaint
    int takenCount_ = 0;
    bool repaintPending_ = false;
    HostPicture frame_; // PaintFromBuffer's copy
};
