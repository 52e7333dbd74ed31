// The settings store on arbitrary input, in two ways chosen by the first
// byte: as the simulator's settings file (parsed, or written to a file and
// loaded from there), whose values the option and
// best-score loaders then read; or as one stored value of any bytes, read
// with Kob_ReadSetting into a buffer of any size and by the loaders.
// Checks: a read always leaves a string terminated inside its buffer, the
// loaded speed is 0..2 and the sound option 0..1, and what the loaders read
// is what the savers write back.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include "app/app.h"
#include "app/safe_file.h"
#include "game/game_state.h"
#include "hosts/virtual/settings.h"
#include "platform/kob_settings.h"
#include "sim/settings_file.h"
#include "tests/fuzz/fuzz_check.h"

namespace {

constexpr unsigned char FILL = 0xA5; // what the buffer holds before a read
const char* const storedNames[] = {
    SETTING_SPEED,          SETTING_SOUND,          SETTING_BEST_SCORES[0], SETTING_BEST_SCORES[1],
    SETTING_BEST_SCORES[2], SETTING_BEST_LEVELS[0], SETTING_BEST_LEVELS[1], SETTING_BEST_LEVELS[2]};

struct Loaded {
    int16_t bestScore[BEST_COUNT];
    int16_t bestLevel[BEST_COUNT];
    int16_t speed;
    int16_t soundOn;
};

Loaded Load()
{
    ResetGameState();
    LoadBestScores();
    LoadOptions();
    Loaded loaded{};
    for (int i = 0; i < BEST_COUNT; ++i) {
        loaded.bestScore[i] = game.bestScore[i];
        loaded.bestLevel[i] = game.bestLevel[i];
    }
    loaded.speed = game.speed;
    loaded.soundOn = game.soundOn.load();
    FUZZ_CHECK(loaded.speed >= 0 && loaded.speed <= 2, "speed loaded as %d", loaded.speed);
    FUZZ_CHECK(loaded.soundOn >= 0 && loaded.soundOn <= 1, "sound loaded as %d", loaded.soundOn);
    return loaded;
}

// Loads what is stored, saves it, and loads again: the same values.
Loaded CheckLoadSaveLoad()
{
    const Loaded first = Load();
    SaveOptions();
    SaveBestScores();
    for (const VirtualSettingWrite& write : VirtualSettings_Writes())
        FUZZ_CHECK(write.result == HOST_SETTING_OK, "write of %s failed", write.name.c_str());
    const Loaded second = Load();
    for (int i = 0; i < BEST_COUNT; ++i) {
        FUZZ_CHECK(first.bestScore[i] == second.bestScore[i] &&
                       first.bestLevel[i] == second.bestLevel[i],
                   "entry %d: %d/%d saved and loaded as %d/%d", i, first.bestScore[i],
                   first.bestLevel[i], second.bestScore[i], second.bestLevel[i]);
    }
    FUZZ_CHECK(first.speed == second.speed && first.soundOn == second.soundOn,
               "options %d %d saved and loaded as %d %d", first.speed, first.soundOn, second.speed,
               second.soundOn);
    return first;
}

// The text a loader's read of `stored` (absent when null) gives in a buffer
// of `size` bytes.
std::string ReadText(const std::string* stored, const char* defaultText, size_t size)
{
    if (stored != nullptr && stored->size() <= size &&
        (stored->find('\0') != std::string::npos || stored->size() < size))
        return stored->c_str();
    return defaultText;
}

// An option digit: the first character less '0', or the fallback when that
// is outside lo..hi.
int16_t ExpectedDigit(const std::string* stored, const char* defaultText, int hi, int fallback)
{
    const std::string text = ReadText(stored, defaultText, 2);
    const int value = static_cast<int16_t>((text.empty() ? '\0' : text[0]) - '0');
    return static_cast<int16_t>(value >= 0 && value <= hi ? value : fallback);
}

// A best score or level: white space, the digits of a number the game can
// make (0..32767), white space; anything else reads as absent, 0.
int16_t ExpectedNumber(const std::string* stored)
{
    const std::string text = ReadText(stored, "0", 8);
    const char* const blanks = " \t\n\v\f\r";
    const size_t first = text.find_first_not_of(blanks);
    if (first == std::string::npos)
        return 0;
    size_t end = first;
    long long value = 0;
    for (; end < text.size() && text[end] >= '0' && text[end] <= '9'; ++end)
        value = value * 10 + (text[end] - '0');
    if (end == first || value > 32767 || text.find_first_not_of(blanks, end) != std::string::npos)
        return 0;
    return static_cast<int16_t>(value);
}

int LineCount(const std::string& text)
{
    int lines = 0;
    for (size_t start = 0; start < text.size();) {
        const size_t end = text.find('\n', start);
        ++lines;
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return lines;
}

// A file of this process's own, made once, for the inputs read from a file.
const char* ScratchFile()
{
    static char path[64] = "";
    if (path[0] == '\0') {
        std::snprintf(path, sizeof path, "/tmp/fuzz_settings_XXXXXX");
        const int fd = mkstemp(path);
        FUZZ_CHECK(fd >= 0, "no scratch file");
        close(fd);
        std::atexit([] { unlink(ScratchFile()); });
    }
    return path;
}

bool ReadFileText(const std::string& text, bool throughFile, VirtualSettingsError* error)
{
    if (!throughFile)
        return VirtualSettings_ParseText(text, error);
    std::FILE* file = std::fopen(ScratchFile(), "wb");
    FUZZ_CHECK(file != nullptr && std::fwrite(text.data(), 1, text.size(), file) == text.size(),
               "scratch file not written");
    std::fclose(file);
    return SimSettings_Load(ScratchFile(), error);
}

void FuzzFile(const std::string& text, bool throughFile)
{
    VirtualSettings_Put(SETTINGS_KEY_PATH, "FUZZKEEP", std::string("kept", 5));
    VirtualSettingsError error;
    if (!ReadFileText(text, throughFile, &error)) {
        // A file past the limit is refused whole, before any line.
        const bool tooLong = throughFile && text.size() > SETTINGS_LIMIT_BYTES;
        FUZZ_CHECK(!tooLong || error.line == 0, "a file past the limit refused on a line");
        const int lines = tooLong ? 0 : LineCount(text);
        FUZZ_CHECK(tooLong || (error.line >= 1 && error.line <= lines), "error on line %d of %d",
                   error.line, lines);
        FUZZ_CHECK(!error.reason.empty(), "error on line %d without a reason", error.line);
        std::string kept;
        FUZZ_CHECK(VirtualSettings_Get(SETTINGS_KEY_PATH, "FUZZKEEP", &kept) &&
                       kept == std::string("kept", 5),
                   "a refused file changed the store");
        return;
    }
    // The file the store writes reads back as the same store.
    const std::string written = VirtualSettings_FormatText();
    if (throughFile)
        FUZZ_CHECK(SimSettings_Save(ScratchFile(), &error.reason), "store not saved: %s",
                   error.reason.c_str());
    FUZZ_CHECK(throughFile ? SimSettings_Load(ScratchFile(), &error)
                           : VirtualSettings_ParseText(written, &error),
               "own file refused on line %d: %s", error.line, error.reason.c_str());
    FUZZ_CHECK(VirtualSettings_FormatText() == written, "own file read back differently");
    CheckLoadSaveLoad();
}

// What a read of `stored` (absent when null) into `size` bytes must give:
// the stored bytes when they hold their terminator or leave room for one,
// otherwise the default.
void CheckRead(const std::string* stored, const std::string& defaultText, int size)
{
    std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 1, static_cast<char>(FILL));
    const int result =
        Kob_ReadSetting(SETTINGS_PROGRAM, "FUZZ", defaultText.c_str(), buffer.data(), size);
    if (size <= 0) {
        FUZZ_CHECK(result == 2 && static_cast<unsigned char>(buffer[0]) == FILL,
                   "size %d: result %d, buffer touched", size, result);
        return;
    }
    const void* terminator = std::memchr(buffer.data(), '\0', buffer.size());
    FUZZ_CHECK(terminator != nullptr, "no terminator within %d bytes (result %d)", size, result);
    const std::string got(buffer.data());

    const bool fits =
        stored != nullptr && stored->size() <= static_cast<size_t>(size) &&
        (stored->find('\0') != std::string::npos || stored->size() < static_cast<size_t>(size));
    if (fits) {
        FUZZ_CHECK(result == 0, "a %zu-byte value in %d bytes gave %d", stored->size(), size,
                   result);
        FUZZ_CHECK(got == std::string(stored->c_str()) &&
                       std::memcmp(buffer.data(), stored->data(), stored->size()) == 0,
                   "a %zu-byte value read as \"%s\"", stored->size(), got.c_str());
    } else {
        FUZZ_CHECK(result == 2, "an unreadable value in %d bytes gave %d", size, result);
        FUZZ_CHECK(got == defaultText.substr(0, static_cast<size_t>(size) - 1),
                   "default \"%s\" read as \"%s\"", defaultText.c_str(), got.c_str());
    }
}

// Input: buffer size (signed byte), default length, flags, the default's
// bytes, then the stored value's bytes.
void FuzzValue(const uint8_t* data, size_t size)
{
    if (size < 3)
        return;
    const int bufferSize = static_cast<int8_t>(data[0]);
    size_t defaultLength = data[1] % 32;
    const uint8_t flags = data[2];
    data += 3;
    size -= 3;
    if (defaultLength > size)
        defaultLength = size;
    std::string defaultText(reinterpret_cast<const char*>(data), defaultLength);
    defaultText = defaultText.c_str(); // a C string ends at its first NUL
    const std::string value(reinterpret_cast<const char*>(data + defaultLength),
                            size - defaultLength);

    const bool storeIt = (flags & 1) != 0;
    if (storeIt)
        VirtualSettings_Put(SETTINGS_KEY_PATH, "FUZZ", value);
    else if (flags & 2)
        VirtualSettings_Put(SETTINGS_KEY_PATH, "OTHER", value); // the key, not the value
    CheckRead(storeIt ? &value : nullptr, defaultText, bufferSize);

    // The same bytes as every option and best-score value (or some of them).
    bool stored[sizeof storedNames / sizeof storedNames[0]];
    for (size_t i = 0; i < sizeof storedNames / sizeof storedNames[0]; ++i) {
        stored[i] = (flags & (4 << (i % 6))) != 0;
        if (stored[i])
            VirtualSettings_Put(SETTINGS_KEY_PATH, storedNames[i], value);
    }
    const Loaded loaded = CheckLoadSaveLoad();
    // Edited options fall back to Normal speed and sound off.
    const int16_t speed = ExpectedDigit(stored[0] ? &value : nullptr, "1", 2, 1);
    const int16_t soundOn = ExpectedDigit(stored[1] ? &value : nullptr, "0", 1, 0);
    FUZZ_CHECK(loaded.speed == speed && loaded.soundOn == soundOn,
               "options loaded as %d %d, not %d %d", loaded.speed, loaded.soundOn, speed, soundOn);
    const int16_t number = ExpectedNumber(&value);
    for (int i = 0; i < BEST_COUNT; ++i) {
        const int16_t score = stored[2 + i] ? number : 0;
        const int16_t level = stored[5 + i] ? number : 0;
        FUZZ_CHECK(loaded.bestScore[i] == score && loaded.bestLevel[i] == level,
                   "entry %d loaded as %d/%d, not %d/%d", i, loaded.bestScore[i],
                   loaded.bestLevel[i], score, level);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    VirtualSettings_Reset();
    ResetGameState();
    if (size == 0)
        return 0;
    if (data[0] & 1)
        FuzzValue(data + 1, size - 1);
    else
        FuzzFile(std::string(reinterpret_cast<const char*>(data + 1), size - 1),
                 (data[0] & 2) != 0);
    return 0;
}
