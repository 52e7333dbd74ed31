// The header of a 32-bit DIB with its rows from the top, the form of every
// picture this host keeps or blits.
#pragma once

#include <windows.h>

inline BITMAPINFO Win32TopDownDib(int width, int height)
{
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height; // rows from the top
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    return info;
}
