// Hashing the game record for a recording's checkpoints: XXH3-64 of each
// part's fields as little-endian bytes, and of all of them in a row.
#include "app/recording_check.h"

#include "app/xxh3.h"

#include <bit>
#include <cstdio>
#include <vector>

#include "game/game_state.h"
#include "platform/kob_surface.h"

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

std::string DifferingParts(const RecordingCheck& expected, const RecordingCheck& actual)
{
    std::string parts;
    for (int part = 0; part < RECORDING_PART_COUNT; ++part) {
        if (expected.parts[part] == actual.parts[part])
            continue;
        if (!parts.empty())
            parts += ", ";
        parts += RECORDING_PARTS[part];
    }
    return parts.empty() ? "the whole record" : parts;
}

bool SameRecordingCheck(const RecordingCheck& a, const RecordingCheck& b)
{
    if (a.whole != b.whole)
        return false;
    for (int part = 0; part < RECORDING_PART_COUNT; ++part)
        if (a.parts[part] != b.parts[part])
            return false;
    return true;
}
