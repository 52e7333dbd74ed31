// The window services of host.h: creation, placement, showing the buffer.
#include <QGuiApplication>
#include <QMenuBar>
#include <QMetaObject>
#include <QScreen>

#include "hosts/qt/delivery.h"
#include "hosts/qt/icon.h"
#include "hosts/qt/main_window.h"
#include "hosts/qt/menu.h"
#include "hosts/qt/playfield.h"
#include "hosts/qt/scale.h"
#include "hosts/qt/score_client.h"
#include "platform/host.h"
#include "resources/ids.h"

namespace {

// Frame and menu bar around the playfield, before the window exists to say.
constexpr int EXTRA_WIDTH = 20, EXTRA_HEIGHT = 60;

// Nothing to scale for under the offscreen platform (tests): one to one.
// Elsewhere the factor counts physical pixels, so a game pixel is a whole
// block of them at any desktop scale.
int ChooseScale()
{
    if (QGuiApplication::platformName() == QLatin1String("offscreen"))
        return 1;
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr)
        return 1;
    const double ratio = screen->devicePixelRatio();
    const QSizeF area = QSizeF(screen->availableGeometry().size()) * ratio;
    return QtChoosePlayfieldScale(int(area.width()), int(area.height()), PLAYFIELD_WIDTH,
                                  PLAYFIELD_HEIGHT, int(EXTRA_WIDTH * ratio),
                                  int(EXTRA_HEIGHT * ratio));
}

QtMainWindow* MainWindowOf(HostWindow window)
{
    return dynamic_cast<QtMainWindow*>(QtWidget(window));
}

} // namespace

HostWindow Host_CreateWindow(int slot, const char* className, const char* title, int styleFlags,
                             int menuId, int iconId)
{
    if (QGuiApplication::instance() == nullptr)
        return nullptr;
    auto* window = new QtMainWindow(slot, styleFlags, ChooseScale());
    window->setObjectName(QString::fromLatin1(className ? className : ""));
    window->setWindowTitle(QString::fromLatin1(title ? title : ""));
    if (iconId == MAIN_RESOURCE_ID)
        window->setWindowIcon(QtProgramIcon());
    if (menuId == MAIN_RESOURCE_ID)
        QtBuildMainMenu(window->menuBar(), window);
    window->WatchMenus();
    window->resize(window->ClientSize());
    // The creation message comes before the window shows, so whatever it
    // posts is queued before the first repaint.
    QtDeliver(window, MSG_CREATE, 0, 0);
    window->WatchExposure();
    // Shown once what the creation message posted (the start, which places
    // the window) has run: a window manager then maps it where the game put
    // it. Placing a window that is already mapped races the window manager's
    // own placement, and a resize sent before a move is confirmed can carry
    // the old position back.
    QMetaObject::invokeMethod(
        window,
        [window] {
            window->show();
            window->Playfield()->setFocus();
        },
        Qt::QueuedConnection);
    return QtHandle(window);
}

int Host_MoveWindow(HostWindow window, int x, int y)
{
    if (QtMainWindow* main = MainWindowOf(window)) {
        main->SetOuterPosition(x, y);
        return 1;
    }
    QWidget* widget = QtWidget(window);
    if (widget == nullptr)
        return 0;
    widget->move(x, y); // the frame's top-left corner
    return 1;
}

int Host_SizeWindow(HostWindow window, int outerWidth, int outerHeight)
{
    QtMainWindow* main = MainWindowOf(window);
    if (main == nullptr) {
        if (QWidget* widget = QtWidget(window)) {
            widget->resize(outerWidth, outerHeight);
            return 1;
        }
        return 0;
    }
    main->SetOuterSize(outerWidth, outerHeight);
    return 1;
}

void Host_BeginPaint(HostWindow) {}
void Host_EndPaint(HostWindow) {}

intptr_t Host_DefaultWindowProc(HostWindow, unsigned, uintptr_t, intptr_t)
{
    return 0;
}

void Host_ShowPixels(HostWindow window, const HostPixels* pixels, int x, int y, int w, int h)
{
    // Called from any thread with the surface locked: the drawn part is
    // taken now, and shown by a repaint later.
    if (QtMainWindow* main = MainWindowOf(window))
        main->Playfield()->TakePixels(pixels, x, y, w, h);
}

// The score server's client, when the program has one (hosts/qt/score_client.h).
void Host_GameBegins(HostWindow window)
{
    QtScoreClientGameBegins(window);
}

void Host_GameOver(HostWindow window, const char* recording, size_t size)
{
    QtScoreClientGameOver(window, recording, size);
}

void Host_ShowBanner(HostWindow window, const char* text)
{
    // Over the shown picture only: the screen buffer never holds it.
    if (QtMainWindow* main = MainWindowOf(window))
        main->Playfield()->ShowBanner(text);
}
