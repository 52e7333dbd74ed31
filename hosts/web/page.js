// The page side of the browser host, run before the program starts: the
// frame callback that drives the scheduler, the keyboard and focus as the
// platform's messages, the canvas fitted at a whole scale.

// Virtual-key codes by the key's place on the keyboard (KeyboardEvent.code).
const vorlaxKeys = (function () {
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
    return keys;
})();

function vorlaxVirtualKey(event) {
    const code = vorlaxKeys[event.code];
    if (code !== undefined)
        return code;
    // Some keyboards report Pause only by its name.
    return event.key === 'Pause' ? 0x13 : 0;
}

// The largest whole number of device pixels per game pixel that fits.
Module.vorlaxFit = function () {
    const canvas = document.getElementById('vorlax-canvas');
    if (!canvas)
        return;
    const ratio = window.devicePixelRatio || 1;
    const scale = Math.max(1, Math.floor(Math.min(window.innerWidth * ratio / canvas.width,
                                                  window.innerHeight * ratio / canvas.height)));
    canvas.style.width = (canvas.width * scale / ratio) + 'px';
    canvas.style.height = (canvas.height * scale / ratio) + 'px';
};

Module.vorlaxFrames = 0;
Module.postRun = (Module.postRun || []).concat([function () {
    const keyHandler = function (down) {
        return function (event) {
            // The browser's own shortcuts stay the browser's.
            if (event.ctrlKey || event.metaKey || event.altKey)
                return;
            const key = vorlaxVirtualKey(event);
            if (key === 0)
                return;
            event.preventDefault();
            Module._WebHost_Key(key, down ? 1 : 0);
        };
    };
    window.addEventListener('keydown', keyHandler(true));
    window.addEventListener('keyup', keyHandler(false));
    window.addEventListener('blur', function () { Module._WebHost_FocusLost(); });
    document.addEventListener('visibilitychange', function () {
        if (document.visibilityState === 'hidden')
            Module._WebHost_FocusLost();
    });
    window.addEventListener('pagehide', function () { Module._WebHost_EndSession(); });
    window.addEventListener('resize', Module.vorlaxFit);
    Module.vorlaxFit();

    const frame = function () {
        Module._WebHost_Frame(performance.now());
        if (Module.vorlaxFrames > 0 && Module.vorlaxFirstFrameMs === undefined)
            Module.vorlaxFirstFrameMs = performance.now();
        if (Module._WebHost_Ended()) {
            const banner = document.getElementById('vorlax-banner');
            banner.textContent = 'The game has ended. Reload the page to play again.';
            banner.hidden = false;
            return;
        }
        requestAnimationFrame(frame);
    };
    requestAnimationFrame(frame);
}]);
