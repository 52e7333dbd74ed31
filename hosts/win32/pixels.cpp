// Pixel buffers as 32-bit top-down DIB sections, so that GDI can draw text
// into them; bitmap resources read into that form. Buffers hold the layer's
// encoding (red in the low byte), see win_screen.h.
#include <windows.h>

#include "hosts/win32/dib.h"
#include "hosts/win32/handles.h"
#include "hosts/win32/screen.h"
#include "platform/host.h"

bool Host_CreatePixels(HostPixels* pixels, int width, int height)
{
    *pixels = HostPixels{};
    if (width <= 0 || height <= 0)
        return false;
    BITMAPINFO info = Win32TopDownDib(width, height);
    void* bits = nullptr;
    // A new DIB section is zero-filled: the buffer starts black.
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (bitmap == nullptr || bits == nullptr) {
        if (bitmap != nullptr)
            DeleteObject(bitmap);
        return false;
    }
    pixels->bits = static_cast<uint32_t*>(bits);
    pixels->width = width;
    pixels->height = height;
    pixels->stride = width; // 32-bit rows need no padding
    pixels->native = bitmap;
    return true;
}

void Host_FreePixels(HostPixels* pixels)
{
    if (pixels->native != nullptr) {
        GdiFlush();
        DeleteObject(static_cast<HBITMAP>(pixels->native));
    }
    *pixels = HostPixels{};
}

bool Host_LoadBitmap(int id, HostPixels* pixels)
{
    *pixels = HostPixels{};
    HBITMAP bitmap = LoadBitmapA(Win32Instance(), MAKEINTRESOURCEA(id));
    if (bitmap == nullptr)
        return false;
    BITMAP size = {};
    bool loaded = GetObjectA(bitmap, sizeof size, &size) != 0 &&
                  Host_CreatePixels(pixels, size.bmWidth, size.bmHeight);
    if (loaded) {
        BITMAPINFO info = Win32TopDownDib(size.bmWidth, size.bmHeight);
        HDC screen = GetDC(nullptr);
        loaded = GetDIBits(screen, bitmap, 0, static_cast<UINT>(size.bmHeight), pixels->bits, &info,
                           DIB_RGB_COLORS) == size.bmHeight;
        ReleaseDC(nullptr, screen);
        GdiFlush();
    }
    DeleteObject(bitmap);
    if (!loaded) {
        Host_FreePixels(pixels);
        return false;
    }
    const size_t count = static_cast<size_t>(pixels->width) * static_cast<size_t>(pixels->height);
    for (size_t i = 0; i < count; ++i)
        pixels->bits[i] = Win32SwapRedBlue(pixels->bits[i]) & 0x00FFFFFFu;
    return true;
}
