// The tick log: one line a tick, "NS SPEED STATE CPU_NS" (STATE the play
// state the tick left, so that the explosion's pauses can be told apart;
// CPU_NS -1 where the host has no thread clock), after a "#" header line,
// written through a buffer that is flushed every 100 ticks, so a run that
// is killed still leaves nearly all of its ticks. The first write that fails
// is kept with its reason and ends the writing; the exit says it.
#include "app/tick_log.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>

#include "app/safe_file.h"
#include "game/game.h"
#include "game/game_lock.h"
#include "platform/kob_listen.h"
#include "platform/kob_thread.h"

namespace {

constexpr long long FLUSH_EVERY_TICKS = 100;

// Set before the observer is added and cleared after it is removed (which
// waits for a call under way), so the tick thread never sees them change.
FILE* logFile = nullptr;
std::string logPath;
long long logged = 0;
std::chrono::steady_clock::time_point logStart;
// Written by the tick thread only, read once the observer is gone.
std::string writeFailure;

void NoteFailure()
{
    if (writeFailure.empty())
        writeFailure = std::strerror(errno != 0 ? errno : EIO);
}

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
    if (!writeFailure.empty())
        return;
    const long long ns =
        std::chrono::duration_cast<std::chrono::nanoseconds>(now - logStart).count();
    errno = 0;
    if (std::fprintf(logFile, "%lld %d %d %lld\n", ns, speed, state, cpu) < 0) {
        NoteFailure();
        return;
    }
    if (++logged % FLUSH_EVERY_TICKS == 0 && std::fflush(logFile) != 0)
        NoteFailure();
}

const KobListener listener = {.afterPass = LogTick};
KobListenToken listening = 0;

} // namespace

bool StartTickLog(const char* path, std::string* error)
{
    const std::string named = std::string("the tick log \"") + path + "\"";
    if (logFile != nullptr) {
        *error = "cannot create " + named + ": a tick log is being written";
        return false;
    }
    std::string reason;
    logFile = OpenOutputFile(path, &reason);
    if (logFile == nullptr) {
        *error = "cannot create " + named + ": " + reason;
        return false;
    }
    logPath = path;
    writeFailure.clear();
    errno = 0;
    if (std::fprintf(logFile, "# vorlax tick log: ns speed state cpu_ns\n") < 0 ||
        std::fflush(logFile) != 0) {
        NoteFailure();
        *error = "cannot write " + named + ": " + writeFailure;
        CloseOutputFile(logFile, &reason);
        logFile = nullptr;
        return false;
    }
    logged = 0;
    logStart = std::chrono::steady_clock::now();
    listening = Kob_Listen(&listener);
    return true;
}

bool StopTickLog(std::string* error)
{
    if (logFile == nullptr)
        return true;
    Kob_StopListening(listening);
    listening = 0;
    std::string reason;
    const bool closed = CloseOutputFile(logFile, &reason);
    logFile = nullptr;
    if (!writeFailure.empty())
        reason = writeFailure;
    if (closed && writeFailure.empty())
        return true;
    *error = "cannot write the tick log \"" + logPath + "\": " + reason;
    return false;
}
