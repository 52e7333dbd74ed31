// The canvas at the largest whole number of device pixels per game pixel
// that fits beneath the menu bar; the browser scales it (image-rendering:
// pixelated), so each game pixel is a square of device pixels.
Module.vorlaxFit = function () {
    const canvas = document.getElementById('vorlax-canvas');
    const stage = document.getElementById('vorlax-stage');
    if (!canvas || !stage)
        return;
    const ratio = window.devicePixelRatio || 1;
    const scale = Math.max(1, Math.floor(Math.min(stage.clientWidth * ratio / canvas.width,
                                                  stage.clientHeight * ratio / canvas.height)));
    canvas.style.width = (canvas.width * scale / ratio) + 'px';
    canvas.style.height = (canvas.height * scale / ratio) + 'px';
    Module.vorlaxScale = scale;
};
