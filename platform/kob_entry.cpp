// The steps of the program's entry function, shared by every host's entry.
#include "platform/application.h"
#include "platform/kob_command_line.h"
#include "platform/kob_settings.h"
#include "platform/kob_surface.h"
#include "platform/kob_thread.h"
#include "platform/kob_window.h"
#include "resources/ui_resources.h"

namespace {

const int32_t* mainWindowSlot = nullptr;
// Set once the exit hook has run: an ended session and the end of the loop
// both lead there, and the settings are saved once.
bool exitHookRan = false;
// The entry's own arguments, which outlive the program's run.
std::span<const char* const> commandLine;
const char* programName = "vorlax";

const char* BaseName(const char* path)
{
    const char* name = path;
    for (const char* c = path; *c != '\0'; ++c) {
        if (*c == '/' || *c == '\\')
            name = c + 1;
    }
    return *name != '\0' ? name : "vorlax";
}

bool MainWindowExists()
{
    return mainWindowSlot != nullptr && Kob_SlotWindow(*mainWindowSlot) != nullptr;
}

void RunExitHookOnce()
{
    if (exitHookRan)
        return;
    exitHookRan = true;
    AppExit();
}

} // namespace

void Kob_BindMainWindow(const int32_t* slot)
{
    mainWindowSlot = slot;
}

std::span<const char* const> Kob_CommandLine()
{
    return commandLine;
}

const char* Kob_ProgramName()
{
    return programName;
}

const char* Kob_HostName()
{
    return Host_Name();
}

void Kob_EndSession()
{
    // What a dialog that is up holds (the Options choices) is taken through
    // its close request before the exit hook saves.
    Kob_CloseOpenDialogs();
    RunExitHookOnce();
    Host_PostQuit(0);
}

int Kob_RunProgram(HostInstance instance, int argc, const char* const* argv)
{
    exitHookRan = false;
    kobInstance = instance;
    programName = argc > 0 && argv != nullptr && argv[0] != nullptr ? BaseName(argv[0]) : "vorlax";
    commandLine = argc > 1 && argv != nullptr
                      ? std::span<const char* const>(argv + 1, static_cast<size_t>(argc - 1))
                      : std::span<const char* const>();
    Kob_DetectPlatform();
    Kob_ResetSurfaces();
    Kob_ResetWindows();
    const int startCode = AppStart();
    if (startCode != KOB_START_RUN)
        return startCode;
    // Without a main window nothing could ever end the loop.
    if (!MainWindowExists()) {
        Kob_MessageBox(-1, TEXT_NO_MAIN_WINDOW, 0, 0, 'E');
        return 1;
    }
    const int exitCode = Host_MessageLoop();
    RunExitHookOnce();
    return exitCode;
}
