// The main window's outer size worked out from the client area it needs, on
// whatever frame metrics the system has.
#pragma once

#include <windows.h>

// Sizes `window`, keeping its position, so that its client area below the
// menu bar is exactly clientWidth x clientHeight. False when the system
// refused a resize, or gave no such client area after a few corrections.
bool Win32FitClientArea(HWND window, int clientWidth, int clientHeight);
