// The main window fullscreen (the playfield at the largest whole factor,
// centred on black) and its menu bar there, which takes no room except while
// it is in use; the drop-downs' keyboard, which goes back to the game once
// they close.
#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include "hosts/qt/main_window.h"
#include "hosts/qt/playfield.h"
#include "hosts/qt/scale.h"
#include "resources/ids.h"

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

void QtMainWindow::WatchMenus()
{
    for (QMenu* menu : menuBar()->findChildren<QMenu*>()) {
        connect(menu, &QMenu::aboutToShow, this, &QtMainWindow::KeyboardLost);
        // Moving to the next drop-down hides one before the other shows.
        connect(menu, &QMenu::aboutToHide, this,
                [this] { QTimer::singleShot(0, this, &QtMainWindow::MenusClosed); });
    }
}
