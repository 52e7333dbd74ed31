// The desktop's replay: the tick thread, after each pass that has inputs
// stamped with it, asks the window thread to run them and waits until it has,
// so the inputs keep their place among the passes as when they were played.
#include "app/replay_player.h"

#include <atomic>
#include <cstdio>

#include "app/app.h"
#include "app/pause.h"
#include "app/recording_file.h"
#include "app/recording_verifier.h"
#include "game/game.h"
#include "game/game_lock.h"
#include "platform/kob_listen.h"
#include "platform/kob_thread.h"

namespace {

enum { KOB_EV_REPLAY_STEP = 0x401 };
constexpr const char* TITLE = "Vorlax 2.0";
constexpr int LOOK_AGAIN_MS = 1; // the tick waiting for the window thread

bool replaying = false;
RecordingFile recording;
size_t nextInput = 0;
long long endPasses = 0;
std::atomic<bool> stepPending{false};
std::atomic<bool> stopping{false};
std::atomic<bool> finished{false};
RecordingVerifier verifier; // under the game lock

int OnReplayStep(int window, KobPoint*);
int OnReplayStart(int window, KobPoint*);
int OnReplayExpose(int window, KobPoint*);

const KobHandler replayTable[] = {
    {KOB_EV_CREATE, 0, OnCreate},    {KOB_EV_START, 0, OnReplayStart},
    {KOB_EV_MENU, CMD_QUIT, OnQuit}, {KOB_EV_PAINT, 0, OnReplayExpose},
    {KOB_EV_CLOSE, 0, OnQuit},       {KOB_EV_REPLAY_STEP, 0, OnReplayStep},
    {KOB_EV_DESTROY, 0, OnDestroy},
};

// The game's own row for an input, as the main window would run it.
void RunGameRow(int window, int32_t event, int32_t item)
{
    for (const KobHandler& row : mainWindowTable) {
        if (row.event == event && row.item == item && row.handler != nullptr) {
            row.handler(window, nullptr);
            return;
        }
    }
}

void Run(int window, const RecordedInput& input)
{
    const std::string& kind = input.kind;
    if (kind == "keydown" || kind == "keyup") {
        RunGameRow(window, kind == "keydown" ? KOB_EV_KEYDOWN : KOB_EV_KEYUP,
                   Kob_TranslateKey(input.numbers[0]));
    } else if (kind == "paint") {
        // The game's own repaint steps its bombs: it comes at its place.
        OnPaint(window);
    } else if (kind == "focus-out") {
        SetFocusLossPauses(input.numbers[0] != 0);
        OnFocusLost(window);
    } else if (kind == "menu" && input.numbers[0] == CMD_NEW) {
        OnNew(window);
    } else if ((kind == "dialog-click" || kind == "dialog-close") &&
               input.numbers[0] == DLG_OPTIONS) {
        // The dialog is not shown: its answer is taken as it was.
        const size_t count = input.numbers.size();
        if (count == (kind == "dialog-close" ? 3u : 4u))
            TakeOptions(input.numbers[count - 2], input.numbers[count - 1]);
    }
    // The other dialogs change nothing in the game; the quit and the close
    // are where the recording ends.
}

std::string EndTitle()
{
    char text[160];
    if (verifier.Differs())
        std::snprintf(text, sizeof text, "%s - replay ended, differs at tick %lld: %s", TITLE,
                      verifier.DiffersAt(), verifier.DiffersParts().c_str());
    else
        std::snprintf(text, sizeof text, "%s - replay ended, verified", TITLE);
    return text;
}

int OnReplayStep(int window, KobPoint*)
{
    const long long passes = TickPasses(); // the tick waits for this step
    while (nextInput < recording.inputs.size() && recording.inputs[nextInput].at.passes <= passes)
        Run(window, recording.inputs[nextInput++]);
    if (passes >= endPasses && !finished.load()) {
        std::string title;
        {
            GameLock lock(GameMutex());
            verifier.AtEnd();
            title = EndTitle();
        }
        Kob_SetWindowTitle(window, title.c_str());
        finished.store(true);
        // The tick ends here, so the last frame stays; it waits for this
        // step no more.
        stepPending.store(false);
        StopGameTick(window);
        return 0;
    }
    stepPending.store(false);
    return 0;
}

// A repaint the window system asks for here was not in the game played: it
// shows the frame as it stands and changes nothing.
int OnReplayExpose(int window, KobPoint*)
{
    Kob_BeginPaint(window);
    Kob_EndPaint(window);
    return 0;
}

// The game starts as it did; what reached it before the first pass comes
// now, before the tick's first sleep is over.
int OnReplayStart(int window, KobPoint*)
{
    const int result = OnStart(window);
    while (nextInput < recording.inputs.size() && recording.inputs[nextInput].at.passes == 0)
        Run(window, recording.inputs[nextInput++]);
    return result;
}

// Under the game lock, as the recording's checkpoints were taken.
void OnTickPass(long long passes)
{
    verifier.AtPass(passes);
}

void AfterTick()
{
    if (stopping.load() || finished.load())
        return;
    const long long passes = TickPasses();
    const bool due =
        (nextInput < recording.inputs.size() && recording.inputs[nextInput].at.passes <= passes) ||
        passes >= endPasses;
    if (!due)
        return;
    stepPending.store(true);
    if (Kob_PostEvent(game.mainWindow, KOB_EV_REPLAY_STEP) == 0) {
        stepPending.store(false);
        return;
    }
    while (stepPending.load() && !stopping.load() && !Kob_StopRequested())
        Kob_Sleep(LOOK_AGAIN_MS);
}

const KobListener listener = {.passComplete = OnTickPass, .afterPass = AfterTick};
KobListenToken listening = 0;

} // namespace

bool LoadReplay(const std::string& path, std::string* error)
{
    RecordingError problem;
    if (!ReadRecording(path, &recording, &problem)) {
        *error = DescribeRecordingError(path, problem);
        return false;
    }
    replaying = true;
    nextInput = 0;
    verifier.Reset(&recording.checks);
    endPasses = recording.checks.back().at.passes;
    stepPending = stopping = finished = false;
    return true;
}

bool Replaying()
{
    return replaying;
}

void ApplyReplaySettings()
{
    GameLock lock(GameMutex());
    game.speed = recording.speed;
    game.soundOn.store(recording.soundOn);
    for (int i = 0; i < BEST_COUNT; ++i) {
        game.bestScore[i] = recording.bestScore[i];
        game.bestLevel[i] = recording.bestLevel[i];
    }
}

const KobHandler* ReplayWindowTable(int16_t* rowCount)
{
    *rowCount = sizeof replayTable / sizeof replayTable[0];
    return replayTable;
}

void StartReplay()
{
    listening = Kob_Listen(&listener);
}

void StopReplay()
{
    if (!replaying)
        return;
    stopping.store(true);
    Kob_StopListening(listening);
    listening = 0;
    replaying = false;
}
