// A gamepad with the browser's "standard" mapping, read each frame through
// the Gamepad API and handed to the program as it stands (its d-pad, A or B,
// Start, the left stick's x). What that asks of the game (the stick's dead
// zone, the keys pressed and let go, the fire button's repeat) is the shared
// mapping of hosts/common/gamepad_mapping.cpp, the Qt program's too.
Module.vorlaxPad = (function () {
    const A = 0, B = 1, START = 9, PAD_LEFT = 14, PAD_RIGHT = 15;
    const STICK_FULL = 32767; // the mapping's stick range, as SDL reports it
    const SOURCE = 1;         // hosts/web/page.h: WEB_KEYS_PAD
    let focused = true;
    // Asking the browser for pads makes it watch for them: only once one
    // was plugged in (a pad plugged in before the page came tells the same
    // at its first press).
    let watching = false;
    function pad() {
        if (!watching)
            return null;
        const pads = navigator.getGamepads ? navigator.getGamepads() : [];
        for (const p of pads || [])
            if (p && p.connected !== false && p.mapping === 'standard')
                return p;
        return null;
    }
    const pressed = (p, i) => (p && p.buttons[i] && p.buttons[i].pressed ? 1 : 0);
    // With a menu or dialog up, or the page in the background, the pad is
    // ignored like the keyboard; losing the keyboard already let go of what
    // it held.
    function hasKeyboard() {
        return focused && document.visibilityState !== 'hidden' && !Module.vorlaxMenu.isOpen() &&
               !document.querySelector('dialog[open]');
    }
    function poll(nowMs) {
        if (!watching)
            return;
        const p = pad();
        const x = p && p.axes.length ? Math.max(-1, Math.min(1, p.axes[0])) : 0;
        Module._WebHost_Pad(p ? 1 : 0, pressed(p, PAD_LEFT), pressed(p, PAD_RIGHT),
                            pressed(p, A) | pressed(p, B), pressed(p, START),
                            Math.round(x * STICK_FULL), nowMs, hasKeyboard() ? 1 : 0);
    }
    function wire() {
        window.addEventListener('gamepadconnected', () => { watching = true; });
        window.addEventListener('blur', () => { focused = false; });
        window.addEventListener('focus', () => { focused = true; });
    }
    // What the pad holds in the game now: a direction key's code or 0,
    // fire, and Start as last seen.
    function held() {
        const bits = Module._WebHost_ButtonsHeld(SOURCE);
        return {direction: bits & 1 ? 0x25 : bits & 2 ? 0x27 : 0, firing: (bits & 4) !== 0, start: (bits & 8) !== 0};
    }
    return {poll, wire, held, present: () => pad() !== null};
})();
