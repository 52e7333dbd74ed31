#include "app/game_watch.h"

#include "app/recording.h"
#include "app/replay_player.h"
#include "game/game_lock.h"
#include "game/game_state.h"
#include "platform/kob_listen.h"
#include "platform/kob_window.h"

namespace {

// Under the game lock, on the tick thread.
bool wasOver = false;
bool overNow = false;

void OnPass(long long)
{
    const bool over = game.playState == PLAY_OVER;
    overNow = overNow || (over && !wasOver);
    wasOver = over;
}

// Outside the lock: the recording so far takes it.
void AfterPass()
{
    {
        GameLock lock(GameMutex());
        if (!overNow)
            return;
        overNow = false;
    }
    Kob_GameOver(game.mainWindow, RecordingSoFar());
}

const KobListener listener = {.passComplete = OnPass, .afterPass = AfterPass};
KobListenToken listening = 0;

} // namespace

void StartGameWatch()
{
    if (Replaying())
        return;
    wasOver = overNow = false;
    listening = Kob_Listen(&listener);
}

void StopGameWatch()
{
    Kob_StopListening(listening);
    listening = 0;
}

void GameBegins(int window)
{
    if (!Replaying())
        Kob_GameBegins(window);
}
