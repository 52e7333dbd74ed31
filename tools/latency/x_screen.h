// What the measuring tool needs of the X server: the game's window by its
// title, pictures of parts of it as the screen shows them, and key presses
// sent through XTEST, as a user's keyboard would.
#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <string>
#include <vector>

// A picture of part of a window: 0x00RRGGBB, rows from the top.
struct ScreenPicture {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
    uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

class XScreen {
public:
    XScreen() = default;
    ~XScreen();
    XScreen(const XScreen&) = delete;
    XScreen& operator=(const XScreen&) = delete;

    // Connects to $DISPLAY and checks for XTEST; false with a reason on stderr.
    bool Open();
    // The viewable window of that exact title (WM_NAME), the largest when
    // there are several; 0 when there is none yet.
    xcb_window_t FindWindow(const std::string& title);
    bool Size(xcb_window_t window, int* width, int* height);
    // Part of a viewable window as it shows on the screen; false when it is
    // not viewable (not mapped yet, gone) or the part lies outside it.
    bool Grab(xcb_window_t window, int x, int y, int width, int height, ScreenPicture* out);
    void Focus(xcb_window_t window);
    // The keycode of a keysym in the server's keyboard map; 0 when unmapped.
    uint8_t Keycode(uint32_t keysym);
    // Sends the press or release at once.
    void Key(uint8_t keycode, bool press);

private:
    void Collect(xcb_window_t window, const std::string& title, xcb_window_t* best, int* bestArea);

    xcb_connection_t* connection_ = nullptr;
    xcb_window_t root_ = 0;
};
