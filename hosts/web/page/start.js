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

    // A frame runs when something is due: the scheduler's next wake time, an
    // event the page hands in (WebScheduler_WakeWindow asks for a frame),
    // and while a pad is plugged in or a touch control held, often enough
    // to read them. A frame where nothing is due does not come at all, and
    // one where nothing changed draws nothing.
    // The browser's timers may fire up to a ms before the time they were
    // set for: a frame that early runs what was due (the clock a ms ahead
    // of the page's at most), rather than nothing and then again 4 ms late,
    // which the browser makes of a short timer set from a timer.
    const PAD_POLL_MS = 16, IDLE_MS = 250, EARLY_MS = 1.5;
    let timer = null, running = false;
    const frame = function () {
        timer = null;
        if (Module.vorlaxFailures.stopped())
            return;
        running = true;
        try {
            Module.vorlaxPad.poll(performance.now());
            Module.vorlaxTouch.poll(performance.now());
            const now = performance.now(), due = Module._WebHost_NextDueMs();
            Module._WebHost_Frame(due > now && due - now <= EARLY_MS ? due : now);
        } catch (e) {
            // Never re-armed after a throw: the game stops and says so.
            Module.vorlaxFailures.stop('a script error in the page (' + (e && e.message ? e.message : String(e)) + ')');
            return;
        } finally {
            running = false;
        }
        // Frames from the first picture on (a frame draws only what changed).
        if (Module.vorlaxPictures > 0)
            ++Module.vorlaxFrames;
        if (Module.vorlaxFrames > 0 && Module.vorlaxFirstFrameMs === undefined)
            Module.vorlaxFirstFrameMs = performance.now();
        if (Module._WebHost_Ended()) {
            Module.vorlaxBanner.show('The game has ended. Reload the page to play again.');
            return;
        }
        const due = Module._WebHost_NextDueMs();
        let wait = due < 0 ? IDLE_MS : Math.max(0, due - performance.now());
        if (Module.vorlaxPad.present() || Module.vorlaxTouch.holding())
            wait = Math.min(wait, PAD_POLL_MS);
        timer = setTimeout(frame, Math.min(wait, IDLE_MS));
    };
    Module.vorlaxWake = function () {
        if (running || Module.vorlaxFailures.stopped())
            return; // the frame running looks at what is due when it ends
        if (timer !== null)
            clearTimeout(timer);
        timer = setTimeout(frame, 0);
    };
    window.addEventListener('gamepadconnected', Module.vorlaxWake);
    Module.vorlaxScores.wire();
    // The program starts once the page knows what it starts for (a score
    // server's, a recording to replay).
    Module.vorlaxScores.ready.then(() => { timer = setTimeout(frame, 0); });
}]);
