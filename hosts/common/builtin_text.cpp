// Text for the hosts that draw it themselves (the simulator, the browser): the
// built-in 8 x 16 font, the same on every machine, so their pictures agree.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "hosts/common/font.h"
#include "platform/host.h"

bool Host_TextExtent(const char* text, int* width, int* height)
{
    if (text == nullptr)
        return false;
    const size_t length = std::strlen(text);
    if (length > static_cast<size_t>(INT32_MAX / BUILTIN_FONT_CELL_WIDTH))
        return false;
    *width = static_cast<int>(length) * BUILTIN_FONT_CELL_WIDTH;
    *height = BUILTIN_FONT_CELL_HEIGHT;
    return true;
}

namespace {

constexpr int GLYPH_COUNT = BUILTIN_FONT_LAST - BUILTIN_FONT_FIRST + 1;

// Each glyph's lit device columns, one byte a grid row (a grid row covers two
// device rows), bit x for device column x: worked out once from
// BuiltinFontPixel rather than pixel by pixel on every draw.
struct GlyphMasks {
    uint8_t rows[GLYPH_COUNT][BUILTIN_FONT_CELL_HEIGHT / 2] = {};
    constexpr GlyphMasks()
    {
        for (int g = 0; g < GLYPH_COUNT; ++g)
            for (int row = 0; row < BUILTIN_FONT_CELL_HEIGHT / 2; ++row)
                for (int x = 0; x < BUILTIN_FONT_CELL_WIDTH; ++x)
                    if (BuiltinFontPixel(static_cast<unsigned char>(BUILTIN_FONT_FIRST + g), x,
                                         2 * row))
                        rows[g][row] = static_cast<uint8_t>(rows[g][row] | 1u << x);
    }
};
constexpr GlyphMasks glyphMasks;

uint8_t RowMask(unsigned char c, int deviceRow)
{
    if (c < BUILTIN_FONT_FIRST || c > BUILTIN_FONT_LAST)
        return 0;
    return glyphMasks.rows[c - BUILTIN_FONT_FIRST][deviceRow / 2];
}

} // namespace

// Only the strokes are written (a transparent background), clipped to the buffer.
bool Host_DrawText(HostPixels* pixels, int x, int y, const char* text, uint32_t colour)
{
    if (pixels == nullptr || pixels->bits == nullptr || text == nullptr)
        return false;
    const long long top = std::max<long long>(0, y);
    const long long bottom =
        std::min<long long>(pixels->height, static_cast<long long>(y) + BUILTIN_FONT_CELL_HEIGHT);
    long long left = x;
    for (const char* c = text; *c; ++c, left += BUILTIN_FONT_CELL_WIDTH) {
        if (left >= pixels->width)
            break;
        if (left + BUILTIN_FONT_CELL_WIDTH <= 0)
            continue;
        for (long long deviceY = top; deviceY < bottom; ++deviceY) {
            unsigned mask = RowMask(static_cast<unsigned char>(*c), static_cast<int>(deviceY - y));
            uint32_t* row = pixels->bits + deviceY * pixels->stride;
            for (int col = 0; mask != 0; ++col, mask >>= 1) {
                const long long deviceX = left + col;
                if ((mask & 1) != 0 && deviceX >= 0 && deviceX < pixels->width)
                    row[deviceX] = colour;
            }
        }
    }
    return true;
}
