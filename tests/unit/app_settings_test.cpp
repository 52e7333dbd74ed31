// Options and best scores between runs: the stored texts, their parsing and
// defaults, and the order of the writes at exit.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/app.h"
#include "game/game_state.h"
#include "hosts/virtual/records.h"
#include "hosts/virtual/settings.h"

namespace {

// Checks how the speed, the sound switch and the three best scores travel between the game record
// and the virtual settings store. The fixture starts a test with a fresh record and an empty
// store; a test then either puts raw text in the store and loads it, or fills the record, saves it
// and looks at the writes. Record and store are both global, so a round trip clears the record
// before loading, to show that the values came from the store. Where scores of two copies are
// merged, the load has to come before the save, as it fixes what this copy started with.
class SettingsStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetGameState();
        VirtualSettings_Reset();
        VirtualResetMessageBoxes();
    }
    // The store outlives the test, so it is emptied here too and no text is left for tests outside
    // this fixture.
    void TearDown() override { VirtualSettings_Reset(); }

    // Puts the bytes in as given and bypasses the game's own saving code, so a test can store text
    // that the game would not write itself.
    static void Store(const char* name, const std::string& bytes)
    {
        VirtualSettings_Put(SETTINGS_KEY_PATH, name, bytes);
    }
    static void LoadAll()
    {
        LoadBestScores();
        LoadOptions();
    }
};

TEST_F(SettingsStoreTest, FirstRunGivesNormalSpeedSoundOffAndZeros)
{
    // Values left over in the record must be replaced by the defaults.
    game.speed = 2;
    // Speed 2 and sound 1 both differ from the defaults 1 and 0, so a load that left the fields
    // alone would fail below.
    game.soundOn = 1;
    for (int i = 0; i < BEST_COUNT; ++i) {
        game.bestScore[i] = 99;
        game.bestLevel[i] = 9;
    }
    LoadAll();
    EXPECT_EQ(game.speed, 1);
    EXPECT_EQ(game.soundOn.load(), 0);
    for (int i = 0; i < BEST_COUNT; ++i) {
        EXPECT_EQ(game.bestScore[i], 0) << i;
        EXPECT_EQ(game.bestLevel[i], 0) << i;
    }
}

struct StoredNumberCase {
    const char* stored;
    int16_t expected;
};

void PrintTo(const StoredNumberCase& c, std::ostream* out)
{
    *out << ::testing::PrintToString(c.stored) << " loads as " << c.expected;
}

// Adds the stored text as a parameter and keeps the fixture's reset, so one case's text cannot
// reach the next.
class StoredNumberTest : public SettingsStoreTest,
                         public ::testing::WithParamInterface<StoredNumberCase> {};

TEST_P(StoredNumberTest, LoadsIntoEveryBestScoreAndLevel)
{
    const StoredNumberCase& c = GetParam();
    for (int i = 0; i < BEST_COUNT; ++i) {
        Store(SETTING_BEST_SCORES[i], c.stored);
        Store(SETTING_BEST_LEVELS[i], c.stored);
    }
    LoadBestScores();
    for (int i = 0; i < BEST_COUNT; ++i) {
        EXPECT_EQ(game.bestScore[i], c.expected) << "score " << i;
        EXPECT_EQ(game.bestLevel[i], c.expected) << "level " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Texts, StoredNumberTest,
    // What the game could not have written reads as absent: 0.
    ::testing::Values(StoredNumberCase{"   1500", 1500}, StoredNumberCase{"1500", 1500},
                      StoredNumberCase{"  32767", 32767}, StoredNumberCase{"1500 ", 1500},
                      StoredNumberCase{"  70000", 0}, StoredNumberCase{"  32768", 0},
                      StoredNumberCase{"abc", 0}, StoredNumberCase{"", 0},
                      StoredNumberCase{"     -5", 0}, StoredNumberCase{" -32768", 0},
                      StoredNumberCase{"+12", 0}, StoredNumberCase{"12x4", 0},
                      StoredNumberCase{"9999999", 0},
                      // 7 characters and the NUL fill the buffer; 8 do not fit.
                      StoredNumberCase{"12345678", 0}));

struct ParseCase {
    const char* text;
    int16_t expected;
};

// Calls the parser directly, without the store and its buffer limit, so long texts such as
// "4294967296" reach it whole. That one is 2 to the power 32, whose low 16 bits are 0; 65535 has
// all 16 set and comes out as -1. A blank after the sign ends the number, so "- 7" is 0, and
// leading zeros do not switch to octal.
TEST(ParseDecimalSettingTest, SkipsBlanksTakesSignAndKeepsLow16Bits)
{
    const ParseCase cases[] = {
        {"42", 42},      {" \t\n42", 42},   {"-7", -7},        {"+7", 7},
        {"- 7", 0},      {"12abc", 12},     {"abc", 0},        {"", 0},
        {"-", 0},        {"32767", 32767},  {"32768", -32768}, {"65535", -1},
        {"70000", 4464}, {"-70000", -4464}, {"4294967296", 0}, {"007", 7},
    };
    for (const ParseCase& c : cases)
        EXPECT_EQ(ParseDecimalSetting(c.text), c.expected) << '"' << c.text << '"';
}

struct OptionCase {
    const char* speed; // null: not stored
    const char* sound;
    int16_t expectedSpeed;
    int16_t expectedSound;
};

// Speed may be 0 to 2 and sound 0 or 1; anything else falls back to 1 and 0. The character '/'
// sits just below '0' and gives -1, while 'x' gives 72, so the cases fall out on both sides of the
// range.
TEST_F(SettingsStoreTest, OptionsTakeTheFirstCharacterWithinTheirRanges)
{
    const OptionCase cases[] = {
        {"2", "1", 2, 1},     {"0", "0", 0, 0},
        {nullptr, "1", 1, 1}, {"22", "11", 1, 0}, // too long for the 2-byte buffer: the defaults
        {"3", "2", 1, 0},                         // out of range
        {"", "", 1, 0},                           // empty: first character minus '0' is negative
        {"/", "/", 1, 0},     {"x", "x", 1, 0},
    };
    for (const OptionCase& c : cases) {
        // Drops the previous case's texts; otherwise the case without a stored speed would load
        // the one before it.
        VirtualSettings_Reset();
        // Speed 0 and sound 1 are the opposite of the defaults, so a rejected text must really set
        // the default to pass.
        game.speed = 0;
        game.soundOn = 1;
        if (c.speed != nullptr)
            Store(SETTING_SPEED, c.speed);
        Store(SETTING_SOUND, c.sound);
        LoadOptions();
        EXPECT_EQ(game.speed, c.expectedSpeed) << "SPEED \"" << (c.speed ? c.speed : "-") << '"';
        EXPECT_EQ(game.soundOn.load(), c.expectedSound) << "SOUND \"" << c.sound << '"';
    }
}

// Fixes the exact bytes and their order: the two options first, then score and level in pairs from
// the best rank down. Numbers are padded to 7 characters, so with the NUL each takes 8 bytes.
TEST_F(SettingsStoreTest, SavesEachValueWithItsNulInOrder)
{
    game.speed = 2;
    game.soundOn = 1;
    const int16_t scores[BEST_COUNT] = {1500, 300, 0};
    const int16_t levels[BEST_COUNT] = {3, 1, 0};
    for (int i = 0; i < BEST_COUNT; ++i) {
        game.bestScore[i] = scores[i];
        game.bestLevel[i] = levels[i];
    }
    SaveOptions();
    SaveBestScores();

    struct Expected {
        const char* name;
        std::string bytes;
    };
    // The names as they stand in the store, so what earlier runs saved still loads.
    const std::vector<Expected> expected = {
        {"SPEED", std::string("2\0", 2)},         {"SOUND", std::string("1\0", 2)},
        {"BSTSCR0", std::string("   1500\0", 8)}, {"BSTLVL0", std::string("      3\0", 8)},
        {"BSTSCR1", std::string("    300\0", 8)}, {"BSTLVL1", std::string("      1\0", 8)},
        {"BSTSCR2", std::string("      0\0", 8)}, {"BSTLVL2", std::string("      0\0", 8)},
    };
    const std::vector<VirtualSettingWrite> writes = VirtualSettings_Writes();
    // Stops on a wrong count, since the loop indexes both lists by the same i.
    ASSERT_EQ(writes.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(writes[i].keyPath, SETTINGS_KEY_PATH) << i;
        EXPECT_EQ(writes[i].name, expected[i].name) << i;
        EXPECT_EQ(writes[i].bytes, expected[i].bytes) << expected[i].name;
    }
}

TEST_F(SettingsStoreTest, SavedValuesLoadBackOnTheNextRun)
{
    LoadAll();
    game.speed = 0;
    game.soundOn = 1;
    const int16_t scores[BEST_COUNT] = {32767, 1500, 10};
    const int16_t levels[BEST_COUNT] = {12, 3, 1};
    for (int i = 0; i < BEST_COUNT; ++i) {
        game.bestScore[i] = scores[i];
        game.bestLevel[i] = levels[i];
    }
    SaveOptions();
    SaveBestScores();

    ResetGameState();
    LoadAll();
    EXPECT_EQ(game.speed, 0);
    EXPECT_EQ(game.soundOn.load(), 1);
    for (int i = 0; i < BEST_COUNT; ++i) {
        EXPECT_EQ(game.bestScore[i], scores[i]) << i;
        EXPECT_EQ(game.bestLevel[i], levels[i]) << i;
    }
}

TEST_F(SettingsStoreTest, EveryFailedWriteIsShownAndTheRestStillAttempted)
{
    VirtualSettings_FailWrites(HOST_SETTING_FAILED);
    SaveOptions();
    SaveBestScores();
    // Eight is two options plus a score and a level for three ranks. Failed writes are in this
    // list too, so the count shows that no failure ended the saving early.
    EXPECT_EQ(VirtualSettings_Writes().size(), 8u);
    const std::vector<VirtualMessageBoxRecord> boxes = VirtualMessageBoxes();
    ASSERT_EQ(boxes.size(), 8u);
    for (const VirtualMessageBoxRecord& box : boxes)
        EXPECT_EQ(box.caption, "GetLastError");
}

// Two copies of the game run at once: the one that quits last finds the
// other's scores stored since its start, and keeps the three best of both,
// a new score of its own placed after the stored ones it only equals.
TEST_F(SettingsStoreTest, SavingKeepsWhatAnotherCopyStoredMeanwhile)
{
    struct Table {
        int16_t scores[BEST_COUNT];
        int16_t levels[BEST_COUNT];
    };
    // In the first case this copy's own new score is 400, because 500 and 300 were there at its
    // start. The store holds 600, 500 and 300 by then, so 400 goes in third place and 300 drops
    // out.
    const struct {
        const char* what;
        Table atStart;     // stored when this copy started
        Table ours;        // this copy's table when it quits
        Table storedSince; // what the other copy stored meanwhile
        Table expected;
    } cases[] = {
        {"each copy added one",
         {{500, 300, 100}, {5, 3, 1}},
         {{500, 400, 300}, {5, 4, 3}},
         {{600, 500, 300}, {6, 5, 3}},
         {{600, 500, 400}, {6, 5, 4}}},
        {"only the other copy added",
         {{500, 300, 100}, {5, 3, 1}},
         {{500, 300, 100}, {5, 3, 1}},
         {{700, 500, 300}, {7, 5, 3}},
         {{700, 500, 300}, {7, 5, 3}}},
        {"an equal score goes after the stored one",
         {{500, 300, 100}, {5, 3, 1}},
         {{500, 400, 300}, {5, 2, 3}},
         {{500, 400, 300}, {5, 9, 3}},
         {{500, 400, 400}, {5, 9, 2}}},
        {"the same score made by both is two entries",
         {{0, 0, 0}, {0, 0, 0}},
         {{800, 0, 0}, {4, 0, 0}},
         {{800, 0, 0}, {4, 0, 0}},
         {{800, 800, 0}, {4, 4, 0}}},
        {"nobody else wrote: this copy's table as it stands",
         {{500, 300, -5}, {5, 3, 1}},
         {{900, 500, 300}, {9, 5, 3}},
         {{500, 300, -5}, {5, 3, 1}},
         {{900, 500, 300}, {9, 5, 3}}},
    };
    const auto store = [](const Table& table) {
        for (int i = 0; i < BEST_COUNT; ++i) {
            char text[8];
            // An int16_t takes at most 6 characters, so the 7-wide text and its NUL fill the
            // buffer exactly; the length 8 below stores the NUL as well, as the game's own writes
            // do.
            std::snprintf(text, sizeof text, "%7d", table.scores[i]);
            Store(SETTING_BEST_SCORES[i], std::string(text, 8));
            std::snprintf(text, sizeof text, "%7d", table.levels[i]);
            Store(SETTING_BEST_LEVELS[i], std::string(text, 8));
        }
    };
    for (const auto& c : cases) {
        VirtualSettings_Reset();
        store(c.atStart);
        // This is the start of this copy. It must run before the other copy's table is stored, or
        // that copy's scores would count as known from the start.
        LoadBestScores();
        for (int i = 0; i < BEST_COUNT; ++i) {
            game.bestScore[i] = c.ours.scores[i];
            game.bestLevel[i] = c.ours.levels[i];
        }
        store(c.storedSince);
        SaveBestScores();
        // Forgets this copy's table, so the merged one is read from the store.
        ResetGameState();
        LoadBestScores();
        for (int i = 0; i < BEST_COUNT; ++i) {
            EXPECT_EQ(game.bestScore[i], c.expected.scores[i]) << c.what << ", score " << i;
            EXPECT_EQ(game.bestLevel[i], c.expected.levels[i]) << c.what << ", level " << i;
        }
    }
}

} // namespace
