#include "app/pause.h"

#include <mutex>

#include "app/app.h"
#include "game/game_lock.h"
#include "platform/kob_listen.h"
#include "platform/kob_settings.h"

namespace {

bool focusLossPauses = true; // window thread

// Serialises working out the banner with showing it, so a banner worked out
// before a change can never be shown after the one worked out after it.
std::mutex bannerMutex;
const char* shownBanner = nullptr; // under bannerMutex

void SetPaused(bool paused)
{
    {
        GameLock lock(GameMutex());
        SetPlayPaused(paused);
    }
    UpdateBanner();
}

// The tick's observer: play may have started or a cannon been lost.
void AfterTick()
{
    UpdateBanner();
}

const KobListener listener = {.afterPass = AfterTick};
KobListenToken listening = 0;

} // namespace

void LoadPauseSetting()
{
    char text[8];
    Kob_ReadSetting(SETTINGS_PROGRAM, PAUSE_SETTING, "1", text, sizeof text);
    focusLossPauses = ParseDecimalSetting(text) != 0;
}

bool FocusLossPauses()
{
    return focusLossPauses;
}

void SetFocusLossPauses(bool pauses)
{
    focusLossPauses = pauses;
}

int OnPauseKey(int, KobPoint*)
{
    SetPaused(!PlayPaused());
    return 0;
}

int OnFocusLost(int, KobPoint*)
{
    if (focusLossPauses && !PlayPaused())
        SetPaused(true);
    return 0;
}

void EndPauseLocked()
{
    SetPlayPaused(false);
}

void UpdateBanner()
{
    std::lock_guard<std::mutex> banner(bannerMutex);
    const char* wanted = nullptr;
    int window = -1;
    {
        GameLock lock(GameMutex());
        window = game.mainWindow;
        if (PlayPaused())
            wanted = PAUSED_BANNER;
        else if (game.playState == PLAY_WAIT)
            wanted = WAITING_BANNER;
    }
    if (wanted == shownBanner)
        return;
    shownBanner = wanted;
    Kob_ShowBanner(window, wanted);
}

void StartBannerWatch()
{
    {
        std::lock_guard<std::mutex> banner(bannerMutex);
        shownBanner = nullptr;
    }
    listening = Kob_Listen(&listener);
}

void StopBannerWatch()
{
    Kob_StopListening(listening);
    listening = 0;
}
