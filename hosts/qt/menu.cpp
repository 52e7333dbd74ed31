#include "hosts/qt/menu.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QWidget>

#include "hosts/qt/delivery.h"
#include "platform/host.h"
#include "resources/ui_resources.h"

namespace {

void AddCommand(QAction* action, QWidget* window, int command)
{
    // Queued, so that the menu has closed before the command runs (a command
    // may open a modal dialog).
    QObject::connect(
        action, &QAction::triggered, window,
        [window, command] { QtDeliver(window, MSG_COMMAND, static_cast<uintptr_t>(command), 0); },
        Qt::QueuedConnection);
}

} // namespace

void QtBuildMainMenu(QMenuBar* bar, QWidget* window)
{
    QMenu* popup = nullptr;
    for (int i = 0; i < mainMenuCount; ++i) {
        const MenuEntry& entry = mainMenu[i];
        const QString text = QString::fromLatin1(entry.text ? entry.text : "");
        switch (entry.kind) {
        case MENU_POPUP:
            popup = bar->addMenu(text);
            break;
        case MENU_END_POPUP:
            popup = nullptr;
            break;
        case MENU_SEPARATOR:
            if (popup)
                popup->addSeparator();
            break;
        case MENU_ITEM: {
            // An item outside a drop-down is a command on the bar itself.
            QAction* action = popup ? popup->addAction(text) : bar->addAction(text);
            action->setData(entry.command);
            AddCommand(action, window, entry.command);
            break;
        }
        }
    }
}
