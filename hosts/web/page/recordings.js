// Recordings, outside the game's menu: "Record" starts the page anew with
// ?record, the recording is offered as a download when the game ends (Game >
// Quit), "Save recording" downloads it as far as it goes while the game goes
// on, and "Replay..." loads a recording file, keeps it (and its name) in
// sessionStorage and starts the page anew to play it back; the verdict at
// its end is shown in a box of the page.
Module.vorlaxRecordings = (function () {
    const KEPT = 'vorlax-replay';
    const KEPT_NAME = 'vorlax-replay-name';
    let replay = null; // the bytes to replay, as a string of one char a byte
    let replayFileName = '';
    function startMode() {
        try {
            replay = window.sessionStorage.getItem(KEPT);
            replayFileName = window.sessionStorage.getItem(KEPT_NAME) || '';
            // A later reload plays no more.
            window.sessionStorage.removeItem(KEPT);
            window.sessionStorage.removeItem(KEPT_NAME);
        } catch (e) {
            replay = null;
        }
        if (replay === null && asked !== null) {
            replay = asked.text;
            replayFileName = asked.name;
        }
        if (replay !== null) {
            watchVerdict();
            return 2;
        }
        const query = new URLSearchParams(window.location.search);
        // Served by a score server, every game is recorded for the board.
        return query.has('record') || Module.vorlaxScoreServer ? 1 : query.has('help') ? 3 : 0;
    }
    function replayLength() { return replay === null ? 0 : replay.length; }
    function replayName() { return replayFileName; }
    // A recording fetched for the start (?replay=PATH), with its name.
    let asked = null;
    function useReplay(text, name) { asked = {text, name}; }
    function replayCopy(to) {
        for (let i = 0; i < replay.length; ++i)
            HEAPU8[to + i] = replay.charCodeAt(i) & 0xFF;
    }
    let savedUrl = null; // the last recording saved while playing
    function offer(bytes) {
        Module.vorlaxRecordingBytes = bytes.length;
        const save = document.getElementById('vorlax-recording-save');
        if (save)
            save.hidden = true;
        const link = document.getElementById('vorlax-recording-link');
        if (!link)
            return;
        link.href = URL.createObjectURL(new Blob([bytes], {type: 'text/plain'}));
        link.hidden = false;
    }
    // The recording so far, ended at its last checkpoint: a download named
    // by the ticks it ends at.
    function save(bytes) {
        Module.vorlaxRecordingSavedBytes = bytes.length;
        // "TICKS SLEEPS+MS end ...", the last line.
        const ended = new TextDecoder().decode(bytes).match(/(\d+) \d+\+\d+ end [^\n]*\n$/);
        if (savedUrl !== null)
            URL.revokeObjectURL(savedUrl);
        savedUrl = URL.createObjectURL(new Blob([bytes], {type: 'text/plain'}));
        const link = document.createElement('a');
        link.href = savedUrl;
        link.download = `vorlax-recording-${ended ? ended[1] : 'so-far'}.txt`;
        link.hidden = true;
        document.body.appendChild(link);
        link.click();
        link.remove();
    }
    function load(file) {
        const reader = new FileReader();
        reader.onload = function () {
            const bytes = new Uint8Array(reader.result);
            let text = '';
            for (let i = 0; i < bytes.length; i += 0x8000)
                text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
            try {
                window.sessionStorage.setItem(KEPT, text);
                window.sessionStorage.setItem(KEPT_NAME, file.name);
            } catch (e) {
                Module.vorlaxBoxes.open(-1, 'Vorlax', 'The browser cannot keep this recording for its replay.', false);
                return;
            }
            const url = new URL(window.location.href);
            url.searchParams.delete('record');
            window.location.href = url.href;
        };
        reader.readAsArrayBuffer(file);
    }
    // The shell says how a replay ended in the window's title ("... - replay
    // ended, verified", "... - replay ended, differs at tick T: PARTS"); the
    // page says it in a box as well, naming the file.
    function watchVerdict() {
        const title = document.querySelector('title');
        if (replay === null || !title)
            return;
        const observer = new MutationObserver(() => {
            const at = document.title.indexOf('replay ended, ');
            if (at < 0)
                return;
            observer.disconnect();
            const verdict = document.title.slice(at + 'replay ended, '.length);
            const name = replayFileName || 'the recording';
            Module.vorlaxReplayVerdict = verdict;
            Module.vorlaxBoxes.open(-1, 'Replay', verdict === 'verified'
                ? `The replay of ${name} ended: verified, the game played again exactly as recorded.`
                : `The replay of ${name} ended: it ${verdict}.`, false);
        });
        observer.observe(title, {childList: true, characterData: true, subtree: true});
    }
    function wire() {
        const record = document.getElementById('vorlax-record');
        const chooser = document.getElementById('vorlax-replay-file');
        const replayButton = document.getElementById('vorlax-replay');
        if (!record || !chooser || !replayButton)
            return;
        const recording = new URLSearchParams(window.location.search).has('record');
        record.textContent = recording ? 'Recording (Game > Quit ends it)' : 'Record';
        record.disabled = recording;
        record.addEventListener('click', () => {
            const url = new URL(window.location.href);
            url.searchParams.set('record', '');
            window.location.href = url.href;
        });
        const saveButton = document.getElementById('vorlax-recording-save');
        if (saveButton) {
            saveButton.hidden = !recording;
            saveButton.addEventListener('click', () => {
                // Space and Enter stay the game's.
                saveButton.blur();
                if (!Module._WebHost_SaveRecording())
                    Module.vorlaxBoxes.open(-1, 'Vorlax', 'Nothing to save yet: the recording is saved as far as its last checkpoint, written every 100 ticks of play.', false);
            });
        }
        replayButton.addEventListener('click', () => chooser.click());
        chooser.addEventListener('change', () => { if (chooser.files.length) load(chooser.files[0]); });
    }
    return {startMode, replayLength, replayName, replayCopy, offer, save, wire, useReplay};
})();
