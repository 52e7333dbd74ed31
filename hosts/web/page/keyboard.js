// The keyboard as the platform's key messages: each key by its place on the
// keyboard (KeyboardEvent.code) as a virtual-key code, after fullscreen's own
// keys and the menu bar had their turn. Every key of the game, whether typed,
// pressed on a pad or touched, reaches the game through WebHost_Key's path
// (hosts/web/keys.cpp).
Module.vorlaxKeyboard = (function () {
    const keys = {
        ArrowLeft: 0x25, ArrowUp: 0x26, ArrowRight: 0x27, ArrowDown: 0x28,
        Space: 0x20, Enter: 0x0D, NumpadEnter: 0x0D, Escape: 0x1B, Backspace: 0x08,
        Pause: 0x13, ShiftLeft: 0x10, ShiftRight: 0x10, ControlLeft: 0x11, ControlRight: 0x11,
        Home: 0x24, End: 0x23, PageUp: 0x21, PageDown: 0x22, Insert: 0x2D, Delete: 0x2E,
    };
    for (let i = 0; i < 26; ++i)
        keys['Key' + String.fromCharCode(65 + i)] = 65 + i;
    for (let i = 0; i < 10; ++i) {
        keys['Digit' + i] = 0x30 + i;
        keys['Numpad' + i] = 0x60 + i;
    }

    function virtualKey(event) {
        const code = keys[event.code];
        if (code !== undefined)
            return code;
        // Some keyboards report Pause only by its name.
        return event.key === 'Pause' ? 0x13 : 0;
    }

    function handler(down) {
        return function (event) {
            if (down)
                Module.vorlaxAudio.start();
            // Fullscreen's keys are the page's.
            if (Module.vorlaxFullscreen.key(event, down)) {
                event.preventDefault();
                return;
            }
            // The menu first: Alt+letter, F10, and every key while it is open.
            if (down && Module.vorlaxMenu.key(event)) {
                event.preventDefault();
                return;
            }
            if (!down && Module.vorlaxMenu.isOpen())
                return;
            // A dialog or box has the keyboard; the browser's own shortcuts
            // stay the browser's.
            if (document.querySelector('dialog[open]') || event.ctrlKey || event.metaKey || event.altKey)
                return;
            const key = virtualKey(event);
            if (key === 0)
                return;
            event.preventDefault();
            Module._WebHost_Key(key, down ? 1 : 0);
        };
    }

    function wire() {
        window.addEventListener('keydown', handler(true));
        window.addEventListener('keyup', handler(false));
    }
    return {wire, virtualKey};
})();
