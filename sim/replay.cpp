#include "sim/replay.h"

#include <cstdio>

#include "app/pause.h"
#include "app/recording.h"
#include "app/recording_file.h"
#include "app/recording_verifier.h"
#include "game/game.h"
#include "game/game_lock.h"
#include "hosts/virtual/settings.h"
#include "resources/ids.h"

namespace {

constexpr const char* END_MARK = "replay end";
constexpr long long LONGEST_TICK_MS = 30; // Slow's tick: the run's bound

RecordingFile recording;
// The inputs to deliver, by the pass after which each comes.
struct Delivery {
    long long passes;
    VirtualEvent event;
};
std::vector<Delivery> deliveries;
size_t nextDelivery = 0;
long long endPasses = 0;
RecordingVerifier verifier; // under the game lock
// Set by the tick's pass, read by the same thread after it without the lock.
bool differsSeen = false;
bool ended = false;
int focusLossPauses = -1; // as the recording's focus losses say, -1: none came

VirtualEvent Event(VirtualEventKind kind, int first, int second, const RecordedInput& input)
{
    VirtualEvent event;
    event.kind = kind;
    event.first = first;
    event.second = second;
    event.line = input.line;
    event.text = input.kind;
    for (int number : input.numbers)
        event.text += " " + std::to_string(number);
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

// Every input as the event that delivers it, after the pass it was stamped
// with. A dialog stays up from its command until its recorded answer, as it
// did on the host where the game was played, while the game goes on.
void Plan()
{
    deliveries.clear();
    focusLossPauses = -1;
    for (size_t i = 0; i < recording.inputs.size(); ++i) {
        const RecordedInput& input = recording.inputs[i];
        const std::string& kind = input.kind;
        if (kind == "keydown" || kind == "keyup") {
            deliveries.push_back({input.passes, Event(kind == "keydown" ? VIRTUAL_EVENT_KEYDOWN
                                                                        : VIRTUAL_EVENT_KEYUP,
                                                      input.numbers[0], 0, input)});
        } else if (kind == "paint") {
            deliveries.push_back({input.passes, Event(VIRTUAL_EVENT_PAINT, 0, 0, input)});
        } else if (kind == "focus-out") {
            // Whether it paused is a setting of the store it was played on,
            // the same for the whole game: the replay's store gets it.
            focusLossPauses = input.numbers[0] != 0 ? 1 : 0;
            deliveries.push_back({input.passes, Event(VIRTUAL_EVENT_FOCUS_OUT, 0, 0, input)});
        } else if (kind == "menu" && DialogOf(input.numbers[0]) != 0) {
            deliveries.push_back(
                {input.passes, Event(VIRTUAL_EVENT_OPEN, input.numbers[0], 0, input)});
        } else if (kind == "menu" && input.numbers[0] != CMD_QUIT) {
            deliveries.push_back(
                {input.passes, Event(VIRTUAL_EVENT_MENU, input.numbers[0], 0, input)});
        } else if ((kind == "dialog-click" && input.numbers[1] == ITEM_OK) ||
                   kind == "dialog-close") {
            // The choices as the handler took them (beyond the range: none
            // checked, left as they are).
            const size_t count = input.numbers.size();
            const bool options = count == (kind == "dialog-close" ? 3u : 4u);
            const int speed =
                options && input.numbers[count - 2] <= 2 ? input.numbers[count - 2] : -1;
            const int sound =
                options && input.numbers[count - 1] <= 1 ? input.numbers[count - 1] : -1;
            deliveries.push_back(
                {input.passes, Event(kind == "dialog-close" ? VIRTUAL_EVENT_DIALOG_CLOSE
                                                            : VIRTUAL_EVENT_DIALOG_OK,
                                     speed, sound, input)});
        }
        // The dialogs' openings are what their commands did; the quit and
        // the close are where the recording ends, which its end line marks.
    }
    endPasses = recording.checks.back().passes;
}

void EndNow()
{
    if (ended)
        return;
    ended = true;
    VirtualEvent close;
    close.kind = VIRTUAL_EVENT_CLOSE;
    close.text = "close";
    VirtualEvents_Inject(close);
}

// Under the game lock, as the recording's checkpoints were taken.
void OnTickPass(long long passes)
{
    if (!ended)
        verifier.AtPass(passes);
    differsSeen = verifier.Differs();
}

void InjectUpTo(long long passes)
{
    while (nextDelivery < deliveries.size() && deliveries[nextDelivery].passes <= passes)
        VirtualEvents_Inject(deliveries[nextDelivery++].event);
    if (passes == endPasses) {
        VirtualEvent mark;
        mark.kind = VIRTUAL_EVENT_KEYUP; // a key no row takes: nothing happens
        mark.first = 0;
        mark.text = END_MARK;
        VirtualEvents_Inject(mark);
    }
}

} // namespace

bool SimReplay_Load(const std::string& text, std::string* error)
{
    RecordingError problem;
    if (!ParseRecording(text, &recording, &problem)) {
        *error = std::to_string(problem.line) + ": " + problem.reason;
        return false;
    }
    Plan();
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
    nextDelivery = 0;
    verifier.Reset(&recording.checks);
    ended = differsSeen = false;
    // What came before the first pass is the script at 0 ms, after the start.
    script->clear();
    while (nextDelivery < deliveries.size() && deliveries[nextDelivery].passes == 0)
        script->push_back(deliveries[nextDelivery++].event);
    if (endPasses == 0) {
        VirtualEvent mark;
        mark.kind = VIRTUAL_EVENT_KEYUP;
        mark.text = END_MARK;
        script->push_back(mark);
    }
    // A bound only: the end mark ends the run well before it.
    *untilMs = (endPasses + 2) * LONGEST_TICK_MS + 1000;
    tickPassHook = OnTickPass;
}

void SimReplay_AfterTick()
{
    if (!ended)
        InjectUpTo(TickPasses());
    if (differsSeen)
        EndNow();
}

bool SimReplay_AfterEvent(const VirtualEvent& event)
{
    if (event.text != END_MARK)
        return false;
    {
        GameLock lock(GameMutex());
        verifier.AtEnd();
    }
    EndNow();
    return true;
}

int SimReplay_Finish()
{
    tickPassHook = nullptr;
    if (verifier.Differs()) {
        std::printf("replay differs at tick %lld (line %d): %s\n", verifier.DiffersAt(),
                    verifier.DiffersLine(), verifier.DiffersParts().c_str());
        return 1;
    }
    if (!ended) {
        std::printf("replay ended at tick %lld, before the recording's end at tick %lld\n",
                    TickPasses(), endPasses);
        return 1;
    }
    std::printf("replay verified: %lld ticks, %d checkpoints\n", endPasses, verifier.Verified());
    return 0;
}
