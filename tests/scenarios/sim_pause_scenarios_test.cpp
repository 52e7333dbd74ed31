// The pause around the game, seen in vorlax-sim's trace: P and Pause toggle
// it, a lost keyboard releases the held keys and pauses, and a paused game
// stands still whatever else comes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/scenarios/sim_run.h"

using sim_run::SimRequest;
using sim_run::SimResult;
using sim_run::SimRunner;
using sim_run::TraceLine;

namespace {

// A trace line's record, without what may change while the game stands:
// the time, the event's words, and the tone ring's read index (the tone
// thread plays on what was queued before the pause).
std::string Record(const TraceLine& line)
{
    std::string text = line.Text();
    for (const char* name : {"ms", "tick", "event", "toneRead"}) {
        const std::string key = "\"" + std::string(name) + "\":";
        const size_t at = text.find(key);
        if (at == std::string::npos)
            continue;
        // A number, or a string without quotes inside, then a comma or the end.
        size_t end = at + key.size();
        if (text[end] == '"')
            end = text.find('"', end + 1) + 1;
        end = text.find_first_of(",}", end);
        if (end != std::string::npos && text[end] == ',')
            ++end;
        text.erase(at, end - at);
    }
    return text;
}

SimResult RunScript(const std::string& script, const std::string& settings = "")
{
    SimRunner runner;
    SimRequest request;
    request.script = script;
    request.withSettings = !settings.empty();
    request.settings = settings;
    SimResult result = runner.Run(request);
    EXPECT_EQ(result.status, 0) << result.err;
    return result;
}

// The event lines whose words are `text`, in order.
std::vector<TraceLine> EventsSaying(const SimResult& result, const std::string& text)
{
    std::vector<TraceLine> found;
    for (const TraceLine& event : result.Events()) {
        if (event.String("event") == text)
            found.push_back(event);
    }
    return found;
}

long long TicksBetween(const SimResult& result, long long fromMs, long long toMs)
{
    long long ticks = 0;
    for (const TraceLine& tick : result.Ticks())
        ticks += tick.Ms() > fromMs && tick.Ms() < toMs ? 1 : 0;
    return ticks;
}

} // namespace

struct PauseKeys {
    const char* name;
    const char* pause;  // the key that pauses
    const char* resume; // the key that resumes
};

void PrintTo(const PauseKeys& keys, std::ostream* out)
{
    *out << "paused by key " << keys.pause << ", resumed by key " << keys.resume;
}

class SimPauseKeys : public ::testing::TestWithParam<PauseKeys> {};

// Over a second and a half of pause the record stands exactly as it was,
// through a held direction, a shot, a repaint (which would step the bombs)
// and a key-up; the passes go on from where they stopped.
TEST_P(SimPauseKeys, ThePausedGameStandsStillThroughKeysAndRepaintsAndGoesOnAfter)
{
    const PauseKeys& keys = GetParam();
    const SimResult result = RunScript("0 keydown right\n"
                                       "600 keyup right\n"
                                       "1080 keydown space\n"
                                       "1090 keyup space\n"
                                       "1100 keydown " +
                                           std::string(keys.pause) +
                                           "\n"
                                           "1400 keydown left\n"
                                           "1500 keydown space\n"
                                           "1600 paint\n"
                                           "1700 keyup left\n"
                                           "2600 keydown " +
                                           keys.resume +
                                           "\n"
                                           "2700 paint\n",
                                       "");
    const std::vector<TraceLine> events = result.Events();
    ASSERT_EQ(events.size(), 11u);
    const TraceLine& paused = events[4];
    ASSERT_NE(paused.Int("shotY"), -1) << "the shot should fly when the pause comes";
    ASSERT_GT(paused.Ints("bombs").size(), 0u);
    for (size_t i = 5; i <= 9; ++i)
        EXPECT_EQ(Record(events[i]), Record(paused)) << events[i].String("event");
    EXPECT_EQ(TicksBetween(result, 1100, 2600), 0);

    // After the resume the ticks come again, counting on from the last one.
    const std::vector<TraceLine> ticks = result.Ticks();
    long long lastBefore = 0, firstAfter = 0;
    for (const TraceLine& tick : ticks) {
        if (tick.Ms() <= 1100)
            lastBefore = tick.Int("tick");
        else if (firstAfter == 0)
            firstAfter = tick.Int("tick");
    }
    EXPECT_EQ(firstAfter, lastBefore + 1);
    EXPECT_GT(TicksBetween(result, 2600, 2700), 3);
    EXPECT_NE(Record(events[10]), Record(paused)) << "the game goes on after the resume";
}

INSTANTIATE_TEST_SUITE_P(Keys, SimPauseKeys,
                         ::testing::Values(PauseKeys{"P", "80", "80"},
                                           PauseKeys{"Pause", "19", "19"},
                                           PauseKeys{"PThenPause", "80", "19"}),
                         [](const auto& test) { return std::string(test.param.name); });

struct FocusLoss {
    const char* name;
    const char* settings;
    bool pauses;
};

void PrintTo(const FocusLoss& loss, std::ostream* out)
{
    *out << "settings " << ::testing::PrintToString(loss.settings)
         << (loss.pauses ? ": pauses" : ": plays on");
}

class SimFocusLoss : public ::testing::TestWithParam<FocusLoss> {};

// A held direction is let go when the window loses the keyboard, whether or
// not the player wants the pause that comes with it.
TEST_P(SimFocusLoss, ReleasesTheHeldKeyAndPausesUnlessTurnedOff)
{
    const FocusLoss& loss = GetParam();
    const SimResult result = RunScript("0 keydown right\n"
                                       "300 focus-out\n"
                                       "1300 keydown 80\n",
                                       loss.settings);
    const std::vector<TraceLine> lost = EventsSaying(result, "focus-out");
    ASSERT_EQ(lost.size(), 1u);
    EXPECT_EQ(lost[0].Int("moveDir"), -1) << "the right arrow is still held";
    const long long ticks = TicksBetween(result, 300, 1300);
    if (loss.pauses) {
        EXPECT_EQ(ticks, 0);
    } else {
        EXPECT_GT(ticks, 40);
    }
    // The cannon stands where the key was let go, paused or not.
    for (const TraceLine& tick : result.Ticks()) {
        if (tick.Ms() > 300) {
            EXPECT_EQ(tick.Int("cannonX"), lost[0].Int("cannonX")) << tick.Ms();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Settings, SimFocusLoss,
                         ::testing::Values(FocusLoss{"ByDefault", "", true},
                                           FocusLoss{"On", "PauseOnFocusLoss=1\n", true},
                                           FocusLoss{"Off", "PauseOnFocusLoss=0\n", false}),
                         [](const auto& test) { return std::string(test.param.name); });

// New while paused starts a game that waits for a direction key, unpaused:
// the ticks come again and a direction key starts play.
TEST(SimPause, NewEndsThePause)
{
    const SimResult result = RunScript("100 keydown 80\n"
                                       "500 menu 257\n"
                                       "800 keydown left\n"
                                       "900 keyup left\n");
    EXPECT_EQ(TicksBetween(result, 100, 500), 0);
    EXPECT_GT(TicksBetween(result, 500, 800), 10);
    const std::vector<TraceLine> fresh = EventsSaying(result, "menu 257");
    ASSERT_EQ(fresh.size(), 1u);
    EXPECT_EQ(fresh[0].Int("playState"), 0) << "a new game waits for a direction key";
    EXPECT_EQ(result.Ticks().back().Int("playState"), 1);
}
