// A banner's picture: one line of UTF-8 text in a framed box, drawn with the
// wide GDI calls into a bitmap of its own (never the game's buffers).
#pragma once

#include <cstdint>
#include <vector>

// The largest box: as wide as the playfield, a few text lines high.
constexpr int BANNER_MAX_WIDTH = 480;
constexpr int BANNER_MAX_HEIGHT = 64;

// The box's fill, in the DIB's encoding (blue in the low byte): a colour the
// game's 16-colour pictures never hold, so a screenshot finds the box.
constexpr uint32_t BANNER_FILL = 0x00141C50u; // red 0x14, green 0x1C, blue 0x50

struct Win32BannerPicture {
    std::vector<uint32_t> pixels; // DIB encoding, packed rows from the top
    int width = 0;
    int height = 0;
};

// Draws `text` in its box; false when GDI could not (nothing is shown then).
bool Win32DrawBannerPicture(const char* text, Win32BannerPicture* picture);
