// The score server's client. A page served by a score server (its API
// answers on the page's own origin) records every game, asks the server for
// a session at every New (POST /api/sessions; the session goes into the
// recording), and after each game over offers to submit the game under a
// name it remembers, in a box of its own; the verdict follows when the
// server has replayed it. `?replay=PATH` (a path on the page's origin, as the
// board's watch links give) fetches a ranked game's recording and replays it.
// Elsewhere it does nothing, and nothing goes to any network.
Module.vorlaxScores = (function () {
    const NAME_KEPT = 'vorlax-score-name';
    const PROBE_MS = 3000, POLL_MS = 1000, MOST_POLLS = 120;
    let server = false;
    let recording = null; // the game over's recording, offered

    const api = (path) => new URL('api/' + path, window.location.href).href;
    const element = (id) => document.getElementById(id);
    function status(text) {
        element('vorlax-submit-status').textContent = text;
    }
    function withTimeout(promise, ms) {
        return Promise.race([promise, new Promise((resolve) => setTimeout(() => resolve(null), ms))]);
    }

    // Is the page served by a score server? Its board answers as the API says.
    async function probe() {
        try {
            const response = await fetch(api('scores?limit=1'), {cache: 'no-store'});
            const board = response.ok ? await response.json() : null;
            return board !== null && Array.isArray(board.live);
        } catch (e) {
            return false;
        }
    }

    // A ranked game's recording named by ?replay=PATH, on this origin only.
    async function replayAsked() {
        const asked = new URLSearchParams(window.location.search).get('replay');
        if (asked === null)
            return;
        const url = new URL(asked, window.location.href);
        if (url.origin !== window.location.origin || !/^\/[^/]/.test(url.pathname)) {
            Module.vorlaxBoxes.open(-1, 'Replay', `The page replays recordings of its own server only, not ${asked}.`, false);
            return;
        }
        try {
            const response = await fetch(url.href, {cache: 'no-store'});
            if (!response.ok)
                throw new Error(`${response.status} ${response.statusText}`);
            const bytes = new Uint8Array(await response.arrayBuffer());
            const given = (response.headers.get('Content-Disposition') || '').match(/filename="([^"]+)"/);
            const name = given ? given[1] : url.pathname.split('/').filter(Boolean).join('-');
            let text = '';
            for (let i = 0; i < bytes.length; i += 0x8000)
                text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
            Module.vorlaxRecordings.useReplay(text, name);
        } catch (e) {
            Module.vorlaxBoxes.open(-1, 'Replay', `The recording at ${url.pathname} could not be fetched (${e.message}).`, false);
        }
    }

    // Before the program starts: whether to record for a server, and the
    // recording to replay, if one was asked for.
    const ready = (async () => {
        if (!window.location.protocol.startsWith('http'))
            return;
        await withTimeout(replayAsked(), PROBE_MS * 4);
        server = (await withTimeout(probe(), PROBE_MS)) === true;
        Module.vorlaxScoreServer = server;
    })();

    function gameBegins() {
        if (!server)
            return;
        fetch(api('sessions'), {method: 'POST'}).then((r) => (r.ok ? r.json() : null)).then((session) => {
            if (!session || typeof session.id !== 'string' || !/^[A-Za-z0-9_-]{1,64}$/.test(session.id))
                return;
            stringToUTF8(session.id, Module._WebHost_SessionBuffer(), 65);
            Module._WebHost_NoteSession();
            Module.vorlaxSession = session.id;
        }).catch(() => {}); // the game is kept offline on the board then
    }

    function gameOver(bytes) {
        if (!server)
            return;
        recording = bytes;
        let name = '';
        try {
            name = window.localStorage.getItem(NAME_KEPT) || '';
        } catch (e) {
            name = '';
        }
        element('vorlax-submit-name').value = name;
        element('vorlax-submit-send').disabled = false;
        status('');
        element('vorlax-submit').hidden = false;
    }

    function describe(run) {
        switch (run.state) {
        case 'verified':
            return `Verified: score ${run.score}, level ${run.level}, ` +
                   (run.board === 'live' ? 'on the live board.' : `kept offline (${run.offline_reason}).`);
        case 'diverged':
            return `Not ranked: the server's replay differs${run.differs ? ` at tick ${run.differs.tick}` : ''}.`;
        case 'refused':
            return `Refused: ${run.error ? run.error.reason : 'not a recording the server reads'}.`;
        default:
            return 'Queued: the server replays it...';
        }
    }

    async function submit() {
        const name = element('vorlax-submit-name').value.trim();
        if (name.length < 1 || name.length > 20 || /[\u0000-\u001f\u007f]/.test(name)) {
            status('A name of 1 to 20 characters, please.');
            return;
        }
        try {
            window.localStorage.setItem(NAME_KEPT, name);
        } catch (e) {
            // not remembered: asked again next time
        }
        element('vorlax-submit-send').disabled = true;
        status('Sending...');
        try {
            let response = await fetch(api('runs?name=' + encodeURIComponent(name)),
                                       {method: 'POST', body: recording, headers: {'Content-Type': 'text/plain'}});
            let run = await response.json();
            if (!response.ok)
                throw new Error(run.error ? `${run.error.status}: ${run.error.reason}` : String(response.status));
            for (let polls = 0; run.state === 'queued' && polls < MOST_POLLS; ++polls) {
                status(describe(run));
                await new Promise((r) => setTimeout(r, POLL_MS));
                response = await fetch(api('runs/' + run.id), {cache: 'no-store'});
                run = await response.json();
            }
            Module.vorlaxRun = run;
            status(describe(run));
        } catch (e) {
            status(`Not sent: ${e.message}`);
            element('vorlax-submit-send').disabled = false;
        }
    }

    function wire() {
        if (!element('vorlax-submit'))
            return;
        element('vorlax-submit-send').addEventListener('click', submit);
        element('vorlax-submit-close').addEventListener('click', () => { element('vorlax-submit').hidden = true; });
        // Typing a name is not playing.
        for (const type of ['keydown', 'keyup'])
            element('vorlax-submit').addEventListener(type, (e) => {
                e.stopPropagation();
                if (type === 'keydown' && e.key === 'Enter')
                    submit();
            });
    }
    return {ready, gameBegins, gameOver, wire, server: () => server};
})();
