// Writing a recording: the layer tells of every row it runs, the game lock of
// the moment a handler takes it, the tick of each pass's end; each input is
// stamped with where the tick thread stood then.
#include "app/recording.h"

#include <atomic>
#include <cstdio>
#include <vector>

#include "app/app.h"
#include "app/pause.h"
#include "app/recording_check.h"
#include "app/recording_format.h"
#include "app/recording_writer.h"
#include "game/game.h"
#include "game/game_lock.h"
#include "game/game_state.h"
#include "platform/kob_listen.h"
#include "platform/kob_settings.h"
#include "platform/kob_surface.h"
#include "platform/kob_thread.h"
#include "platform/kob_window.h"

namespace {

RecordingWriter writer; // written under the game lock, opened and closed without it

void Tell(const std::string& text)
{
    std::fprintf(stderr, "vorlax: %s\n", text.c_str());
    std::fflush(stderr);
    Kob_TextBox(-1, text.c_str(), 'E');
}

void Write(const std::string& line)
{
    writer.Line(line);
}

// Once, from the window thread outside the lock: a box may wait for the user.
void TellWriteFailure()
{
    if (writer.FailureToTell())
        Tell("the recording cannot be written any more; the game goes on unrecorded");
}

// --- the inputs ---------------------------------------------------------------

int PlatformKey(int32_t item)
{
    switch (item) {
    case KOB_KEY_LEFT:
        return KEY_CODE_LEFT;
    case KOB_KEY_UP:
        return KEY_CODE_UP;
    case KOB_KEY_RIGHT:
        return KEY_CODE_RIGHT;
    case KOB_KEY_DOWN:
        return KEY_CODE_DOWN;
    default:
        return item;
    }
}

// What an input is, as its line says it; empty for what the game does not
// take from outside (its own start, creation, destruction).
std::string Describe(int slot, int32_t event, int32_t item)
{
    const bool mainWindow = slot == game.mainWindow;
    const int resourceId = Kob_SlotResource(slot);
    switch (event) {
    case KOB_EV_KEYDOWN:
        return "keydown " + std::to_string(PlatformKey(item));
    case KOB_EV_KEYUP:
        return "keyup " + std::to_string(PlatformKey(item));
    case KOB_EV_PAINT:
        return "paint";
    case KOB_EV_FOCUSLOST:
        // With whether it pauses, which a replay on another store must follow.
        return std::string("focus-out ") + (FocusLossPauses() ? "1" : "0");
    case KOB_EV_MENU:
        return "menu " + std::to_string(item);
    case KOB_EV_INITDIALOG:
        return "dialog-open " + std::to_string(resourceId);
    case KOB_EV_CLOSE:
    case KOB_EV_CLICKED: {
        if (mainWindow)
            return event == KOB_EV_CLOSE ? "close" : "";
        std::string line = event == KOB_EV_CLOSE ? "dialog-close " + std::to_string(resourceId)
                                                 : "dialog-click " + std::to_string(resourceId) +
                                                       " " + std::to_string(item);
        // The Options dialog's choices, as its handler is about to take them.
        if (resourceId == DLG_OPTIONS)
            line += " options " +
                    std::to_string(Kob_CheckedIndex(slot, ITEM_FIRST_SPEED, SPEED_CHOICES)) + " " +
                    std::to_string(Kob_CheckedIndex(slot, ITEM_FIRST_SOUND, SOUND_CHOICES));
        return line;
    }
    default:
        return "";
    }
}

// Inputs whose handlers run now, the outermost first; each is written when
// the first of them takes the game lock, so the file has them in lock order.
struct Pending {
    std::string line;
    bool written;
};
std::vector<Pending> pending;

// Under the game lock.
void WritePending()
{
    const std::string stamp = FormatRecordingStamp(CurrentTickStamp());
    for (Pending& input : pending) {
        if (input.written)
            continue;
        input.written = true;
        Write(stamp + " " + input.line);
    }
}

// The thread the inputs come on (a thread identity, not a thread_local: a
// host may run its threads as fibers sharing those).
std::atomic<uintptr_t> windowThread{0};

void OnLockTaken()
{
    if (windowThread.load(std::memory_order_relaxed) == Kob_ThreadIdentity() && !pending.empty())
        WritePending();
}

void Before(int slot, int32_t event, int32_t item)
{
    windowThread.store(Kob_ThreadIdentity(), std::memory_order_relaxed);
    pending.push_back({Describe(slot, event, item), false});
    if (pending.back().line.empty())
        pending.back().written = true;
}

// May take the game lock: no listener call holds it on the window thread.
void After()
{
    if (pending.empty())
        return; // the row began before the recording did
    if (!pending.back().written) {
        // A handler that took no lock: its moment is now.
        GameLock lock(GameMutex());
    }
    pending.pop_back();
    if (pending.empty())
        TellWriteFailure();
}

// A session the host was given, on the window thread: noted where it came.
void OnSession(const char* id)
{
    if (!writer.IsOpen() || id == nullptr || !ValidRecordingSession(id))
        return;
    {
        GameLock lock(GameMutex());
        Write(FormatRecordingStamp(CurrentTickStamp()) + " session " + id);
        writer.Flush();
    }
    TellWriteFailure();
}

// Set under the game lock once the end is written: a pass after it writes
// nothing.
bool ended = false;

void OnTickPass(long long passes)
{
    if (ended || passes % RECORDING_CHECK_EVERY != 0)
        return;
    Write(std::to_string(passes) + " check " + FormatRecordingCheck(TakeRecordingCheck()));
    // At most the ticks since the last checkpoint are lost to a crash.
    writer.Flush();
}

const KobListener listener = {.passComplete = OnTickPass,
                              .lockTaken = OnLockTaken,
                              .inputBefore = Before,
                              .inputAfter = After,
                              .session = OnSession};
KobListenToken listening = 0;

} // namespace

void StartRecording(const std::string& path, const char* host)
{
    ended = false;
    pending.clear();
    std::string reason;
    if (!writer.Open(path, &reason)) {
        Tell("cannot create the recording \"" + path + "\" (" + reason +
             "); the game goes on unrecorded");
        return;
    }
    int16_t scores[BEST_COUNT];
    int16_t levels[BEST_COUNT];
    CopyBestTable(scores, levels);
    std::string best = "best";
    // Appended piece by piece: GCC 12 takes a literal put before a
    // temporary string for an overlapping copy (-Wrestrict).
    for (int i = 0; i < BEST_COUNT; ++i)
        best.append(" ")
            .append(std::to_string(scores[i]))
            .append(" ")
            .append(std::to_string(levels[i]));
    Write(std::string(RECORDING_MAGIC) + " " + std::to_string(RECORDING_VERSION));
    Write(std::string("program ") + RECORDING_PROGRAM);
    Write(std::string("host ") + host);
    Write("speed " + std::to_string(game.speed));
    Write("sound " + std::to_string(game.soundOn.load()));
    Write(best);
    Write("checks every " + std::to_string(RECORDING_CHECK_EVERY));
    writer.Flush();
    listening = Kob_Listen(&listener);
}

std::string RecordingSoFar()
{
    if (!writer.IsOpen())
        return "";
    // Under the lock, so no line the tick writes comes between the file read
    // back and the end line put after it.
    GameLock lock(GameMutex());
    std::string text = writer.ReadBack();
    if (text.empty() || text.back() != '\n')
        return "";
    text += FormatRecordingStamp(CurrentTickStamp());
    text += " end ";
    text += FormatRecordingCheck(TakeRecordingCheck());
    text += '\n';
    return text;
}

void StopRecording()
{
    if (!writer.IsOpen())
        return;
    {
        GameLock lock(GameMutex());
        // The tick may still run: from here on it writes nothing.
        ended = true;
        Write(FormatRecordingStamp(CurrentTickStamp()) + " end " +
              FormatRecordingCheck(TakeRecordingCheck()));
    }
    Kob_StopListening(listening);
    listening = 0;
    writer.Flush();
    writer.Close();
    TellWriteFailure();
}
