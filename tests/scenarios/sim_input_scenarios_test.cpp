// vorlax-sim's inputs: how script lines become events, and what it does with
// input it cannot take (one message, status 2, nothing run or written).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/scenarios/sim_run.h"

using sim_run::SimRequest;
using sim_run::SimResult;
using sim_run::SimRunner;
using sim_run::TraceLine;

// Feeds scripts, settings and command lines to vorlax-sim through a SimRunner and judges the run
// by its exit status, its two output streams and its trace. One test takes an accepted script and
// reads the events back from the trace. A table of rejected inputs shares a single parameterised
// body, which turns each row into a request and holds the result to the same rules. The last test
// covers the help option, which ends with status 0 where the rejected rows end with 2.
TEST(SimInputScript, EventTextIsTheWordsAfterTheTimeWithoutTheComment)
{
    SimRunner runner;
    SimRequest request;
    // Mixes what the script reader has to skip or accept: a comment line, a blank line, runs of
    // spaces and tabs, and a comment with or without a space after its #. Two events share time
    // 20, so their order in the trace must be that of the script.
    request.script = "# a whole-line comment\n"
                     "\n"
                     "0   keydown \t left   # move\n"
                     "20 keyup 37\n"
                     "20 menu 260 #best\n"
                     "40\tmenu  258\n";
    const SimResult result = runner.Run(request);
    ASSERT_EQ(result.status, 0) << result.err;
    std::vector<std::string> texts;
    std::vector<long long> times;
    for (const TraceLine& event : result.Events()) {
        texts.push_back(event.String("event"));
        times.push_back(event.Ms());
    }
    // Blanks between words collapse to one space, so "keydown \t left" comes back as "keydown
    // left". The key stays as written, by name or by number.
    EXPECT_EQ(texts,
              (std::vector<std::string>{"keydown left", "keyup 37", "menu 260", "menu 258"}));
    EXPECT_EQ(times, (std::vector<long long>{0, 20, 20, 40}));
    // The key code 37 is the left arrow: the held direction was released.
    EXPECT_EQ(result.Events()[1].Int("moveDir"), -1);
}

// One row of the table. The name becomes the test's suffix, so it must be unique and hold only
// characters that GoogleTest accepts.
struct BadInput {
    const char* name;
    const char* script;   // null: no --script of the runner's own
    const char* settings; // null: no --settings
    // The word SCREENSHOT stands for a path that is known only once the runner exists.
    std::vector<std::string> arguments;
    // Every part must occur somewhere in the error output; ".txt:2:" pins the script's line
    // number.
    std::vector<std::string> messageHas;
    bool usage = false; // a bad command line: the usage follows the message
};

void PrintTo(const BadInput& input, std::ostream* out)
{
    if (input.script != nullptr)
        *out << "script " << ::testing::PrintToString(input.script) << " ";
    if (input.settings != nullptr)
        *out << "settings " << ::testing::PrintToString(input.settings) << " ";
    if (!input.arguments.empty())
        *out << "arguments " << ::testing::PrintToString(input.arguments) << " ";
    *out << "says " << ::testing::PrintToString(input.messageHas);
}

class SimInputRejected : public ::testing::TestWithParam<BadInput> {};

TEST_P(SimInputRejected, OneMessageExitStatusTwoAndNothingWritten)
{
    const BadInput& input = GetParam();
    SimRunner runner;
    SimRequest request;
    // Null and empty differ: "" still passes an empty script, so a row such as UnknownOption has
    // nothing wrong but its option.
    request.withScript = input.script != nullptr;
    request.script = input.script != nullptr ? input.script : "";
    request.withSettings = input.settings != nullptr;
    request.settings = input.settings != nullptr ? input.settings : "";
    request.arguments = input.arguments;
    // Works on the request's copy, since the parameter is const.
    for (std::string& argument : request.arguments) {
        if (argument == "SCREENSHOT")
            argument = runner.Path("shot.png");
    }
    const SimResult result = runner.Run(request);
    EXPECT_EQ(result.status, 2);
    EXPECT_FALSE(result.traceWritten);
    EXPECT_FALSE(sim_run::FileExists(runner.Path("shot.png")));
    EXPECT_TRUE(result.out.empty()) << result.out;
    // Stops here on empty output, because back() below needs at least one character.
    ASSERT_FALSE(result.err.empty());
    // The + 1 keeps the newline in the first line: for "bad\nusage" find gives 3, the first line
    // takes 4 characters and the rest starts at "usage".
    const std::string firstLine = result.err.substr(0, result.err.find('\n') + 1);
    const std::string rest = result.err.substr(firstLine.size());
    EXPECT_EQ(firstLine.back(), '\n') << "not a line: " << result.err;
    // rfind with position 0 is a prefix test, so the usage must follow the message directly.
    if (input.usage)
        EXPECT_EQ(rest.rfind("usage: vorlax-sim ", 0), 0u) << "no usage after: " << result.err;
    else
        EXPECT_EQ(rest, "") << "not one line: " << result.err;
    for (const std::string& part : input.messageHas)
        EXPECT_NE(result.err.find(part), std::string::npos) << part << " not in: " << result.err;
    if (input.settings != nullptr) {
        EXPECT_EQ(result.settings, input.settings) << "the settings file was rewritten";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SimInputRejected,
    ::testing::Values(
        BadInput{"UnknownEvent", "0 paint\n10 jump\n", nullptr, {}, {".txt:2:", "jump"}},
        BadInput{"BadTime", "0 paint\n1o paint\n", nullptr, {}, {".txt:2:", "1o"}},
        BadInput{"NegativeTime", "-5 paint\n", nullptr, {}, {".txt:1:"}},
        BadInput{"TimeGoesBack", "20 paint\n\n10 paint\n", nullptr, {}, {".txt:3:"}},
        BadInput{"MissingTimeEvent", "30\n", nullptr, {}, {".txt:1:"}},
        BadInput{"MissingKey", "0 keydown\n", nullptr, {}, {".txt:1:", "missing"}},
        BadInput{"ExtraArgument", "0 paint now\n", nullptr, {}, {".txt:1:", "extra"}},
        BadInput{"KeyOutOfRange", "0 keyup 256\n", nullptr, {}, {".txt:1:", "256"}},
        BadInput{"KeyName", "0 keydown enter\n", nullptr, {}, {".txt:1:", "enter"}},
        BadInput{"MenuNotANumber", "0 menu new\n", nullptr, {}, {".txt:1:"}},
        BadInput{"SpeedOutOfRange", "0 options 3 0\n", nullptr, {}, {".txt:1:", "speed"}},
        BadInput{"SoundOutOfRange", "0 options 1 2\n", nullptr, {}, {".txt:1:", "sound"}},
        BadInput{"OptionsMissingSound", "0 options 1\n", nullptr, {}, {".txt:1:"}},
        BadInput{"DialogAnswerWithOneChoice", "0 dialog-ok 1\n", nullptr, {}, {".txt:1:"}},
        BadInput{"OpenWithoutACommand", "0 open\n", nullptr, {}, {".txt:1:", "missing"}},
        BadInput{"MissingScriptFile",
                 nullptr,
                 nullptr,
                 {"--script", "/nonexistent/vorlax.txt", "--screenshot", "SCREENSHOT"},
                 {"/nonexistent/vorlax.txt"}},
        BadInput{"UnknownOption", "", nullptr, {"--fast"}, {"--fast"}, true},
        BadInput{"MissingOptionValue", "", nullptr, {"--until"}, {"--until"}, true},
        BadInput{"BadUntil", "", nullptr, {"--until", "soon"}, {"soon"}, true},
        BadInput{"PositionalArgument", "", nullptr, {"game.txt"}, {"game.txt"}, true},
        BadInput{"SettingsLineWithoutEquals",
                 "0 paint\n",
                 "SPEED=1\nBSTSCR0 1500\n",
                 {"--screenshot", "SCREENSHOT"},
                 {"settings.txt:2"}}),
    [](const ::testing::TestParamInfo<BadInput>& test) { return test.param.name; });

// --help, wherever it stands, prints the usage on the standard output, runs
// nothing and ends with 0.
TEST(SimCommandLine, HelpPrintsTheUsageAndRunsNothing)
{
    // The last list puts --help before --fast, which alone is refused with status 2, so help must
    // win over a bad option.
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"--help"}, {"--until", "500", "--help"}, {"--help", "--fast"}}) {
        SimRunner runner;
        SimRequest request;
        request.withScript = false;
        request.arguments = arguments;
        const SimResult result = runner.Run(request);
        EXPECT_EQ(result.status, 0) << arguments.back();
        // Only the beginning is pinned, so the usage text after it can change without breaking
        // this test.
        EXPECT_EQ(result.out.rfind("usage: vorlax-sim [--script FILE|-]", 0), 0u) << result.out;
        EXPECT_EQ(result.err, "");
        EXPECT_FALSE(result.traceWritten);
    }
}

// --version prints the name and the project's version, runs nothing, ends with 0.
TEST(SimCommandLine, VersionPrintsTheVersionAndRunsNothing)
{
    SimRunner runner;
    SimRequest request;
    request.withScript = false;
    request.arguments = {"--version", "--until", "500"};
    const SimResult result = runner.Run(request);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, "vorlax-sim " VORLAX_VERSION "\n");
    EXPECT_EQ(result.err, "");
    EXPECT_FALSE(result.traceWritten);
}
