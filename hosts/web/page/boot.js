// The page's start, written into vorlax.html itself so that it runs even
// when the program's own files cannot: it checks what the game needs, loads
// the script (vorlax.js, which loads vorlax.wasm), and when the start fails
// says in the page what went wrong and what to do, and hides the buttons
// that cannot work without the game.
var Module = window.Module || {};
(function () {
    const SERVE = 'Serve the folder that holds vorlax.html with a web server and open the page from ' +
                  'there: tools/web.sh in the source tree does it, or any static server in that folder ' +
                  '(python3 -m http.server, then http://localhost:8000/vorlax.html).';
    const WHOLE = 'Put the whole folder on the server as the build made it (tools/web.sh --build): ' +
                  'vorlax.html, ' + vorlaxFiles.script + ' and ' + vorlaxFiles.wasm + ' side by side, ' +
                  'all from the same build.';
    let failed = false;

    // The first failure is the one shown: a later one only follows from it.
    function fail(kind, what, todo) {
        if (failed)
            return;
        failed = true;
        Module.vorlaxStartFailure = kind;
        const show = () => {
            for (const id of ['vorlax-record', 'vorlax-recording-save', 'vorlax-replay', 'vorlax-fullscreen',
                              'vorlax-canvas', 'vorlax-banner', 'vorlax-touch-move', 'vorlax-touch-act'])
                if (document.getElementById(id))
                    document.getElementById(id).hidden = true;
            document.getElementById('vorlax-failure-title').textContent = 'Vorlax cannot start';
            document.getElementById('vorlax-failure-what').textContent = what;
            document.getElementById('vorlax-failure-todo').textContent = todo;
            document.getElementById('vorlax-failure').hidden = false;
        };
        if (document.readyState === 'loading')
            document.addEventListener('DOMContentLoaded', show);
        else
            show();
    }
    Module.vorlaxStartFailed = fail;

    // The program could not be made: the file's own state says why.
    function diagnoseProgram(reason) {
        fetch(vorlaxFiles.wasm, {cache: 'no-store'}).then((response) => {
            if (!response.ok) {
                fail('wasm-missing', `The game's program ${vorlaxFiles.wasm} is not on the server ` +
                     `(it answered ${response.status} ${response.statusText}).`, WHOLE);
                return null;
            }
            return response.arrayBuffer().then((bytes) => {
                if (!WebAssembly.validate(bytes))
                    fail('wasm-corrupt', `The game's program ${vorlaxFiles.wasm} is damaged: its ` +
                         `${bytes.byteLength} bytes are not a WebAssembly program the browser can read.`, WHOLE);
                else
                    fail('wasm-failed', `The game's program ${vorlaxFiles.wasm} could not start: ${reason}.`, WHOLE);
            });
        }).catch(() => {
            fail('wasm-unreachable', `The game's program ${vorlaxFiles.wasm} could not be fetched: ${reason}.`, SERVE);
        });
    }

    Module.locateFile = (name) => (name.endsWith('.wasm') ? vorlaxFiles.wasm : name);
    // emcc's own abort (the program not found, not compiled, or failing
    // later on): before the game runs it is a start failure, after it the
    // game stops with a box (failures.js).
    Module.onAbort = (what) => {
        if (Module.vorlaxStarted) {
            if (Module.vorlaxFailures)
                Module.vorlaxFailures.stop('the program failed: ' + what);
            return;
        }
        diagnoseProgram(String(what));
    };

    if (window.location.protocol === 'file:') {
        fail('file', 'This page was opened from a file on disk (file://), where the browser does not ' +
             `let it load the game's program (${vorlaxFiles.wasm}).`, SERVE);
        return;
    }
    if (typeof WebAssembly !== 'object' || typeof WebAssembly.instantiate !== 'function') {
        fail('no-webassembly', 'This browser cannot run WebAssembly, the form the game\'s program takes ' +
             '(it may be switched off, or the browser too old).',
             'Open the page in a browser that runs WebAssembly (a current Chromium, Firefox, Safari or ' +
             'Edge), or switch WebAssembly on again in this one\'s settings.');
        return;
    }
    const script = document.createElement('script');
    script.src = vorlaxFiles.script;
    script.onerror = () => fail('script-missing', `The game's script ${vorlaxFiles.script} did not load ` +
                                '(not on the server, or the server refused it).', WHOLE);
    script.onload = () => {
        if (!Module.vorlaxScriptRan)
            fail('script-broken', `The game's script ${vorlaxFiles.script} loaded but did not run ` +
                 '(damaged, or from another build).', WHOLE);
    };
    document.body.appendChild(script);
})();
