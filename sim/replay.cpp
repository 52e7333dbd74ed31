#include "sim/replay.h"

#include <algorithm>
#include <climits>
#include <cstdio>

#include "app/pause.h"
#include "app/recording.h"
#include "app/recording_file.h"
#include "app/recording_verifier.h"
#include "game/game.h"
#include "game/game_lock.h"
#include "hosts/common/relaxed.h"
#include "hosts/virtual/settings.h"
#include "hosts/virtual/threads.h"
#include "platform/kob_listen.h"
#include "resources/ids.h"
#include "sim/replay_summary.h"

namespace {

// No end but the recording's: the run ends at its end line.
constexpr long long NO_END_MS = LLONG_MAX / 4;
// The line of the replay's own events, which no line of the file gave.
constexpr int OWN_EVENT = -1;

// What an entry is to the replay beyond the event that delivers it.
enum Mark { MARK_NONE, MARK_SESSION, MARK_END, MARK_QUIT };

// An entry of the recording as what delivers it, at its place.
struct Planned {
    RecordedStamp at;
    VirtualEvent event;
    Mark mark = MARK_NONE;
    std::string session;
};

RecordingFile recording;
RecordingError refusal;     // why the last file was refused
std::vector<Planned> plan;  // in the file's order, the end last
size_t nextPlanned = 0;     // the first not yet handed to the window thread
RecordingVerifier verifier; // under the game lock
SimReplaySummary summary;
// The tick thread hands entries over, the window thread delivers them, and
// either may end the replay: shared as relaxed.h says, so that the replay
// orders nothing between the game's threads that the game does not.
Relaxed<int> undelivered{0}; // handed over, not yet delivered
Relaxed<bool> ended{false};  // the window thread's, and the tick thread's once it says so
bool endReached = false;
int focusLossPauses = -1; // as the recording's focus losses say, -1: none came
KobListenToken listening = 0;

VirtualEvent Event(VirtualEventKind kind, int first, int second, const RecordedInput& input)
{
    VirtualEvent event;
    event.kind = kind;
    event.first = first;
    event.second = second;
    event.line = input.line;
    event.text = input.kind;
    for (int number : input.numbers)
        event.text.append(" ").append(std::to_string(number));
    return event;
}

// The dialog a command opens, by its template; 0 for other commands.
int DialogOf(int command)
{
    switch (command) {
    case CMD_OPTIONS:
        return DLG_OPTIONS;
    case CMD_BEST_OF:
        return DLG_BEST;
    case CMD_ABOUT:
        return DLG_ABOUT;
    default:
        return 0;
    }
}

void PlanMark(const RecordedStamp& at, Mark mark, int line, const std::string& session)
{
    Planned planned{at, {}, mark, session};
    planned.event.kind = VIRTUAL_EVENT_MARK;
    planned.event.line = line;
    planned.event.text = mark == MARK_END ? "end" : "session " + session;
    plan.push_back(planned);
}

// Every input as the event that delivers it. A dialog stays up from its
// command until its recorded answer, as it did on the host where the game
// was played, while the game goes on. The dialogs' openings are what their
// commands did. The quit and the close come as they came, and the end line
// right after them is reached at once (a version 1 file's end came after
// the exit's tones, so there they are not delivered: its end line ends it).
void Plan()
{
    plan.clear();
    focusLossPauses = -1;
    for (const RecordedInput& input : recording.inputs) {
        const std::string& kind = input.kind;
        const size_t count = input.numbers.size();
        if (kind == "session") {
            PlanMark(input.at, MARK_SESSION, input.line, input.session);
            continue;
        }
        VirtualEvent event;
        if (kind == "keydown" || kind == "keyup") {
            event = Event(kind == "keydown" ? VIRTUAL_EVENT_KEYDOWN : VIRTUAL_EVENT_KEYUP,
                          input.numbers[0], 0, input);
        } else if (kind == "paint") {
            event = Event(VIRTUAL_EVENT_PAINT, 0, 0, input);
        } else if (kind == "focus-out") {
            // Whether it paused is a setting of the store it was played on,
            // the same for the whole game: the replay's store gets it.
            focusLossPauses = input.numbers[0] != 0 ? 1 : 0;
            event = Event(VIRTUAL_EVENT_FOCUS_OUT, 0, 0, input);
        } else if (kind == "menu" && DialogOf(input.numbers[0]) != 0) {
            event = Event(VIRTUAL_EVENT_OPEN, input.numbers[0], 0, input);
        } else if (kind == "menu" && input.numbers[0] != CMD_QUIT) {
            event = Event(VIRTUAL_EVENT_MENU, input.numbers[0], 0, input);
        } else if ((kind == "menu" || kind == "close") && recording.version >= 2) {
            event = kind == "close" ? Event(VIRTUAL_EVENT_CLOSE, 0, 0, input)
                                    : Event(VIRTUAL_EVENT_MENU, CMD_QUIT, 0, input);
            plan.push_back({input.at, event, MARK_QUIT, ""});
            continue;
        } else if ((kind == "dialog-click" && input.numbers[1] == ITEM_OK) ||
                   kind == "dialog-close") {
            // The choices as the handler took them (beyond the range: none
            // checked, left as they are).
            const bool options = input.numbers[0] == DLG_OPTIONS;
            const int speed =
                options && input.numbers[count - 2] <= 2 ? input.numbers[count - 2] : -1;
            const int sound =
                options && input.numbers[count - 1] <= 1 ? input.numbers[count - 1] : -1;
            event =
                Event(kind == "dialog-close" ? VIRTUAL_EVENT_DIALOG_CLOSE : VIRTUAL_EVENT_DIALOG_OK,
                      speed, sound, input);
        } else {
            continue;
        }
        plan.push_back({input.at, event, MARK_NONE, ""});
    }
    const RecordedCheck& end = recording.checks.back();
    PlanMark(end.at, MARK_END, end.line, "");
}

// Whether an entry is due in a sleep that begins at `at`: in that sleep, or
// one that should have come before it. A version 1 entry has its pass alone,
// and came where that pass's observers handed it over: in the first sleep
// after them, which is not the pause a pass takes after its work.
enum Due { DUE_LATER, DUE_IN_THIS_SLEEP, DUE_LATE };

Due DueIn(const RecordedStamp& entry, const TickStamp& at, bool afterWork)
{
    if (recording.version == 1) {
        if (entry.passes > at.passes || (entry.passes == at.passes && afterWork))
            return DUE_LATER;
        return entry.passes == at.passes ? DUE_IN_THIS_SLEEP : DUE_LATE;
    }
    if (entry.passes != at.passes)
        return entry.passes > at.passes ? DUE_LATER : DUE_LATE;
    if (entry.sleeps != at.sleeps)
        return entry.sleeps > at.sleeps ? DUE_LATER : DUE_LATE;
    return DUE_IN_THIS_SLEEP;
}

void HandOver(Planned& planned, long long ms)
{
    planned.event.ms = ms;
    undelivered = undelivered + 1;
    VirtualEvents_Schedule(planned.event);
}

void InjectClose()
{
    VirtualEvent close;
    close.kind = VIRTUAL_EVENT_CLOSE;
    close.text = "close";
    close.line = OWN_EVENT;
    VirtualEvents_Inject(close);
}

void EndNow()
{
    if (ended)
        return;
    ended = true;
    InjectClose();
}

// Under the game lock, as the recording's checkpoints were taken.
void OnTickPass(long long passes)
{
    summary.speedsPlayed |= 1u << game.speed;
    if (ended)
        return;
    verifier.AtPass(passes);
    if (verifier.Differs())
        summary.Take(passes, VirtualScheduler_Now());
}

// Under the game lock, on the tick thread, as each of its sleeps begins:
// what came in this sleep is handed to the window thread at its ms into it
// (at most the sleep's length: at its end, still ahead of the tick), and
// what should have come before is handed over at once.
void OnTickSleep(long long passes, int sleeps, int lengthMs, bool afterWork)
{
    if (ended)
        return;
    TickStamp at;
    at.passes = passes;
    at.sleeps = sleeps;
    const long long now = VirtualScheduler_Now();
    for (; nextPlanned < plan.size(); ++nextPlanned) {
        Planned& planned = plan[nextPlanned];
        const Due due = DueIn(planned.at, at, afterWork);
        if (due == DUE_LATER)
            break;
        const long long into = recording.version == 1 ? 0 : planned.at.ms;
        HandOver(planned, due == DUE_LATE ? now : now + (into < lengthMs ? into : lengthMs));
    }
    // A paused game passes again only for an input of its own pass: with
    // none left, it would stand still for ever where the recording goes on.
    if (PlayPaused() && undelivered == 0 &&
        (nextPlanned == plan.size() || plan[nextPlanned].at.passes > at.passes)) {
        summary.Take(at.passes, now);
        summary.shortOfTheEnd = "the game stands paused where the recording goes on";
        EndNow();
    }
}

const KobListener listener = {.passComplete = OnTickPass, .sleepBegins = OnTickSleep};

// The end line's moment: its checkpoint, and the tick stopped, so that what
// the program does after (the tones stopping) plays no more of the game.
void ReachEnd()
{
    {
        GameLock lock(GameMutex());
        verifier.AtEnd();
        summary.Take(TickPasses(), VirtualScheduler_Now());
    }
    // A recording of the replay ends where the one replayed did.
    StopRecording();
    ended = true;
    endReached = true;
    StopGameTick(game.mainWindow);
    InjectClose();
}

} // namespace

bool SimReplay_Load(const std::string& path, std::string* error)
{
    if (!ReadRecording(path, &recording, &refusal)) {
        *error = DescribeRecordingError(path, refusal);
        return false;
    }
    Plan();
    summary = SimReplaySummary();
    summary.file = &recording;
    return true;
}

void SimReplay_Prepare(std::vector<VirtualEvent>* script, long long* untilMs)
{
    char text[16];
    VirtualSettings_Put(SETTINGS_KEY_PATH, SETTING_SPEED,
                        std::string(1, static_cast<char>('0' + recording.speed)) + '\0');
    VirtualSettings_Put(SETTINGS_KEY_PATH, SETTING_SOUND,
                        std::string(1, static_cast<char>('0' + recording.soundOn)) + '\0');
    for (int i = 0; i < BEST_COUNT; ++i) {
        std::snprintf(text, sizeof text, "%7d", static_cast<int>(recording.bestScore[i]));
        VirtualSettings_Put(SETTINGS_KEY_PATH, SETTING_BEST_SCORES[i], std::string(text, 8));
        std::snprintf(text, sizeof text, "%7d", static_cast<int>(recording.bestLevel[i]));
        VirtualSettings_Put(SETTINGS_KEY_PATH, SETTING_BEST_LEVELS[i], std::string(text, 8));
    }
    if (focusLossPauses >= 0)
        VirtualSettings_Put(SETTINGS_KEY_PATH, PAUSE_SETTING,
                            std::string(1, static_cast<char>('0' + focusLossPauses)) + '\0');
    nextPlanned = 0;
    undelivered = 0;
    verifier.Reset(&recording.checks);
    ended = false;
    endReached = false;
    // What came before the tick's first sleep is the script at 0 ms, after
    // the start (a version 1 file: everything before the first pass).
    script->clear();
    for (; nextPlanned < plan.size(); ++nextPlanned) {
        const RecordedStamp& at = plan[nextPlanned].at;
        if (at.passes != 0 || (recording.version >= 2 && at.sleeps != 0))
            break;
        plan[nextPlanned].event.ms = 0;
        undelivered = undelivered + 1;
        script->push_back(plan[nextPlanned].event);
    }
    *untilMs = NO_END_MS;
    listening = Kob_Listen(&listener);
}

void SimReplay_AfterTick()
{
    // The tick's pass saw the difference under the lock; the window thread
    // ends the run.
    if (!ended && verifier.Differs())
        EndNow();
}

bool SimReplay_Ended()
{
    return ended;
}

bool SimReplay_AfterEvent(const VirtualEvent& event)
{
    if (event.line == OWN_EVENT)
        return false; // the replay's own end, traced as the close it is
    undelivered = undelivered - 1;
    if (event.kind == VIRTUAL_EVENT_MENU && event.first == CMD_NEW) {
        summary.gameTick = TickPasses();
        summary.gameMs = VirtualScheduler_Now();
        summary.session.clear();
    }
    // The entry of the file's line it came from: the plan is in the file's order.
    const auto planned =
        std::lower_bound(plan.begin(), plan.end(), event.line,
                         [](const Planned& entry, int line) { return entry.event.line < line; });
    if (planned == plan.end() || planned->event.line != event.line)
        return false;
    if (planned->mark == MARK_QUIT && !ended) {
        // The end line follows at once: the quit ends the loop before it
        // could be delivered. Anywhere else the game ends short of it.
        if (planned + 1 != plan.end() && (planned + 1)->mark == MARK_END) {
            ReachEnd();
        } else {
            GameLock lock(GameMutex());
            summary.Take(TickPasses(), VirtualScheduler_Now());
            summary.shortOfTheEnd = "the game ended before the recording's end";
            ended = true;
        }
        return false;
    }
    if (planned->mark == MARK_SESSION) {
        Kob_NoteSession(planned->session.c_str()); // a recording of the replay has it too
        summary.session = planned->session;
        summary.sessionTick = TickPasses();
        summary.sessionMs = VirtualScheduler_Now();
    } else if (planned->mark == MARK_END && !ended) {
        ReachEnd();
    }
    return event.kind == VIRTUAL_EVENT_MARK;
}

int SimReplay_Finish(bool json)
{
    Kob_StopListening(listening);
    listening = 0;
    if (!verifier.Differs() && !endReached && summary.shortOfTheEnd.empty()) {
        GameLock lock(GameMutex());
        summary.Take(TickPasses(), VirtualScheduler_Now());
        summary.shortOfTheEnd = "the game ended before the recording's end";
    }
    const bool differs = verifier.Differs() || !summary.shortOfTheEnd.empty();
    summary.verdict = differs ? SIM_REPLAY_DIFFERS : SIM_REPLAY_VERIFIED;
    if (verifier.Differs()) {
        summary.differsTick = verifier.DiffersAt();
        summary.differsLine = verifier.DiffersLine();
        summary.differsParts = verifier.DiffersParts();
    }
    if (json) {
        SimReplaySummary_Print(summary);
    } else if (verifier.Differs()) {
        std::printf("replay differs at tick %lld (line %d): %s\n", verifier.DiffersAt(),
                    verifier.DiffersLine(), verifier.DiffersParts().c_str());
    } else if (differs) {
        std::printf("replay differs at tick %lld: %s\n", summary.ticks,
                    summary.shortOfTheEnd.c_str());
    } else {
        std::printf("replay verified: %lld ticks, %d checkpoints\n", summary.ticks,
                    verifier.Verified());
    }
    return differs ? 1 : 0;
}

void SimReplay_PrintRefusal(const std::string& path)
{
    SimReplaySummary_PrintRefusal(path, refusal);
}
