// What a gamepad asks of the game, worked out from the pad's state alone (no
// SDL, no Qt, no browser): the stick's direction, the keys a change of state
// presses and lets go, and the fire button's auto-repeat. The Qt program
// (SDL's game controllers) and the browser page (the Gamepad API, and its
// touch controls' buttons) both call it.
#pragma once

#include <vector>

enum class PadDirection { None, Left, Right };

// The stick's x (-32768..32767) with a dead zone and hysteresis: a direction
// starts past PAD_STICK_ENGAGE and ends only back inside PAD_STICK_RELEASE, so
// a stick resting near the threshold does not chatter.
constexpr int PAD_STICK_ENGAGE = 16000; // about half way
constexpr int PAD_STICK_RELEASE = 10000;
PadDirection PadStickDirection(PadDirection before, int x);

// The d-pad comes first; both of its sides at once cancel out, and then the
// stick decides.
PadDirection PadWantedDirection(bool dpadLeft, bool dpadRight, PadDirection stick);

// The keys a pad holds down in the window.
struct PadKeys {
    PadDirection direction = PadDirection::None;
    bool fire = false;
};

struct PadKeyChange {
    bool down;
    int key; // virtual-key code
};

// The key-ups, then the key-downs, that take the window from `given` to
// `wanted`: one arrow is let go before the other is pressed, so both are
// never held at once.
std::vector<PadKeyChange> PadKeyChanges(const PadKeys& given, const PadKeys& wanted);

// Fire repeats while held as the keyboard's auto-repeat does on a desktop:
// the first key-down at once, the next after PAD_REPEAT_DELAY_MS, then one
// every PAD_REPEAT_INTERVAL_MS (500 ms and 30 a second, GNOME's defaults).
constexpr int PAD_REPEAT_DELAY_MS = 500;
constexpr int PAD_REPEAT_INTERVAL_MS = 33;
// The key-downs due, the first one included, once it has been held heldMs.
long long PadKeyDownsDue(long long heldMs);
