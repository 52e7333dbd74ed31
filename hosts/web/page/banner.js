// The banner over the picture (paused, waiting for a direction key), whose
// text the shell gives (Host_ShowBanner). On a touch screen its words fit
// the controls: "tap" for "press", the Pause button for the P key. Only the
// words shown change: the game never reads the banner.
Module.vorlaxBanner = (function () {
    const TOUCH_WORDS = [[/\bpress P\b/g, 'tap Pause'], [/\bPress\b/g, 'Tap'], [/\bpress\b/g, 'tap']];
    let given = '';
    function worded(text) {
        if (!document.body.classList.contains('vorlax-touch'))
            return text;
        return TOUCH_WORDS.reduce((t, [from, to]) => t.replace(from, to), text);
    }
    function draw() {
        const banner = document.getElementById('vorlax-banner');
        if (!banner)
            return;
        banner.textContent = worded(given);
        banner.hidden = given.length === 0;
    }
    // The shell's text, '' for none.
    function show(text) {
        given = text;
        draw();
    }
    return {show, redraw: draw, worded};
})();
