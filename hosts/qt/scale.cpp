#include "hosts/qt/scale.h"

namespace {
// Room left around the window, so that it never touches the screen's edges
// or hides a panel: a tenth of each side.
bool Fits(long long needed, long long available)
{
    return needed * 10 <= available * 9;
}
} // namespace

int QtChoosePlayfieldScale(int availableWidth, int availableHeight, int playfieldWidth,
                           int playfieldHeight, int extraWidth, int extraHeight)
{
    for (int factor = QT_MOST_SCALE; factor > 1; --factor) {
        const long long width = static_cast<long long>(playfieldWidth) * factor + extraWidth;
        const long long height = static_cast<long long>(playfieldHeight) * factor + extraHeight;
        if (Fits(width, availableWidth) && Fits(height, availableHeight))
            return factor;
    }
    return 1;
}

int QtFullscreenScale(int screenWidth, int screenHeight, int playfieldWidth, int playfieldHeight)
{
    if (playfieldWidth <= 0 || playfieldHeight <= 0)
        return 1;
    const int across = screenWidth / playfieldWidth;
    const int down = screenHeight / playfieldHeight;
    const int factor = across < down ? across : down;
    return factor < 1 ? 1 : factor;
}
