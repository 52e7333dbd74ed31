// Whether the main window has the keyboard: the game hears MSG_KILLFOCUS once
// each time it goes (deactivated, minimised, a menu, a dialog or a message
// box), and the window notes when it is back.
#include <QApplication>

#include "hosts/qt/delivery.h"
#include "hosts/qt/main_window.h"
#include "hosts/qt/playfield.h"
#include "platform/host.h"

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
