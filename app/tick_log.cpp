// The tick log: one line a tick, "NS SPEED STATE CPU_NS" (STATE the play
// state the tick left, so that the explosion's pauses can be told apart),
// written through a buffer that is flushed every 100 ticks, so a run that
// is killed still leaves nearly all of its ticks.
#include "app/tick_log.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "game/game.h"
#include "game/game_lock.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <time.h>
#endif

namespace {

constexpr long long FLUSH_EVERY_TICKS = 100;

// Guards the file; the tick thread writes, the window thread closes.
std::mutex logMutex;
FILE* logFile = nullptr;
long long logged = 0;
std::chrono::steady_clock::time_point logStart;
void (*nextObserver)() = nullptr;

// The calling thread's processor time in ns, or -1 when the platform has no
// such clock. Windows counts it in scheduler quanta: only sums over many
// ticks mean anything there.
long long ThreadCpuNs()
{
#ifdef _WIN32
    FILETIME created, exited, kernel, user;
    if (!GetThreadTimes(GetCurrentThread(), &created, &exited, &kernel, &user))
        return -1;
    const unsigned long long k =
        (static_cast<unsigned long long>(kernel.dwHighDateTime) << 32) | kernel.dwLowDateTime;
    const unsigned long long u =
        (static_cast<unsigned long long>(user.dwHighDateTime) << 32) | user.dwLowDateTime;
    return static_cast<long long>((k + u) * 100);
#else
    timespec now;
    if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now) != 0)
        return -1;
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
#endif
}

void LogTick()
{
    const auto now = std::chrono::steady_clock::now();
    const long long cpu = ThreadCpuNs();
    int speed;
    int state;
    {
        GameLock lock(GameMutex());
        speed = game.speed;
        state = game.playState;
    }
    {
        std::lock_guard<std::mutex> lock(logMutex);
        if (logFile != nullptr) {
            const long long ns =
                std::chrono::duration_cast<std::chrono::nanoseconds>(now - logStart).count();
            std::fprintf(logFile, "%lld %d %d %lld\n", ns, speed, state, cpu);
            if (++logged % FLUSH_EVERY_TICKS == 0)
                std::fflush(logFile);
        }
    }
    if (nextObserver != nullptr)
        nextObserver();
}

} // namespace

void StartTickLog()
{
    const char* path = std::getenv("VORLAX_TICK_LOG");
    if (path == nullptr || *path == '\0')
        return;
    std::lock_guard<std::mutex> lock(logMutex);
    if (logFile != nullptr)
        return;
    logFile = std::fopen(path, "w");
    if (logFile == nullptr)
        return;
    std::fprintf(logFile, "# vorlax tick log: ns speed state cpu_ns\n");
    std::fflush(logFile);
    logged = 0;
    logStart = std::chrono::steady_clock::now();
    // Installed once and never taken away: the tick thread may outlive the
    // log and reads the pointer without a lock.
    if (tickObserver != LogTick) {
        nextObserver = tickObserver;
        tickObserver = LogTick;
    }
}

void StopTickLog()
{
    std::lock_guard<std::mutex> lock(logMutex);
    if (logFile == nullptr)
        return;
    std::fclose(logFile);
    logFile = nullptr;
}
