// The main window's keys: those that work the window itself (fullscreen, the
// menu), which the game never hears, and every other one as the platform's
// key messages with its virtual-key code.
#include <QKeyEvent>

#include <functional>

#include "hosts/qt/delivery.h"
#include "hosts/qt/keys.h"
#include "hosts/qt/main_window.h"
#include "platform/host.h"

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
