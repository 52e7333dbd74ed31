// The tick log: one line a tick, "NS SPEED STATE CPU_NS" (STATE the play
// state the tick left, so that the explosion's pauses can be told apart;
// CPU_NS -1 where the host has no thread clock), after a "#" header line,
// written through a buffer that is flushed every 100 ticks, so a run that
// is killed still leaves nearly all of its ticks.
#include "app/tick_log.h"

#include <chrono>
#include <cstdio>

#include "game/game.h"
#include "game/game_lock.h"
#include "platform/kob_listen.h"
#include "platform/kob_thread.h"

namespace {

constexpr long long FLUSH_EVERY_TICKS = 100;

// Set before the observer is added and cleared after it is removed (which
// waits for a call under way), so the tick thread never sees them change.
FILE* logFile = nullptr;
long long logged = 0;
std::chrono::steady_clock::time_point logStart;

void LogTick()
{
    const auto now = std::chrono::steady_clock::now();
    const long long cpu = Kob_ThreadCpuNs();
    int speed;
    int state;
    {
        GameLock lock(GameMutex());
        speed = game.speed;
        state = game.playState;
    }
    const long long ns =
        std::chrono::duration_cast<std::chrono::nanoseconds>(now - logStart).count();
    std::fprintf(logFile, "%lld %d %d %lld\n", ns, speed, state, cpu);
    if (++logged % FLUSH_EVERY_TICKS == 0)
        std::fflush(logFile);
}

const KobListener listener = {.afterPass = LogTick};
KobListenToken listening = 0;

} // namespace

bool StartTickLog(const char* path)
{
    if (logFile != nullptr)
        return false;
    logFile = std::fopen(path, "w");
    if (logFile == nullptr)
        return false;
    std::fprintf(logFile, "# vorlax tick log: ns speed state cpu_ns\n");
    std::fflush(logFile);
    logged = 0;
    logStart = std::chrono::steady_clock::now();
    listening = Kob_Listen(&listener);
    return true;
}

void StopTickLog()
{
    if (logFile == nullptr)
        return;
    Kob_StopListening(listening);
    listening = 0;
    std::fclose(logFile);
    logFile = nullptr;
}
