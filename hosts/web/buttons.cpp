// Buttons held as keys: the gamepad and the touch controls tell what they
// hold, and the shared gamepad mapping (hosts/common/gamepad_mapping.h) says
// which keys that presses and lets go, and when a held fire button repeats.
// Both are read once a frame; a press shorter than a frame still counts
// (the page keeps it until it was read).
#include <emscripten.h>

#include "hosts/common/gamepad_mapping.h"
#include "hosts/web/page.h"
#include "resources/ids.h"

namespace {

struct HeldButtons {
    PadKeys given;          // the keys held in the game
    bool pause = false;     // the pause button as last seen, so one press pauses once
    double fireSinceMs = 0; // when fire was pressed
    long long fireDowns = 0;
};

HeldButtons buttons[WEB_KEY_SOURCES];
PadDirection padStick = PadDirection::None;

// Brings the keys `source` holds up to `wanted`; a fire held long enough
// repeats, once a frame at most, so a late frame does not fire a burst.
// Without the keyboard the source holds nothing: losing it let go already.
void Apply(WebKeySource source, PadKeys wanted, bool pause, double nowMs, bool hasKeyboard)
{
    HeldButtons& b = buttons[source];
    if (!hasKeyboard) {
        b.given = PadKeys{};
        b.pause = pause;
        return;
    }
    if (wanted.fire && !b.given.fire) {
        b.fireSinceMs = nowMs;
        b.fireDowns = 1;
    }
    const std::vector<PadKeyChange> changes = PadKeyChanges(b.given, wanted);
    b.given = wanted;
    for (const PadKeyChange& change : changes)
        WebKeys_Key(source, change.key, change.down);
    if (b.given.fire) {
        const long long due = PadKeyDownsDue(static_cast<long long>(nowMs - b.fireSinceMs));
        if (due > b.fireDowns) {
            b.fireDowns = due;
            WebKeys_Key(source, KEY_CODE_SPACE, true);
        }
    }
    // A press, not a held key: the Pause key goes down and up at once.
    if (pause && !b.pause) {
        WebKeys_Key(source, KEY_CODE_PAUSE, true);
        WebKeys_Key(source, KEY_CODE_PAUSE, false);
    }
    b.pause = pause;
}

} // namespace

extern "C" {

// The pad as it stands: `present` 0 when none is plugged in (what it held
// is let go), the stick's x in -32768..32767, `hasKeyboard` 0 while a menu,
// a dialog or another window has the keyboard.
EMSCRIPTEN_KEEPALIVE void WebHost_Pad(int present, int dpadLeft, int dpadRight, int fire, int start,
                                      int stickX, double nowMs, int hasKeyboard)
{
    if (present == 0)
        dpadLeft = dpadRight = fire = start = stickX = 0;
    padStick = hasKeyboard != 0 ? PadStickDirection(padStick, stickX) : PadDirection::None;
    const PadKeys wanted{PadWantedDirection(dpadLeft != 0, dpadRight != 0, padStick), fire != 0};
    Apply(WEB_KEYS_PAD, wanted, start != 0, nowMs, hasKeyboard != 0);
}

// The touch controls as they stand: both directions at once cancel out.
EMSCRIPTEN_KEEPALIVE void WebHost_Touch(int left, int right, int fire, int pause, double nowMs,
                                        int hasKeyboard)
{
    const PadKeys wanted{PadWantedDirection(left != 0, right != 0, PadDirection::None), fire != 0};
    Apply(WEB_KEYS_TOUCH, wanted, pause != 0, nowMs, hasKeyboard != 0);
}

// What a source holds in the game: 1 left, 2 right, 4 fire, 8 its pause
// button as last seen; above those (from 16 up) the key-downs of fire its
// present or last hold gave, the first one included.
EMSCRIPTEN_KEEPALIVE int WebHost_ButtonsHeld(int source)
{
    if (source < 0 || source >= WEB_KEY_SOURCES)
        return 0;
    const HeldButtons& b = buttons[source];
    return (b.given.direction == PadDirection::Left ? 1 : 0) |
           (b.given.direction == PadDirection::Right ? 2 : 0) | (b.given.fire ? 4 : 0) |
           (b.pause ? 8 : 0) |
           static_cast<int>(b.fireDowns < 0xFFFFFF ? b.fireDowns : 0xFFFFFF) << 4;
}

} // extern "C"
