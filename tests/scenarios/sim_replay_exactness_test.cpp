// A replay is the game again: seeded games of every kind of input, each
// recorded and replayed, give the same tick lines, every field and the ms,
// up to the recorded end. Each game also has an input placed inside an
// explosion's pause and one in the game-over state, where the passes alone
// could not place it.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "tests/scenarios/sim_run.h"

using sim_run::SimRequest;
using sim_run::SimResult;
using sim_run::SimRunner;
using sim_run::TraceLine;

namespace {

constexpr long long GAME_MS = 90000;
constexpr long long EXPLOSION_PAUSE_MS = 100; // a blast frame's pause after its pass

struct TimedLine {
    long long ms;
    std::string event;
};

// The script of a player who moves, fires, pauses, looks at every dialog and
// changes the options at random, and now and then starts anew. A third of
// them only move and seldom stop, so their games end early and the
// game-over state lasts.
std::vector<TimedLine> RandomPlay(unsigned seed)
{
    std::mt19937 random(seed);
    auto chance = [&](int percent) { return static_cast<int>(random() % 100) < percent; };
    auto pick = [&](int count) {
        return static_cast<int>(random() % static_cast<unsigned>(count));
    };
    const bool fires = seed % 3 != 0;
    std::vector<TimedLine> lines;
    long long ms = 0;
    bool left = false, right = false, space = false;
    while (ms < GAME_MS) {
        // Each pause and dialog is over before the next input: the game is
        // paused or not as the script says, and keys go to the game.
        static const int gaps[] = {0, 1, 3, 7, 10, 16, 25, 40, 70, 150, 400, 900};
        ms += gaps[pick(12)];
        const int roll = fires || chance(5) ? pick(100) : pick(60); // under 60: a move
        auto key = [&](const char* name, bool& held) {
            lines.push_back({ms, std::string(held ? "keyup " : "keydown ") + name});
            held = !held;
        };
        if (roll < 30) {
            key("left", left);
        } else if (roll < 60) {
            key("right", right);
        } else if (roll < 72) {
            if (fires)
                key("space", space);
        } else if (roll < 76) {
            // The pause and the play on, P or Pause.
            const char* code = chance(50) ? "80" : "19";
            lines.push_back({ms, std::string("keydown ") + code});
            ms += 20 + pick(600);
            lines.push_back({ms, std::string("keydown ") + code});
        } else if (roll < 79) {
            lines.push_back({ms, "focus-out"});
            ms += 50 + pick(900);
            lines.push_back({ms, "keydown 80"});
            left = right = space = false;
        } else if (roll < 83) {
            lines.push_back(
                {ms, "options " + std::to_string(pick(3)) + " " + std::to_string(pick(2))});
        } else if (roll < 87) {
            // A dialog left up while the game goes on.
            static const char* const commands[] = {"259", "260", "261"};
            const int which = pick(3);
            lines.push_back({ms, std::string("open ") + commands[which]});
            std::string answer = chance(50) ? "dialog-ok" : "dialog-close";
            if (which == 0 && chance(70))
                answer += " " + std::to_string(pick(3)) + " " + std::to_string(pick(2));
            ms += 1 + pick(1500);
            lines.push_back({ms, answer});
        } else if (roll < 90) {
            lines.push_back({ms, chance(50) ? "menu 260" : "menu 261"});
        } else if (roll < 92) {
            lines.push_back({ms, "menu 257"});
        } else if (roll < 95) {
            lines.push_back({ms, "paint"});
        }
    }
    return lines;
}

// An input inside the pause of the first blast frame after `from` (the
// pass's work came 100 ms before its line): the game before it is the same,
// so it lands there for sure.
bool InsideAnExplosion(const std::vector<TraceLine>& ticks, unsigned seed, TimedLine* input)
{
    static const char* const kinds[] = {"options 2 1",  "keydown 80", "focus-out",   "menu 257",
                                        "keydown left", "paint",      "options 0 0", "menu 261"};
    bool dying = false;
    for (const TraceLine& tick : ticks) {
        // The first dying pass is the hit; the next are the blast frames.
        if (tick.Int("playState") == 2 && dying) {
            const long long work = tick.Ms() - EXPLOSION_PAUSE_MS;
            *input = {work + 1 + static_cast<long long>(seed % (EXPLOSION_PAUSE_MS - 1)),
                      kinds[seed % 8]};
            return true;
        }
        dying = tick.Int("playState") == 2;
    }
    return false;
}

bool InTheGameOver(const std::vector<TraceLine>& ticks, unsigned seed, TimedLine* input)
{
    static const char* const kinds[] = {"keydown right", "options 1 0", "keydown 80", "paint"};
    for (const TraceLine& tick : ticks)
        if (tick.Int("playState") == 3) {
            *input = {tick.Ms() + 1 + seed % 37, kinds[seed % 4]};
            return true;
        }
    return false;
}

std::string ScriptText(std::vector<TimedLine> lines)
{
    std::stable_sort(lines.begin(), lines.end(),
                     [](const TimedLine& a, const TimedLine& b) { return a.ms < b.ms; });
    std::string text;
    for (const TimedLine& line : lines)
        text += std::to_string(line.ms) + " " + line.event + "\n";
    return text;
}

struct Played {
    SimResult result;
    std::string recording;
};

Played Play(SimRunner& runner, const std::string& script, unsigned seed, bool record)
{
    SimRequest request;
    request.script = script;
    request.withSettings = true;
    request.settings =
        "SPEED=" + std::to_string(seed % 3) + "\nSOUND=" + std::to_string(seed / 3 % 2) + "\n";
    runner.ResetSettings();
    const std::string path = runner.Path("game" + std::to_string(seed) + ".rec");
    request.arguments = {"--until", std::to_string(GAME_MS)};
    if (record) {
        request.arguments.push_back("--record");
        request.arguments.push_back("'" + path + "'");
    }
    return {runner.Run(request), record ? path : ""};
}

class SimReplayExactness : public ::testing::TestWithParam<unsigned> {};

TEST_P(SimReplayExactness, TheReplaysTickLinesAreTheOriginalsToTheEnd)
{
    const unsigned seed = GetParam();
    SimRunner runner;
    std::vector<TimedLine> lines = RandomPlay(seed);
    const Played base = Play(runner, ScriptText(lines), seed, false);
    ASSERT_EQ(base.result.status, 0) << base.result.err;
    TimedLine inside, over;
    ASSERT_TRUE(InsideAnExplosion(base.result.Ticks(), seed, &inside))
        << "no explosion in seed " << seed;
    lines.push_back(inside);
    const bool overReached = InTheGameOver(base.result.Ticks(), seed, &over);
    if (overReached)
        lines.push_back(over);

    const Played original = Play(runner, ScriptText(lines), seed, true);
    ASSERT_EQ(original.result.status, 0) << original.result.err;
    SimRequest request;
    request.withScript = false;
    request.arguments = {"--replay", "'" + original.recording + "'"};
    const SimResult replay = runner.Run(request);
    ASSERT_EQ(replay.status, 0) << replay.out << replay.err;
    EXPECT_EQ(replay.out.rfind("replay verified: ", 0), 0u) << replay.out;

    const std::vector<TraceLine> played = original.result.Ticks();
    const std::vector<TraceLine> again = replay.Ticks();
    const long long endTicks =
        sim_run::RecordingEntry(sim_run::Lines(sim_run::ReadFile(original.recording)).back())
            .passes;
    // Up to the end line's pass; its own line is not there when the game
    // was left inside that pass's pause.
    ASSERT_LE(static_cast<long long>(again.size()), endTicks);
    ASSERT_GE(static_cast<long long>(again.size()), endTicks - 1);
    ASSERT_LE(again.size(), played.size());
    for (size_t i = 0; i < again.size(); ++i)
        ASSERT_EQ(again[i].Text(), played[i].Text()) << "tick line " << i + 1;
    std::printf("seed %u: %zu tick lines the same, an input %s inside an explosion at %lld ms%s\n",
                seed, again.size(), inside.event.c_str(), inside.ms,
                overReached ? ", one in the game over" : "");
}

// Twelve games at each speed, sound on and off.
INSTANTIATE_TEST_SUITE_P(Seeds, SimReplayExactness, ::testing::Range(1u, 37u),
                         [](const ::testing::TestParamInfo<unsigned>& test) {
                             return "Seed" + std::to_string(test.param);
                         });

} // namespace
