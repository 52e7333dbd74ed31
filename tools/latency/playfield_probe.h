// Reading the game's picture as the screen shows it: where the playfield is
// in the window, where the cannon stands, and whether the first frame is
// complete. Coordinates are the playfield's device pixels (480 x 400, rows
// from the top) times the window's whole scale.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "game/geometry.h"
#include "tools/latency/x_screen.h"

// The game's numbers, in device rows from the top.
constexpr int PLAYFIELD_W = PLAYFIELD_WIDTH;
constexpr int PLAYFIELD_H = PLAYFIELD_HEIGHT;
// The ground's first row, a line of one colour across the whole playfield.
constexpr int GROUND_ROW = 352;
constexpr uint32_t GROUND_COLOUR = 0xCCCCCC;
// The cannon's rows; its base, on the last of them, is the widest part.
constexpr int CANNON_FIRST_ROW = PLAYFIELD_HEIGHT - CANNON_TOP;
constexpr int CANNON_ROWS = CANNON_HEIGHT;
constexpr int CANNON_BASE_WIDTH = 20;
constexpr int CANNON_STEP_PIXELS = CANNON_STEP;

struct PlayfieldPlace {
    int x = 0, y = 0; // the playfield's top-left corner in the window
    int scale = 1;
};

// Finds the ground line in a picture of the whole window.
bool LocatePlayfield(const ScreenPicture& window, PlayfieldPlace* place);

// The left edge of the cannon's base in a picture of the cannon's rows
// (the base row last), in playfield pixels from `firstX` (the picture's
// left edge in playfield pixels); -1 when no run as wide as most of the
// base shows (an explosion, no cannon). Shots and bombs are narrower.
int CannonLeft(const ScreenPicture& rows, const PlayfieldPlace& place, int firstX);

// A colour and how many pixels of it the complete first frame shows.
struct ColourCount {
    uint32_t colour;
    long count;
};
// "RRGGBB=N,RRGGBB=N"; false on a malformed list.
bool ParseColourCounts(const std::string& text, std::vector<ColourCount>* out);
// Every listed colour shows at least `share` of its count.
bool ShowsColours(const ScreenPicture& picture, const std::vector<ColourCount>& expected,
                  double share);
