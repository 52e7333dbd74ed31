// The page's start, once the program's runtime is up: every module wired to
// its part of the page, the focus and the page's going as the platform's
// messages, and the frame callback that drives the scheduler.
Module.vorlaxFrames = 0;
Module.postRun = (Module.postRun || []).concat([function () {
    Module.vorlaxStarted = true;
    Module.vorlaxFailures.wire();
    Module.vorlaxKeyboard.wire();
    window.addEventListener('mousedown', function () { Module.vorlaxAudio.start(); }, true);
    window.addEventListener('blur', function () { Module._WebHost_FocusLost(); });
    document.addEventListener('visibilitychange', function () {
        if (document.visibilityState === 'hidden')
            Module._WebHost_FocusLost();
    });
    window.addEventListener('pagehide', function () { Module._WebHost_EndSession(); });
    window.addEventListener('resize', Module.vorlaxFit);
    // The stage also changes with the bar above it (its buttons wrap on a
    // narrow screen when their labels change).
    if (window.ResizeObserver)
        new ResizeObserver(() => Module.vorlaxFit()).observe(document.getElementById('vorlax-stage'));
    Module.vorlaxFit();
    Module.vorlaxRecordings.wire();
    Module.vorlaxFullscreen.wire();
    Module.vorlaxPad.wire();
    Module.vorlaxTouch.wire();
    Module.vorlaxTellIfNoStorage();
    Module.vorlaxOffline.wire();

    const frame = function () {
        if (Module.vorlaxFailures.stopped())
            return;
        try {
            Module.vorlaxPad.poll(performance.now());
            Module.vorlaxTouch.poll(performance.now());
            Module._WebHost_Frame(performance.now());
        } catch (e) {
            // Never re-armed after a throw: the game stops and says so.
            Module.vorlaxFailures.stop('a script error in the page (' + (e && e.message ? e.message : String(e)) + ')');
            return;
        }
        if (Module.vorlaxFrames > 0 && Module.vorlaxFirstFrameMs === undefined)
            Module.vorlaxFirstFrameMs = performance.now();
        if (Module._WebHost_Ended()) {
            Module.vorlaxBanner.show('The game has ended. Reload the page to play again.');
            return;
        }
        requestAnimationFrame(frame);
    };
    requestAnimationFrame(frame);
}]);
