// A banner's picture: one line of UTF-8 text in a framed box of the hosts'
// one look (hosts/common/banner_look.h), drawn with the wide GDI calls into a
// bitmap of its own (never the game's buffers).
#pragma once

#include <cstdint>
#include <vector>

// The largest box: as wide as the playfield, a few text lines high.
constexpr int WIN32_BANNER_MAX_WIDTH = 480;
constexpr int WIN32_BANNER_MAX_HEIGHT = 64;

struct Win32BannerPicture {
    std::vector<uint32_t> pixels; // DIB encoding, packed rows from the top
    int width = 0;
    int height = 0;
};

// Draws `text` in its box; false when GDI could not (nothing is shown then).
bool Win32DrawBannerPicture(const char* text, Win32BannerPicture* picture);
