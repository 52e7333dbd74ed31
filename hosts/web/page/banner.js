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
    // The hosts' one look (hosts/common/banner_look.h), given by the program
    // once, before its first banner: sizes in game pixels (the layout gives a
    // game pixel's size), colours 0xRRGGBB, faces best first. The padding is
    // what the frame leaves of the box's.
    function look(l) {
        const banner = document.getElementById('vorlax-banner');
        if (!banner)
            return;
        const colour = (c) => '#' + c.toString(16).padStart(6, '0');
        const faces = l.faces.map((f) => '"' + f + '"').concat(['sans-serif']).join(', ');
        const properties = {'text': l.textPixels, 'inner-x': l.padX - l.frame, 'inner-y': l.padY - l.frame,
                            'frame': l.frame, 'fill': colour(l.fill), 'frame-colour': colour(l.frameColour),
                            'ink': colour(l.ink), 'faces': faces};
        for (const name of Object.keys(properties))
            banner.style.setProperty('--vorlax-banner-' + name, String(properties[name]));
    }
    return {show, redraw: draw, worded, look};
})();
