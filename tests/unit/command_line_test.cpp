// The shell's command line: every good form and the errors a user can make.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "app/command_line.h"

namespace {

struct CommandLine {
    std::vector<const char*> arguments; // after the program's name
    const char* tickLog;                // when good
    const char* error;                  // the reason's line when bad, else null
    bool help = false;                  // when good: the usage asked for
    const char* record = "";            // when good
    bool version = false;               // when good: the version asked for
};

// The quotes keep empty arguments and those with spaces recognisable in a failure message.
std::ostream& operator<<(std::ostream& out, const CommandLine& c)
{
    out << "[";
    for (const char* argument : c.arguments)
        out << " \"" << argument << "\"";
    return out << " ]";
}

const CommandLine commandLines[] = {
    {{}, "", nullptr},
    {{"--tick-log", "ticks.log"}, "ticks.log", nullptr},
    {{"--tick-log=ticks.log"}, "ticks.log", nullptr},
    {{"--tick-log", "Z:\\tmp\\a log.txt"}, "Z:\\tmp\\a log.txt", nullptr},
    {{"--tick-log=--odd"}, "--odd", nullptr},
    {{"--tick-log"}, nullptr, "option --tick-log needs a FILE"},
    {{"--tick-log", ""}, nullptr, "option --tick-log needs a FILE"},
    {{"--tick-log="}, nullptr, "option --tick-log needs a FILE"},
    {{"--tick-log", "--tick-log", "a"}, nullptr, "option --tick-log needs a FILE"},
    {{"--tick-log", "-x"}, nullptr, "option --tick-log needs a FILE"},
    {{"--tick-log", "a", "--tick-log", "b"}, nullptr, "option --tick-log given twice"},
    {{"--tick-log", "a", "--tick-log=a"}, nullptr, "option --tick-log given twice"},
    {{"--tick-logs", "a"}, nullptr, "unknown option \"--tick-logs\""},
    {{"--TICK-LOG", "a"}, nullptr, "unknown option \"--TICK-LOG\""},
    {{"-t"}, nullptr, "unknown option \"-t\""},
    {{"--help"}, "", nullptr, true},
    {{"--tick-log", "a", "--help"}, "a", nullptr, true},
    {{"--help", "x"}, nullptr, "unexpected argument \"x\""},
    {{"-help"}, nullptr, "unknown option \"-help\""},
    {{"--version"}, "", nullptr, false, "", true},
    {{"--record", "a", "--version"}, "", nullptr, false, "a", true},
    {{"--version", "--help"}, "", nullptr, true, "", true},
    {{"--version", "2"}, nullptr, "unexpected argument \"2\""},
    {{"-version"}, nullptr, "unknown option \"-version\""},
    {{"--record", "game.rec", "--tick-log=t"}, "t", nullptr, false, "game.rec"},
    {{"--record=game.rec"}, "", nullptr, false, "game.rec"},
    {{"--record"}, nullptr, "option --record needs a FILE"},
    {{"--record", "a", "--record", "b"}, nullptr, "option --record given twice"},
    {{"--replay", "a", "--record", "b"},
     nullptr,
     "a replay is not recorded: --record and --replay together"},
    {{"ticks.log"}, nullptr, "unexpected argument \"ticks.log\""},
    {{"--tick-log", "a", "b"}, nullptr, "unexpected argument \"b\""},
};

class CommandLineTest : public ::testing::TestWithParam<CommandLine> {};

TEST_P(CommandLineTest, ParsesOrSaysWhatIsWrong)
{
    const CommandLine& c = GetParam();
    AppOptions options;
    options.tickLog = "left over from before";
    std::string error;
    const bool good = ParseCommandLine(c.arguments, &options, &error);
    if (c.error == nullptr) {
        ASSERT_TRUE(good) << error;
        EXPECT_EQ(options.tickLog, c.tickLog);
        EXPECT_EQ(options.help, c.help);
        EXPECT_EQ(options.record, c.record);
        EXPECT_EQ(options.version, c.version);
        EXPECT_EQ(error, "");
    } else {
        ASSERT_FALSE(good);
        EXPECT_EQ(error,
                  std::string(c.error) +
                      "\nusage: vorlax [--tick-log FILE] [--record FILE | --replay FILE] [--help] "
                      "[--version]");
    }
}

INSTANTIATE_TEST_SUITE_P(GoodAndBad, CommandLineTest, ::testing::ValuesIn(commandLines));

} // namespace
