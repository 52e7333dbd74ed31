// The screen surface is an off-screen buffer: whatever was drawn on it goes
// to the window's client area at once, from the thread that drew it. Nothing
// here invalidates the window, so showing never causes a paint event.
#include "hosts/win32/screen.h"

#include <mutex>
#include <vector>

#include "hosts/win32/handles.h"
#include "platform/host.h"
#include "resources/ids.h"

namespace {

// Rows of a rectangle in the DIB's encoding, a band at a time; under
// showMutex. A fixed buffer, not a heap one: the tick thread may still draw
// while the program's static objects are destroyed at exit.
constexpr int BAND_PIXELS = PLAYFIELD_WIDTH * PLAYFIELD_HEIGHT;
std::mutex showMutex;
uint32_t band[BAND_PIXELS];

// Copies w x h pixels, already in the DIB's encoding and packed, to (x, y).
void BlitPacked(HDC dc, const uint32_t* pixels, int x, int y, int w, int h)
{
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = w;
    info.bmiHeader.biHeight = -h; // rows from the top
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    StretchDIBits(dc, x, y, w, h, 0, 0, w, h, pixels, &info, DIB_RGB_COLORS, SRCCOPY);
}

} // namespace

void Host_ShowPixels(HostWindow window, const HostPixels* pixels, int x, int y, int w, int h)
{
    if (window == nullptr || pixels == nullptr || pixels->bits == nullptr)
        return;
    if (x < 0 || y < 0 || w <= 0 || h <= 0 || x + w > pixels->width || y + h > pixels->height ||
        w > BAND_PIXELS)
        return;
    // A window that is gone is not drawn on, nor one that now has its handle.
    HWND handle = Win32LiveWindow(window);
    if (handle == nullptr)
        return;
    HDC dc = GetDC(handle);
    if (dc == nullptr)
        return;
    std::lock_guard<std::mutex> lock(showMutex);
    const int bandRows = BAND_PIXELS / w;
    for (int top = 0; top < h; top += bandRows) {
        const int rows = h - top < bandRows ? h - top : bandRows;
        for (int row = 0; row < rows; ++row) {
            const uint32_t* in =
                pixels->bits + static_cast<size_t>(y + top + row) * pixels->stride + x;
            uint32_t* out = band + static_cast<size_t>(row) * w;
            for (int col = 0; col < w; ++col)
                out[col] = Win32SwapRedBlue(in[col]);
        }
        BlitPacked(dc, band, x, y + top, w, rows);
    }
    GdiFlush();
    ReleaseDC(handle, dc);
}

void Win32ShowScreenBuffer(HWND window, HDC dc)
{
    if (dc == nullptr)
        return;
    // Copied under the surface's own lock; converted outside it.
    HostPicture copy;
    if (!Kob_CopyWindowPicture(Win32HostWindow(window), &copy) || copy.width <= 0 ||
        copy.height <= 0)
        return;
    for (uint32_t& pixel : copy.pixels)
        pixel = Win32SwapRedBlue(pixel);
    BlitPacked(dc, copy.pixels.data(), 0, 0, copy.width, copy.height);
}

void Host_ShowBanner(HostWindow, const char*) {}
