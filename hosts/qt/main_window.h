// The top-level window of a slot: menu bar, playfield, keys, close button
// and the window system's repaint requests, all turned into messages.
#pragma once

#include <QMainWindow>

#include <atomic>

class QtPlayfield;

class QtMainWindow : public QMainWindow {
public:
    QtMainWindow(int slot, int styleFlags, int scale);
    ~QtMainWindow() override;

    QtPlayfield* Playfield() const { return playfield_; }
    int Scale() const { return scale_; }
    // Outer size as the platform means it (frame and menu bar included); the
    // playfield part grows by the scale.
    void SetOuterSize(int outerWidth, int outerHeight);
    // The frame's top-left corner on the screen.
    void SetOuterPosition(int x, int y);
    // Watches the native window for exposure (call before it is shown).
    void WatchExposure();

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    void PostPaint();
    // A window manager frames and places the window some time after it is
    // shown, and Qt learns the frame's size later still without telling the
    // widget: the outer size and position asked for are checked, and applied
    // again, until the shown window has held them for a few checks in a row.
    void FollowFrame();
    bool PlacementHeld() const;
    QSize FrameExtra() const;
    void WatchFrameUntilPlaced();

    QtPlayfield* playfield_;
    int styleFlags_;
    int scale_;
    QSize outerSize_;  // as last asked for; empty until then
    QSize frameExtra_; // the frame's width and height when it was applied
    QPoint position_;  // as last asked for
    bool positioned_ = false;
    int heldChecks_ = 0;
    int frameChecks_ = 0;
    std::atomic<bool> paintPending_{false};
};
