// vorlax-sim --replay: a recording verifies against its own game, a moved
// input is caught at the first checkpoint after it, and a file that is not a
// whole recording is refused by its line before anything runs.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tests/scenarios/sim_run.h"

using sim_run::Lines;
using sim_run::SimRequest;
using sim_run::SimResult;
using sim_run::SimRunner;

namespace {

std::string Join(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

long long Stamp(const std::string& line)
{
    return std::stoll(line.substr(0, line.find(' ')));
}

// The autopilot's game of `untilMs`, recorded into `path`.
void RecordAutopilot(SimRunner& runner, const std::string& path, long long untilMs)
{
    SimRequest request;
    request.withScript = false;
    request.trace = false;
    request.arguments = {"--autopilot", "--until", std::to_string(untilMs), "--record",
                         "'" + path + "'"};
    const SimResult result = runner.Run(request);
    ASSERT_EQ(result.status, 0) << result.err;
}

SimResult Replay(SimRunner& runner, const std::string& path)
{
    SimRequest request;
    request.withScript = false;
    request.arguments = {"--replay", "'" + path + "'", "--screenshot",
                         "'" + runner.Path("replay.png") + "'"};
    return runner.Run(request);
}

} // namespace

// Ten minutes of the autopilot's play (two in the everyday lane), every
// checkpoint verified.
TEST(SimReplay, TheAutopilotsTenMinuteGameVerifies)
{
    SimRunner runner;
    const std::string path = runner.Path("game.rec");
    RecordAutopilot(runner, path, VORLAX_LONG_GAMES ? 600000 : 120000);
    const std::vector<std::string> lines = Lines(sim_run::ReadFile(path));
    ASSERT_FALSE(lines.empty());
    const long long ticks = Stamp(lines.back());
    const SimResult result = Replay(runner, path);
    EXPECT_EQ(result.status, 0) << result.out << result.err;
    EXPECT_EQ(result.out, "replay verified: " + std::to_string(ticks) + " ticks, " +
                              std::to_string(ticks / 100 + 1) + " checkpoints\n");
    EXPECT_EQ(result.err, "");
    EXPECT_TRUE(sim_run::FileExists(runner.Path("replay.png")));
}

// A move started one tick later than it was: the first checkpoint after it
// differs, and says where and in what.
TEST(SimReplay, AnInputMovedByOneTickFailsAtTheFirstCheckpointAfterIt)
{
    SimRunner runner;
    const std::string path = runner.Path("game.rec");
    RecordAutopilot(runner, path, 60000);
    std::vector<std::string> lines = Lines(sim_run::ReadFile(path));
    // A move in play, with room after it so the order stays as it was.
    size_t moved = 0;
    for (size_t i = 7; i + 1 < lines.size() && moved == 0; ++i) {
        const std::string what = sim_run::RecordingEntry(lines[i]).what;
        if ((what == "keydown 37" || what == "keydown 39") && Stamp(lines[i]) > 1000 &&
            Stamp(lines[i + 1]) > Stamp(lines[i]) + 1 && Stamp(lines[i]) % 100 != 99)
            moved = i;
    }
    ASSERT_NE(moved, 0u) << "no move to start later";
    const long long stamp = Stamp(lines[moved]);
    sim_run::RecordingEntry later(lines[moved]);
    ++later.passes;
    lines[moved] = later.Line();
    const std::string changed = runner.Path("moved.rec");
    sim_run::WriteFile(changed, Join(lines));

    const long long firstCheck = (stamp / 100 + 1) * 100;
    size_t checkLine = 0;
    for (size_t i = moved; i < lines.size() && checkLine == 0; ++i)
        if (Stamp(lines[i]) == firstCheck && lines[i].find(" check ") != std::string::npos)
            checkLine = i + 1;
    ASSERT_NE(checkLine, 0u);
    const SimResult result = Replay(runner, changed);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out.rfind("replay differs at tick " + std::to_string(firstCheck) + " (line " +
                                   std::to_string(checkLine) + "): ",
                               0),
              0u)
        << result.out;
    EXPECT_NE(result.out.find("cannon"), std::string::npos) << result.out;
}

// A dialog kept up while the game goes on, as a player leaves Options open
// on a real host: its answer is recorded at its own tick, the speed changes
// only then, and the replay keeps the dialog up until that tick too.
TEST(SimReplay, ADialogUpAcrossTicksIsAnsweredAtItsOwnTick)
{
    SimRunner runner;
    const std::string path = runner.Path("game.rec");
    SimRequest request;
    request.script = "0 keydown left\n"
                     "60 keyup left\n"
                     "900 open 259\n"
                     "1000 paint\n"
                     "1500 dialog-ok 2 1\n"
                     "1700 open 260\n"
                     "2300 dialog-close\n"
                     "3000 menu 258\n";
    request.arguments = {"--record", "'" + path + "'"};
    const SimResult recorded = runner.Run(request);
    ASSERT_EQ(recorded.status, 0) << recorded.err;
    long long openedAt = -1, answeredAt = -1, bestClosedAt = -1;
    for (const std::string& line : Lines(sim_run::ReadFile(path))) {
        if (line.find(" dialog-open 340") != std::string::npos)
            openedAt = Stamp(line);
        if (line.find(" dialog-click 340 301 options 2 1") != std::string::npos)
            answeredAt = Stamp(line);
        if (line.find(" dialog-close 273") != std::string::npos)
            bestClosedAt = Stamp(line);
    }
    // 900 ms and 1500 ms at Normal's 20 ms a tick, the events of a time
    // before the tick due then.
    EXPECT_EQ(openedAt, 44);
    EXPECT_EQ(answeredAt, 74);
    EXPECT_GT(bestClosedAt, answeredAt);
    for (const sim_run::TraceLine& tick : recorded.Ticks()) {
        const long long ms = tick.Int("ms");
        if (ms > 900 && ms < 1500) {
            EXPECT_EQ(tick.Int("speed"), 1) << "the speed changed before the answer, at " << ms;
        }
    }

    const SimResult result = Replay(runner, path);
    EXPECT_EQ(result.status, 0) << result.out << result.err;
    EXPECT_EQ(result.out.rfind("replay verified: ", 0), 0u) << result.out;
}

struct PausedGame {
    const char* name;
    const char* settings; // the store the game was played on
    const char* focusOut; // its focus loss, as the recording says it
};

class SimReplayPaused : public ::testing::TestWithParam<PausedGame> {};

// The pause keys, keys a paused game ignored, and a focus loss with the key
// releases it brought are all in the recording, and the replay, on a store
// of its own, pauses where the game did and only there.
TEST_P(SimReplayPaused, PausesAndFocusLossesReplayAsPlayed)
{
    const PausedGame& played = GetParam();
    SimRunner runner;
    const std::string path = runner.Path("game.rec");
    SimRequest request;
    request.script = "0 keydown right\n"
                     "500 keydown 80\n"
                     "600 keydown left\n"
                     "700 paint\n"
                     "1100 keydown 19\n"
                     "1400 focus-out\n"
                     "2000 keydown 80\n"
                     "2100 keydown space\n"
                     "3000 menu 258\n";
    request.withSettings = played.settings[0] != '\0';
    request.settings = played.settings;
    request.arguments = {"--record", "'" + path + "'"};
    const SimResult recorded = runner.Run(request);
    ASSERT_EQ(recorded.status, 0) << recorded.err;
    std::vector<std::string> inputs;
    for (const std::string& line : Lines(sim_run::ReadFile(path))) {
        const std::string entry = sim_run::RecordingEntry(line).what;
        if (entry.rfind("key", 0) == 0 || entry.rfind("focus-out", 0) == 0)
            inputs.push_back(entry);
    }
    // A key-up for each key the layer saw held, the one the pause ignored too.
    EXPECT_EQ(inputs, (std::vector<std::string>{"keydown 39", "keydown 80", "keydown 37",
                                                "keydown 19", "keyup 37", "keyup 39",
                                                played.focusOut, "keydown 80", "keydown 32"}));

    const SimResult result = Replay(runner, path);
    EXPECT_EQ(result.status, 0) << result.out << result.err;
    EXPECT_EQ(result.out.rfind("replay verified: ", 0), 0u) << result.out;
}

INSTANTIATE_TEST_SUITE_P(Stores, SimReplayPaused,
                         ::testing::Values(PausedGame{"PausingOnFocusLoss", "", "focus-out 1"},
                                           PausedGame{"NotPausingOnFocusLoss",
                                                      "PauseOnFocusLoss=0\n", "focus-out 0"}),
                         [](const auto& info) { return std::string(info.param.name); });

struct BadRecording {
    const char* name;
    // Spoils a good recording's lines; gives the line the error must name
    // (0: one past the last).
    int (*spoil)(std::vector<std::string>& lines);
};

class SimReplayRefused : public ::testing::TestWithParam<BadRecording> {};

TEST_P(SimReplayRefused, NamesTheLineEndsWithStatus2AndRunsNothing)
{
    SimRunner runner;
    const std::string path = runner.Path("game.rec");
    RecordAutopilot(runner, path, 5000);
    std::vector<std::string> lines = Lines(sim_run::ReadFile(path));
    int line = GetParam().spoil(lines);
    if (line == 0)
        line = static_cast<int>(lines.size()) + 1;
    const std::string bad = runner.Path("bad.rec");
    sim_run::WriteFile(bad, Join(lines));

    SimRequest request;
    request.withScript = false;
    request.arguments = {"--replay", "'" + bad + "'", "--screenshot",
                         "'" + runner.Path("replay.png") + "'"};
    const SimResult result = runner.Run(request);
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err.rfind("vorlax-sim: " + bad + ":" + std::to_string(line) + ": ", 0), 0u)
        << result.err;
    EXPECT_FALSE(result.traceWritten);
    EXPECT_FALSE(sim_run::FileExists(runner.Path("replay.png")));
}

INSTANTIATE_TEST_SUITE_P(
    Files, SimReplayRefused,
    ::testing::Values(BadRecording{"Truncated",
                                   [](std::vector<std::string>& l) {
                                       l.pop_back();
                                       return 0;
                                   }},
                      BadRecording{"BadVersion",
                                   [](std::vector<std::string>& l) {
                                       l[0] = "vorlax-recording 3";
                                       return 1;
                                   }},
                      BadRecording{"NotARecording",
                                   [](std::vector<std::string>& l) {
                                       l[0] = "hello";
                                       return 1;
                                   }},
                      BadRecording{"UnknownEvent",
                                   [](std::vector<std::string>& l) {
                                       l.insert(l.begin() + 8,
                                                std::to_string(Stamp(l[7])) + " jump 3");
                                       return 9;
                                   }},
                      BadRecording{"Reordered",
                                   [](std::vector<std::string>& l) {
                                       // The first input swapped with a later one:
                                       // the line after it goes back in time.
                                       for (size_t i = 8; i < l.size(); ++i) {
                                           if (Stamp(l[i]) > Stamp(l[7])) {
                                               std::swap(l[7], l[i]);
                                               break;
                                           }
                                       }
                                       return 9;
                                   }},
                      BadRecording{"ACheckOutOfItsPlace",
                                   [](std::vector<std::string>& l) {
                                       // The first checkpoint says 200, where 100 was due;
                                       // a later stamp than what follows it, so the
                                       // order check cannot catch it first: it is last.
                                       for (size_t i = 0; i < l.size(); ++i) {
                                           if (l[i].rfind("100 check ", 0) == 0) {
                                               l.resize(i + 1);
                                               l[i] = "200" + l[i].substr(3);
                                               return static_cast<int>(i) + 1;
                                           }
                                       }
                                       return -1;
                                   }}),
    [](const ::testing::TestParamInfo<BadRecording>& info) { return info.param.name; });
