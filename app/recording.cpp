// Writing a recording: the layer tells of every row it runs, the game lock of
// the moment a handler takes it, the tick of each pass's end.
#include "app/recording.h"

#define XXH_INLINE_ALL // header only: the Windows build has no library of it
#include <xxhash.h>

#include <atomic>
#include <bit>
#include <cstdio>
#include <vector>

#include "app/app.h"
#include "app/pause.h"
#include "game/game.h"
#include "game/game_lock.h"
#include "game/game_state.h"
#include "platform/kob_settings.h"
#include "platform/kob_surface.h"
#include "platform/kob_thread.h"
#include "platform/kob_window.h"

const char* const RECORDING_PARTS[RECORDING_PART_COUNT] = {
    "march", "fleet", "cannon", "shot",    "bombs",   "saucer",
    "score", "play",  "best",   "options", "handles", "shield",
};

namespace {

constexpr int SHIELD_PART = RECORDING_PART_COUNT - 1;

// The record's fields as little-endian bytes, part by part: the same on
// every host, whatever its structure layout.
class Bytes {
public:
    template <typename T>
    void Put(T value)
    {
        const auto bits = static_cast<uint64_t>(static_cast<int64_t>(value));
        for (size_t i = 0; i < sizeof(T); ++i)
            bytes_.push_back(static_cast<uint8_t>(bits >> (8 * i)));
    }
    const std::vector<uint8_t>& Data() const { return bytes_; }

private:
    std::vector<uint8_t> bytes_;
};

void PutPart(int part, Bytes& out)
{
    switch (part) {
    case 0:
        out.Put(game.marchNote);
        break;
    case 1:
        for (const auto& row : game.grid)
            for (int16_t cell : row)
                out.Put(cell);
        for (int16_t value : {game.fleetX, game.fleetY, game.animFrame, game.stepTimer,
                              game.stepPeriod, game.colFirst, game.rowFirst, game.colLast,
                              game.rowLast, game.aliveCount, game.fleetDir})
            out.Put(value);
        break;
    case 2:
        out.Put(game.cannonX);
        out.Put(game.moveDir);
        break;
    case 3:
        out.Put(game.shotX);
        out.Put(game.shotY);
        out.Put(game.shotsFired);
        break;
    case 4:
        out.Put(game.bombReload);
        for (const Bomb& bomb : game.bombs) {
            out.Put(bomb.x);
            out.Put(bomb.y);
            out.Put(bomb.countdown);
        }
        break;
    case 5:
        for (int16_t value : {game.saucerTimer, game.saucerPeriod, game.saucerX, game.saucerState})
            out.Put(value);
        break;
    case 6:
        out.Put(game.score);
        out.Put(game.lives);
        out.Put(game.level);
        break;
    case 7:
        for (int16_t value :
             {game.playState, game.blastFrame, game.bannerColumns, game.bannerWidth})
            out.Put(value);
        break;
    case 8:
        for (int16_t value : game.bestScore)
            out.Put(value);
        for (int16_t value : game.bestLevel)
            out.Put(value);
        break;
    case 9:
        out.Put(game.speed);
        out.Put(game.soundOn.load());
        break;
    case 10:
        out.Put(game.mainWindow);
        out.Put(game.screenSurface);
        out.Put(game.sheetSurface);
        out.Put(game.shieldSurface);
        break;
    default:
        break; // the shield is hashed in place: HashShield
    }
}

// Both hashes a part goes into.
struct Hashes {
    XXH3_state_t* part;
    XXH3_state_t* whole;
    void Update(const void* data, size_t size)
    {
        XXH3_64bits_update(part, data, size);
        XXH3_64bits_update(whole, data, size);
    }
};

// The shield surface's colours, device rows from the top, little-endian,
// read in place under the surface's lock: the checkpoint holds the game lock,
// so no copy of the surface is made while the tick waits.
void HashShieldRows(const HostPixels& pixels, uint64_t, void* context)
{
    Hashes& hashes = *static_cast<Hashes*>(context);
    for (int y = 0; y < pixels.height; ++y) {
        const uint32_t* row = pixels.bits + static_cast<size_t>(y) * pixels.stride;
        if constexpr (std::endian::native == std::endian::little) {
            hashes.Update(row, static_cast<size_t>(pixels.width) * sizeof(uint32_t));
        } else {
            Bytes bytes;
            for (int x = 0; x < pixels.width; ++x)
                bytes.Put(row[x]);
            hashes.Update(bytes.Data().data(), bytes.Data().size());
        }
    }
}

// --- the file ---------------------------------------------------------------

std::FILE* file = nullptr;
bool writeFailed = false; // set under the game lock, told outside it
bool failureTold = false;

void Tell(const std::string& text)
{
    std::fprintf(stderr, "vorlax: %s\n", text.c_str());
    std::fflush(stderr);
    Kob_TextBox(-1, text.c_str(), 'E');
}

void Write(const std::string& line)
{
    if (file == nullptr)
        return;
    if (std::fputs(line.c_str(), file) < 0 || std::fputc('\n', file) < 0)
        writeFailed = true;
}

void Flush()
{
    if (file != nullptr && std::fflush(file) != 0)
        writeFailed = true;
}

// Once, from the window thread outside the lock: a box may wait for the user.
void TellWriteFailure()
{
    if (!writeFailed || failureTold)
        return;
    failureTold = true;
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
    const int resourceId = kobWindows[slot].resourceId;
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

void WritePending()
{
    const long long passes = TickPasses();
    for (Pending& input : pending) {
        if (input.written)
            continue;
        input.written = true;
        Write(std::to_string(passes) + " " + input.line);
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

void After()
{
    if (!pending.back().written) {
        // A handler that took no lock: its moment is now.
        GameLock lock(GameMutex());
    }
    pending.pop_back();
    if (pending.empty())
        TellWriteFailure();
}

const KobDispatchObserver observer = {Before, After};

void OnTickPass(long long passes)
{
    if (passes % RECORDING_CHECK_EVERY != 0)
        return;
    Write(std::to_string(passes) + " check " + FormatRecordingCheck(TakeRecordingCheck()));
    // At most the ticks since the last checkpoint are lost to a crash.
    Flush();
}

} // namespace

RecordingCheck TakeRecordingCheck()
{
    RecordingCheck check;
    Hashes hashes{XXH3_createState(), XXH3_createState()};
    XXH3_64bits_reset(hashes.whole);
    for (int part = 0; part < RECORDING_PART_COUNT; ++part) {
        XXH3_64bits_reset(hashes.part);
        if (part == SHIELD_PART) {
            // Nothing before the start, while the surface is not open.
            Kob_ReadSurfacePixels(game.shieldSurface, HashShieldRows, &hashes);
        } else {
            Bytes bytes;
            PutPart(part, bytes);
            hashes.Update(bytes.Data().data(), bytes.Data().size());
        }
        check.parts[part] = static_cast<uint32_t>(XXH3_64bits_digest(hashes.part));
    }
    check.whole = XXH3_64bits_digest(hashes.whole);
    XXH3_freeState(hashes.part);
    XXH3_freeState(hashes.whole);
    return check;
}

std::string FormatRecordingCheck(const RecordingCheck& check)
{
    char text[24];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(check.whole));
    std::string line = text;
    for (int part = 0; part < RECORDING_PART_COUNT; ++part) {
        std::snprintf(text, sizeof text, "%08x", static_cast<unsigned>(check.parts[part]));
        line += std::string(" ") + RECORDING_PARTS[part] + "=" + text;
    }
    return line;
}

void StartRecording(const std::string& path, const char* host)
{
    writeFailed = failureTold = false;
    pending.clear();
    file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        Tell("cannot create the recording \"" + path + "\"; the game goes on unrecorded");
        return;
    }
    int16_t scores[BEST_COUNT];
    int16_t levels[BEST_COUNT];
    CopyBestTable(scores, levels);
    std::string best = "best";
    for (int i = 0; i < BEST_COUNT; ++i)
        best += " " + std::to_string(scores[i]) + " " + std::to_string(levels[i]);
    Write(std::string(RECORDING_MAGIC) + " " + std::to_string(RECORDING_VERSION));
    Write("program Vorlax 2.0");
    Write(std::string("host ") + host);
    Write("speed " + std::to_string(game.speed));
    Write("sound " + std::to_string(game.soundOn.load()));
    Write(best);
    Write("checks every " + std::to_string(RECORDING_CHECK_EVERY));
    Flush();
    // No other thread of the game runs yet.
    gameLockTakenHook.store(OnLockTaken);
    tickPassHook = OnTickPass;
    Kob_SetDispatchObserver(&observer);
}

void StopRecording()
{
    if (file == nullptr)
        return;
    Kob_SetDispatchObserver(nullptr);
    {
        GameLock lock(GameMutex());
        // The tick may still run: from here on it writes nothing.
        tickPassHook = nullptr;
        Write(std::to_string(TickPasses()) + " end " + FormatRecordingCheck(TakeRecordingCheck()));
    }
    Flush();
    TellWriteFailure();
    std::fclose(file);
    file = nullptr;
    // A tick still running may read it as the hook a little longer, which
    // does nothing on its thread.
    gameLockTakenHook.store(nullptr);
}
