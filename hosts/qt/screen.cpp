// Showing a window's screen buffer and the banner over it: both go to the
// main window's playfield (playfield.cpp), which repaints on the window
// thread.
#include "hosts/qt/main_window.h"
#include "hosts/qt/playfield.h"
#include "hosts/qt/window_handles.h"
#include "platform/host.h"

namespace {

QtMainWindow* MainWindowOf(HostWindow window)
{
    return dynamic_cast<QtMainWindow*>(QtWidget(window));
}

} // namespace

void Host_ShowPixels(HostWindow window, const HostPixels* pixels, int x, int y, int w, int h)
{
    // Called from any thread with the surface locked: the drawn part is
    // taken now, and shown by a repaint later.
    if (QtMainWindow* main = MainWindowOf(window))
        main->Playfield()->TakePixels(pixels, x, y, w, h);
}

void Host_ShowBanner(HostWindow window, const char* text)
{
    // Over the shown picture only: the screen buffer never holds it.
    if (QtMainWindow* main = MainWindowOf(window))
        main->Playfield()->ShowBanner(text);
}
