// The canvas at the largest whole number of device pixels per game pixel
// that fits; the browser scales it (image-rendering: pixelated), so each
// game pixel is a square of device pixels. With the touch controls shown
// (touch.js), a portrait screen has the playfield as wide as a whole factor
// allows and the controls below it, a landscape one the controls beside it,
// left and right on the left, pause and fire on the right.
Module.vorlaxFit = (function () {
    // The least room the controls need across (landscape, each side) or
    // down (portrait), and the size of their buttons, in CSS pixels.
    const LEAST_CONTROLS = 120, SMALLEST_BUTTON = 56, LARGEST_BUTTON = 112;
    return function () {
        const canvas = document.getElementById('vorlax-canvas');
        const stage = document.getElementById('vorlax-stage');
        if (!canvas || !stage)
            return;
        const ratio = window.devicePixelRatio || 1;
        const touch = document.body.classList.contains('vorlax-touch') && !document.fullscreenElement;
        const width = stage.clientWidth, height = stage.clientHeight;
        const portrait = height >= width;
        document.body.classList.toggle('vorlax-portrait', touch && portrait);
        document.body.classList.toggle('vorlax-landscape', touch && !portrait);
        let roomX = width, roomY = height;
        if (touch && portrait)
            roomY -= LEAST_CONTROLS;
        else if (touch)
            roomX -= 2 * LEAST_CONTROLS;
        const scale = Math.max(1, Math.floor(Math.min(roomX * ratio / canvas.width, roomY * ratio / canvas.height)));
        const shownX = canvas.width * scale / ratio, shownY = canvas.height * scale / ratio;
        canvas.style.width = shownX + 'px';
        canvas.style.height = shownY + 'px';
        Module.vorlaxScale = scale;
        if (touch) {
            // The room the playfield leaves, for two buttons side by side.
            const across = portrait ? width / 2 : (width - shownX) / 2;
            const down = portrait ? height - shownY : height;
            const button = Math.max(SMALLEST_BUTTON, Math.min(LARGEST_BUTTON, Math.floor(Math.min(across / 2.6, down / 2.2))));
            stage.style.setProperty('--vorlax-button', button + 'px');
            stage.style.gridTemplateColumns = portrait ? `${width / 2}px ${width / 2}px` : `${(width - shownX) / 2}px ${shownX}px ${(width - shownX) / 2}px`;
            stage.style.gridTemplateRows = portrait ? `${shownY}px ${height - shownY}px` : `${height}px`;
        } else {
            stage.style.gridTemplateColumns = stage.style.gridTemplateRows = '';
        }
        // The banner over the playfield's middle, wherever the grid put it.
        const banner = document.getElementById('vorlax-banner');
        if (banner) {
            const at = canvas.getBoundingClientRect(), within = stage.getBoundingClientRect();
            banner.style.top = touch ? (at.top - within.top + at.height / 2) + 'px' : '';
            banner.style.left = touch ? (at.left - within.left + at.width / 2) + 'px' : '';
        }
    };
})();
