// Fullscreen through the browser: the stage alone fills the screen, so the
// fit above gives the largest whole factor for the screen, on black. The
// browser leaves it on Escape by itself.
Module.vorlaxFullscreen = (function () {
    let swallowUp = null; // the code of the key that toggled, whose key-up is ours too
    function toggle() {
        if (document.fullscreenElement) {
            document.exitFullscreen().catch(() => {});
            return;
        }
        const stage = document.getElementById('vorlax-stage');
        if (stage && stage.requestFullscreen)
            stage.requestFullscreen().catch(() => {});
    }
    // Alt+Enter and F11 (where the browser lets the page have it): true when
    // the key was ours, never the game's.
    function key(event, down) {
        if (!down) {
            if (event.code !== swallowUp)
                return false;
            swallowUp = null;
            return true;
        }
        const altEnter = event.altKey && !event.ctrlKey && !event.metaKey &&
                         (event.code === 'Enter' || event.code === 'NumpadEnter');
        if (!altEnter && event.key !== 'F11')
            return false;
        swallowUp = event.code;
        if (!event.repeat)
            toggle();
        return true;
    }
    function wire() {
        const button = document.getElementById('vorlax-fullscreen');
        if (button) {
            button.hidden = !document.fullscreenEnabled;
            button.addEventListener('click', () => { button.blur(); toggle(); });
        }
        document.addEventListener('fullscreenchange', Module.vorlaxFit);
    }
    return {toggle, key, wire};
})();
