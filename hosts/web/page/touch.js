// Touch controls: left, right, fire and pause, drawn by the page outside the
// game's surfaces, shown on a touch screen (a coarse pointer, or the first
// touch on the page). Every finger on the page is followed: the controls
// under the fingers are held, so one finger moves while another fires, and
// a finger sliding from left to right turns the cannon. Once a frame the
// page hands what is held to the program (WebHost_Touch), which makes keys
// of it by the gamepad's mapping: fire held repeats as the key does, pause
// is one press. A touch shorter than a frame is still seen.
Module.vorlaxTouch = (function () {
    const CONTROLS = ['left', 'right', 'fire', 'pause'];
    const SOURCE = 2; // hosts/web/page.h: WEB_KEYS_TOUCH
    const fingers = new Map(); // pointer id -> the control under it, or null
    const touched = new Set(); // controls pressed since the last frame
    let shown = false;

    function controlAt(x, y) {
        const element = document.elementFromPoint(x, y);
        const control = element && element.closest('[data-touch]');
        return control ? control.dataset.touch : null;
    }
    function held(control) {
        if (touched.has(control))
            return true;
        for (const c of fingers.values())
            if (c === control)
                return true;
        return false;
    }
    function mark() {
        for (const element of document.querySelectorAll('[data-touch]'))
            element.classList.toggle('vorlax-held', held(element.dataset.touch));
    }
    function show() {
        if (shown)
            return;
        shown = true;
        document.body.classList.add('vorlax-touch');
        for (const id of ['vorlax-touch-move', 'vorlax-touch-act'])
            document.getElementById(id).hidden = false;
        Module.vorlaxFit();
        Module.vorlaxBanner.redraw();
    }
    function down(event) {
        if (event.pointerType === 'touch')
            show();
        const control = controlAt(event.clientX, event.clientY);
        if (control === null)
            return;
        // A touch on a control is the game's: no mouse events follow, no
        // focus moves, and an open menu closes as a click beside it would.
        event.preventDefault();
        Module.vorlaxAudio.start();
        if (Module.vorlaxMenu.isOpen()) {
            Module.vorlaxMenu.close();
            return;
        }
        fingers.set(event.pointerId, control);
        touched.add(control);
        mark();
        Module.vorlaxWake();
    }
    function move(event) {
        if (!fingers.has(event.pointerId))
            return;
        fingers.set(event.pointerId, controlAt(event.clientX, event.clientY));
        mark();
    }
    function up(event) {
        if (fingers.delete(event.pointerId)) {
            mark();
            Module.vorlaxWake();
        }
    }
    // A dialog or box, the menu or a hidden page has the keyboard: touches
    // then hold nothing in the game (losing the keyboard let go already).
    function hasKeyboard() {
        return document.visibilityState !== 'hidden' && !Module.vorlaxMenu.isOpen() &&
               !document.querySelector('dialog[open]');
    }
    // Nothing held now nor at the last frame: nothing to hand over, and the
    // page's look stays as it is (most frames, on a desk).
    let heldBefore = false;
    function poll(nowMs) {
        const state = CONTROLS.map((c) => (held(c) ? 1 : 0));
        const holdingNow = state.some((s) => s !== 0);
        if (!holdingNow && !heldBefore)
            return;
        heldBefore = holdingNow;
        touched.clear();
        Module._WebHost_Touch(state[0], state[1], state[2], state[3], nowMs, hasKeyboard() ? 1 : 0);
        mark();
    }
    function wire() {
        if (window.matchMedia && window.matchMedia('(pointer: coarse)').matches)
            show();
        window.addEventListener('pointerdown', down, {passive: false});
        window.addEventListener('pointermove', move);
        window.addEventListener('pointerup', up);
        window.addEventListener('pointercancel', up);
        // A long press shows no menu of the browser's, over the game.
        document.getElementById('vorlax-stage').addEventListener('contextmenu', (e) => e.preventDefault());
    }
    // What the touch controls hold in the game now (as the pad's held()).
    function inGame() {
        const bits = Module._WebHost_ButtonsHeld(SOURCE);
        return {left: (bits & 1) !== 0, right: (bits & 2) !== 0, fire: (bits & 4) !== 0, fireDowns: bits >> 4};
    }
    // A control is held, or was touched since the last frame.
    const holding = () => fingers.size > 0 || touched.size > 0;
    return {poll, wire, show, inGame, holding, shown: () => shown};
})();
