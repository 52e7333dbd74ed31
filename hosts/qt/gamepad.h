// Gamepads for the program, through SDL's game-controller part alone (no SDL
// video, no SDL signal handlers): the d-pad and the left stick are the arrow
// keys, A and B the space bar, Start the Pause key, each delivered to the main
// window as the keyboard's keys are, and only while that window has the
// keyboard. Pads may come and go while playing. With no pad, or no SDL,
// nothing changes.
#pragma once

#include <memory>

class QtGamepadPoller;

class QtGamepad {
public:
    // Starts SDL's game controllers and polls them from the message loop
    // (window thread, with the application made).
    QtGamepad();
    // Closes the pads and ends SDL; nothing is delivered from here on.
    ~QtGamepad();
    QtGamepad(const QtGamepad&) = delete;
    QtGamepad& operator=(const QtGamepad&) = delete;

private:
    std::unique_ptr<QtGamepadPoller> poller_;
};
