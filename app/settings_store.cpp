// The options and best scores kept in the per-user settings store between
// runs: read once at start, written once at exit (the best scores merged with
// what another copy stored meanwhile).
#include <cstdio>

#include "app/app.h"

#include "game/game_lock.h"
#include "game/game_state.h"
#include "platform/kob_settings.h"

namespace {

constexpr int NUMBER_BUFFER_SIZE = 8; // "%7d" and its NUL
constexpr int DIGIT_BUFFER_SIZE = 2;  // one character and its NUL
// A score stops at 32767, and a level only counts up from 1.
constexpr long STORED_COUNT_MAX = 32767;

static_assert(SETTING_BEST_COUNT == BEST_COUNT, "one stored name for each best score");

// A best score or level as the game stores it; anything the game could not
// have written reads as absent, the default 0, so the Best score dialog and
// the next save see only values the game can make.
int16_t ReadNumber(const char* name)
{
    char buffer[NUMBER_BUFFER_SIZE];
    Kob_ReadSetting(SETTINGS_PROGRAM, name, "0", buffer, sizeof buffer);
    int16_t value = 0;
    return ParseStoredCount(buffer, &value) ? value : 0;
}

int16_t ReadDigit(const char* name, const char* defaultText)
{
    char buffer[DIGIT_BUFFER_SIZE];
    Kob_ReadSetting(SETTINGS_PROGRAM, name, defaultText, buffer, sizeof buffer);
    return static_cast<int16_t>(buffer[0] - '0');
}

void WriteNumber(const char* name, int16_t value)
{
    char buffer[NUMBER_BUFFER_SIZE];
    std::snprintf(buffer, sizeof buffer, "%7d", static_cast<int>(value));
    Kob_WriteSetting(SETTINGS_PROGRAM, name, buffer);
}

void WriteDigit(const char* name, int16_t value)
{
    const char buffer[DIGIT_BUFFER_SIZE] = {static_cast<char>('0' + (value & 0xFF)), '\0'};
    Kob_WriteSetting(SETTINGS_PROGRAM, name, buffer);
}

// The table as it was read at start: what this copy added since is what it
// has beyond it.
struct BestTable {
    int16_t scores[BEST_COUNT];
    int16_t levels[BEST_COUNT];
};
BestTable tableAtLoad = {};

BestTable ReadBestTable()
{
    BestTable table;
    for (int i = 0; i < BEST_COUNT; ++i) {
        table.scores[i] = ReadNumber(SETTING_BEST_SCORES[i]);
        table.levels[i] = ReadNumber(SETTING_BEST_LEVELS[i]);
    }
    return table;
}

// As the game enters a new score: after every entry it does not beat.
void Insert(BestTable* table, int16_t score, int16_t level)
{
    int i = 0;
    while (i < BEST_COUNT && !(score > table->scores[i]))
        ++i;
    if (i == BEST_COUNT)
        return;
    for (int j = BEST_COUNT - 1; j > i; --j) {
        table->scores[j] = table->scores[j - 1];
        table->levels[j] = table->levels[j - 1];
    }
    table->scores[i] = score;
    table->levels[i] = level;
}

bool SameTable(const BestTable& a, const BestTable& b)
{
    for (int i = 0; i < BEST_COUNT; ++i) {
        if (a.scores[i] != b.scores[i] || a.levels[i] != b.levels[i])
            return false;
    }
    return true;
}

// Another copy of the game may have stored its own best scores since this one
// started: this copy's new entries then go into the table stored now, so
// neither copy's scores are lost. Untouched since the start, the store gets
// this copy's own table as it stands.
BestTable MergeWithStored(const BestTable& ours)
{
    BestTable merged = ReadBestTable();
    if (SameTable(merged, tableAtLoad))
        return ours;
    bool fromLoad[BEST_COUNT] = {};
    for (int i = 0; i < BEST_COUNT; ++i) {
        bool loaded = false;
        for (int j = 0; j < BEST_COUNT && !loaded; ++j) {
            if (!fromLoad[j] && tableAtLoad.scores[j] == ours.scores[i] &&
                tableAtLoad.levels[j] == ours.levels[i]) {
                fromLoad[j] = true;
                loaded = true;
            }
        }
        if (!loaded)
            Insert(&merged, ours.scores[i], ours.levels[i]);
    }
    return merged;
}

bool IsWhiteSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

} // namespace

int16_t ParseDecimalSetting(const char* text)
{
    if (text == nullptr)
        return 0;
    while (IsWhiteSpace(*text))
        ++text;
    bool negative = false;
    if (*text == '+' || *text == '-') {
        negative = *text == '-';
        ++text;
    }
    // Unsigned arithmetic wraps instead of overflowing; the low 16 bits
    // come out the same.
    uint32_t value = 0;
    while (*text >= '0' && *text <= '9') {
        value = value * 10u + static_cast<uint32_t>(*text - '0');
        ++text;
    }
    if (negative)
        value = 0u - value;
    return static_cast<int16_t>(static_cast<uint16_t>(value & 0xFFFFu));
}

bool ParseStoredCount(const char* text, int16_t* value)
{
    if (text == nullptr)
        return false;
    while (IsWhiteSpace(*text))
        ++text;
    if (*text < '0' || *text > '9')
        return false;
    long number = 0;
    while (*text >= '0' && *text <= '9') {
        number = number * 10 + (*text - '0');
        if (number > STORED_COUNT_MAX)
            return false;
        ++text;
    }
    while (IsWhiteSpace(*text))
        ++text;
    if (*text != '\0')
        return false;
    *value = static_cast<int16_t>(number);
    return true;
}

void LoadBestScores()
{
    tableAtLoad = ReadBestTable();
    GameLock lock(GameMutex());
    for (int i = 0; i < BEST_COUNT; ++i) {
        game.bestScore[i] = tableAtLoad.scores[i];
        game.bestLevel[i] = tableAtLoad.levels[i];
    }
}

void LoadOptions()
{
    int16_t speed = ReadDigit(SETTING_SPEED, "1");
    int16_t soundOn = ReadDigit(SETTING_SOUND, "0");
    // Edited data must not reach the tick's delay table or the dialog's
    // radio buttons.
    if (speed < 0 || speed > 2)
        speed = 1;
    if (soundOn < 0 || soundOn > 1)
        soundOn = 0;
    GameLock lock(GameMutex());
    game.speed = speed;
    game.soundOn.store(soundOn);
}

void SaveOptions()
{
    int16_t speed;
    int16_t soundOn;
    {
        GameLock lock(GameMutex());
        speed = game.speed;
        soundOn = game.soundOn.load();
    }
    WriteDigit(SETTING_SPEED, speed);
    WriteDigit(SETTING_SOUND, soundOn);
}

void CopyBestTable(int16_t scores[BEST_COUNT], int16_t levels[BEST_COUNT])
{
    // Under the lock: the tick thread may be shifting the table right now.
    GameLock lock(GameMutex());
    for (int i = 0; i < BEST_COUNT; ++i) {
        scores[i] = game.bestScore[i];
        levels[i] = game.bestLevel[i];
    }
}

void SaveBestScores()
{
    BestTable ours;
    CopyBestTable(ours.scores, ours.levels);
    const BestTable merged = MergeWithStored(ours);
    // A failed write shows its box; the other values are still written.
    for (int i = 0; i < BEST_COUNT; ++i) {
        WriteNumber(SETTING_BEST_SCORES[i], merged.scores[i]);
        WriteNumber(SETTING_BEST_LEVELS[i], merged.levels[i]);
    }
}
