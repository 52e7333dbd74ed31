// The one look of the banner the hosts draw over the shown picture (paused,
// waiting for a direction key), each with its own library: the Qt program
// with QPainter, the Windows program into a GDI picture of its own, the
// browser page as a styled element over its canvas. Sizes are game pixels,
// scaled with the picture where a host scales it; colours are 0xRRGGBB.
#pragma once

#include <cstdint>

struct BannerLook {
    int textPixels;       // the type's size (its em), bold
    int padX, padY;       // from the box's edge to the text, either side
    int frame;            // the frame's width, inside the box
    uint32_t fill;        // inside the frame
    uint32_t frameColour; // the frame
    uint32_t ink;         // the text
};

// The fill is a colour none of the game's 16-colour pictures holds, so a
// screenshot finds the box (the end-to-end tests do).
inline constexpr BannerLook BANNER_LOOK = {18, 14, 8, 2, 0x141C50u, 0xF0C83Cu, 0xFFFFFFu};
static_assert(BANNER_LOOK.frame < BANNER_LOOK.padX && BANNER_LOOK.frame < BANNER_LOOK.padY,
              "the text stands inside the frame");

// Faces that hold the arrows a banner's text may show, on Windows, under
// Wine and on Linux desktops, best first; past them a host takes its own
// sans-serif face.
inline constexpr const char* BANNER_FACES[] = {"Tahoma", "Segoe UI", "Arial", "Lucida Sans Unicode",
                                               "DejaVu Sans"};

constexpr int BannerRed(uint32_t colour)
{
    return static_cast<int>(colour >> 16 & 0xFFu);
}
constexpr int BannerGreen(uint32_t colour)
{
    return static_cast<int>(colour >> 8 & 0xFFu);
}
constexpr int BannerBlue(uint32_t colour)
{
    return static_cast<int>(colour & 0xFFu);
}
