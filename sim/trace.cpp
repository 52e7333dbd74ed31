// Writing the trace lines.
#include "sim/trace.h"

#include "app/xxh3.h"

#include <bit>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <mutex>
#include <vector>

#include "app/safe_file.h"
#include "game/game_lock.h"
#include "game/game_state.h"
#include "platform/kob_surface.h"
#include "resources/ids.h"

namespace {

FILE* traceFile = nullptr;
std::string writeFailure; // the first failed write's reason

// A surface's hash as hex digits, empty when it is not in use or not
// playfield-sized. Most surfaces do not change from one line to the next: a
// surface is hashed again only when its change count moved.
const char* SurfaceHash(int16_t surface)
{
    // One entry per surface number. The hash has room for 16 hex digits and the terminating NUL.
    struct Cached {
        bool known = false;
        uint64_t changes = 0;
        char hash[17] = "";
    };
    static Cached cache[KOB_SURFACE_COUNT];
    if (surface < 0 || surface >= KOB_SURFACE_COUNT)
        return "";
    Cached& cached = cache[surface];
    // Captures nothing; the entry to fill comes in through the context pointer.
    auto read = [](const HostPixels& pixels, uint64_t changes, void* context) {
        Cached& entry = *static_cast<Cached*>(context);
        if (entry.known && entry.changes == changes)
            return;
        entry.known = true;
        entry.changes = changes;
        // Cleared before the size test, so a surface that changed to another size does not keep
        // its old hash. The empty result is cached like a real one.
        entry.hash[0] = '\0';
        if (pixels.width == PLAYFIELD_WIDTH && pixels.height == PLAYFIELD_HEIGHT)
            std::snprintf(entry.hash, sizeof entry.hash, "%016llx",
                          static_cast<unsigned long long>(SimTrace_HashPixels(pixels)));
    };
    if (!Kob_ReadSurfacePixels(surface, read, &cached))
        return "";
    // Points into the static cache and is overwritten when this surface is hashed again, so
    // callers copy it at once.
    return cached.hash;
}

// One line is put together in a buffer kept from line to line and written
// with one write: the trace is large, and a format string per field, or an
// allocation per number, would cost more than the game's tick. The window
// thread and the tick thread both write lines: a line holds the buffer from
// its start until it is written.
class Line {
public:
    Line() : hold_(textMutex_)
    {
        text_.clear();
        text_ += '{';
    }
    void Raw(const char* text) { text_ += text; }
    void Int(long long value)
    {
        char digits[24];
        const std::to_chars_result end = std::to_chars(digits, digits + sizeof digits, value);
        text_.append(digits, end.ptr);
    }
    void Field(const char* name, long long value)
    {
        Name(name);
        Int(value);
    }
    void Name(const char* name)
    {
        text_ += text_.size() == 1 ? "\"" : ",\"";
        text_ += name;
        text_ += "\":";
    }
    void String(const std::string& value)
    {
        text_ += '"';
        for (char c : value) {
            if (c == '"' || c == '\\') {
                text_ += '\\';
                text_ += c;
            } else if (static_cast<unsigned char>(c) < 0x20) {
                static const char hex[] = "0123456789abcdef";
                text_ += "\\u00";
                text_ += hex[(c >> 4) & 0xF];
                text_ += hex[c & 0xF];
            } else {
                text_ += c;
            }
        }
        text_ += '"';
    }
    void Hash(int16_t surface)
    {
        const char* hash = SurfaceHash(surface);
        if (*hash == '\0') {
            Raw("null");
        } else {
            text_ += '"';
            text_ += hash;
            text_ += '"';
        }
    }
    const std::string& Text() const { return text_; }

private:
    // Reused: its capacity stays, so a line costs no allocation.
    static inline std::mutex textMutex_;
    static inline std::string text_;
    std::lock_guard<std::mutex> hold_;
};

// N is deduced from the array itself, so the output follows a change of the array's length.
template <typename T, int N>
void IntArray(Line& line, const char* name, const T (&values)[N])
{
    line.Name(name);
    line.Raw("[");
    for (int i = 0; i < N; ++i) {
        if (i > 0)
            line.Raw(",");
        line.Int(values[i]);
    }
    line.Raw("]");
}

// Every field of the record by its name, in the record's order; the caller
// holds the game lock.
void RecordFields(Line& line)
{
    line.Field("marchNote", game.marchNote);
    line.Name("grid");
    // One inner array per row. Commas inside arrays are placed by hand, as Name handles only the
    // members of the outer object.
    line.Raw("[");
    for (int row = 0; row < FLEET_ROWS; ++row) {
        if (row > 0)
            line.Raw(",");
        line.Raw("[");
        for (int column = 0; column < FLEET_COLUMNS; ++column) {
            if (column > 0)
                line.Raw(",");
            line.Int(game.grid[row][column]);
        }
        line.Raw("]");
    }
    line.Raw("]");
    line.Field("mainWindow", game.mainWindow);
    line.Field("screenSurface", game.screenSurface);
    line.Field("sheetSurface", game.sheetSurface);
    line.Field("shieldSurface", game.shieldSurface);
    line.Field("cannonX", game.cannonX);
    line.Field("fleetX", game.fleetX);
    line.Field("fleetY", game.fleetY);
    line.Field("animFrame", game.animFrame);
    line.Field("stepTimer", game.stepTimer);
    line.Field("stepPeriod", game.stepPeriod);
    line.Field("moveDir", game.moveDir);
    line.Field("colFirst", game.colFirst);
    line.Field("rowFirst", game.rowFirst);
    line.Field("colLast", game.colLast);
    line.Field("rowLast", game.rowLast);
    line.Field("aliveCount", game.aliveCount);
    line.Field("fleetDir", game.fleetDir);
    line.Field("shotX", game.shotX);
    line.Field("shotY", game.shotY);
    line.Field("score", game.score);
    line.Field("lives", game.lives);
    line.Field("level", game.level);
    line.Field("bombReload", game.bombReload);
    line.Name("bombs");
    line.Raw("[");
    for (int i = 0; i < BOMB_COUNT; ++i) {
        if (i > 0)
            line.Raw(",");
        // The keys are written raw because Name would put a comma before "x": it looks at the
        // length of the whole line, not at the inner brace.
        line.Raw("{\"x\":");
        line.Int(game.bombs[i].x);
        line.Raw(",\"y\":");
        line.Int(game.bombs[i].y);
        line.Raw(",\"countdown\":");
        line.Int(game.bombs[i].countdown);
        line.Raw("}");
    }
    line.Raw("]");
    line.Field("playState", game.playState);
    line.Field("blastFrame", game.blastFrame);
    line.Field("bannerColumns", game.bannerColumns);
    line.Field("bannerWidth", game.bannerWidth);
    line.Field("saucerTimer", game.saucerTimer);
    line.Field("saucerPeriod", game.saucerPeriod);
    line.Field("saucerX", game.saucerX);
    line.Field("saucerState", game.saucerState);
    line.Field("shotsFired", game.shotsFired);
    IntArray(line, "bestScore", game.bestScore);
    IntArray(line, "bestLevel", game.bestLevel);
    line.Field("speed", game.speed);
    line.Field("soundOn", game.soundOn.load());
    line.Field("toneWrite", game.toneWrite.load());
    line.Field("toneRead", game.toneRead.load());
    // Hashed under the same hold of the lock as the fields above, so the pixels and the numbers
    // belong to the same moment.
    line.Name("shieldHash");
    line.Hash(game.shieldSurface);
    line.Name("screenHash");
    line.Hash(game.screenSurface);
}

void Emit(Line& line)
{
    line.Raw("}\n");
    const std::string& text = line.Text();
    if (std::fwrite(text.data(), 1, text.size(), traceFile) != text.size() && writeFailure.empty())
        writeFailure = std::strerror(errno != 0 ? errno : EIO);
}

} // namespace

uint64_t SimTrace_HashPixels(const HostPixels& pixels)
{
    const size_t rowBytes = static_cast<size_t>(pixels.width) * sizeof(uint32_t);
    // With no gap between rows, little-endian memory already holds the bytes in the order to be
    // hashed, so one call does it. The streamed path below gives the same value for the same
    // colours.
    if constexpr (std::endian::native == std::endian::little) {
        if (pixels.stride == pixels.width)
            return XXH3_64bits(pixels.bits, rowBytes * static_cast<size_t>(pixels.height));
    }
    // Row by row, each colour's bytes put in little-endian order first.
    XXH3_state_t* state = XXH3_createState();
    XXH3_64bits_reset(state);
    std::vector<unsigned char> row(rowBytes);
    for (int y = 0; y < pixels.height; ++y) {
        // The stride counts pixels, not bytes. Only the first width pixels of a row are taken, so
        // padding does not affect the hash.
        const uint32_t* from = pixels.bits + static_cast<size_t>(y) * pixels.stride;
        // Lowest byte first: 0x00112233 goes in as 33 22 11 00.
        for (int x = 0; x < pixels.width; ++x)
            for (int byte = 0; byte < 4; ++byte)
                row[4 * x + byte] = static_cast<unsigned char>(from[x] >> (8 * byte));
        XXH3_64bits_update(state, row.data(), rowBytes);
    }
    const uint64_t hash = XXH3_64bits_digest(state);
    XXH3_freeState(state);
    return hash;
}

// Takes no lock itself, unlike SimTrace_Tick and SimTrace_Event, and shares their cache.
std::string SimTrace_SurfaceHash(int16_t surface)
{
    return SurfaceHash(surface);
}

bool SimTrace_Open(const char* path, std::string* reason)
{
    traceFile = OpenOutputFile(path, reason);
    writeFailure.clear();
    if (traceFile != nullptr)
        std::setvbuf(traceFile, nullptr, _IOFBF, 1 << 20);
    return traceFile != nullptr;
}

bool SimTrace_IsOpen()
{
    return traceFile != nullptr;
}

void SimTrace_Tick(long long ms, long long tick)
{
    if (traceFile == nullptr)
        return;
    Line line;
    line.Field("ms", ms);
    line.Field("tick", tick);
    {
        // Held only while the record is read; the block ends before Emit, so writing the file does
        // not keep the game waiting.
        GameLock lock(GameMutex());
        RecordFields(line);
    }
    Emit(line);
}

void SimTrace_Event(long long ms, const std::string& text, const char* source)
{
    if (traceFile == nullptr)
        return;
    Line line;
    line.Field("ms", ms);
    line.Name("event");
    line.String(text);
    // Without a source the member is left out altogether, not written as null.
    if (source != nullptr) {
        line.Name("source");
        line.String(source);
    }
    {
        GameLock lock(GameMutex());
        RecordFields(line);
    }
    Emit(line);
}

bool SimTrace_Close(std::string* reason)
{
    if (traceFile == nullptr)
        return true;
    const bool closed = CloseOutputFile(traceFile, reason);
    traceFile = nullptr;
    if (!writeFailure.empty())
        *reason = writeFailure;
    return closed && writeFailure.empty();
}
