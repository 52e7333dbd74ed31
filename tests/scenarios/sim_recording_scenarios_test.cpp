// Recordings written by vorlax-sim --record: what they hold, that the same
// game records the same file, that recording changes nothing in the game, and
// that a recording that cannot be written leaves the game running.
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

// A game with every kind of input: moves, shots (the space's release has no
// handler, so it is no input of the game's), a repaint, Options changed (its
// dialog opens and is answered at once here), Best of, About, and Quit.
const char* const SCRIPT = "0 keydown left\n"
                           "60 keyup left\n"
                           "100 keydown space\n"
                           "120 keyup space\n"
                           "500 paint\n"
                           "900 options 2 1\n"
                           "1200 menu 260\n"
                           "1500 menu 261\n"
                           "2500 keydown right\n"
                           "2600 keyup right\n"
                           "3100 menu 258\n";

SimRequest Plain()
{
    SimRequest request;
    request.script = SCRIPT;
    return request;
}

SimRequest Recorded(const std::string& path)
{
    SimRequest request = Plain();
    request.arguments = {"--record", "'" + path + "'"};
    return request;
}

} // namespace

TEST(SimRecording, HoldsTheSettingsEveryInputInLockOrderAndACheckEveryHundredTicks)
{
    SimRunner runner;
    const std::string path = runner.Path("game.rec");
    SimRequest request = Recorded(path);
    request.withSettings = true;
    request.settings = "SPEED=1\nSOUND=0\nBSTSCR0=   1500\nBSTLVL0=      3\n";
    const SimResult result = runner.Run(request);
    ASSERT_EQ(result.status, 0) << result.err;
    const std::vector<std::string> lines = Lines(sim_run::ReadFile(path));
    ASSERT_GE(lines.size(), 8u);
    const std::vector<std::string> header = {
        "vorlax-recording 2",  "program Vorlax 2.0", "host virtual", "speed 1", "sound 0",
        "best 1500 3 0 0 0 0", "checks every 100",
    };
    for (size_t i = 0; i < header.size(); ++i)
        EXPECT_EQ(lines[i], header[i]) << i;

    std::vector<std::string> inputs;
    long long lastStamp = 0, checks = 0, lastCheck = 0;
    bool ended = false;
    for (size_t i = header.size(); i < lines.size(); ++i) {
        const sim_run::RecordingEntry entry(lines[i]);
        std::istringstream words(entry.what);
        const long long stamp = entry.passes;
        std::string kind;
        ASSERT_TRUE(stamp >= 0 && words >> kind) << lines[i];
        EXPECT_EQ(entry.place.empty(), kind == "check") << lines[i];
        EXPECT_GE(stamp, lastStamp) << "out of lock order: " << lines[i];
        lastStamp = stamp;
        EXPECT_FALSE(ended) << "after the end: " << lines[i];
        if (kind == "check" || kind == "end") {
            std::string hash, part;
            ASSERT_TRUE(words >> hash) << lines[i];
            EXPECT_EQ(hash.size(), 16u) << lines[i];
            int parts = 0;
            while (words >> part)
                ++parts;
            EXPECT_EQ(parts, 12) << lines[i];
            if (kind == "check") {
                EXPECT_EQ(stamp, lastCheck + 100) << lines[i];
                lastCheck = stamp;
                ++checks;
            }
            ended = kind == "end";
            continue;
        }
        std::string rest;
        std::getline(words, rest);
        inputs.push_back(kind + rest);
    }
    EXPECT_TRUE(ended) << "no end line";
    EXPECT_GE(checks, 1);
    const std::vector<std::string> expected = {
        "keydown 37",
        "keyup 37",
        "keydown 32",
        "paint",
        "menu 259",
        "dialog-open 340", // the dialogs by their templates' numbers
        "dialog-click 340 301 options 2 1",
        "menu 260",
        "dialog-open 273",
        "dialog-close 273", // the simulator answers Best of with its close box
        "menu 261",
        "dialog-open 270", // though About's table has nothing to do when it opens
        "dialog-close 270",
        "keydown 39",
        "keyup 39",
        "menu 258",
    };
    EXPECT_EQ(inputs, expected);
}

// The same game records the same file, and recording it leaves the game's
// trace as it is without a recording.
TEST(SimRecording, TheSameGameRecordsTheSameFileAndChangesNothingInIt)
{
    SimRunner runner;
    const SimResult plain = runner.Run(Plain());
    const SimResult first = runner.Run(Recorded(runner.Path("first.rec")));
    const SimResult second = runner.Run(Recorded(runner.Path("second.rec")));
    ASSERT_EQ(first.status, 0) << first.err;
    ASSERT_EQ(first.lines.size(), plain.lines.size());
    for (size_t i = 0; i < plain.lines.size(); ++i)
        ASSERT_EQ(first.lines[i].Text(), plain.lines[i].Text()) << "trace line " << i;
    EXPECT_EQ(first.out, plain.out);
    const std::string recorded = sim_run::ReadFile(runner.Path("first.rec"));
    EXPECT_FALSE(recorded.empty());
    EXPECT_EQ(sim_run::ReadFile(runner.Path("second.rec")), recorded);
}

// A recording that cannot be created is said once; the game is played as
// without it.
TEST(SimRecording, ARecordingThatCannotBeWrittenIsSaidOnceAndTheGameGoesOn)
{
    SimRunner runner;
    const SimResult plain = runner.Run(Plain());
    const SimResult result = runner.Run(Recorded("/nonexistent/dir/game.rec"));
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "vorlax: cannot create the recording \"/nonexistent/dir/game.rec\" "
                          "(No such file or directory); the game goes on unrecorded\n");
    EXPECT_EQ(result.out, plain.out);
    EXPECT_EQ(result.lines.size(), plain.lines.size());
}
