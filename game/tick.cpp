// The game tick thread: a plain sleep, then one tick's work for the play
// state under the game lock. The direction keys only record the held key.
#include <atomic>

#include "game/game.h"
#include "game/game_lock.h"
#include "game/geometry.h"
#include "platform/kob_listen.h"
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

constexpr long long NS_PER_MS = 1000000;

std::atomic<long long> tickPasses{0};

// The tick thread's sleeps, written by it under the game lock. Each sleep is
// measured from the time the last one was due, not from when the thread got
// round to it, so lateness is not carried into the next tick.
int sleepsSincePass = 0;
long long sleepStartNs = 0;
long long sleepDueNs = 0;
bool sleepDueKnown = false;

// Under the game lock: the sleep of `lengthMs` that begins now, and the ms
// left of it. In virtual time the thread wakes when a sleep is due and work
// takes no time, so every sleep is its whole length, as it always was.
int BeginTickSleep(int lengthMs, bool afterWork)
{
    const long long now = Kob_ClockNs();
    const long long length = static_cast<long long>(lengthMs) * NS_PER_MS;
    long long start = sleepDueKnown ? sleepDueNs : now;
    // A whole sleep behind (the machine suspended, a debugger): start afresh
    // rather than run the missed ticks back to back.
    if (now - start > length)
        start = now;
    sleepStartNs = start;
    sleepDueNs = start + length;
    sleepDueKnown = true;
    ++sleepsSincePass;
    Kob_TellSleepBegins(tickPasses.load(std::memory_order_relaxed), sleepsSincePass, lengthMs,
                        afterWork);
    const long long left = sleepDueNs - now;
    return left <= 0 ? 0 : static_cast<int>((left + NS_PER_MS - 1) / NS_PER_MS);
}

} // namespace

TickStamp CurrentTickStamp()
{
    TickStamp stamp;
    stamp.passes = tickPasses.load(std::memory_order_relaxed);
    stamp.sleeps = sleepsSincePass;
    if (sleepsSincePass > 0) {
        const long long into = (Kob_ClockNs() - sleepStartNs) / NS_PER_MS;
        stamp.ms = into > 0 ? into : 0;
    }
    return stamp;
}

long long TickPasses()
{
    return tickPasses.load(std::memory_order_relaxed);
}

void ResetTickPasses()
{
    tickPasses.store(0, std::memory_order_relaxed);
    sleepsSincePass = 0;
    sleepDueKnown = false;
}

unsigned GameTick(void*)
{
    for (;;) {
        int delay;
        {
            GameLock lock(GameMutex());
            delay = BeginTickSleep(TickDelay(), false);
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
            sleepsSincePass = 0;
            Kob_TellPassComplete(passes);
            if (pause > 0)
                pause = BeginTickSleep(pause, true);
        }
        if (pause > 0)
            Kob_Sleep(pause);
        Kob_TellAfterPass();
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
