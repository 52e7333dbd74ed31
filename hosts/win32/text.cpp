// Text measured and drawn with GDI in the window's default font, onto the
// layer's buffers. One memory drawing context serves every thread, in turn.
#include <windows.h>

#include <cstring>
#include <mutex>

#include "hosts/win32/screen.h"
#include "platform/host.h"

namespace {

std::mutex textMutex;
HDC textDc = nullptr; // under textMutex

HDC TextDc()
{
    if (textDc == nullptr) {
        textDc = CreateCompatibleDC(nullptr);
        if (textDc != nullptr) {
            SelectObject(textDc, GetStockObject(SYSTEM_FONT));
            SetBkMode(textDc, TRANSPARENT);
        }
    }
    return textDc;
}

} // namespace

bool Host_TextExtent(const char* text, int* width, int* height)
{
    std::lock_guard<std::mutex> lock(textMutex);
    HDC dc = TextDc();
    SIZE size = {};
    if (dc == nullptr ||
        !GetTextExtentPoint32A(dc, text, static_cast<int>(std::strlen(text)), &size))
        return false;
    *width = size.cx;
    *height = size.cy;
    return true;
}

bool Host_DrawText(HostPixels* pixels, int x, int y, const char* text, uint32_t colour)
{
    if (pixels == nullptr || pixels->native == nullptr)
        return false;
    std::lock_guard<std::mutex> lock(textMutex);
    HDC dc = TextDc();
    if (dc == nullptr)
        return false;
    HGDIOBJ previous = SelectObject(dc, static_cast<HBITMAP>(pixels->native));
    if (previous == nullptr)
        return false;
    // GDI writes a colour into a 32-bit DIB with blue in the low byte: asking
    // for the swapped colour leaves the layer's encoding in the buffer.
    SetTextColor(dc, Win32SwapRedBlue(colour));
    const BOOL drawn = TextOutA(dc, x, y, text, static_cast<int>(std::strlen(text)));
    GdiFlush(); // the layer reads the bits directly from here on
    SelectObject(dc, previous);
    return drawn != FALSE;
}
