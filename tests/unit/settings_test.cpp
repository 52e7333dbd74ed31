// The settings store with the registry's meaning, the message boxes, and the
// simulator's settings file.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "hosts/virtual/records.h"
#include "hosts/virtual/settings.h"
#include "platform/kob_settings.h"
#include "platform/kob_window.h"
#include "resources/ui_resources.h"
#include "sim/settings_file.h"

namespace {

using namespace std::string_literals;

// The settings store and the message-box records are shared by the whole program, so both are
// reset before and after each test. No test then depends on the one that ran before it.
class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        VirtualSettings_Reset();
        VirtualResetMessageBoxes();
    }
    void TearDown() override
    {
        VirtualSettings_Reset();
        VirtualResetMessageBoxes();
    }

    static std::string Stored(const char* name)
    {
        std::string bytes;
        return VirtualSettings_Get(SETTINGS_KEY_PATH, name, &bytes) ? bytes : "<none>";
    }
};

} // namespace

TEST_F(SettingsTest, MissingKeyGivesDefaultUntilTheFirstWrite)
{
    char buffer[8];
    // A read returns 0 when the stored value was used and 2 when the default was. The buffer is an
    // exact fit for the score below: three blanks, four digits and the NUL make 8 bytes.
    EXPECT_EQ(Kob_ReadSetting(SETTINGS_PROGRAM, "BSTSCR0", "0", buffer, sizeof buffer), 2);
    EXPECT_STREQ(buffer, "0");
    EXPECT_EQ(Kob_WriteSetting(SETTINGS_PROGRAM, "BSTSCR0", "   1500"), 0);
    EXPECT_EQ(Kob_ReadSetting(SETTINGS_PROGRAM, "BSTSCR0", "0", buffer, sizeof buffer), 0);
    EXPECT_STREQ(buffer, "   1500");
    // The key exists now; another value of it is still missing.
    EXPECT_EQ(Kob_ReadSetting(SETTINGS_PROGRAM, "BSTLVL0", "0", buffer, sizeof buffer), 2);
    EXPECT_STREQ(buffer, "0");
    EXPECT_TRUE(VirtualMessageBoxes().empty());
}

TEST_F(SettingsTest, WriteStoresTheTextAndItsNulUnderTheProgramsKey)
{
    ASSERT_EQ(Kob_WriteSetting(SETTINGS_PROGRAM, "SPEED", "1"), 0);
    ASSERT_EQ(Kob_WriteSetting(SETTINGS_PROGRAM, "BSTLVL0", "      3"), 0);
    // The s suffix matters: it makes a string of two bytes, while a plain literal would be cut at
    // the NUL when compared.
    EXPECT_EQ(Stored("SPEED"), "1\0"s);
    EXPECT_EQ(Stored("BSTLVL0"), "      3\0"s);
    const std::vector<VirtualSettingWrite> writes = VirtualSettings_Writes();
    ASSERT_EQ(writes.size(), 2u);
    EXPECT_EQ(writes[0].keyPath, SETTINGS_KEY_PATH);
    EXPECT_EQ(writes[0].name, "SPEED");
}

// A read of stored bytes into a buffer of some size.
struct ReadCase {
    // Also becomes the last part of the test's name, where GoogleTest accepts only letters, digits
    // and underscores.
    const char* name;
    std::string stored; // bytes as stored; "<none>" for no value
    // The size told to the read. It must not exceed the 16 bytes of the buffer in the test.
    int size;
    const char* defaultText;
    const char* expected;
    int result;
};

// GoogleTest finds this overload through the parameter's type and prints the case's name with it,
// in place of the raw bytes of the struct.
void PrintTo(const ReadCase& c, std::ostream* out)
{
    *out << c.name;
}

// SettingsTest already derives from ::testing::Test, so only the parameter interface is added. The
// resets in SetUp and TearDown apply to every case.
class SettingsReadTest : public SettingsTest, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(SettingsReadTest, AlwaysLeavesATerminatedStringInsideTheBuffer)
{
    const ReadCase& c = GetParam();
    // For a missing value another one is stored, so that the key exists and only the value is
    // lacking.
    if (c.stored != "<none>")
        VirtualSettings_Put(SETTINGS_KEY_PATH, "SPEED", c.stored);
    else
        VirtualSettings_Put(SETTINGS_KEY_PATH, "OTHER", "x"s);
    char buffer[16];
    // The filler shows a write beyond the given size, and a string left without its NUL would run
    // on into it.
    std::memset(buffer, '#', sizeof buffer);
    EXPECT_EQ(Kob_ReadSetting(SETTINGS_PROGRAM, "SPEED", c.defaultText, buffer, c.size), c.result);
    EXPECT_STREQ(buffer, c.expected);
    for (int i = c.size; i < static_cast<int>(sizeof buffer); ++i)
        ASSERT_EQ(buffer[i], '#') << "written past the buffer at " << i;
}

INSTANTIATE_TEST_SUITE_P(
    Settings, SettingsReadTest,
    ::testing::Values(ReadCase{"Fits", "2\0"s, 2, "1", "2", 0},
                      ReadCase{"TooLongForBuffer", "22\0"s, 2, "1", "1", 2},
                      // Stored without its NUL and filling the buffer: no room to end it.
                      ReadCase{"NoRoomForNul", "22"s, 2, "1", "1", 2},
                      // Stored without its NUL, with room left: ended here.
                      ReadCase{"NulAdded", "2"s, 2, "1", "2", 0},
                      ReadCase{"EmptyValue", "\0"s, 2, "1", "", 0},
                      ReadCase{"ValueMissing", "<none>", 8, "0", "0", 2},
                      // A default longer than the buffer is cut, still terminated.
                      ReadCase{"LongDefaultCut", "<none>", 4, "123456", "123", 2},
                      ReadCase{"LeadingBlanksKept", "   1500\0"s, 8, "0", "   1500", 0}),
    [](const ::testing::TestParamInfo<ReadCase>& test) { return test.param.name; });

// Both kinds of failure show a box, but only HOST_SETTING_NO_KEY is reported as 2. With
// HOST_SETTING_FAILED the write returns 0 although nothing was stored, so the result alone does
// not tell a caller that the value was kept.
TEST_F(SettingsTest, FailedWritesShowOneSystemErrorBoxEach)
{
    struct FailureCase {
        int failure;
        int result;
    };
    VirtualSetLastErrorText("Access is denied.");
    for (const FailureCase& c :
         {FailureCase{HOST_SETTING_NO_KEY, 2}, FailureCase{HOST_SETTING_FAILED, 0}}) {
        // Empties the record, so the two boxes counted below belong to this failure alone.
        VirtualResetMessageBoxes();
        VirtualSetLastErrorText("Access is denied.");
        VirtualSettings_FailWrites(c.failure);
        EXPECT_EQ(Kob_WriteSetting(SETTINGS_PROGRAM, "SPEED", "1"), c.result)
            << "failure " << c.failure;
        EXPECT_EQ(Kob_WriteSetting(SETTINGS_PROGRAM, "SOUND", "0"), c.result)
            << "failure " << c.failure;
        const std::vector<VirtualMessageBoxRecord> boxes = VirtualMessageBoxes();
        ASSERT_EQ(boxes.size(), 2u) << "failure " << c.failure;
        for (const VirtualMessageBoxRecord& box : boxes) {
            EXPECT_EQ(box.caption, "GetLastError");
            EXPECT_EQ(box.text, "Access is denied.");
            EXPECT_EQ(box.style, 0x40u);
            EXPECT_EQ(box.owner, nullptr);
        }
        EXPECT_EQ(Stored("SPEED"), "<none>");
    }
}

// What a kind letter gives: caption, warning sound, buttons and icon.
struct KindCase {
    char kind;
    const char* caption;
    unsigned beep;
    unsigned style;
};

TEST_F(SettingsTest, KindLetterChoosesCaptionSoundAndStyleInEitherCase)
{
    const KindCase kinds[] = {
        {'C', "Attention", 0x20, 0x11},
        {'c', "Attention", 0x20, 0x11},
        {'E', "Erreur", 0x30, 0x10},
        {'e', "Erreur", 0x30, 0x10},
        {'I', "Information", 0x10, 0x40},
        {'i', "Information", 0x10, 0x40},
        {'W', "Attention", 0x30, 0x10},
        {'w', "Attention", 0x30, 0x10},
        {'X', "", 0x30, 0x10},
        {'q', "", 0x30, 0x10},
        {'\0', "", 0x30, 0x10},
    };
    for (const KindCase& k : kinds) {
        // Beeps are compared as a whole list with one entry, so those of the previous kind must be
        // gone.
        VirtualResetMessageBoxes();
        Kob_MessageBox(-1, 1, 0, 0, k.kind);
        const std::vector<VirtualMessageBoxRecord> boxes = VirtualMessageBoxes();
        ASSERT_EQ(boxes.size(), 1u) << "kind " << k.kind;
        EXPECT_EQ(boxes[0].caption, k.caption) << "kind " << k.kind;
        EXPECT_EQ(boxes[0].style, k.style) << "kind " << k.kind;
        EXPECT_EQ(VirtualMessageBeeps(), std::vector<unsigned>{k.beep}) << "kind " << k.kind;
    }
}

TEST_F(SettingsTest, MessageBoxFormatsItsStringAndReportsOk)
{
    // Only its address is used, as a window handle that is not null and can be recognized in the
    // record.
    static int ownerMarker;
    // kobWindows is shared by the whole program. The slot is put back before the first ASSERT,
    // which would leave the test early and keep the false handle in place.
    const KobWindowSlot saved = kobWindows[2];
    kobWindows[2].window = reinterpret_cast<HostWindow>(&ownerMarker);

    // Answers are used in the order queued: the first call gets OK and returns 1, the second gets
    // Cancel and returns 0.
    VirtualQueueMessageBoxAnswer(HOST_IDOK);
    VirtualQueueMessageBoxAnswer(HOST_IDCANCEL);
    EXPECT_EQ(Kob_MessageBox(2, TEXT_TICK_THREAD_FAILED, 7, -2, 'C'), 1);
    EXPECT_EQ(Kob_MessageBox(2, TEXT_TICK_THREAD_FAILED, 7, -2, 'C'), 0);
    kobWindows[2] = saved;

    const std::vector<VirtualMessageBoxRecord> boxes = VirtualMessageBoxes();
    ASSERT_EQ(boxes.size(), 2u);
    char expected[150];
    // Builds the expected text from the same resource string, so a change of its wording does not
    // break the test.
    std::snprintf(expected, sizeof expected, FindString(TEXT_TICK_THREAD_FAILED), 7, -2);
    EXPECT_EQ(boxes[0].text, expected);
    EXPECT_NE(boxes[0].text.find('7'), std::string::npos);
    EXPECT_EQ(boxes[0].owner, reinterpret_cast<HostWindow>(&ownerMarker));

    // A string the resources lack: an empty text, shown all the same.
    VirtualResetMessageBoxes();
    // Window -1 gives a box without an owner. No answer is queued for this call, and it still
    // returns 1.
    EXPECT_EQ(Kob_MessageBox(-1, 9999, 1, 2, 'E'), 1);
    ASSERT_EQ(VirtualMessageBoxes().size(), 1u);
    EXPECT_EQ(VirtualMessageBoxes()[0].text, "");
    EXPECT_EQ(VirtualMessageBoxes()[0].owner, nullptr);
}

TEST_F(SettingsTest, LoadTextReportsWhetherAnythingWasLoaded)
{
    char buffer[150];
    EXPECT_EQ(Kob_LoadText(TEXT_TICK_THREAD_FAILED, buffer, sizeof buffer), 0);
    EXPECT_STREQ(buffer, FindString(TEXT_TICK_THREAD_FAILED));
    // Old text in the buffer shows that a failed load empties it and does not leave it as it was.
    std::strcpy(buffer, "old");
    EXPECT_EQ(Kob_LoadText(9999, buffer, sizeof buffer), 2);
    EXPECT_STREQ(buffer, "");
    // Five bytes hold four characters and the NUL. Cutting the text still counts as loaded, so the
    // result is 0.
    char small[5];
    EXPECT_EQ(Kob_LoadText(TEXT_TICK_THREAD_FAILED, small, sizeof small), 0);
    EXPECT_EQ(std::string(small), std::string(FindString(TEXT_TICK_THREAD_FAILED)).substr(0, 4));
}

// A settings file's text and what the store makes of it.
struct FileCase {
    const char* name;
    std::string text;
    // Lines count from 1, comments and empty lines included.
    int badLine;                                             // 0: accepted
    std::vector<std::pair<std::string, std::string>> values; // name, bytes
};

void PrintTo(const FileCase& c, std::ostream* out)
{
    *out << c.name;
}

class SettingsFileTest : public SettingsTest, public ::testing::WithParamInterface<FileCase> {};

TEST_P(SettingsFileTest, ParsesValuesOrNamesTheBadLine)
{
    const FileCase& c = GetParam();
    // Shows what happens to values already in the store: an accepted text replaces them all and
    // does not add to them, while a refused one leaves them.
    VirtualSettings_Put(SETTINGS_KEY_PATH, "BEFORE", "kept\0"s);
    // Starts at -1, which no case expects, so a refusal that does not set the line is noticed.
    VirtualSettingsError error{-1, ""};
    const bool accepted = VirtualSettings_ParseText(c.text, &error);
    EXPECT_EQ(accepted, c.badLine == 0);
    if (!accepted) {
        EXPECT_EQ(error.line, c.badLine);
        EXPECT_FALSE(error.reason.empty());
        EXPECT_EQ(Stored("BEFORE"), "kept\0"s); // a refused file changes nothing
        return;
    }
    EXPECT_EQ(Stored("BEFORE"), "<none>");
    for (const auto& [name, bytes] : c.values)
        EXPECT_EQ(Stored(name.c_str()), bytes) << name;
}

INSTANTIATE_TEST_SUITE_P(
    SettingsFile, SettingsFileTest,
    ::testing::Values(FileCase{"Empty", "", 0, {}},
                      FileCase{"LeadingBlanksKept",
                               "BSTSCR0=   1500\nBSTLVL0=      3\n",
                               0,
                               {{"BSTSCR0", "   1500\0"s}, {"BSTLVL0", "      3\0"s}}},
                      FileCase{"CommentsAndBlankLinesSkipped",
                               "# best scores\n\nSPEED=2\n#SOUND=1\n",
                               0,
                               {{"SPEED", "2\0"s}, {"SOUND", "<none>"}, {"#SOUND", "<none>"}}},
                      FileCase{"ValueAfterTheFirstEquals", "SPEED=2=3", 0, {{"SPEED", "2=3\0"s}}},
                      FileCase{"EmptyValue", "SOUND=\n", 0, {{"SOUND", "\0"s}}},
                      FileCase{"TrailingBlanksKept", "SPEED=2  \n", 0, {{"SPEED", "2  \0"s}}},
                      FileCase{"LaterLineWins", "SPEED=0\nSPEED=2\n", 0, {{"SPEED", "2\0"s}}},
                      FileCase{"NoEquals", "SPEED=1\nSOUND\n", 2, {}},
                      FileCase{"EmptyName", "# x\n=1\n", 2, {}},
                      FileCase{"ControlByte", "SPEED=1\nSOUND=1\nBSTSCR0=1\t2\n", 3, {}},
                      FileCase{"WindowsLineEnds",
                               "# saved on Windows\r\n\r\nSPEED=2\r\nSOUND=1\r\n",
                               0,
                               {{"SPEED", "2\0"s}, {"SOUND", "1\0"s}}},
                      FileCase{"CarriageReturnInsideALine", "SPEED=1\rSOUND=1\r\n", 1, {}},
                      FileCase{"Nul", "SPEED=1\nSOUND=\0"s + "1\n", 2, {}}),
    [](const ::testing::TestParamInfo<FileCase>& test) { return test.param.name; });

TEST_F(SettingsTest, FileRoundTripKeepsValuesByteForByte)
{
    const std::string path = ::testing::TempDir() + "services_settings_roundtrip.txt";
    std::remove(path.c_str());
    VirtualSettingsError error{};
    // A missing file is an empty store.
    VirtualSettings_Put(SETTINGS_KEY_PATH, "OLD", "x\0"s);
    ASSERT_TRUE(SimSettings_Load(path.c_str(), &error));
    EXPECT_EQ(Stored("OLD"), "<none>");

    ASSERT_EQ(Kob_WriteSetting(SETTINGS_PROGRAM, "SPEED", "2"), 0);
    ASSERT_EQ(Kob_WriteSetting(SETTINGS_PROGRAM, "BSTSCR0", "   1500"), 0);
    std::string reason;
    ASSERT_TRUE(SimSettings_Save(path.c_str(), &reason)) << reason;
    EXPECT_EQ(VirtualSettings_FormatText(), "SPEED=2\nBSTSCR0=   1500\n");

    VirtualSettings_Reset();
    ASSERT_TRUE(SimSettings_Load(path.c_str(), &error));
    char buffer[8];
    EXPECT_EQ(Kob_ReadSetting(SETTINGS_PROGRAM, "BSTSCR0", "0", buffer, sizeof buffer), 0);
    EXPECT_STREQ(buffer, "   1500");
    // "22" and its NUL do not fit a 2-byte buffer.
    ASSERT_TRUE(VirtualSettings_ParseText("SPEED=22\n", &error));
    EXPECT_EQ(Kob_ReadSetting(SETTINGS_PROGRAM, "SPEED", "1", buffer, 2), 2);
    EXPECT_STREQ(buffer, "1");

    // A directory cannot be read as a settings file.
    EXPECT_FALSE(SimSettings_Load(::testing::TempDir().c_str(), &error));
    EXPECT_EQ(error.line, 0);
    std::remove(path.c_str());
}
