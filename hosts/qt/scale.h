// The whole-number factor at which the playfield is shown, in physical
// pixels: a desktop scale of 1.5 or 2 changes how many there are, not how
// sharp a game pixel is.
#pragma once

constexpr int QT_MOST_SCALE = 3;

// The largest factor 1..QT_MOST_SCALE at which a playfield of the given size,
// plus the window's own extra width and height (frame, menu bar), fits the
// available screen area with a margin. Always at least 1.
int QtChoosePlayfieldScale(int availableWidth, int availableHeight, int playfieldWidth,
                           int playfieldHeight, int extraWidth, int extraHeight);

// Fullscreen: the largest factor at which the playfield fits the whole screen
// (no margin, no cap). Always at least 1.
int QtFullscreenScale(int screenWidth, int screenHeight, int playfieldWidth, int playfieldHeight);
