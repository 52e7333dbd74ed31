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
#include <iterator>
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
#include "resources/ids.h"
#include "tests/listening.h"

namespace {

constexpr const char* USAGE =
    "\nusage: vorlax [--tick-log FILE] [--record FILE | --replay FILE] [--help] [--version]";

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

// --help shows the usage, --version the program's name and version, on the
// standard output and in a box (a program started from a desktop has no
// console); each runs nothing and ends with 0.
struct Shown {
    const char* option;
    std::string text;
};

std::ostream& operator<<(std::ostream& out, const Shown& s)
{
    return out << s.option;
}

const Shown shownTexts[] = {
    {"--help", std::string(USAGE).substr(1)},
    {"--version", "vorlax " VORLAX_VERSION},
};

class ShownTextTest : public CommandLineScenarioTest,
                      public ::testing::WithParamInterface<Shown> {};

TEST_P(ShownTextTest, ShowsItsTextAndEndsWithCode0BeforeTheGameStarts)
{
    const Shown& shown = GetParam();
    ::testing::internal::CaptureStdout();
    const int code = Run({shown.option}, 1000);
    const std::string stdoutText = ::testing::internal::GetCapturedStdout();

    EXPECT_EQ(code, 0);
    EXPECT_EQ(stdoutText, shown.text + "\n");
    const std::vector<VirtualMessageBoxRecord> boxes = VirtualMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, shown.text);
    EXPECT_EQ(boxes[0].caption, "Information");
    EXPECT_EQ(VirtualWindows_Main(), nullptr) << "the main window was made";
    EXPECT_TRUE(VirtualSettings_Writes().empty()) << "the exit hook ran";
    EXPECT_EQ(VirtualScheduler_Now(), 0) << "time passed";
}

INSTANTIATE_TEST_SUITE_P(Options, ShownTextTest, ::testing::ValuesIn(shownTexts));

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

// What a score server's client hears of: each game's beginning (the first,
// each New) and its end, with the recording so far, which verifies as a game
// that is over. A replay tells nothing.
TEST_F(CommandLineScenarioTest, TheHostHearsEachGameBeginAndEndWithItsRecording)
{
    const std::string path = ::testing::TempDir() + "vorlax-command-line-games.rec";
    const std::string over = ::testing::TempDir() + "vorlax-command-line-over.rec";
    std::vector<VirtualEvent> script;
    auto add = [&script](long long ms, VirtualEventKind kind, int first) {
        VirtualEvent event;
        event.ms = ms;
        event.kind = kind;
        event.first = first;
        event.text = "scripted";
        event.line = static_cast<int>(script.size()) + 1;
        script.push_back(event);
    };
    // Moves that start play again after each lost cannon, and no shot: the
    // game is over after some two minutes and a half.
    add(1000, VIRTUAL_EVENT_MENU, CMD_NEW);
    for (long long ms = 1500; ms < 160000; ms += 1500) {
        add(ms, VIRTUAL_EVENT_KEYDOWN, KEY_CODE_RIGHT);
        add(ms + 700, VIRTUAL_EVENT_KEYUP, KEY_CODE_RIGHT);
    }
    VirtualEvents_SetScript(script, 160000);
    const char* arguments[] = {"vorlax", "--record", path.c_str()};
    ASSERT_EQ(Kob_RunProgram(nullptr, 3, arguments), 0);
    VirtualWindowInfo info;
    ASSERT_TRUE(VirtualWindows_Info(VirtualWindows_Main(), &info));
    EXPECT_EQ(info.gamesBegun, 2);
    ASSERT_EQ(info.gamesOver, 1);
    {
        std::ofstream file(over, std::ios::binary);
        file << info.overRecording;
    }
    const std::string sim = VORLAX_SIM_PROGRAM;
    const std::string summary = ::testing::TempDir() + "vorlax-command-line-over.json";
    EXPECT_EQ(
        std::system((sim + " --replay '" + over + "' --summary json >'" + summary + "'").c_str()),
        0);
    std::ifstream in(summary);
    const std::string json((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(json.find("\"over\":true"), std::string::npos) << json;
    EXPECT_NE(json.find("\"verdict\":\"verified\""), std::string::npos) << json;

    // Its replay on the desktop tells nothing.
    ResetGameState();
    VirtualWindows_Reset();
    const char* replay[] = {"vorlax", "--replay", path.c_str()};
    VirtualEvents_SetScript({}, 170000);
    ASSERT_EQ(Kob_RunProgram(nullptr, 3, replay), 0);
    ASSERT_TRUE(VirtualWindows_Info(VirtualWindows_Main(), &info));
    EXPECT_EQ(info.gamesBegun, 0);
    EXPECT_EQ(info.gamesOver, 0);
    for (const std::string& file : {path, over, summary})
        std::remove(file.c_str());
}

} // namespace
