// The steps of the program's entry function, shared by every host's entry.
#include "platform/kob_settings.h"
#include "platform/kob_surface.h"
#include "platform/kob_thread.h"
#include "platform/kob_window.h"
#include "resources/ui_resources.h"

namespace {

const int32_t* mainWindowSlot = nullptr;

bool MainWindowExists()
{
    return mainWindowSlot != nullptr && Kob_SlotWindow(*mainWindowSlot) != nullptr;
}

} // namespace

void Kob_BindMainWindow(const int32_t* slot)
{
    mainWindowSlot = slot;
}

int Kob_RunProgram(void* instance)
{
    kobInstance = instance;
    Kob_DetectPlatform();
    Kob_ResetSurfaces();
    Kob_ResetWindows();
    AppStart();
    // Without a main window nothing could ever end the loop.
    if (!MainWindowExists()) {
        Kob_MessageBox(-1, TEXT_NO_MAIN_WINDOW, 0, 0, 'E');
        return 1;
    }
    const int exitCode = Host_MessageLoop();
    AppExit();
    return exitCode;
}
