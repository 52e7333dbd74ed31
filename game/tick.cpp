// The game tick thread: a plain sleep, then one tick's work for the play
// state under the game lock. The direction keys only record the held key.
#include <atomic>

#include "game/game.h"
#include "game/game_lock.h"
#include "game/geometry.h"
#include "platform/kob_settings.h"
#include "platform/kob_thread.h"

const int16_t tickDelayMs[3] = {30, 20, 10};
// A slot number: -1 until the thread runs, since slot 0 may be another
// worker's and stopping "no thread" must not stop it.
int32_t tickThread = -1;

namespace {

constexpr int TICK_STACK = 4096;
constexpr int NORMAL_SPEED = 1;

// Written and taken under the game lock.
int pendingPause;
// Written under the game lock, on the window thread only.
bool playPaused = false;

void StepCannon(int direction)
{
    const int x = CannonAfterStep(game.cannonX, direction);
    if (x == game.cannonX)
        return;
    game.cannonX = static_cast<int16_t>(x);
    DrawCannon();
}

void MoveCannon()
{
    if (game.moveDir == MOVE_NONE)
        return;
    // moveDir is read at each test: a key event may change it between them.
    if (game.moveDir == MOVE_LEFT)
        StepCannon(MOVE_LEFT);
    if (game.moveDir == MOVE_RIGHT)
        StepCannon(MOVE_RIGHT);
}

void PlayTick()
{
    StepShot();
    if (game.stepTimer == 0) {
        // The picture switches before the step, so each step shows the other frame.
        game.animFrame = static_cast<int16_t>(1 - game.animFrame);
        StepFleet();
        DrawFleet();
    }
    game.stepTimer = static_cast<int16_t>(game.stepTimer + 1);
    StepSaucer();
    // A kill in this tick may have lowered the period below the count.
    if (game.stepTimer > game.stepPeriod)
        game.stepTimer = 0;
    StepBombs();
    MoveCannon();
}

} // namespace

int CannonAfterStep(int x, int direction)
{
    if (direction == MOVE_LEFT && x > CANNON_LEFT_BOUND)
        return x - CANNON_STEP;
    // Only the left edge is tested: the cannon may overhang the right side.
    if (direction == MOVE_RIGHT && x + CANNON_STEP < PLAYFIELD_WIDTH)
        return x + CANNON_STEP;
    return x;
}

int TickDelay()
{
    const int speed = game.speed;
    if (speed < 0 || speed > 2)
        return tickDelayMs[NORMAL_SPEED];
    return tickDelayMs[speed];
}

void TickWork()
{
    switch (game.playState) {
    case PLAY_WAIT:
        // Play starts here; the first movement comes with the next tick.
        if (game.moveDir != MOVE_NONE)
            game.playState = PLAY_RUN;
        break;
    case PLAY_RUN:
        PlayTick();
        break;
    case PLAY_DYING:
        StepDying();
        break;
    case PLAY_OVER:
        StepGameOver();
        break;
    default:
        break;
    }
}

void RequestTickPause(int milliseconds)
{
    pendingPause += milliseconds;
}

int TakeTickPause()
{
    const int pause = pendingPause;
    pendingPause = 0;
    return pause;
}

namespace {

std::atomic<long long> tickPasses{0};

} // namespace

void (*tickPassHook)(long long) = nullptr;

long long TickPasses()
{
    return tickPasses.load(std::memory_order_relaxed);
}

void ResetTickPasses()
{
    tickPasses.store(0, std::memory_order_relaxed);
}

unsigned GameTick(void*)
{
    for (;;) {
        int delay;
        {
            GameLock lock(GameMutex());
            delay = TickDelay();
        }
        // The sleep is outside the lock, so the window never waits for it.
        Kob_Sleep(delay);
        if (Kob_StopRequested())
            return 0;
        int pause;
        {
            GameLock lock(GameMutex());
            // A paused game stands still: no work, no pass counted, nobody
            // told, so its record and every count wait for the resume.
            if (playPaused)
                continue;
            TickWork();
            pause = TakeTickPause();
            const long long passes = tickPasses.fetch_add(1, std::memory_order_relaxed) + 1;
            if (tickPassHook != nullptr)
                tickPassHook(passes);
        }
        if (pause > 0)
            Kob_Sleep(pause);
        NotifyTickObservers();
        if (pause > 0 && Kob_StopRequested())
            return 0;
    }
}

void SetPlayPaused(bool paused)
{
    playPaused = paused;
}

bool PlayPaused()
{
    return playPaused;
}

int StartGameTick(int window)
{
    tickThread = -1;
    const int result = Kob_StartThread(&tickThread, TICK_STACK, GameTick, nullptr);
    if (result != 0)
        Kob_MessageBox(window, TEXT_TICK_THREAD_FAILED, result, 0, 'E');
    return result;
}

int StopGameTick(int)
{
    return Kob_StopThread(tickThread);
}

int OnLeftKeyDown(int, KobPoint*)
{
    GameLock lock(GameMutex());
    game.moveDir = MOVE_LEFT;
    return 0;
}

int OnRightKeyDown(int, KobPoint*)
{
    GameLock lock(GameMutex());
    game.moveDir = MOVE_RIGHT;
    return 0;
}

int OnLeftKeyUp(int, KobPoint*)
{
    GameLock lock(GameMutex());
    if (game.moveDir == MOVE_LEFT)
        game.moveDir = MOVE_NONE;
    return 0;
}

int OnRightKeyUp(int, KobPoint*)
{
    GameLock lock(GameMutex());
    if (game.moveDir == MOVE_RIGHT)
        game.moveDir = MOVE_NONE;
    return 0;
}
