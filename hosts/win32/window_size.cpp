// The frame, caption and menu bar take what the system's metrics say, and
// those differ between systems, themes and Wine: a fixed outer size hides
// part of the playfield on some and leaves a band beside it on others. The
// outer size is therefore worked out from the client area: first from the
// metrics, then corrected by what the client area came out as, since a menu
// bar too wide for the window wraps onto a second row that the metrics do not
// foresee (and a wider window may unwrap it again).
#include "hosts/win32/window_size.h"

namespace {

// A wrap or unwrap changes the height once per round; more rounds than this
// means the sizes do not settle.
constexpr int MAX_ROUNDS = 4;

bool Resize(HWND window, int width, int height)
{
    return SetWindowPos(window, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER) != 0;
}

} // namespace

bool Win32FitClientArea(HWND window, int clientWidth, int clientHeight)
{
    RECT outer = {0, 0, clientWidth, clientHeight};
    const DWORD style = static_cast<DWORD>(GetWindowLongA(window, GWL_STYLE));
    const DWORD extendedStyle = static_cast<DWORD>(GetWindowLongA(window, GWL_EXSTYLE));
    if (!AdjustWindowRectEx(&outer, style, GetMenu(window) != nullptr, extendedStyle))
        return false;
    int width = outer.right - outer.left;
    int height = outer.bottom - outer.top;
    for (int round = 0; round < MAX_ROUNDS; ++round) {
        if (!Resize(window, width, height))
            return false;
        RECT client;
        if (!GetClientRect(window, &client))
            return false;
        const int missingWidth = clientWidth - (client.right - client.left);
        const int missingHeight = clientHeight - (client.bottom - client.top);
        if (missingWidth == 0 && missingHeight == 0)
            return true;
        width += missingWidth;
        height += missingHeight;
    }
    return false;
}
