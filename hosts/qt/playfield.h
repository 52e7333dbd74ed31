// Shows a window's screen buffer, scaled by a whole factor of physical pixels
// without smoothing, and the banner over it.
#pragma once

#include <QImage>
#include <QRegion>
#include <QString>
#include <QTransform>
#include <QWidget>

#include <array>
#include <mutex>
#include <string>

#include "platform/host.h"

class QtPlayfield : public QWidget {
public:
    QtPlayfield(QWidget* parent, HostWindow window, int scale);

    // Something was drawn in that device rectangle of the screen buffer:
    // takes it into the shown picture and schedules the repaint of that part
    // alone. Called with the buffer's lock held, from any thread; never a
    // paint message for the game. Null pixels only schedule the repaint.
    void TakePixels(const HostPixels* pixels, int x, int y, int w, int h);
    // The banner over the picture (UTF-8, empty: none). Any thread: the text
    // is copied and the banner's part repainted on the window thread.
    void ShowBanner(const char* text);
    QString Banner() const { return banner_; }
    // A line of the host's own (the score server's news) at the top of the
    // picture, apart from the game's banner; empty: none. Window thread.
    void ShowNotice(const QString& text);
    QString Notice() const { return notice_; }

    // Physical pixels per game pixel in a window.
    int Scale() const { return scale_; }
    // Fullscreen: the picture at that factor, centred in the whole window on
    // black; off: back at the window's factor in the top-left corner.
    void SetFullscreen(bool on, int scale);
    int ShownScale() const { return fullscreen_ ? fullscreenScale_ : scale_; }
    // The widget's size (logical) that holds the picture exactly in a window.
    QSize WindowModeSize() const;
    // Where the picture shows in the widget (logical, rounded out).
    QRect PictureArea() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Painting happens in the physical pixels of the backing store, with the
    // widget's corner on a whole one, so every game pixel is a whole block.
    struct Placement {
        QTransform toLogical; // physical pixels of the widget to logical ones
        QPoint origin;        // the picture's top-left corner, physical
        int scale;
    };
    Placement Place() const;
    QSize PictureSize() const;
    void Take(const QRect& drawn);
    void RepaintTaken();
    void SetBanner(const QString& text);
    // The game's banner is centred on the picture, the notice at its top.
    enum class Line { BANNER, NOTICE };
    QRect LineArea(Line line) const; // logical
    void PaintLine(QPainter& painter, const Placement& place, Line line);
    // Before anything was shown: the buffer as it stands, copied under its lock.
    void PaintFromBuffer(QPainter& painter, const Placement& place);

    HostWindow window_;
    int scale_;
    int fullscreenScale_ = 1;
    bool fullscreen_ = false;
    QString banner_; // window thread
    // The text last asked for, handed over under a lock of ours: Qt's own
    // locks are invisible to the thread sanitizer.
    std::mutex bannerLock_;
    std::string bannerAsked_;
    QRect bannerArea_; // where it was last painted, logical
    QString notice_;   // window thread
    QRect noticeArea_; // logical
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
