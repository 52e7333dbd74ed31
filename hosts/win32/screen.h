// Showing the layer's screen buffers in their windows. The buffers keep the
// layer's colour encoding (red in the low byte); a 32-bit DIB has blue there,
// so red and blue are swapped on the way to the window.
#pragma once

#include <windows.h>

#include <cstdint>

constexpr uint32_t Win32SwapRedBlue(uint32_t colour)
{
    return (colour & 0x0000FF00u) | (colour & 0xFFu) << 16 | (colour >> 16 & 0xFFu);
}

// The whole buffer of the window's surface, if it has one, onto `dc`.
void Win32ShowScreenBuffer(HWND window, HDC dc);

// The host's own message that has the window thread show what other threads
// drew; true when `message` was it (the game never hears of it).
bool Win32PresentMessage(HWND window, UINT message);

// A window being destroyed leaves no banner, and no copy of its picture, for
// a later window of its handle.
void Win32ForgetBanner(HWND window);
