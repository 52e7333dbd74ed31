// vorlax_soak: the whole program on the virtual-time host for millions of
// ticks, the built-in player mixed with random window events, the game
// record checked after every tick and every event. A fault prints the seed,
// the tick and the event; the same seed and tick count repeat the run.
//   vorlax_soak [--seed N] [--ticks M]
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/app.h"
#include "game/game.h"
#include "game/game_lock.h"
#include "hosts/virtual/dialogs.h"
#include "hosts/virtual/events.h"
#include "hosts/virtual/records.h"
#include "hosts/virtual/settings.h"
#include "hosts/virtual/threads.h"
#include "hosts/virtual/windows.h"
#include "platform/kob_thread.h"
#include "platform/kob_window.h"
#include "sim/autopilot.h"
#include "tests/listening.h"
#include "tests/soak/soak_input.h"
#include "tests/soak/soak_invariants.h"

namespace {

constexpr unsigned long long DEFAULT_SEED = 20261222;
constexpr long long DEFAULT_TICKS = 10000000;
constexpr int EXIT_FAULT = 1;
constexpr int EXIT_BAD_USAGE = 2;
// The run ends by the close event after the last tick; this end time is
// only a backstop, far beyond any run, for a tick thread that stopped.
constexpr long long BACKSTOP_MS = LLONG_MAX / 4;
// The host keeps every tone it plays for tests; a long run forgets them now
// and then so that its memory stays flat.
constexpr long long FORGET_TONES_EVERY_TICKS = 100000;

struct Stats {
    long long events = 0;
    long long newGames = 0;
    long long wavesCleared = 0;
    long long cannonsLost = 0;
    long long gamesOver = 0;
    long long playedTicks = 0;
    int topLevel = 0;
    int topScore = 0;
};

unsigned long long seed = DEFAULT_SEED;
long long tickLimit = DEFAULT_TICKS;
SoakRandom input;
long long ticks = 0;
bool recordSeen = false;
Stats stats;
int lastLevel = 0;
int lastLives = 0;
int lastState = PLAY_WAIT;
int instanceMarker;

// `event`: the event just handled, or null after a tick.
[[noreturn]] void Fault(const VirtualEvent* event, const std::string& fault)
{
    const std::string where = event != nullptr ? "after event \"" + event->text + "\""
                                               : "after tick " + std::to_string(ticks);
    std::printf("vorlax_soak: FAULT %s (tick %lld, %lld ms): %s\n", where.c_str(), ticks,
                VirtualScheduler_Now(), fault.c_str());
    std::printf("vorlax_soak: repeat with: vorlax_soak --seed %llu --ticks %lld\n", seed,
                tickLimit);
    std::fflush(stdout);
    std::_Exit(EXIT_FAULT);
}

// Under the game lock.
void Check(const VirtualEvent* event)
{
    // The record is set up by the start event, before the first tick.
    if (game.bannerColumns == 0) {
        if (ticks > 0)
            Fault(event, "no game was set up before the first tick");
        return;
    }
    recordSeen = true;
    std::string fault;
    if (!Soak_CheckRecord(game, &fault))
        Fault(event, fault);
}

// Under the game lock: what the run went through, for the summary.
void Count()
{
    if (game.level > lastLevel && lastLevel != 0)
        ++stats.wavesCleared;
    if (game.lives < lastLives)
        ++stats.cannonsLost;
    if (game.playState == PLAY_OVER && lastState != PLAY_OVER)
        ++stats.gamesOver;
    lastLevel = game.level;
    lastLives = game.lives;
    lastState = game.playState;
    if (game.level > stats.topLevel)
        stats.topLevel = game.level;
    if (game.score > stats.topScore)
        stats.topScore = game.score;
}

void Inject(VirtualEvent event)
{
    event.ms = VirtualScheduler_Now();
    VirtualEvents_Inject(event);
}

void AfterTick()
{
    ++ticks;
    VirtualEvent event;
    bool haveEvent = false;
    {
        GameLock lock(GameMutex());
        Check(nullptr);
        Count();
        if (game.playState == PLAY_RUN)
            ++stats.playedTicks;
        if (ticks < tickLimit)
            haveEvent = Soak_NextEvent(&input, game, &event);
    }
    if (ticks >= tickLimit) {
        if (ticks == tickLimit) {
            VirtualEvent close;
            close.kind = VIRTUAL_EVENT_CLOSE;
            close.text = "close";
            Inject(close);
        }
        return;
    }
    if (haveEvent)
        Inject(event);
    SimAutopilot_AfterTick();
    if (ticks % FORGET_TONES_EVERY_TICKS == 0)
        VirtualResetSound();
}

void AfterEvent(const VirtualEvent& event)
{
    ++stats.events;
    if (event.kind == VIRTUAL_EVENT_MENU && event.first == CMD_NEW)
        ++stats.newGames;
    {
        GameLock lock(GameMutex());
        Check(&event);
        Count();
    }
    // Each dialog's record is only for tests; a long run would pile them up.
    if (event.kind == VIRTUAL_EVENT_MENU || event.kind == VIRTUAL_EVENT_OPTIONS)
        VirtualDialogs_Reset();
}

bool ParseNumber(const char* text, unsigned long long* value)
{
    if (*text == '\0' || std::strlen(text) > 19)
        return false;
    unsigned long long result = 0;
    for (const char* c = text; *c != '\0'; ++c) {
        if (*c < '0' || *c > '9')
            return false;
        result = result * 10 + static_cast<unsigned>(*c - '0');
    }
    *value = result;
    return true;
}

bool ParseCommandLine(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        unsigned long long value = 0;
        const bool known =
            std::strcmp(argv[i], "--seed") == 0 || std::strcmp(argv[i], "--ticks") == 0;
        if (!known || i + 1 >= argc || !ParseNumber(argv[i + 1], &value))
            return false;
        if (std::strcmp(argv[i], "--seed") == 0)
            seed = value;
        else if (value == 0 || value > static_cast<unsigned long long>(LLONG_MAX / 2))
            return false;
        else
            tickLimit = static_cast<long long>(value);
        ++i;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (!ParseCommandLine(argc, argv)) {
        std::fprintf(stderr, "usage: vorlax_soak [--seed N] [--ticks M]  (M from 1)\n");
        return EXIT_BAD_USAGE;
    }
    Soak_Seed(&input, seed);
    VirtualSettings_Reset();
    VirtualScheduler_Reset();
    VirtualWindows_Reset();
    VirtualDialogs_Reset();
    SimAutopilot_Reset();
    VirtualEvents_SetScript(std::vector<VirtualEvent>(), BACKSTOP_MS);
    int exitCode;
    {
        const Listening ticks(AfterEachPass(AfterTick));
        virtualEventObserver = AfterEvent;
        exitCode = Kob_RunProgram(reinterpret_cast<HostInstance>(&instanceMarker));
    }
    virtualEventObserver = nullptr;
    const long long endMs = VirtualScheduler_Now();
    // The tick thread is left running by the program's end, as on a real
    // machine; here it is stopped by its flag.
    Kob_StopAllThreads();

    std::printf("vorlax_soak: seed %llu, %lld ticks (%lld in play), %lld ms, %lld events, "
                "%lld new games, %lld waves cleared, %lld cannons lost, %lld games over, "
                "top level %d, top score %d\n",
                seed, ticks, stats.playedTicks, endMs, stats.events, stats.newGames,
                stats.wavesCleared, stats.cannonsLost, stats.gamesOver, stats.topLevel,
                stats.topScore);
    if (exitCode != 0) {
        std::printf("vorlax_soak: FAULT the program ended with code %d\n", exitCode);
        return EXIT_FAULT;
    }
    if (!recordSeen || ticks < tickLimit) {
        std::printf("vorlax_soak: FAULT the run stopped after %lld of %lld ticks\n", ticks,
                    tickLimit);
        std::printf("vorlax_soak: repeat with: vorlax_soak --seed %llu --ticks %lld\n", seed,
                    tickLimit);
        return EXIT_FAULT;
    }
    std::printf("vorlax_soak: every check held\n");
    return 0;
}
