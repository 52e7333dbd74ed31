// The start and exit hooks the entry function runs around its message loop.
#include "app/app.h"

#include "app/command_line.h"
#include "app/game_watch.h"
#include "app/pause.h"
#include "app/recording.h"
#include "app/replay_player.h"
#include "app/tick_log.h"
#include "game/game.h"
#include "game/game_state.h"
#include "platform/application.h"
#include "platform/kob_command_line.h"
#include "platform/kob_settings.h"
#include "platform/kob_surface.h"
#include "platform/kob_thread.h"
#include "platform/kob_tone.h"
#include "resources/ui_resources.h"

namespace {

constexpr const char* MAIN_WINDOW_TITLE = "Vorlax 2.0";
constexpr const char* REPLAY_TITLE = "Vorlax 2.0 - replay";
constexpr int MAIN_WINDOW_FLAGS = 2; // a minimise box, fixed size

} // namespace

int AppStart()
{
    AppOptions options;
    std::string error;
    if (!ParseCommandLine(Kob_CommandLine(), &options, &error))
        return ReportCommandLineError(error);
    if (options.help) {
        ShowUsage();
        return 0;
    }
    if (options.version) {
        ShowVersion();
        return 0;
    }
    std::string replayError;
    if (!options.replay.empty() && !LoadReplay(options.replay, &replayError))
        return ReportCommandLineError(replayError);
    if (!options.tickLog.empty() && !StartTickLog(options.tickLog.c_str(), &error))
        return ReportCommandLineError(error);
    BindGameToLayer();
    ArmGameStart();
    SetPlayPaused(false); // no thread runs yet: a start is never paused
    ResetTickPasses();
    LoadBestScores();
    LoadOptions();
    LoadPauseSetting();
    if (Replaying())
        ApplyReplaySettings();
    if (!options.record.empty())
        StartRecording(options.record, Kob_HostName());
    StartGameWatch();
    Kob_ResetSurfaces();
    Kob_WarmUpRandom();
    int16_t rowCount = sizeof mainWindowTable / sizeof mainWindowTable[0];
    const KobHandler* rows = Replaying() ? ReplayWindowTable(&rowCount) : mainWindowTable;
    Kob_RegisterWindow(MAIN_RESOURCE_ID, rowCount, rows, 0);
    // No worker thread exists yet: the record is written without the lock.
    int slot = -1;
    Kob_CreateWindow(MAIN_RESOURCE_ID, MAIN_WINDOW_TITLE, &slot, MAIN_WINDOW_FLAGS);
    game.mainWindow = slot;
    Kob_SizeWindow(game.mainWindow, MAIN_WINDOW_OUTER_WIDTH, MAIN_WINDOW_OUTER_HEIGHT);
    if (Replaying()) {
        Kob_SetWindowTitle(game.mainWindow, REPLAY_TITLE);
        StartReplay();
    }
    StartBannerWatch();
    return KOB_START_RUN;
}

void AppExit()
{
    std::string error;
    // The recording ends where the game was left: what the exit does after
    // (the tick going on while the tones stop, the stored table merged in)
    // is no play of the player's, and a replay need not make it again.
    StopGameWatch();
    StopRecording();
    // A replay's settings are the recording's: nothing is stored.
    const bool replayed = Replaying();
    StopBannerWatch();
    StopReplay();
    // Waits for the tone thread, so the game lock must not be held here.
    StopTones(game.mainWindow);
    if (!replayed) {
        SaveOptions();
        SaveBestScores();
        // One whole save, where the store can take it so.
        Kob_CommitSettings();
    }
    if (!StopTickLog(&error))
        ReportProblem(error);
}
