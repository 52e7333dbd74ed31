#include "hosts/qt/main_window.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QMetaObject>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <functional>

#include "hosts/qt/delivery.h"
#include "hosts/qt/keys.h"
#include "hosts/qt/playfield.h"
#include "hosts/qt/scale.h"
#include "platform/host.h"
#include "resources/ids.h"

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

void QtMainWindow::WatchMenus()
{
    for (QMenu* menu : menuBar()->findChildren<QMenu*>()) {
        connect(menu, &QMenu::aboutToShow, this, &QtMainWindow::KeyboardLost);
        // Moving to the next drop-down hides one before the other shows.
        connect(menu, &QMenu::aboutToHide, this,
                [this] { QTimer::singleShot(0, this, &QtMainWindow::MenusClosed); });
    }
}

void QtMainWindow::KeyboardLost()
{
    if (!hasKeyboard_)
        return;
    hasKeyboard_ = false;
    // The layer lets go of the keys still held, then the game may pause.
    QtDeliver(this, MSG_KILLFOCUS, 0, 0);
}

void QtMainWindow::NoteKeyboard()
{
    if (isActiveWindow() && !(windowState() & Qt::WindowMinimized) && playfield_->hasFocus() &&
        QApplication::activePopupWidget() == nullptr)
        hasKeyboard_ = true;
}

void QtMainWindowLosesKeyboard(QWidget* owner)
{
    for (QWidget* w = owner; w != nullptr; w = w->parentWidget()) {
        if (auto* main = dynamic_cast<QtMainWindow*>(w->window())) {
            main->KeyboardLost();
            return;
        }
        w = w->window();
    }
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* main = dynamic_cast<QtMainWindow*>(top))
            main->KeyboardLost();
}

void QtMainWindow::SetFullscreen(bool on)
{
    if (on == fullscreen_)
        return;
    fullscreen_ = on;
    if (on) {
        const QScreen* shown = screen();
        const double ratio = shown != nullptr ? shown->devicePixelRatio() : 1.0;
        const QSize physical = shown != nullptr ? shown->geometry().size() * ratio : size();
        playfield_->SetFullscreen(true, QtFullscreenScale(physical.width(), physical.height(),
                                                          PLAYFIELD_WIDTH, PLAYFIELD_HEIGHT));
        menuBar()->setMaximumHeight(0);
        windowedAt_ = windowHandle() != nullptr ? windowHandle()->framePosition() : pos();
        setMinimumSize(0, 0);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        showFullScreen();
    } else {
        playfield_->SetFullscreen(false, 1);
        menuBar()->setMaximumHeight(QWIDGETSIZE_MAX);
        showNormal();
        FitPlayfield();
        // Back where it was once the window manager framed it again.
        SetOuterPosition(windowedAt_.x(), windowedAt_.y());
        WatchFrameUntilPlaced();
    }
}

void QtMainWindow::RevealMenuBar()
{
    if (!fullscreen_ || menuBar()->maximumHeight() > 0)
        return;
    menuBar()->setMaximumHeight(QWIDGETSIZE_MAX);
    if (layout() != nullptr)
        layout()->activate();
}

void QtMainWindow::HideMenuBarUnlessInUse()
{
    if (!fullscreen_ || QApplication::activePopupWidget() != nullptr ||
        menuBar()->activeAction() != nullptr || menuBar()->hasFocus())
        return;
    menuBar()->setMaximumHeight(0);
    playfield_->setFocus();
}

// Escape in a drop-down leaves Qt's bar holding the keyboard, an item
// highlighted, until a second Escape: fullscreen, that Escape would not leave
// fullscreen, and an Alt and letter after it would open nothing. One Escape
// closes the menu, as one key opened it, and the game has the keyboard again
// (the bar leaves its keyboard mode as it loses the focus).
void QtMainWindow::MenusClosed()
{
    if (QApplication::activePopupWidget() != nullptr)
        return; // moved on to the next drop-down
    if (menuBar()->hasFocus())
        playfield_->setFocus();
    HideMenuBarUnlessInUse();
}

bool QtMainWindow::OpensAMenu(const QKeyEvent* event) const
{
    if (!(event->modifiers() & Qt::AltModifier))
        return false;
    const QKeySequence pressed(QKeyCombination(event->modifiers(), Qt::Key(event->key())));
    for (const QAction* action : menuBar()->actions())
        if (action->menu() != nullptr && QKeySequence::mnemonic(action->text()) == pressed)
            return true;
    return false;
}

void QtMainWindow::OpenMenu()
{
    RevealMenuBar();
    const QList<QAction*> actions = menuBar()->actions();
    if (!actions.isEmpty())
        menuBar()->setActiveAction(actions.front());
}

bool QtMainWindow::HostKeyPressed(const QKeyEvent* event)
{
    const int key = event->key();
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    std::function<void()> action;
    if (key == Qt::Key_F11 || (enter && (event->modifiers() & Qt::AltModifier)))
        action = [this] { SetFullscreen(!fullscreen_); };
    else if (key == Qt::Key_Escape && fullscreen_)
        action = [this] { SetFullscreen(false); };
    else if (key == Qt::Key_F10)
        action = [this] { OpenMenu(); };
    else if (key == Qt::Key_Alt)
        action = [] {}; // the menu bar's own: Alt alone takes it to the menus
    else
        return false;
    bool noted = false;
    for (int& down : hostKeysDown_)
        noted = noted || down == key;
    for (int& down : hostKeysDown_)
        if (!noted && down == 0) {
            down = key;
            noted = true;
        }
    // A held key's repeats change nothing more.
    if (!event->isAutoRepeat())
        action();
    return true;
}

bool QtMainWindow::HostKeyReleased(const QKeyEvent* event)
{
    for (int& down : hostKeysDown_)
        if (down != 0 && down == event->key()) {
            down = 0;
            return true;
        }
    return false;
}

// The game decides whether to close: the request becomes a message.
void QtMainWindow::closeEvent(QCloseEvent* event)
{
    event->ignore();
    QtDeliver(this, MSG_CLOSE, 0, 0);
}

void QtMainWindow::keyPressEvent(QKeyEvent* event)
{
    if (HostKeyPressed(event))
        return;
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
    if (event->isAutoRepeat() || HostKeyReleased(event))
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
