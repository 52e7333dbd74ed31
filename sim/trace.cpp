// Writing the trace lines.
#include "sim/trace.h"

#include <vector>

#include "game/game_lock.h"
#include "game/game_state.h"
#include "platform/kob_surface.h"
#include "resources/ids.h"

namespace {

constexpr uint64_t FNV_OFFSET = 0xcbf29ce484222325ULL;
constexpr uint64_t FNV_PRIME = 0x100000001b3ULL;

FILE* traceFile = nullptr;
bool writeFailed = false;

// Appends without the cost of a format string: the trace is large.
class Line {
public:
    void Raw(const char* text) { text_ += text; }
    void Int(long long value) { text_ += std::to_string(value); }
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
        const std::string hash = SimTrace_SurfaceHash(surface);
        if (hash.empty())
            Raw("null");
        else
            String(hash);
    }
    std::string& Text() { return text_; }

private:
    std::string text_ = "{";
};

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
    line.Name("shieldHash");
    line.Hash(game.shieldSurface);
    line.Name("screenHash");
    line.Hash(game.screenSurface);
}

void Emit(Line& line)
{
    line.Raw("}\n");
    const std::string& text = line.Text();
    if (std::fwrite(text.data(), 1, text.size(), traceFile) != text.size())
        writeFailed = true;
}

} // namespace

uint64_t SimTrace_HashPixels(const uint32_t* pixels, size_t count)
{
    uint64_t hash = FNV_OFFSET;
    for (size_t i = 0; i < count; ++i) {
        const uint32_t colour = pixels[i];
        for (int byte = 0; byte < 4; ++byte) {
            hash ^= (colour >> (8 * byte)) & 0xFF;
            hash *= FNV_PRIME;
        }
    }
    return hash;
}

std::string SimTrace_SurfaceHash(int16_t surface)
{
    // The last pixels and hash of each surface: most surfaces do not change
    // from one line to the next, and comparing is far cheaper than hashing.
    struct Cached {
        std::vector<uint32_t> pixels;
        std::string hash;
    };
    static Cached cache[KOB_SURFACE_COUNT];
    static HostPicture picture;
    if (!Kob_CopySurfacePicture(surface, &picture) || picture.width != PLAYFIELD_WIDTH ||
        picture.height != PLAYFIELD_HEIGHT)
        return "";
    const std::vector<uint32_t>& pixels = picture.pixels;
    Cached& cached = cache[surface];
    if (!cached.hash.empty() && cached.pixels == pixels)
        return cached.hash;
    char text[17];
    std::snprintf(
        text, sizeof text, "%016llx",
        static_cast<unsigned long long>(SimTrace_HashPixels(pixels.data(), pixels.size())));
    cached.pixels = pixels;
    cached.hash = text;
    return cached.hash;
}

bool SimTrace_Open(const char* path)
{
    traceFile = std::fopen(path, "wb");
    writeFailed = false;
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

bool SimTrace_Close()
{
    if (traceFile == nullptr)
        return true;
    const bool closed = std::fclose(traceFile) == 0;
    traceFile = nullptr;
    return closed && !writeFailed;
}
