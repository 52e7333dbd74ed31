// Where the main window's frame stands: where the game asked, held against
// a window manager that frames and places the window some time after it is
// shown, until the user moves it.
#include <QMoveEvent>
#include <QTimer>
#include <QWindow>

#include "hosts/qt/main_window.h"

void QtMainWindow::SetOuterPosition(int x, int y)
{
    position_ = QPoint(x, y);
    positioned_ = true;
    move(position_);
}

void QtMainWindow::moveEvent(QMoveEvent* event)
{
    FollowFrame();
    QMainWindow::moveEvent(event);
}

// Fullscreen, the window manager places the window.
void QtMainWindow::FollowFrame()
{
    QWindow* native = windowHandle();
    if (!positioned_ || fullscreen_ || native == nullptr)
        return;
    // A frame the window manager adds late moves the client: the frame is put
    // back where the game asked, through the native window, since the
    // widget's own idea of its position may not have caught up.
    const QMargins margins = native->frameMargins();
    if (margins != followedMargins_ || native->framePosition() != position_) {
        followedMargins_ = margins;
        native->setFramePosition(position_);
    }
}

bool QtMainWindow::PlacementHeld() const
{
    const QWindow* native = windowHandle();
    if (native == nullptr || !native->isExposed())
        return false;
    if (native->frameMargins() != followedMargins_)
        return false; // a frame came or went since it was last followed
    return !positioned_ || fullscreen_ || native->framePosition() == position_;
}

void QtMainWindow::WatchFrameUntilPlaced()
{
    // Checks, not seconds: on a loaded machine the window manager may frame
    // the window long after it was shown. Held for HELD checks in a row, the
    // placement is done; a window manager that never lets it hold has its
    // way after MOST checks.
    constexpr int EVERY_MS = 100, HELD = 5, MOST = 300;
    heldChecks_ = 0;
    frameChecks_ = 0;
    auto* timer = new QTimer(this);
    connect(timer, &QTimer::timeout, this, [this, timer] {
        FollowFrame();
        heldChecks_ = PlacementHeld() ? heldChecks_ + 1 : 0;
        if (heldChecks_ < HELD && ++frameChecks_ < MOST)
            return;
        positioned_ = false; // from now on the user places the window
        timer->deleteLater();
    });
    timer->start(EVERY_MS);
}
