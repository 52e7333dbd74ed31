// A script error while the game runs stops it, and says so in a box: the
// frame callback is not called again (its state may be half-changed), and
// the player is told to reload rather than left with a frozen picture.
Module.vorlaxScriptRan = true;
Module.vorlaxFailures = (function () {
    let stopped = false;
    function stop(reason) {
        if (stopped)
            return;
        stopped = true;
        Module.vorlaxStopped = String(reason);
        Module.vorlaxBanner.show('The game stopped. Reload the page to play again.');
        for (const id of ['vorlax-recording-save', 'vorlax-touch-move', 'vorlax-touch-act'])
            if (document.getElementById(id))
                document.getElementById(id).hidden = true;
        Module.vorlaxBoxes.open(-1, 'Vorlax', 'The game stopped: ' + reason +
                                '. Reload the page to play again.', false);
    }
    function wire() {
        window.addEventListener('error', (event) => {
            if (event.error !== undefined || event.message)
                stop('a script error in the page (' + (event.message || String(event.error)) + ')');
        });
        window.addEventListener('unhandledrejection',
                                (event) => stop('a script error in the page (' + String(event.reason) + ')'));
    }
    return {stop, wire, stopped: () => stopped};
})();
