// The font the playfield's text is drawn in.
#pragma once

#include <QFont>

// A fixed pixel size, so that the text looks the same on every screen and
// the bonus ("300") fits its 32 x 28 cell; no smoothing, so every pixel of a
// glyph has exactly the text's colour.
constexpr int QT_TEXT_PIXEL_SIZE = 13;

QFont QtPlayfieldFont();
