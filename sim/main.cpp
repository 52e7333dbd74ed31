// vorlax-sim: the game in virtual time, driven by a script (and optionally a
// built-in player), writing a trace, a screenshot and a settings file.
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/safe_file.h"
#include "game/game.h"
#include "game/game_lock.h"
#include "hosts/virtual/dialogs.h"
#include "hosts/virtual/events.h"
#include "hosts/virtual/settings.h"
#include "hosts/virtual/threads.h"
#include "hosts/virtual/windows.h"
#include "platform/kob_listen.h"
#include "platform/kob_surface.h"
#include "platform/kob_thread.h"
#include "platform/kob_window.h"
#include "resources/ids.h"
#include "sim/autopilot.h"
#include "sim/png.h"
#include "sim/replay.h"
#include "sim/script.h"
#include "sim/settings_file.h"
#include "sim/trace.h"

namespace {

constexpr int EXIT_BAD_INPUT = 2;
constexpr int EXIT_OUTPUT_FAILED = 1;
constexpr int EXIT_USAGE_SHOWN = -1; // --help, --version: printed, nothing run
constexpr const char* USAGE =
    "usage: vorlax-sim [--script FILE|-] [--until MS] [--trace FILE] [--screenshot FILE.png]\n"
    "                  [--settings FILE] [--record FILE] [--autopilot] [--help] [--version]\n"
    "       vorlax-sim --replay FILE [--trace FILE] [--screenshot FILE.png] [--summary json]\n"
    "                  [--record FILE]";

struct Options {
    const char* script = nullptr;
    long long untilMs = -1;
    const char* trace = nullptr;
    const char* screenshot = nullptr;
    const char* settings = nullptr;
    const char* record = nullptr;
    const char* replay = nullptr;
    const char* summary = nullptr;
    bool autopilot = false;
};

// The observers AfterTick and AfterEvent get no pointer to the options, so main hands them these
// flags at file level.
bool autopilotOn = false;
bool replayOn = false;
long long ticks = 0;
int instanceMarker; // the program instance has no meaning here but must exist

// Returns the exit code, so that a caller can report and leave in one statement.
int Fail(const std::string& message)
{
    std::fprintf(stderr, "vorlax-sim: %s\n", message.c_str());
    return EXIT_BAD_INPUT;
}

// A bad command line: what is wrong, then the usage.
int FailUsage(const std::string& message)
{
    return Fail(message + "\n" + USAGE);
}

// Accepts decimal digits only, so a sign, a space or an empty text fails, and *value is then left
// as it was. "1500" builds up as 1, 15, 150, 1500.
bool ParseMs(const char* text, long long* value)
{
    // At most 15 digits keeps the result below 10^15, far inside a long long, so the loop needs no
    // overflow check.
    if (*text == '\0' || std::strlen(text) > 15)
        return false;
    long long result = 0;
    for (const char* c = text; *c != '\0'; ++c) {
        if (*c < '0' || *c > '9')
            return false;
        result = result * 10 + (*c - '0');
    }
    *value = result;
    return true;
}

// 0 when the command line is good; EXIT_USAGE_SHOWN once --help printed the
// usage; otherwise the message is written.
int ParseCommandLine(int argc, char** argv, Options* options)
{
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "--help") {
            std::printf("%s\n", USAGE);
            return EXIT_USAGE_SHOWN;
        }
        if (option == "--version") { // VORLAX_VERSION: the project's, from CMakeLists.txt
            std::printf("vorlax-sim %s\n", VORLAX_VERSION);
            return EXIT_USAGE_SHOWN;
        }
        if (option == "--autopilot") {
            options->autopilot = true;
            continue;
        }
        const char** target = nullptr;
        if (option == "--script")
            target = &options->script;
        else if (option == "--trace")
            target = &options->trace;
        else if (option == "--screenshot")
            target = &options->screenshot;
        else if (option == "--settings")
            target = &options->settings;
        else if (option == "--record")
            target = &options->record;
        else if (option == "--replay")
            target = &options->replay;
        else if (option == "--summary")
            target = &options->summary;
        else if (option != "--until")
            return FailUsage("unknown option \"" + option + "\"");
        if (i + 1 >= argc)
            return FailUsage("option " + option + " needs a value");
        const char* value = argv[++i];
        if (target != nullptr) {
            *target = value;
        } else if (!ParseMs(value, &options->untilMs)) {
            return FailUsage(std::string("bad --until value \"") + value +
                             "\" (a number of ms expected)");
        }
    }
    // A replay brings its own input, settings and end; it may be recorded again.
    if (options->replay != nullptr && (options->script != nullptr || options->settings != nullptr ||
                                       options->autopilot || options->untilMs >= 0))
        return FailUsage(
            "--replay takes only --trace, --screenshot, --summary and --record beside it");
    if (options->summary != nullptr && std::strcmp(options->summary, "json") != 0)
        return FailUsage(std::string("bad --summary value \"") + options->summary +
                         "\" (json expected)");
    if (options->summary != nullptr && options->replay == nullptr)
        return FailUsage("--summary goes with --replay");
    return 0;
}

void AfterTick()
{
    // A replay's game is over at its end line, whatever the program does after.
    if (replayOn && SimReplay_Ended())
        return;
    ++ticks;
    if (SimTrace_IsOpen())
        SimTrace_Tick(VirtualScheduler_Now(), ticks);
    if (autopilotOn)
        SimAutopilot_AfterTick();
    if (replayOn)
        SimReplay_AfterTick();
}

void AfterEvent(const VirtualEvent& event)
{
    if (replayOn && SimReplay_AfterEvent(event))
        return;
    if (SimTrace_IsOpen())
        SimTrace_Event(VirtualScheduler_Now(), event.text, event.line == 0 ? "autopilot" : nullptr);
}

} // namespace

int main(int argc, char** argv)
{
    Options options;
    const int parsed = ParseCommandLine(argc, argv, &options);
    if (parsed == EXIT_USAGE_SHOWN)
        return 0;
    if (parsed != 0)
        return EXIT_BAD_INPUT;

    // A write past a file size limit fails with its reason instead of
    // ending the program.
    std::signal(SIGXFSZ, SIG_IGN);
    std::vector<VirtualEvent> events;
    if (options.script != nullptr) {
        std::string text, reason;
        if (!ReadInputFile(options.script, SCRIPT_LIMIT_BYTES, true, &text, &reason))
            return Fail(std::string("cannot read script ") + options.script + ": " + reason);
        SimScriptError error;
        if (!SimScript_Parse(text, &events, &error))
            return Fail(std::string(options.script) + ":" + std::to_string(error.line) + ": " +
                        error.reason);
    }
    VirtualSettings_Reset();
    if (options.replay != nullptr) {
        std::string error;
        if (!SimReplay_Load(options.replay, &error)) {
            if (options.summary != nullptr)
                SimReplay_PrintRefusal(options.replay);
            return Fail(error);
        }
    }
    if (options.settings != nullptr) {
        VirtualSettingsError error;
        if (!SimSettings_Load(options.settings, &error)) {
            if (error.line > 0)
                return Fail(std::string(options.settings) + ":" + std::to_string(error.line) +
                            ": " + error.reason);
            return Fail(std::string("cannot read settings ") + options.settings + ": " +
                        error.reason);
        }
    }
    std::string reason;
    if (options.screenshot != nullptr && !OutputPathUsable(options.screenshot, &reason))
        return Fail(std::string("cannot write screenshot ") + options.screenshot + ": " + reason);
    if (options.trace != nullptr && !SimTrace_Open(options.trace, &reason))
        return Fail(std::string("cannot create trace ") + options.trace + ": " + reason);

    // Without an end time the run ends when the script is used up.
    VirtualScheduler_Reset();
    VirtualWindows_Reset();
    VirtualDialogs_Reset();
    SimAutopilot_Reset();
    if (options.replay != nullptr)
        SimReplay_Prepare(&events, &options.untilMs);
    VirtualEvents_SetScript(events, options.untilMs);
    autopilotOn = options.autopilot;
    replayOn = options.replay != nullptr;
    KobListener listener;
    listener.afterPass = AfterTick;
    const KobListenToken listening = Kob_Listen(&listener);
    virtualEventObserver = AfterEvent;

    // The game's own options, as the desktop programs take them.
    std::vector<const char*> gameArguments = {argv[0]};
    if (options.record != nullptr) {
        gameArguments.push_back("--record");
        gameArguments.push_back(options.record);
    }
    const int exitCode =
        Kob_RunProgram(reinterpret_cast<HostInstance>(&instanceMarker),
                       static_cast<int>(gameArguments.size()), gameArguments.data());

    // The end: nothing after the exit hook is traced or played.
    Kob_StopListening(listening);
    virtualEventObserver = nullptr;
    autopilotOn = false;
    const long long endMs = VirtualScheduler_Now();
    HostPicture screen;
    bool haveScreen = false;
    int level, score, lives, best;
    bool over;
    {
        GameLock lock(GameMutex());
        level = game.level;
        score = game.score;
        lives = game.lives;
        best = game.bestScore[0];
        over = game.playState == PLAY_OVER;
        haveScreen = Kob_CopySurfacePicture(game.screenSurface, &screen) &&
                     screen.width == PLAYFIELD_WIDTH && screen.height == PLAYFIELD_HEIGHT;
    }
    // The threads the run left: the tick thread by its flag, and the tone
    // thread's slot, which it keeps after returning by itself.
    Kob_StopAllThreads();

    int status = exitCode;
    if (!SimTrace_Close(&reason)) {
        std::fprintf(stderr, "vorlax-sim: cannot write trace %s: %s\n", options.trace,
                     reason.c_str());
        status = EXIT_OUTPUT_FAILED;
    }
    if (options.screenshot != nullptr && !haveScreen) {
        std::fprintf(stderr, "vorlax-sim: cannot write screenshot %s: no screen was made\n",
                     options.screenshot);
        status = EXIT_OUTPUT_FAILED;
    } else if (options.screenshot != nullptr &&
               !SimPng_Write(options.screenshot, screen.pixels.data(), PLAYFIELD_WIDTH,
                             PLAYFIELD_HEIGHT, &reason)) {
        std::fprintf(stderr, "vorlax-sim: cannot write screenshot %s: %s\n", options.screenshot,
                     reason.c_str());
        status = EXIT_OUTPUT_FAILED;
    }
    // Written whole or not at all: a failed save leaves the old file.
    if (options.settings != nullptr && !SimSettings_Save(options.settings, &reason)) {
        std::fprintf(stderr, "vorlax-sim: cannot write settings %s: %s (the file is as it was)\n",
                     options.settings, reason.c_str());
        status = EXIT_OUTPUT_FAILED;
    }
    if (replayOn) {
        // One line: the verdict.
        replayOn = false;
        const int verdict = SimReplay_Finish(options.summary != nullptr);
        return status != 0 ? status : verdict;
    }
    std::printf("vorlax-sim: %lld ms, %lld ticks, level %d, score %d, lives %d, best %d%s\n", endMs,
                ticks, level, score, lives, best, over ? ", game over" : "");
    return status;
}
