// The main window itself: its playfield and menu bar, its size around them,
// and the window system's requests (close, exposure, a restore from
// minimised) turned into the game's messages. Its other jobs have files of
// their own: the keyboard focus (main_window_focus.cpp), the keys
// (main_window_keys.cpp), fullscreen and the menu bar there
// (main_window_fullscreen.cpp), where the frame stands
// (main_window_placement.cpp).
#include "hosts/qt/main_window.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QMenuBar>
#include <QMetaObject>
#include <QTimer>
#include <QWindow>
#include <QWindowStateChangeEvent>

#include "hosts/qt/delivery.h"
#include "hosts/qt/playfield.h"
#include "hosts/qt/window_handles.h"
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
    playfield_->installEventFilter(this);
    menuBar()->installEventFilter(this);
}

// The game never destroys its window while it runs; when the window does go,
// the game hears of it, as on the platform.
QtMainWindow::~QtMainWindow()
{
    QtDeliver(this, MSG_DESTROY, 0, 0);
}

QSize QtMainWindow::ClientSize() const
{
    return playfield_->WindowModeSize() + QSize(0, menuBar()->sizeHint().height());
}

void QtMainWindow::SetOuterSize(int, int)
{
    sized_ = true;
    FitPlayfield();
}

void QtMainWindow::FitPlayfield()
{
    if (!sized_ || fullscreen_)
        return;
    const QSize client = ClientSize();
    // Without a sizing border the user cannot change the size.
    if (styleFlags_ & 4) {
        setMinimumSize(0, 0);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        resize(client);
    } else {
        setFixedSize(client);
    }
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

void QtMainWindow::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::WindowStateChange) {
        const auto* change = static_cast<QWindowStateChangeEvent*>(event);
        if ((change->oldState() & Qt::WindowMinimized) && !(windowState() & Qt::WindowMinimized))
            PostPaint();
        if (windowState() & Qt::WindowMinimized)
            KeyboardLost();
        else
            NoteKeyboard();
    } else if (event->type() == QEvent::ActivationChange) {
        if (isActiveWindow())
            NoteKeyboard();
        else
            KeyboardLost();
    }
    QMainWindow::changeEvent(event);
}

bool QtMainWindow::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    // Fullscreen, the bar takes its room before Alt and a letter reach it: a
    // bar whose size changes while it opens a drop-down closes that again, and
    // keeps the keyboard with nothing shown.
    if (watched == playfield_ && type == QEvent::ShortcutOverride &&
        OpensAMenu(static_cast<const QKeyEvent*>(event)))
        RevealMenuBar();
    else if (watched == playfield_ && type == QEvent::FocusIn)
        NoteKeyboard();
    else if (watched == playfield_ && type == QEvent::FocusOut)
        KeyboardLost();
    else if (watched == menuBar() && type == QEvent::FocusIn) {
        KeyboardLost();
        RevealMenuBar();
    } else if (watched == menuBar() && type == QEvent::FocusOut)
        QTimer::singleShot(0, this, &QtMainWindow::HideMenuBarUnlessInUse);
    if (event->type() == QEvent::Expose && watched == windowHandle() &&
        windowHandle()->isExposed()) {
        FollowFrame();
        PostPaint();
    }
    return QMainWindow::eventFilter(watched, event);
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
