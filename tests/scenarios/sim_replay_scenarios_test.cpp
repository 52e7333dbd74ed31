// vorlax-sim --replay: a recording verifies against its own game, a moved
// input is caught at the first checkpoint after it, and a file that is not a
// whole recording is refused by its line before anything runs.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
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

// A Slow game the player never touched: the cannon lost to bombs, the game
// waiting; the replay plays it to its end, however long the game's own
// pauses were, and its tick lines are the game's.
TEST(SimReplay, ASlowGameWithNoInputReplaysToItsEnd)
{
    SimRunner runner;
    const std::string path = runner.Path("game.rec");
    SimRequest request;
    request.withScript = false;
    request.withSettings = true;
    request.settings = "SPEED=0\nSOUND=1\n";
    request.arguments = {"--until", "300000", "--record", "'" + path + "'"};
    const SimResult played = runner.Run(request);
    ASSERT_EQ(played.status, 0) << played.err;
    const SimResult replayed = Replay(runner, path);
    EXPECT_EQ(replayed.status, 0) << replayed.out << replayed.err;
    const std::vector<sim_run::TraceLine> again = replayed.Ticks();
    const std::vector<sim_run::TraceLine> ticks = played.Ticks();
    ASSERT_GE(again.size(), 9900u);
    ASSERT_LE(again.size(), ticks.size());
    for (size_t i = 0; i < again.size(); ++i)
        ASSERT_EQ(again[i].Text(), ticks[i].Text()) << "tick line " << i + 1;
}

// The summary other programs read: what the human line says, and more.
TEST(SimReplay, TheSummaryTellsTheVerdictTheGameAndTheFile)
{
    SimRunner runner;
    const std::string path = runner.Path("game.rec");
    SimRequest request;
    request.script = "0 keydown right\n"
                     "40 keyup right\n"
                     "100 session first\n"
                     "2000 options 2 0\n"
                     "5000 menu 257\n"
                     "5020 session the-2nd_one\n"
                     "5040 keydown left\n"
                     "9000 menu 258\n";
    request.arguments = {"--record", "'" + path + "'"};
    ASSERT_EQ(runner.Run(request).status, 0);
    SimRequest replay;
    replay.withScript = false;
    replay.trace = false;
    replay.arguments = {"--replay", "'" + path + "'", "--summary", "json"};
    const SimResult result = runner.Run(replay);
    ASSERT_EQ(result.status, 0) << result.err;
    const nlohmann::json summary = nlohmann::json::parse(result.out);
    EXPECT_EQ(summary["verdict"], "verified");
    EXPECT_EQ(summary["version"], 2);
    EXPECT_EQ(summary["host"], "virtual");
    EXPECT_EQ(summary["speed"], 1);
    EXPECT_EQ(summary["speeds"], nlohmann::json::array({1, 2}));
    EXPECT_EQ(summary["ms"], 9000);
    EXPECT_EQ(summary["game"]["ms"], 5000);
    EXPECT_EQ(summary["session"]["id"], "the-2nd_one");
    EXPECT_EQ(summary["session"]["ms"], 5020);
    EXPECT_EQ(summary["lives"], 3);
    EXPECT_FALSE(summary["over"]);
    EXPECT_EQ(summary["best"].size(), 3u);
    EXPECT_TRUE(summary["differs"].is_null());
    const std::string bytes = sim_run::ReadFile(path);
    EXPECT_EQ(summary["file"]["bytes"], bytes.size());
    EXPECT_EQ(summary["file"]["xxh3"].get<std::string>().size(), 16u);
    EXPECT_EQ(summary["ticks"], Stamp(Lines(bytes).back()));

    // A move the other way and a file that is none: the same object, other
    // verdicts.
    std::vector<std::string> lines = Lines(bytes);
    for (std::string& line : lines)
        if (line.find(" keydown 37") != std::string::npos)
            line.replace(line.find(" keydown 37"), 11, " keydown 39");
    sim_run::WriteFile(runner.Path("moved.rec"), Join(lines));
    replay.arguments[1] = "'" + runner.Path("moved.rec") + "'";
    const SimResult moved = runner.Run(replay);
    EXPECT_EQ(moved.status, 1);
    const nlohmann::json differs = nlohmann::json::parse(moved.out)["differs"];
    EXPECT_GT(differs["tick"], 200);
    EXPECT_NE(std::find(differs["parts"].begin(), differs["parts"].end(), "cannon"),
              differs["parts"].end())
        << differs;
    replay.arguments[1] = "'" + runner.Path("") + "'";
    const SimResult refused = runner.Run(replay);
    EXPECT_EQ(refused.status, 2);
    const nlohmann::json error = nlohmann::json::parse(refused.out);
    EXPECT_EQ(error["verdict"], "refused");
    EXPECT_TRUE(error["file"].is_null());
    EXPECT_EQ(error["error"]["line"], 0);
    EXPECT_EQ(error["error"]["reason"], "a directory, not a regular file");
}

// A replay recorded again: the same file, byte for byte, sessions and all.
TEST(SimReplay, AReplayRecordedAgainIsTheSameFile)
{
    SimRunner runner;
    const std::string path = runner.Path("game.rec");
    SimRequest request;
    request.script = "0 keydown right\n"
                     "40 keyup right\n"
                     "100 session first\n"
                     "900 open 259\n"
                     "1500 dialog-ok 2 1\n"
                     "1700 menu 261\n"
                     "2200 keydown 80\n"
                     "2900 keydown 80\n"
                     "3000 focus-out\n"
                     "3500 keydown 80\n"
                     "4000 menu 257\n"
                     "4010 session second\n"
                     "6000 close\n";
    request.arguments = {"--record", "'" + path + "'"};
    ASSERT_EQ(runner.Run(request).status, 0);
    SimRequest replay;
    replay.withScript = false;
    replay.arguments = {"--replay", "'" + path + "'", "--record",
                        "'" + runner.Path("again.rec") + "'"};
    const SimResult result = runner.Run(replay);
    ASSERT_EQ(result.status, 0) << result.out << result.err;
    EXPECT_EQ(sim_run::ReadFile(runner.Path("again.rec")), sim_run::ReadFile(path));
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

void PrintTo(const PausedGame& played, std::ostream* out)
{
    *out << "settings " << ::testing::PrintToString(played.settings) << ": " << played.focusOut;
}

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
                         [](const auto& test) { return std::string(test.param.name); });

struct BadRecording {
    const char* name;
    // Spoils a good recording's lines; gives the line the error must name
    // (0: one past the last) and the start of its reason.
    int (*spoil)(std::vector<std::string>& lines);
    const char* reason;
    bool cutMidLine = false; // the file ends inside its last line
};

void PrintTo(const BadRecording& bad, std::ostream* out)
{
    *out << bad.name << (bad.cutMidLine ? ", cut mid-line" : "") << ": "
         << ::testing::PrintToString(bad.reason);
}

// The first input line of the file, after the seven of the header.
size_t FirstInput(const std::vector<std::string>& l)
{
    for (size_t i = 7; i < l.size(); ++i)
        if (l[i].find(" check ") == std::string::npos)
            return i;
    return 7;
}

// An input line at the same place as line `i`, doing `what`.
std::string Like(const std::vector<std::string>& l, size_t i, const std::string& what)
{
    sim_run::RecordingEntry entry(l[i]);
    entry.what = what;
    return entry.Line();
}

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
    std::string text = Join(lines);
    if (GetParam().cutMidLine)
        text.resize(text.size() - 1 - lines.back().size() / 2);
    const std::string bad = runner.Path("bad.rec");
    sim_run::WriteFile(bad, text);

    SimRequest request;
    request.withScript = false;
    request.arguments = {"--replay", "'" + bad + "'", "--screenshot",
                         "'" + runner.Path("replay.png") + "'"};
    const SimResult result = runner.Run(request);
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.out, "");
    const std::string expected =
        "vorlax-sim: " + bad + ":" + std::to_string(line) + ": " + GetParam().reason;
    EXPECT_EQ(result.err.rfind(expected, 0), 0u) << result.err;
    EXPECT_FALSE(result.traceWritten);
    EXPECT_FALSE(sim_run::FileExists(runner.Path("replay.png")));
}

INSTANTIATE_TEST_SUITE_P(Files, SimReplayRefused,
                         ::testing::Values(BadRecording{"Empty",
                                                        [](std::vector<std::string>& l) {
                                                            l.clear();
                                                            return 1;
                                                        },
                                                        "the header is cut short"},
                                           BadRecording{"NoEndLine",
                                                        [](std::vector<std::string>& l) {
                                                            l.pop_back();
                                                            return 0;
                                                        },
                                                        "no end line"},
                                           BadRecording{"CutMidLine",
                                                        [](std::vector<std::string>& l) {
                                                            return static_cast<int>(l.size());
                                                        },
                                                        "the last line has no line end", true},
                                           BadRecording{"ALineAfterTheEnd",
                                                        [](std::vector<std::string>& l) {
                                                            l.push_back(
                                                                Like(l, l.size() - 1, "paint"));
                                                            return static_cast<int>(l.size());
                                                        },
                                                        "an entry after the end"},
                                           BadRecording{"BadVersion",
                                                        [](std::vector<std::string>& l) {
                                                            l[0] = "vorlax-recording 3";
                                                            return 1;
                                                        },
                                                        "version 3 is not one this program reads"},
                                           BadRecording{"NotARecording",
                                                        [](std::vector<std::string>& l) {
                                                            l[0] = "hello";
                                                            return 1;
                                                        },
                                                        "not a recording"},
                                           BadRecording{"UnknownHost",
                                                        [](std::vector<std::string>& l) {
                                                            l[2] = "host amiga";
                                                            return 3;
                                                        },
                                                        "\"host win32|qt|virtual|web\" expected"},
                                           BadRecording{"SpeedOutOfRange",
                                                        [](std::vector<std::string>& l) {
                                                            l[3] = "speed 3";
                                                            return 4;
                                                        },
                                                        "\"speed 0..2\" expected"},
                                           BadRecording{"ABestScoreNoGameMakes",
                                                        [](std::vector<std::string>& l) {
                                                            l[5] = "best -5 1 0 0 0 0";
                                                            return 6;
                                                        },
                                                        "a best score or level outside 0..32767"},
                                           BadRecording{"KeyCode999",
                                                        [](std::vector<std::string>& l) {
                                                            const size_t i = FirstInput(l);
                                                            l[i] = Like(l, i, "keydown 999");
                                                            return static_cast<int>(i) + 1;
                                                        },
                                                        "keydown takes a key code 0..255"},
                                           BadRecording{"UnknownEvent",
                                                        [](std::vector<std::string>& l) {
                                                            const size_t i = FirstInput(l);
                                                            l.insert(l.begin() +
                                                                         static_cast<long>(i) + 1,
                                                                     Like(l, i, "jump 3"));
                                                            return static_cast<int>(i) + 2;
                                                        },
                                                        "unknown event \"jump\""},
                                           BadRecording{"NoSuchCommand",
                                                        [](std::vector<std::string>& l) {
                                                            const size_t i = FirstInput(l);
                                                            l.insert(l.begin() +
                                                                         static_cast<long>(i) + 1,
                                                                     Like(l, i, "menu 999"));
                                                            return static_cast<int>(i) + 2;
                                                        },
                                                        "menu takes a command of the menu"},
                                           BadRecording{"NoSuchDialog",
                                                        [](std::vector<std::string>& l) {
                                                            const size_t i = FirstInput(l);
                                                            l.insert(l.begin() +
                                                                         static_cast<long>(i) + 1,
                                                                     Like(l, i, "dialog-open 341"));
                                                            return static_cast<int>(i) + 2;
                                                        },
                                                        "dialog-open takes the number of one of "
                                                        "the dialogs"},
                                           BadRecording{
                                               "AnItemTheDialogHasNot",
                                               [](std::vector<std::string>& l) {
                                                   const size_t i = FirstInput(l);
                                                   l.insert(l.begin() + static_cast<long>(i) + 1,
                                                            Like(l, i, "dialog-click 270 106"));
                                                   return static_cast<int>(i) + 2;
                                               },
                                               "dialog-click takes an item of dialog 270"},
                                           BadRecording{"TwoSpacesBetweenWords",
                                                        [](std::vector<std::string>& l) {
                                                            const size_t i = FirstInput(l);
                                                            l[i].insert(l[i].find(' '), " ");
                                                            return static_cast<int>(i) + 1;
                                                        },
                                                        "words not one space apart"},
                                           BadRecording{"Reordered",
                                                        [](std::vector<std::string>& l) {
                                                            // The first input swapped with a later
                                                            // one: the line after it goes back in
                                                            // time.
                                                            const size_t first = FirstInput(l);
                                                            for (size_t i = first + 1; i < l.size();
                                                                 ++i) {
                                                                if (Stamp(l[i]) > Stamp(l[first])) {
                                                                    std::swap(l[first], l[i]);
                                                                    break;
                                                                }
                                                            }
                                                            return static_cast<int>(first) + 2;
                                                        },
                                                        "tick "},
                                           BadRecording{"BackInTheSamePass",
                                                        [](std::vector<std::string>& l) {
                                                            // An input 5 ms into the first sleep
                                                            // after one 10 ms in.
                                                            const size_t i = FirstInput(l);
                                                            sim_run::RecordingEntry later(l[i]);
                                                            later.place = "1+10";
                                                            sim_run::RecordingEntry earlier = later;
                                                            earlier.place = "1+5";
                                                            l[i] = later.Line();
                                                            l.insert(l.begin() +
                                                                         static_cast<long>(i) + 1,
                                                                     earlier.Line());
                                                            return static_cast<int>(i) + 2;
                                                        },
                                                        "tick "},
                                           BadRecording{
                                               "ACheckOutOfItsPlace",
                                               [](std::vector<std::string>& l) {
                                                   // The first checkpoint says 200, where 100 was
                                                   // due; a later stamp than what follows it, so
                                                   // the order check cannot catch it first: it is
                                                   // last.
                                                   for (size_t i = 0; i < l.size(); ++i) {
                                                       if (l[i].rfind("100 check ", 0) == 0) {
                                                           l.resize(i + 1);
                                                           l[i] = "200" + l[i].substr(3);
                                                           return static_cast<int>(i) + 1;
                                                       }
                                                   }
                                                   return -1;
                                               },
                                               "a checkpoint at tick 200 where tick 100 was due"},
                                           BadRecording{"ACheckpointMissingBeforeTheEnd",
                                                        [](std::vector<std::string>& l) {
                                                            // The last checkpoint taken out: the
                                                            // end comes past it.
                                                            for (size_t i = l.size() - 1; i > 0;
                                                                 --i)
                                                                if (l[i].find(" check ") !=
                                                                    std::string::npos) {
                                                                    l.erase(l.begin() +
                                                                            static_cast<long>(i));
                                                                    break;
                                                                }
                                                            return static_cast<int>(l.size());
                                                        },
                                                        "the end at tick "}),
                         [](const ::testing::TestParamInfo<BadRecording>& test) {
                             return test.param.name;
                         });

struct ChangedHash {
    const char* name;
    void (*spoil)(std::string& check); // a checkpoint's line
    const char* parts;                 // what the replay names
};

void PrintTo(const ChangedHash& changed, std::ostream* out)
{
    *out << changed.name << ": differs in " << ::testing::PrintToString(changed.parts);
}

class SimReplayChangedHash : public ::testing::TestWithParam<ChangedHash> {};

// A checkpoint changed in its whole hash or in one part alone: the replay
// differs there and names what differs.
TEST_P(SimReplayChangedHash, DiffersAtThatCheckpointNamingThePart)
{
    SimRunner runner;
    const std::string path = runner.Path("game.rec");
    RecordAutopilot(runner, path, 5000);
    std::vector<std::string> lines = Lines(sim_run::ReadFile(path));
    size_t check = 0;
    for (size_t i = 0; i < lines.size() && check == 0; ++i)
        if (lines[i].rfind("200 check ", 0) == 0)
            check = i;
    ASSERT_NE(check, 0u);
    GetParam().spoil(lines[check]);
    const std::string bad = runner.Path("bad.rec");
    sim_run::WriteFile(bad, Join(lines));

    const SimResult result = Replay(runner, bad);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "replay differs at tick 200 (line " + std::to_string(check + 1) +
                              "): " + GetParam().parts + "\n");
}

// The hex digit at `at` made another one.
void Flip(std::string& line, size_t at)
{
    line[at] = line[at] == '0' ? '1' : '0';
}

INSTANTIATE_TEST_SUITE_P(
    Hashes, SimReplayChangedHash,
    ::testing::Values(ChangedHash{"Whole", [](std::string& l) { Flip(l, l.find(" check ") + 7); },
                                  "the whole record"},
                      ChangedHash{"CannonAlone",
                                  [](std::string& l) { Flip(l, l.find("cannon=") + 7); }, "cannon"},
                      ChangedHash{"ShieldAlone",
                                  [](std::string& l) { Flip(l, l.find("shield=") + 7); },
                                  "shield"}),
    [](const ::testing::TestParamInfo<ChangedHash>& test) { return test.param.name; });

struct ShortOfTheEnd {
    const char* name;
    const char* inserted; // an input put in after the first checkpoint
    const char* said;
};

void PrintTo(const ShortOfTheEnd& input, std::ostream* out)
{
    *out << ::testing::PrintToString(input.inserted)
         << " after tick 100: " << ::testing::PrintToString(input.said);
}

class SimReplayShortOfTheEnd : public ::testing::TestWithParam<ShortOfTheEnd> {};

// An input that no game so recorded could have had there: the replay cannot
// reach the end line, and says why instead of running on for good.
TEST_P(SimReplayShortOfTheEnd, DiffersSayingWhy)
{
    SimRunner runner;
    const std::string path = runner.Path("game.rec");
    RecordAutopilot(runner, path, 5000);
    std::vector<std::string> lines = Lines(sim_run::ReadFile(path));
    size_t check = 0;
    for (size_t i = 0; i < lines.size() && check == 0; ++i)
        if (lines[i].rfind("100 check ", 0) == 0)
            check = i;
    ASSERT_NE(check, 0u);
    lines.insert(lines.begin() + static_cast<long>(check) + 1,
                 std::string("100 1+0 ") + GetParam().inserted);
    const std::string bad = runner.Path("bad.rec");
    sim_run::WriteFile(bad, Join(lines));
    const SimResult result = Replay(runner, bad);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, std::string("replay differs at tick 100: ") + GetParam().said + "\n");
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, SimReplayShortOfTheEnd,
    ::testing::Values(ShortOfTheEnd{"AQuitInTheMiddle", "menu 258",
                                    "the game ended before the recording's end"},
                      ShortOfTheEnd{"APauseNothingResumes", "keydown 80",
                                    "the game stands paused where the recording goes on"}),
    [](const ::testing::TestParamInfo<ShortOfTheEnd>& test) { return test.param.name; });
