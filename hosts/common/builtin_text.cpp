// Text for the hosts that draw it themselves (the simulator, the browser): the
// built-in 8 x 16 font, the same on every machine, so their pictures agree.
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

// Only the strokes are written (a transparent background), clipped to the buffer.
bool Host_DrawText(HostPixels* pixels, int x, int y, const char* text, uint32_t colour)
{
    if (pixels == nullptr || pixels->bits == nullptr || text == nullptr)
        return false;
    long long left = x;
    for (const char* c = text; *c; ++c, left += BUILTIN_FONT_CELL_WIDTH) {
        if (left >= pixels->width)
            break;
        if (left + BUILTIN_FONT_CELL_WIDTH <= 0)
            continue;
        for (int row = 0; row < BUILTIN_FONT_CELL_HEIGHT; ++row) {
            const long long deviceY = static_cast<long long>(y) + row;
            if (deviceY < 0 || deviceY >= pixels->height)
                continue;
            for (int col = 0; col < BUILTIN_FONT_CELL_WIDTH; ++col) {
                const long long deviceX = left + col;
                if (deviceX < 0 || deviceX >= pixels->width)
                    continue;
                if (BuiltinFontPixel(static_cast<unsigned char>(*c), col, row))
                    pixels->bits[deviceY * pixels->stride + deviceX] = colour;
            }
        }
    }
    return true;
}
