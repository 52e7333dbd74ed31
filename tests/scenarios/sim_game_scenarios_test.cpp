// The game as vorlax-sim plays it: start, waiting for a key, repaints,
// the mystery ship, the two ways a game ends, the speed option's timing and
// repeatable runs.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "game/game.h"
#include "tests/scenarios/sim_run.h"

using sim_run::SimRequest;
using sim_run::SimResult;
using sim_run::SimRunner;
using sim_run::TraceLine;

namespace {

constexpr int PLAY_WAIT_STATE = 0;
constexpr int PLAY_RUN_STATE = 1;
constexpr int SAUCER_SCORE_STATE = 4;

SimRequest Script(const std::string& script, long long untilMs)
{
    SimRequest request;
    request.script = script;
    request.arguments = {"--until", std::to_string(untilMs)};
    return request;
}

// The numbers of the summary line: "... level L, score S, lives N, best B".
struct Summary {
    int level = -1, score = -1, lives = -1, best = -1;
    bool over = false;
};

Summary ReadSummary(const std::string& out)
{
    Summary summary;
    const size_t at = out.rfind("vorlax-sim:");
    if (at == std::string::npos)
        return summary;
    long long ms = 0, ticks = 0;
    std::sscanf(out.c_str() + at,
                "vorlax-sim: %lld ms, %lld ticks, level %d, score %d, lives %d, best %d", &ms,
                &ticks, &summary.level, &summary.score, &summary.lives, &summary.best);
    summary.over = out.find(", game over", at) != std::string::npos;
    return summary;
}

std::string Padded(int value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%7d", value);
    return text;
}

} // namespace

// The first game marches at once; after "New" the formation stands still
// until a direction key is held.
TEST(SimGameStart, FirstGameMarchesAtOnceButNewGameWaitsForADirectionKey)
{
    SimRunner runner;
    const SimResult first = runner.Run(Script("", 200));
    ASSERT_EQ(first.status, 0) << first.err;
    const std::vector<TraceLine> ticks = first.Ticks();
    ASSERT_GE(ticks.size(), 5u);
    EXPECT_EQ(ticks[0].Int("playState"), PLAY_RUN_STATE);
    EXPECT_EQ(ticks[0].Int("tick"), 1);
    EXPECT_NE(ticks[0].Int("fleetX"), 50) << "the formation did not step on the first tick";

    const SimResult fresh =
        runner.Run(Script("0 menu 257\n500 keydown left\n520 keyup left\n", 800));
    ASSERT_EQ(fresh.status, 0) << fresh.err;
    const long long waitingFleetX = fresh.Ticks()[0].Int("fleetX");
    bool movedAfterKey = false;
    for (const TraceLine& tick : fresh.Ticks()) {
        if (tick.Ms() < 500) {
            EXPECT_EQ(tick.Int("playState"), PLAY_WAIT_STATE) << tick.Ms();
            EXPECT_EQ(tick.Int("fleetX"), waitingFleetX) << tick.Ms();
        } else {
            EXPECT_EQ(tick.Int("playState"), PLAY_RUN_STATE) << tick.Ms();
            movedAfterKey = movedAfterKey || tick.Int("fleetX") != waitingFleetX;
        }
    }
    EXPECT_TRUE(movedAfterKey);
}

// Only a scripted paint is a paint message, and each one moves the falling
// bombs one step as the tick does.
TEST(SimGameRepaint, RepaintAdvancesAFallingBombBetweenTicks)
{
    SimRunner runner;
    const SimResult plain = runner.Run(Script("", 4000));
    ASSERT_EQ(plain.status, 0) << plain.err;
    const std::vector<TraceLine> ticks = plain.Ticks();
    // A tick after which a bomb falls on for two more ticks untouched.
    long long paintAt = -1;
    int bomb = -1;
    long long yBefore = 0;
    for (size_t t = 0; t + 2 < ticks.size() && paintAt < 0; ++t) {
        for (int i = 0; i < 4; ++i) {
            const long long y = ticks[t].BombY(i);
            if (ticks[t].BombCountdown(i) == 0 && y > 150 && ticks[t + 1].BombCountdown(i) == 0 &&
                ticks[t + 1].BombY(i) == y - 4 && ticks[t + 2].BombY(i) == y - 8) {
                paintAt = ticks[t].Ms() + 1;
                bomb = i;
                yBefore = y;
                break;
            }
        }
    }
    ASSERT_GE(paintAt, 0) << "no falling bomb in the first seconds";

    const SimResult painted = runner.Run(Script(std::to_string(paintAt) + " paint\n", 4000));
    ASSERT_EQ(painted.status, 0) << painted.err;
    bool sawPaint = false;
    for (size_t i = 0; i < painted.lines.size(); ++i) {
        const TraceLine& line = painted.lines[i];
        if (!line.IsEvent())
            continue;
        sawPaint = true;
        EXPECT_EQ(line.String("event"), "paint");
        EXPECT_EQ(line.Ms(), paintAt);
        EXPECT_EQ(line.BombY(bomb), yBefore - 4);
        ASSERT_LT(i + 1, painted.lines.size());
        EXPECT_EQ(painted.lines[i + 1].BombY(bomb), yBefore - 8)
            << "the next tick steps on from there";
    }
    EXPECT_TRUE(sawPaint);
}

// The built-in player shoots the mystery ship; the hit pays the bonus of the
// shots fired in the wave.
TEST(SimGameSaucer, SaucerHitPaysTheBonusOfTheShotsFired)
{
    SimRunner runner;
    SimRequest request = Script("0 options 2 0\n", 12000);
    request.arguments.push_back("--autopilot");
    const SimResult result = runner.Run(request);
    ASSERT_EQ(result.status, 0) << result.err;
    int hits = 0;
    for (size_t i = 1; i < result.lines.size(); ++i) {
        const TraceLine& before = result.lines[i - 1];
        const TraceLine& after = result.lines[i];
        if (before.Int("saucerState") == SAUCER_SCORE_STATE ||
            after.Int("saucerState") != SAUCER_SCORE_STATE)
            continue;
        ++hits;
        const int bonus = saucerBonus[after.Int("shotsFired") & 15];
        EXPECT_EQ(after.Int("score") - before.Int("score"), bonus) << "at " << after.Ms() << " ms";
    }
    EXPECT_GT(hits, 0) << "the player never hit the mystery ship";
}

// A formation that lands ends the game without entering the best table;
// losing the third cannon enters the score and its level.
TEST(SimGameOver, LandingLeavesTheBestTableButLosingTheLastCannonEntersTheScore)
{
    SimRunner landingRunner;
    SimRequest landing = Script(
        // Turbo; three shots for a score; then the cannon parks at the right
        // edge, where no bomb can reach it, until the formation lands.
        "0 options 2 0\n0 keydown space\n600 keydown space\n1200 keydown space\n"
        "1800 keydown right\n",
        200000);
    landing.trace = false;
    landing.withSettings = true;
    landing.settings = "BSTSCR0=      5\nBSTLVL0=      1\n";
    const SimResult landed = landingRunner.Run(landing);
    ASSERT_EQ(landed.status, 0) << landed.err;
    const Summary land = ReadSummary(landed.out);
    ASSERT_TRUE(land.over) << landed.out;
    ASSERT_GT(land.lives, 0) << "the game ended by losing cannons, not by a landing";
    ASSERT_GT(land.score, 5) << "the score would not have entered the table anyway";
    EXPECT_EQ(land.best, 5);
    EXPECT_TRUE(landed.SettingsLine("BSTSCR0=      5")) << landed.settings;
    EXPECT_TRUE(landed.SettingsLine("BSTLVL0=      1")) << landed.settings;

    SimRunner lossRunner;
    SimRequest loss = Script("", 600000);
    loss.trace = false;
    loss.arguments.push_back("--autopilot");
    loss.withSettings = true;
    loss.settings = "BSTSCR0=      5\nBSTLVL0=      1\nBSTSCR1=      2\nBSTLVL1=      1\n";
    const SimResult lost = lossRunner.Run(loss);
    ASSERT_EQ(lost.status, 0) << lost.err;
    const Summary end = ReadSummary(lost.out);
    ASSERT_TRUE(end.over) << lost.out;
    ASSERT_EQ(end.lives, 0);
    EXPECT_EQ(end.best, end.score);
    const std::vector<std::string> expected = {"BSTSCR0=" + Padded(end.score),
                                               "BSTLVL0=" + Padded(end.level),
                                               "BSTSCR1=      5",
                                               "BSTLVL1=      1",
                                               "BSTSCR2=      2",
                                               "BSTLVL2=      1"};
    for (const std::string& line : expected)
        EXPECT_TRUE(lost.SettingsLine(line)) << line << " in\n" << lost.settings;
}

struct TickTiming {
    const char* name;
    const char* script;
    std::vector<long long> firstTicks;
};

void PrintTo(const TickTiming& timing, std::ostream* out)
{
    *out << "script " << ::testing::PrintToString(timing.script) << ": ticks at "
         << ::testing::PrintToString(timing.firstTicks);
}

class SimTickTiming : public ::testing::TestWithParam<TickTiming> {};

// A new speed takes effect from the tick thread's next sleep; one that began
// keeps its length.
TEST_P(SimTickTiming, TicksComeAtTheDelayOfTheSpeedReadAtEachSleep)
{
    SimRunner runner;
    const SimResult result = runner.Run(Script(GetParam().script, 200));
    ASSERT_EQ(result.status, 0) << result.err;
    const std::vector<TraceLine> ticks = result.Ticks();
    ASSERT_GE(ticks.size(), GetParam().firstTicks.size());
    for (size_t i = 0; i < GetParam().firstTicks.size(); ++i)
        EXPECT_EQ(ticks[i].Ms(), GetParam().firstTicks[i]) << "tick " << i + 1;
}

INSTANTIATE_TEST_SUITE_P(
    Speeds, SimTickTiming,
    ::testing::Values(TickTiming{"NormalByDefault", "", {20, 40, 60}},
                      TickTiming{"TurboAtZeroMs", "0 options 2 1\n", {10, 20, 30}},
                      TickTiming{"SlowAtZeroMs", "0 options 0 0\n", {30, 60, 90}},
                      TickTiming{"TurboDuringASleep", "50 options 2 0\n", {20, 40, 60, 70, 80}},
                      TickTiming{"TurboAtATickTime", "60 options 2 0\n", {20, 40, 60, 70, 80}}),
    [](const ::testing::TestParamInfo<TickTiming>& test) { return test.param.name; });

// At one ms the script's events come before the ticks, and the events of a
// scripted quit's line are the last delivered.
TEST(SimGameOrder, EventsPrecedeTicksAtOneMsAndNothingFollowsAQuit)
{
    SimRunner runner;
    const SimResult result = runner.Run(Script("40 paint\n100 menu 258\n120 paint\n", 1000));
    ASSERT_EQ(result.status, 0) << result.err;
    std::vector<std::string> order;
    for (const TraceLine& line : result.lines) {
        if (line.Ms() == 40 || line.Ms() == 100)
            order.push_back(std::to_string(line.Ms()) +
                            (line.IsEvent() ? " " + line.String("event") : " tick"));
    }
    const std::vector<std::string> expected = {"40 paint", "40 tick", "100 menu 258", "100 tick"};
    EXPECT_EQ(order, expected);
    const std::vector<TraceLine> events = result.Events();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events.back().String("event"), "menu 258");
    // The exit hook waits for the tone thread while the game ticks on.
    EXPECT_TRUE(result.lines.back().IsTick());
    EXPECT_GT(result.lines.back().Ms(), 100);
}

// The same inputs give the same run, byte for byte.
TEST(SimGameRepeatable, SameScriptGivesIdenticalTraces)
{
    SimRunner runner;
    SimRequest request =
        Script("0 options 2 1\n300 paint\n500 keydown left\n900 keyup left\n", 3000);
    request.arguments.push_back("--autopilot");
    const SimResult first = runner.Run(request);
    const SimResult second = runner.Run(request);
    ASSERT_EQ(first.status, 0) << first.err;
    ASSERT_FALSE(first.lines.empty());
    ASSERT_EQ(first.lines.size(), second.lines.size());
    for (size_t i = 0; i < first.lines.size(); ++i)
        ASSERT_EQ(first.lines[i].Text(), second.lines[i].Text()) << "line " << i + 1;
    EXPECT_EQ(first.out, second.out);
}
