// The main window's event table and the handlers of its window and menu
// events; the key rows belong to the game.
#include "app/app.h"
#include "app/game_watch.h"

#include "app/pause.h"
#include "game/game.h"
#include "game/game_lock.h"
#include "platform/kob_surface.h"
#include "platform/kob_tone.h"

// A paused game takes no key but the pause keys (a key-up still lets go,
// so no key is held after the resume).
const KobHandler mainWindowTable[18] = {
    {KOB_EV_CREATE, 0, OnCreate},
    {KOB_EV_START, 0, OnStart},
    {KOB_EV_MENU, CMD_NEW, OnNew},
    {KOB_EV_MENU, CMD_ABOUT, OnAbout},
    {KOB_EV_MENU, CMD_OPTIONS, OnOptions},
    {KOB_EV_MENU, CMD_QUIT, OnQuit},
    {KOB_EV_MENU, CMD_BEST_OF, OnBestOf},
    {KOB_EV_PAINT, 0, OnPaint},
    {KOB_EV_CLOSE, 0, OnQuit},
    {KOB_EV_KEYDOWN, KOB_KEY_LEFT, UnlessPaused<OnLeftKeyDown>},
    {KOB_EV_KEYDOWN, KOB_KEY_RIGHT, UnlessPaused<OnRightKeyDown>},
    {KOB_EV_KEYUP, KOB_KEY_LEFT, OnLeftKeyUp},
    {KOB_EV_KEYUP, KOB_KEY_RIGHT, OnRightKeyUp},
    {KOB_EV_KEYDOWN, KEY_CODE_SPACE, UnlessPaused<FireShot>}, // keeps its virtual-key code
    {KOB_EV_DESTROY, 0, OnDestroy},
    {KOB_EV_KEYDOWN, KEY_CODE_P, OnPauseKey},
    {KOB_EV_KEYDOWN, KEY_CODE_PAUSE, OnPauseKey},
    {KOB_EV_FOCUSLOST, 0, OnFocusLost},
};

int OnCreate(int window, KobPoint*)
{
    // The game is set up once the loop runs, before any other event.
    Kob_PostEvent(window, KOB_EV_START);
    return 0;
}

namespace {

// The start message is the application's own, but any program can post it:
// only the first one of a run starts the game.
bool gameStarted = false;

} // namespace

void ArmGameStart()
{
    gameStarted = false;
}

int OnStart(int window, KobPoint*)
{
    if (gameStarted)
        return 0;
    gameStarted = true;
    Kob_MoveWindow(game.mainWindow, 20, 20);
    Kob_SetDrawWindow(game.mainWindow);
    {
        GameLock lock(GameMutex());
        int result = Kob_OpenWindowSurface(&game.screenSurface, PLAYFIELD_WIDTH, PLAYFIELD_HEIGHT);
        if (result != 0)
            return result;
        result = Kob_CreateSurface(game.screenSurface, &game.shieldSurface, PLAYFIELD_WIDTH,
                                   PLAYFIELD_HEIGHT);
        if (result != 0)
            return result;
        result = Kob_InitSpriteSheet(game.screenSurface, &game.sheetSurface, PLAYFIELD_WIDTH,
                                     PLAYFIELD_HEIGHT);
        if (result != 0)
            return result;
        LoadSprites();
        NewGame();
        // The first game runs at once, without waiting for a direction key.
        game.playState = PLAY_RUN;
    }
    // Outside the lock: a failed start shows a modal box.
    StartTones(window);
    GameBegins(window);
    StartGameTick(window);
    return 0;
}

int OnNew(int window, KobPoint*)
{
    {
        GameLock lock(GameMutex());
        NewGame();
        EndPauseLocked();
    }
    UpdateBanner();
    GameBegins(window);
    return 0;
}

int OnOptions(int window, KobPoint*)
{
    OpenOptionsDialog(window);
    return 0;
}

int OnBestOf(int window, KobPoint*)
{
    OpenBestDialog(window);
    return 0;
}

int OnAbout(int window, KobPoint*)
{
    OpenAboutDialog(window);
    return 0;
}

int OnQuit(int window, KobPoint*)
{
    // A dialog that is up ends through its own close request first, so that
    // Options keeps what it shows. Nothing is destroyed: the loop ends and the
    // exit hook runs.
    Kob_CloseOpenDialogs();
    Kob_Quit(window);
    return 0;
}

int OnPaint(int window, KobPoint*)
{
    Kob_BeginPaint(window);
    // Paused, the picture is shown as it stands: a redraw steps the bombs.
    if (!PlayPaused()) {
        GameLock lock(GameMutex());
        RedrawPlayfield();
    }
    Kob_EndPaint(window);
    return 0;
}

int OnDestroy(int window, KobPoint*)
{
    // Joins the tick thread, which takes the game lock: not held here.
    StopGameTick(window);
    GameLock lock(GameMutex());
    Kob_FreeSurface(game.screenSurface);
    Kob_FreeSurface(game.sheetSurface);
    Kob_FreeSurface(game.shieldSurface);
    return 0;
}
