// What vorlax-sim's settings file gives the game and gets back from it.
#include <gtest/gtest.h>

#include <string>

#include "tests/scenarios/sim_run.h"

using sim_run::SimRequest;
using sim_run::SimResult;
using sim_run::SimRunner;
using sim_run::TraceLine;

namespace {

// Quits at once: the event line shows the record as the start left it.
SimRequest QuitAtOnce(const std::string& settings)
{
    // The one script line gives a run with a single event, which is what the tests below count on
    // when they ask for exactly one.
    SimRequest request;
    request.script = "0 menu 258\n";
    // Set even when the text is empty, so that the program gets an empty file and the runner reads
    // back what the run leaves in it.
    request.withSettings = true;
    request.settings = settings;
    return request;
}

} // namespace

// A first place of 1500 at level 3 is written as the registry would hold it
// and read back as the same numbers on the next run.
TEST(SimSettingsBestScores, FirstPlaceSurvivesAQuitAndTheNextStart)
{
    // Both runs must share this runner: it writes settings.txt only for its first run with
    // settings, so the empty text given to the second does not replace the saved scores.
    SimRunner runner;
    const SimResult first = runner.Run(QuitAtOnce("BSTSCR0=   1500\nBSTLVL0=      3\n"));
    ASSERT_EQ(first.status, 0) << first.err;
    // The whole line must match, blanks included: the number is right-aligned in seven characters.
    EXPECT_TRUE(first.SettingsLine("BSTSCR0=   1500")) << first.settings;
    EXPECT_TRUE(first.SettingsLine("BSTLVL0=      3")) << first.settings;
    // This place was not in the input, so its line shows that the run writes empty places too.
    EXPECT_TRUE(first.SettingsLine("BSTSCR1=      0")) << first.settings;

    // The second run reads the file the first one wrote.
    const SimResult second = runner.Run(QuitAtOnce(""));
    ASSERT_EQ(second.status, 0) << second.err;
    ASSERT_EQ(second.Events().size(), 1u);
    const TraceLine line = second.Events()[0];
    EXPECT_EQ(line.Ints("bestScore"), (std::vector<long long>{1500, 0, 0}));
    EXPECT_EQ(line.Ints("bestLevel"), (std::vector<long long>{3, 0, 0}));
}

// Stored entries the game could not have made are written back as what they
// read as, the default, and the sound entries beside them stay.
TEST(SimSettingsBestScores, ValuesTheGameCannotMakeAreWrittenBackAsAbsent)
{
    SimRunner runner;
    const SimResult run = runner.Run(QuitAtOnce("BSTSCR0=   1500\nBSTLVL0=      3\n"
                                                "BSTSCR1=  70000\nBSTLVL1= -32768\n"
                                                "BSTSCR2=     -5\nBSTLVL2=abc\n"));
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_EQ(run.Events().size(), 1u);
    EXPECT_EQ(run.Events()[0].Ints("bestScore"), (std::vector<long long>{1500, 0, 0}));
    EXPECT_EQ(run.Events()[0].Ints("bestLevel"), (std::vector<long long>{3, 0, 0}));
    for (const char* line : {"BSTSCR0=   1500", "BSTLVL0=      3", "BSTSCR1=      0",
                             "BSTLVL1=      0", "BSTSCR2=      0", "BSTLVL2=      0"})
        EXPECT_TRUE(run.SettingsLine(line)) << line << " in\n" << run.settings;
}

// One line of stored text and the number expected in the trace. For a plain number field use index
// 0: Ints puts that number first and then reads on into later fields.
struct StoredValue {
    // Becomes part of the test's name, so it must be unique and hold only letters, digits and
    // underscores.
    const char* name;
    const char* settings;
    const char* field;
    size_t index;
    long long expected;
};

void PrintTo(const StoredValue& v, std::ostream* out)
{
    *out << ::testing::PrintToString(v.settings) << " loads " << v.field << "[" << v.index
         << "] as " << v.expected;
}

class SimSettingsParsing : public ::testing::TestWithParam<StoredValue> {};

TEST_P(SimSettingsParsing, StoredTextLoadsAsTheGameReadsIt)
{
    SimRunner runner;
    const SimResult result = runner.Run(QuitAtOnce(GetParam().settings));
    ASSERT_EQ(result.status, 0) << result.err;
    ASSERT_EQ(result.Events().size(), 1u);
    const std::vector<long long> values = result.Events()[0].Ints(GetParam().field);
    // A missing field gives an empty list; stopping here keeps the next line from reading past its
    // end.
    ASSERT_GT(values.size(), GetParam().index);
    EXPECT_EQ(values[GetParam().index], GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Values, SimSettingsParsing,
    ::testing::Values(
        StoredValue{"NothingStoredGivesNormal", "", "speed", 0, 1},
        StoredValue{"NothingStoredGivesSoundOff", "", "soundOn", 0, 0},
        StoredValue{"ScorePastWhatTheGameMakesIsAbsent", "BSTSCR0=  70000\n", "bestScore", 0, 0},
        StoredValue{"NegativeScoreIsAbsent", "BSTSCR0=     -5\n", "bestScore", 0, 0},
        StoredValue{"NegativeLevelIsAbsent", "BSTLVL0= -32768\n", "bestLevel", 0, 0},
        StoredValue{"ScoreWithoutDigitsIsAbsent", "BSTSCR1=abc\n", "bestScore", 1, 0},
        StoredValue{"HighestScore", "BSTSCR0=  32767\n", "bestScore", 0, 32767},
        StoredValue{"ScoreTooLongForItsBufferGivesTheDefault", "BSTSCR0=12345678\n", "bestScore", 0,
                    0},
        StoredValue{"LevelAfterBlanks", "BSTLVL2=     12\n", "bestLevel", 2, 12},
        StoredValue{"LevelWithOtherCharactersIsAbsent", "BSTLVL2=  +12x\n", "bestLevel", 2, 0},
        StoredValue{"TurboSpeed", "SPEED=2\n", "speed", 0, 2},
        StoredValue{"TwoCharacterSpeedGivesTheDefault", "SPEED=22\n", "speed", 0, 1},
        StoredValue{"SpeedOutsideTheTableLoadsAsNormal", "SPEED=7\n", "speed", 0, 1},
        StoredValue{"EmptySpeedLoadsAsNormal", "SPEED=\n", "speed", 0, 1},
        StoredValue{"SoundOn", "SOUND=1\n", "soundOn", 0, 1},
        StoredValue{"WindowsLineEnds", "SOUND=1\r\nSPEED=2\r\n", "speed", 0, 2},
        StoredValue{"WindowsLineEndsAtTheEndOfTheFile", "SPEED=2\r\nSOUND=1\r", "soundOn", 0, 1},
        StoredValue{"SoundOutsideItsRangeLoadsAsOff", "SOUND=5\n", "soundOn", 0, 0}),
    [](const ::testing::TestParamInfo<StoredValue>& test) { return test.param.name; });

struct StoredChoices {
    const char* name;
    const char* settings;
    const char* script;
    long long speed;
    long long sound;
};

void PrintTo(const StoredChoices& c, std::ostream* out)
{
    *out << "settings " << ::testing::PrintToString(c.settings) << ", script "
         << ::testing::PrintToString(c.script) << ": speed " << c.speed << ", sound " << c.sound;
}

class SimSettingsOptionsDialog : public ::testing::TestWithParam<StoredChoices> {};

// The Options dialog opens with the current choices checked: closing it at
// once (which takes its checks) keeps them.
TEST_P(SimSettingsOptionsDialog, OpensWithTheCurrentChoicesChecked)
{
    SimRunner runner;
    SimRequest request;
    // The row's own lines come first, at time 0, so their choices are in force when the dialog
    // opens at 100; the run ends at 200.
    request.script = std::string(GetParam().script) + "100 menu 259\n200 menu 258\n";
    request.withSettings = true;
    request.settings = GetParam().settings;
    const SimResult result = runner.Run(request);
    ASSERT_EQ(result.status, 0) << result.err;
    bool sawDialog = false;
    for (const TraceLine& event : result.Events()) {
        if (event.String("event") != "menu 259")
            continue;
        sawDialog = true;
        // Int reports a missing field as a failure, so an expected 0 cannot pass just because the
        // field is absent.
        EXPECT_EQ(event.Int("speed"), GetParam().speed);
        EXPECT_EQ(event.Int("soundOn"), GetParam().sound);
    }
    // Without this the test would pass with nothing compared if no event matched.
    EXPECT_TRUE(sawDialog);
    EXPECT_TRUE(result.SettingsLine("SPEED=" + std::to_string(GetParam().speed)))
        << result.settings;
    EXPECT_TRUE(result.SettingsLine("SOUND=" + std::to_string(GetParam().sound)))
        << result.settings;
}

INSTANTIATE_TEST_SUITE_P(
    Choices, SimSettingsOptionsDialog,
    ::testing::Values(StoredChoices{"StoredTurboAndSoundOn", "SPEED=2\nSOUND=1\n", "", 2, 1},
                      StoredChoices{"StoredSlowAndSoundOff", "SPEED=0\nSOUND=0\n", "", 0, 0},
                      StoredChoices{"ChosenInThisRun", "", "0 options 0 1\n", 0, 1},
                      StoredChoices{"DefaultsOnAFirstRun", "", "", 1, 0}),
    [](const ::testing::TestParamInfo<StoredChoices>& test) { return test.param.name; });
