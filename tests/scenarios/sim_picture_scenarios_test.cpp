// The pictures a run draws, pinned by the trace's surface hashes: the first
// frame, repaints, the redraw after a cannon is lost, the game-over banner
// and a new game. Any drawing that differs by one pixel, at any line of the
// run, changes a hash here.
#include <gtest/gtest.h>
#include <xxhash.h>

#include <functional>
#include <string>
#include <vector>

#include "game/game.h"
#include "tests/scenarios/sim_run.h"

using sim_run::SimRequest;
using sim_run::SimResult;
using sim_run::SimRunner;
using sim_run::TraceLine;

namespace {

// Turbo, silent; three shots, a cannon lost at once, then parked at the right
// edge where no bomb reaches it until the formation lands; a new game once
// the banner stands in full.
constexpr const char* SCRIPT = "0 options 2 0\n"
                               "0 keydown space\n600 keydown space\n1200 keydown space\n"
                               "5000 paint\n"
                               "60000 keydown right\n"
                               "70000 paint\n"
                               "131900 menu 257\n";
constexpr long long UNTIL_MS = 132000;

struct Moment {
    const char* name;
    std::function<bool(const TraceLine&)> is;
    const char* screenHash;
    const char* shieldHash;
};

const TraceLine* First(const std::vector<TraceLine>& lines,
                       const std::function<bool(const TraceLine&)>& is)
{
    for (const TraceLine& line : lines)
        if (is(line))
            return &line;
    return nullptr;
}

bool Event(const TraceLine& line, long long ms, const char* text)
{
    return line.IsEvent() && line.Ms() == ms && line.String("event") == text;
}

TEST(SimPictures, RedrawsAndBannerDrawTheirPinnedPixels)
{
    SimRunner runner;
    SimRequest request;
    request.script = SCRIPT;
    request.arguments = {"--until", std::to_string(UNTIL_MS)};
    const SimResult result = runner.Run(request);
    ASSERT_EQ(result.status, 0) << result.err;

    const Moment moments[] = {
        {"the start", [](const TraceLine& l) { return Event(l, 0, "options 2 0"); },
         "b6a860cd94be9f4e", "425445214599ede1"},
        {"the first tick", [](const TraceLine& l) { return l.IsTick(); }, "9058aa2e81b45633",
         "425445214599ede1"},
        {"the redraw after the lost cannon", [](const TraceLine& l) { return l.Int("lives") == 2; },
         "6a7b6bd36e61deda", "5951e16a12277902"},
        {"a repaint while waiting", [](const TraceLine& l) { return Event(l, 5000, "paint"); },
         "6a7b6bd36e61deda", "5951e16a12277902"},
        {"a repaint in play", [](const TraceLine& l) { return Event(l, 70000, "paint"); },
         "66a454973c7441f0", "8bd16438f0ce3a16"},
        {"the landing", [](const TraceLine& l) { return l.Int("playState") == PLAY_OVER; },
         "94305bd24276d990", "181dde96ec24eb22"},
        {"the whole banner",
         [](const TraceLine& l) {
             return l.Int("playState") == PLAY_OVER &&
                    l.Int("bannerColumns") == l.Int("bannerWidth");
         },
         "d04a49a647594427", "181dde96ec24eb22"},
        {"the whole banner's other frame",
         [](const TraceLine& l) {
             return l.Int("playState") == PLAY_OVER &&
                    l.Int("bannerColumns") == l.Int("bannerWidth") && l.Int("animFrame") == 0;
         },
         "7e9323ede626373b", "181dde96ec24eb22"},
        {"a new game", [](const TraceLine& l) { return Event(l, 131900, "menu 257"); },
         "b6a860cd94be9f4e", "425445214599ede1"},
    };
    for (const Moment& moment : moments) {
        const TraceLine* line = First(result.lines, moment.is);
        ASSERT_NE(line, nullptr) << "the run never reached " << moment.name;
        EXPECT_EQ(line->String("screenHash"), moment.screenHash) << moment.name;
        EXPECT_EQ(line->String("shieldHash"), moment.shieldHash) << moment.name;
    }

    // Every picture of the run, in order: one digest of all the lines' hashes.
    std::string hashes;
    for (const TraceLine& line : result.lines)
        hashes += line.String("screenHash") + line.String("shieldHash");
    char digest[17];
    std::snprintf(digest, sizeof digest, "%016llx",
                  static_cast<unsigned long long>(XXH3_64bits(hashes.data(), hashes.size())));
    EXPECT_STREQ(digest, "bc1551d485ac54e8") << "the pictures of the run's lines";
}

} // namespace
