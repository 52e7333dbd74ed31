// The whole program in-process on the virtual-time host, given a command
// line: a bad one ends it before anything starts, --help shows the usage,
// --tick-log records every tick pass.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "game/game.h"
#include "game/game_state.h"
#include "hosts/virtual/dialogs.h"
#include "hosts/virtual/events.h"
#include "hosts/virtual/records.h"
#include "hosts/virtual/settings.h"
#include "hosts/virtual/threads.h"
#include "hosts/virtual/windows.h"
#include "platform/kob_thread.h"
#include "platform/kob_window.h"
#include "tests/listening.h"

namespace {

constexpr const char* USAGE =
    "\nusage: vorlax [--tick-log FILE] [--record FILE | --replay FILE] [--help]";

long long passes = 0;
void CountPass()
{
    ++passes;
}

class CommandLineScenarioTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        VirtualSettings_Reset();
        VirtualScheduler_Reset();
        VirtualWindows_Reset();
        VirtualDialogs_Reset();
        VirtualResetMessageBoxes();
        ResetGameState();
        passes = 0;
    }
    void TearDown() override
    {
        counting.reset();
        // The tick thread outlives the program's end, as on a real machine.
        Kob_StopAllThreads();
        VirtualEvents_Reset();
        VirtualResetMessageBoxes();
        ResetGameState();
    }

    // Runs the program until `untilMs` with "vorlax" and `arguments`.
    static int Run(std::vector<const char*> arguments, long long untilMs)
    {
        arguments.insert(arguments.begin(), "vorlax");
        VirtualEvents_SetScript({}, untilMs);
        return Kob_RunProgram(nullptr, static_cast<int>(arguments.size()), arguments.data());
    }

    std::unique_ptr<Listening> counting;
};

struct BadStart {
    std::vector<const char*> arguments;
    std::string message;
};

std::ostream& operator<<(std::ostream& out, const BadStart& b)
{
    return out << b.message;
}

const std::string missingFolder = ::testing::TempDir() + "vorlax-no-such-folder/ticks.log";
const std::string folder = ::testing::TempDir();
// A FIFO with nobody at its other end: opening it to write would wait for good.
struct TemporaryFifo {
    TemporaryFifo()
        : path(::testing::TempDir() + "vorlax-tick-log-fifo-" + std::to_string(getpid()))
    {
        mkfifo(path.c_str(), 0600);
    }
    ~TemporaryFifo() { unlink(path.c_str()); }
    const std::string path;
};
const TemporaryFifo fifoFile;
const std::string& fifo = fifoFile.path;

const BadStart badStarts[] = {
    {{"--frobnicate"}, std::string("unknown option \"--frobnicate\"") + USAGE},
    {{"--tick-log"}, std::string("option --tick-log needs a FILE") + USAGE},
    {{"--tick-log", missingFolder.c_str()},
     "cannot create the tick log \"" + missingFolder + "\": No such file or directory"},
    {{"--tick-log", folder.c_str()},
     "cannot create the tick log \"" + folder + "\": a directory, not a regular file"},
    {{"--tick-log", fifo.c_str()},
     "cannot create the tick log \"" + fifo + "\": a FIFO, not a regular file"},
    {{"--tick-log", "/dev/full"},
     "cannot write the tick log \"/dev/full\": No space left on device"},
};

class BadStartTest : public CommandLineScenarioTest,
                     public ::testing::WithParamInterface<BadStart> {};

TEST_P(BadStartTest, SaysWhyOnStderrAndInABoxAndEndsWithCode2BeforeTheGameStarts)
{
    const BadStart& bad = GetParam();
    ::testing::internal::CaptureStderr();
    const int code = Run(bad.arguments, 1000);
    const std::string stderrText = ::testing::internal::GetCapturedStderr();

    EXPECT_EQ(code, 2);
    EXPECT_EQ(stderrText, "vorlax: " + bad.message + "\n");
    const std::vector<VirtualMessageBoxRecord> boxes = VirtualMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, bad.message);
    EXPECT_EQ(boxes[0].caption, "Erreur");
    EXPECT_EQ(VirtualWindows_Main(), nullptr) << "the main window was made";
    EXPECT_TRUE(VirtualSettings_Writes().empty()) << "the exit hook ran";
    EXPECT_EQ(VirtualScheduler_Now(), 0) << "time passed";
}

INSTANTIATE_TEST_SUITE_P(CommandLines, BadStartTest, ::testing::ValuesIn(badStarts));

// A tick log that fills up as the game goes on (a file size limit here, a
// full disk elsewhere) is said once at the end, with the system's reason;
// the game is not disturbed by it.
TEST_F(CommandLineScenarioTest, ATickLogThatCannotBeWrittenIsSaidOnceAtTheEnd)
{
    const std::string path = ::testing::TempDir() + "vorlax-command-line-full-ticks.log";
    std::remove(path.c_str());
    rlimit before;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
    // Room for the header and a few lines: the flush at the hundredth tick fails.
    const rlimit small{200, before.rlim_max};
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    ::testing::internal::CaptureStderr();
    const int code = Run({"--tick-log", path.c_str()}, 3000);
    const std::string stderrText = ::testing::internal::GetCapturedStderr();
    setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_EQ(code, 0);
    const std::string message = "cannot write the tick log \"" + path + "\": File too large";
    EXPECT_EQ(stderrText, "vorlax: " + message + "\n");
    const std::vector<VirtualMessageBoxRecord> boxes = VirtualMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, message);
    EXPECT_FALSE(VirtualSettings_Writes().empty()) << "the settings were not saved";
    std::remove(path.c_str());
}

// --help shows the usage on the standard output and in a box (a program
// started from a desktop has no console), runs nothing and ends with 0.
TEST_F(CommandLineScenarioTest, HelpShowsTheUsageAndEndsWithCode0BeforeTheGameStarts)
{
    ::testing::internal::CaptureStdout();
    const int code = Run({"--help"}, 1000);
    const std::string stdoutText = ::testing::internal::GetCapturedStdout();

    EXPECT_EQ(code, 0);
    EXPECT_EQ("\n" + stdoutText, std::string(USAGE) + "\n");
    const std::vector<VirtualMessageBoxRecord> boxes = VirtualMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ("\n" + boxes[0].text, USAGE);
    EXPECT_EQ(boxes[0].caption, "Information");
    EXPECT_EQ(VirtualWindows_Main(), nullptr) << "the main window was made";
    EXPECT_TRUE(VirtualSettings_Writes().empty()) << "the exit hook ran";
    EXPECT_EQ(VirtualScheduler_Now(), 0) << "time passed";
}

TEST_F(CommandLineScenarioTest, TheTickLogHasALineForEveryTickPass)
{
    const std::string path = ::testing::TempDir() + "vorlax-command-line-ticks.log";
    std::remove(path.c_str());
    counting = std::make_unique<Listening>(AfterEachPass(CountPass));
    ASSERT_EQ(Run({"--tick-log", path.c_str()}, 500), 0);
    EXPECT_TRUE(VirtualMessageBoxes().empty());
    EXPECT_GT(passes, 10);

    std::ifstream log(path);
    ASSERT_TRUE(log) << "no log at " << path;
    std::string line;
    ASSERT_TRUE(std::getline(log, line));
    EXPECT_EQ(line, "# vorlax tick log: ns speed state cpu_ns");
    long long lines = 0;
    long long previousNs = 0;
    while (std::getline(log, line)) {
        ++lines;
        std::istringstream fields(line);
        long long ns = -1, cpu = 0;
        int speed = -1, state = -1;
        std::string rest;
        ASSERT_TRUE(fields >> ns >> speed >> state >> cpu) << line;
        EXPECT_FALSE(fields >> rest) << line;
        EXPECT_GE(ns, previousNs) << line;
        previousNs = ns;
        EXPECT_EQ(speed, 1) << line; // the speed a new store gives
        EXPECT_GE(state, PLAY_WAIT) << line;
        EXPECT_LE(state, PLAY_OVER) << line;
        EXPECT_EQ(cpu, -1) << "the virtual host has no processor clock";
    }
    EXPECT_EQ(lines, passes);
    std::remove(path.c_str());
}

// The desktop's replay, here in virtual time: the recording's game played in
// the window, the player's keys doing nothing, and at the end the title says
// it verified; nothing is stored.
TEST_F(CommandLineScenarioTest, AReplayPlaysTheRecordingAndSaysItVerified)
{
    const std::string path = ::testing::TempDir() + "vorlax-command-line-replay.rec";
    const std::string sim = VORLAX_SIM_PROGRAM;
    ASSERT_EQ(
        std::system((sim + " --autopilot --until 8000 --record '" + path + "' >/dev/null").c_str()),
        0);
    ASSERT_EQ(Run({"--replay", path.c_str()}, 12000), 0);
    VirtualWindowInfo info;
    ASSERT_TRUE(VirtualWindows_Info(VirtualWindows_Main(), &info));
    EXPECT_EQ(info.title, "Vorlax 2.0 - replay ended, verified");
    EXPECT_TRUE(VirtualSettings_Writes().empty()) << "a replay stored its settings";
    std::remove(path.c_str());
}

} // namespace
