// The start and exit hooks the entry function runs around its message loop.
#include "app/app.h"

#include "app/tick_log.h"
#include "game/game_state.h"
#include "platform/kob_surface.h"
#include "platform/kob_thread.h"
#include "platform/kob_tone.h"
#include "resources/ui_resources.h"

namespace {

constexpr const char* MAIN_WINDOW_TITLE = "Vorlax 2.0";
constexpr int MAIN_WINDOW_FLAGS = 2; // a minimise box, fixed size
constexpr int MAIN_WINDOW_WIDTH = 500;
constexpr int MAIN_WINDOW_HEIGHT = 440;

} // namespace

int AppStart()
{
    BindGameToLayer();
    StartTickLog();
    LoadBestScores();
    LoadOptions();
    Kob_ResetSurfaces();
    Kob_WarmUpRandom();
    constexpr int16_t rowCount = sizeof mainWindowTable / sizeof mainWindowTable[0];
    Kob_RegisterWindow(MAIN_RESOURCE_ID, rowCount, mainWindowTable, 0);
    // No worker thread exists yet: the record is written without the lock.
    int slot = -1;
    Kob_CreateWindow(MAIN_RESOURCE_ID, MAIN_WINDOW_TITLE, &slot, MAIN_WINDOW_FLAGS);
    game.mainWindow = slot;
    return Kob_SizeWindow(game.mainWindow, MAIN_WINDOW_WIDTH, MAIN_WINDOW_HEIGHT);
}

void AppExit()
{
    // Waits for the tone thread, so the game lock must not be held here.
    StopTones(game.mainWindow);
    SaveOptions();
    SaveBestScores();
    StopTickLog();
}
