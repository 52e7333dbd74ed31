#include "tools/latency/playfield_probe.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <unordered_map>

bool LocatePlayfield(const ScreenPicture& window, PlayfieldPlace* place)
{
    for (int y = 0; y < window.height; ++y) {
        int run = 0;
        // x goes one past the last column so that a run touching the right edge is closed too.
        for (int x = 0; x <= window.width; ++x) {
            if (x < window.width && window.At(x, y) == GROUND_COLOUR) {
                ++run;
                continue;
            }
            // With a 480-wide playfield, a run of 960 ending at x = 1000 in row 724 gives scale 2
            // and the corner (40, 20).
            if (run >= PLAYFIELD_W && run % PLAYFIELD_W == 0) {
                const int scale = run / PLAYFIELD_W;
                const PlayfieldPlace found{x - run, y - GROUND_ROW * scale, scale};
                // The rows below the ground may be cut off: a window manager's
                // frame can be taller than the one the outer size was made for.
                if (found.y >= 0) {
                    *place = found;
                    return true;
                }
            }
            run = 0;
        }
    }
    return false;
}

int CannonLeft(const ScreenPicture& rows, const PlayfieldPlace& place, int firstX)
{
    const int y = rows.height - 1;
    // Four playfield pixels of slack: at scale 2 a run of 32 is enough.
    const int least = (CANNON_BASE_WIDTH - 4) * place.scale;
    int run = 0;
    for (int x = 0; x <= rows.width; ++x) {
        if (x < rows.width && rows.At(x, y) != 0) {
            ++run;
            continue;
        }
        if (run >= least)
            return firstX + (x - run) / place.scale;
        run = 0;
    }
    return -1;
}

bool ParseColourCounts(const std::string& text, std::vector<ColourCount>* out)
{
    out->clear();
    std::stringstream list(text);
    std::string item;
    while (std::getline(list, item, ',')) {
        unsigned colour = 0;
        long count = 0;
        char tail = 0;
        // The extra %c catches trailing characters: "CCCCCC=480x" converts three fields, not two.
        if (std::sscanf(item.c_str(), "%6x=%ld%c", &colour, &count, &tail) != 2 || count <= 0)
            return false;
        out->push_back({colour, count});
    }
    return !out->empty();
}

bool ShowsColours(const ScreenPicture& picture, const std::vector<ColourCount>& expected,
                  double share)
{
    std::unordered_map<uint32_t, long> seen;
    for (const ColourCount& c : expected)
        seen[c.colour] = 0;
    for (uint32_t pixel : picture.pixels) {
        auto it = seen.find(pixel);
        if (it != seen.end())
            ++it->second;
    }
    for (const ColourCount& c : expected)
        if (seen[c.colour] < static_cast<long>(static_cast<double>(c.count) * share))
            return false;
    return true;
}
