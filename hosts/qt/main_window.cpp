#include "hosts/qt/main_window.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QMenuBar>
#include <QMetaObject>
#include <QTimer>
#include <QWindow>

#include "hosts/qt/delivery.h"
#include "hosts/qt/keys.h"
#include "hosts/qt/playfield.h"
#include "platform/host.h"

QtMainWindow::QtMainWindow(int slot, int styleFlags, int scale)
    : playfield_(nullptr), styleFlags_(styleFlags), scale_(scale < 1 ? 1 : scale)
{
    Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                            Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (styleFlags & 1)
        flags |= Qt::WindowMaximizeButtonHint;
    if (styleFlags & 2)
        flags |= Qt::WindowMinimizeButtonHint;
    setWindowFlags(flags);
    const HostWindow handle = QtRegisterWindow(this, slot, false);
    // The menu belongs to the window, as on the platform, not to a desktop's
    // global menu bar.
    menuBar()->setNativeMenuBar(false);
    playfield_ = new QtPlayfield(this, handle, scale_);
    setCentralWidget(playfield_);
}

// The game never destroys its window while it runs; when the window does go,
// the game hears of it, as on the platform.
QtMainWindow::~QtMainWindow()
{
    QtDeliver(this, MSG_DESTROY, 0, 0);
}

void QtMainWindow::SetOuterSize(int outerWidth, int outerHeight)
{
    frameExtra_ = FrameExtra();
    const int frameWidth = frameExtra_.width();
    const int frameHeight = frameExtra_.height();
    outerSize_ = QSize(outerWidth, outerHeight);
    const int menuHeight = menuBar()->sizeHint().height();
    int width = outerWidth - frameWidth;
    int height = outerHeight - frameHeight - menuHeight;
    if (width < 1)
        width = 1;
    if (height < 1)
        height = 1;
    const QSize client(width * scale_, height * scale_ + menuHeight);
    // Without a sizing border the user cannot change the size.
    if (styleFlags_ & 4) {
        setMinimumSize(0, 0);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        resize(client);
    } else {
        setFixedSize(client);
    }
}

void QtMainWindow::SetOuterPosition(int x, int y)
{
    position_ = QPoint(x, y);
    positioned_ = true;
    move(position_);
}

void QtMainWindow::WatchExposure()
{
    winId(); // makes the native window, so that its events can be watched
    if (QWindow* native = windowHandle())
        native->installEventFilter(this);
    WatchFrameUntilPlaced();
}

// The game decides whether to close: the request becomes a message.
void QtMainWindow::closeEvent(QCloseEvent* event)
{
    event->ignore();
    QtDeliver(this, MSG_CLOSE, 0, 0);
}

void QtMainWindow::keyPressEvent(QKeyEvent* event)
{
    const int key = QtVirtualKey(event->key(), (event->modifiers() & Qt::KeypadModifier) != 0);
    if (key == 0) {
        QMainWindow::keyPressEvent(event);
        return;
    }
    // A held key repeats as further key-downs, as on the platform.
    QtDeliver(this, MSG_KEYDOWN, static_cast<uintptr_t>(key), 0);
}

void QtMainWindow::keyReleaseEvent(QKeyEvent* event)
{
    // X11 sends a release before each auto-repeated press: the key is still down.
    if (event->isAutoRepeat())
        return;
    const int key = QtVirtualKey(event->key(), (event->modifiers() & Qt::KeypadModifier) != 0);
    if (key == 0) {
        QMainWindow::keyReleaseEvent(event);
        return;
    }
    QtDeliver(this, MSG_KEYUP, static_cast<uintptr_t>(key), 0);
}

void QtMainWindow::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::WindowStateChange) {
        const auto* change = static_cast<QWindowStateChangeEvent*>(event);
        if ((change->oldState() & Qt::WindowMinimized) && !(windowState() & Qt::WindowMinimized))
            PostPaint();
    }
    QMainWindow::changeEvent(event);
}

bool QtMainWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Expose && watched == windowHandle() &&
        windowHandle()->isExposed()) {
        FollowFrame();
        PostPaint();
    }
    return QMainWindow::eventFilter(watched, event);
}

void QtMainWindow::moveEvent(QMoveEvent* event)
{
    FollowFrame();
    QMainWindow::moveEvent(event);
}

// The native window's margins, asked afresh: the widget's own frame
// geometry is only brought up to date by a move or resize event.
QSize QtMainWindow::FrameExtra() const
{
    const QWindow* native = windowHandle();
    if (native == nullptr)
        return QSize(0, 0);
    const QMargins margins = native->frameMargins();
    return QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
}

void QtMainWindow::FollowFrame()
{
    if (!outerSize_.isEmpty() && FrameExtra() != frameExtra_)
        SetOuterSize(outerSize_.width(), outerSize_.height());
    const QWindow* native = windowHandle();
    if (positioned_ && native != nullptr && native->framePosition() != position_)
        move(position_);
}

bool QtMainWindow::PlacementHeld() const
{
    const QWindow* native = windowHandle();
    if (native == nullptr || !native->isExposed())
        return false;
    if (!outerSize_.isEmpty() && FrameExtra() != frameExtra_)
        return false;
    return !positioned_ || native->framePosition() == position_;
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

// Only the window system's own requests to repaint become paint messages;
// like the platform's, they wait behind what is queued and merge into one.
void QtMainWindow::PostPaint()
{
    if (paintPending_.exchange(true))
        return;
    QMetaObject::invokeMethod(
        this,
        [this] {
            paintPending_.store(false);
            QtDeliver(this, MSG_PAINT, 0, 0);
        },
        Qt::QueuedConnection);
}
