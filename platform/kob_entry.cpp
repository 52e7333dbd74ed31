// The steps of the program's entry function, shared by every host's entry.
#include "../game/game_state.h"
#include "kob_settings.h"
#include "kob_surface.h"
#include "kob_thread.h"
#include "kob_tick_log.h"
#include "kob_window.h"
#include "../resources/ui_resources.h"

namespace {

bool MainWindowExists()
{
    const int slot = game.mainWindow;
    return Kob_SlotWindow(slot) != nullptr;
}

} // namespace

int Kob_RunProgram(void* instance)
{
    kobInstance = instance;
    Kob_DetectPlatform();
    Kob_ResetSurfaces();
    Kob_ResetWindows();
    Kob_StartTickLog();
    AppStart();
    // Without a main window nothing could ever end the loop.
    if (!MainWindowExists()) {
        Kob_MessageBox(-1, TEXT_NO_MAIN_WINDOW, 0, 0, 'E');
        return 1;
    }
    const int exitCode = Host_MessageLoop();
    AppExit();
    Kob_StopTickLog();
    return exitCode;
}
