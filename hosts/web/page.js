// The page side of the browser host, run before the program starts: the
// frame callback that drives the scheduler, the keyboard and focus as the
// platform's messages, the canvas fitted at a whole scale, fullscreen and a
// gamepad.

// Virtual-key codes by the key's place on the keyboard (KeyboardEvent.code).
const vorlaxKeys = (function () {
    const keys = {
        ArrowLeft: 0x25, ArrowUp: 0x26, ArrowRight: 0x27, ArrowDown: 0x28,
        Space: 0x20, Enter: 0x0D, NumpadEnter: 0x0D, Escape: 0x1B, Backspace: 0x08,
        Pause: 0x13, ShiftLeft: 0x10, ShiftRight: 0x10, ControlLeft: 0x11, ControlRight: 0x11,
        Home: 0x24, End: 0x23, PageUp: 0x21, PageDown: 0x22, Insert: 0x2D, Delete: 0x2E,
    };
    for (let i = 0; i < 26; ++i)
        keys['Key' + String.fromCharCode(65 + i)] = 65 + i;
    for (let i = 0; i < 10; ++i) {
        keys['Digit' + i] = 0x30 + i;
        keys['Numpad' + i] = 0x60 + i;
    }
    return keys;
})();

function vorlaxVirtualKey(event) {
    const code = vorlaxKeys[event.code];
    if (code !== undefined)
        return code;
    // Some keyboards report Pause only by its name.
    return event.key === 'Pause' ? 0x13 : 0;
}

// The largest whole number of device pixels per game pixel that fits
// beneath the menu bar.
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

// A gamepad ("standard" mapping) polled each frame, as the desktop's keys
// through the keyboard's path: the d-pad or the left stick moves, A or B
// fires (repeated while held, as a held key), Start pauses.
Module.vorlaxPad = (function () {
    const LEFT = 0x25, RIGHT = 0x27, SPACE = 0x20, PAUSE = 0x13;
    const A = 0, B = 1, START = 9, PAD_LEFT = 14, PAD_RIGHT = 15;
    // The stick's dead zone with hysteresis, so a stick near its edge does not chatter.
    const STICK_ON = 0.5, STICK_OFF = 0.3;
    const REPEAT_DELAY_MS = 500, REPEAT_MS = 33;
    let direction = 0;  // the direction key held: LEFT, RIGHT or 0
    let stick = 0;      // -1, 0 or 1 past the dead zone
    let firing = false, nextFireMs = 0;
    let start = false;  // Start as last seen, so one press pauses once
    let focused = true;
    function pad() {
        const pads = navigator.getGamepads ? navigator.getGamepads() : [];
        for (const p of pads || [])
            if (p && p.connected !== false && p.mapping === 'standard')
                return p;
        return null;
    }
    const pressed = (p, i) => !!(p && p.buttons[i] && p.buttons[i].pressed);
    function send(key, down) { Module._WebHost_Key(key, down ? 1 : 0); }
    function poll(nowMs) {
        const p = pad();
        const startNow = pressed(p, START);
        // With a menu or dialog up, or the page in the background, the pad is
        // ignored like the keyboard; losing the keyboard already let go of
        // what it held.
        if (!focused || document.visibilityState === 'hidden' || Module.vorlaxMenu.isOpen() ||
            document.querySelector('dialog[open]')) {
            direction = 0;
            stick = 0;
            firing = false;
            start = startNow;
            return;
        }
        const x = p && p.axes.length ? p.axes[0] : 0;
        if (stick === 0 || Math.abs(x) <= STICK_OFF)
            stick = x >= STICK_ON ? 1 : x <= -STICK_ON ? -1 : 0;
        else if (x * stick <= -STICK_ON)
            stick = -stick;
        const left = pressed(p, PAD_LEFT), right = pressed(p, PAD_RIGHT);
        const way = right && !left ? 1 : left && !right ? -1 : stick;
        const wanted = way > 0 ? RIGHT : way < 0 ? LEFT : 0;
        if (wanted !== direction) {
            if (direction)
                send(direction, false);
            direction = wanted;
            if (direction)
                send(direction, true);
        }
        const fire = pressed(p, A) || pressed(p, B);
        if (fire && !firing) {
            firing = true;
            nextFireMs = nowMs + REPEAT_DELAY_MS;
            send(SPACE, true);
        } else if (fire && nowMs >= nextFireMs) {
            nextFireMs = Math.max(nextFireMs + REPEAT_MS, nowMs);
            send(SPACE, true);
        } else if (!fire && firing) {
            firing = false;
            send(SPACE, false);
        }
        if (startNow && !start) {
            send(PAUSE, true);
            send(PAUSE, false);
        }
        start = startNow;
    }
    function wire() {
        window.addEventListener('blur', () => { focused = false; });
        window.addEventListener('focus', () => { focused = true; });
    }
    const held = () => ({direction, firing, start});
    return {poll, wire, held};
})();

// A text with its mnemonic ("&Game"): the text shown, the letter underlined,
// and the letter's key in capitals ('' when it has none).
function vorlaxLabel(element, text) {
    const at = text.indexOf('&');
    if (at < 0 || at + 1 >= text.length) {
        element.textContent = text;
        return '';
    }
    element.textContent = '';
    element.append(text.slice(0, at));
    const letter = document.createElement('u');
    letter.textContent = text[at + 1];
    element.append(letter, text.slice(at + 2));
    return text[at + 1].toUpperCase();
}

// The menu bar, built from the shared menu by hosts/web/menu.cpp. Opening
// it takes the keyboard from the game, as a menu on the desktop does.
Module.vorlaxMenu = (function () {
    const POPUP = 0, ITEM = 1, SEPARATOR = 2, END_POPUP = 3;
    let popup = null; // the drop-down being built
    let open = null;  // the top entry whose drop-down is open
    const bar = () => document.getElementById('vorlax-menubar');
    const tops = () => Array.from(bar().children);
    const items = (entry) => Array.from(entry.querySelectorAll('.vorlax-menuitem'));

    function command(number) {
        close();
        Module._WebHost_Command(number);
    }
    function enter() {
        // One focus loss for each time the menu takes the keyboard.
        if (open === null)
            Module._WebHost_FocusLost();
    }
    function show(entry, focusFirst) {
        enter();
        if (open && open !== entry)
            open.classList.remove('vorlax-open');
        open = entry;
        entry.classList.add('vorlax-open');
        entry.querySelector('.vorlax-menutop').setAttribute('aria-expanded', 'true');
        const first = items(entry)[0];
        if (focusFirst && first)
            first.focus();
        else
            entry.querySelector('.vorlax-menutop').focus();
    }
    function close() {
        if (open === null)
            return;
        open.classList.remove('vorlax-open');
        open.querySelector('.vorlax-menutop').setAttribute('aria-expanded', 'false');
        open = null;
        document.activeElement && document.activeElement.blur();
    }
    function activate(entry, focusFirst) {
        if (entry.dataset.command) {
            enter();
            command(Number(entry.dataset.command));
        } else {
            show(entry, focusFirst);
        }
    }
    function add(kind, number, text) {
        const menubar = bar();
        if (!menubar)
            return;
        if (kind === POPUP || (kind === ITEM && popup === null)) {
            const entry = document.createElement('div');
            entry.className = 'vorlax-menuentry';
            const top = document.createElement('button');
            top.type = 'button';
            top.className = 'vorlax-menutop';
            top.setAttribute('role', 'menuitem');
            entry.dataset.key = vorlaxLabel(top, text);
            entry.appendChild(top);
            menubar.appendChild(entry);
            if (kind === ITEM) {
                entry.dataset.command = number;
            } else {
                top.setAttribute('aria-haspopup', 'true');
                top.setAttribute('aria-expanded', 'false');
                popup = document.createElement('div');
                popup.className = 'vorlax-popup';
                popup.setAttribute('role', 'menu');
                entry.appendChild(popup);
            }
            top.addEventListener('mousedown', (event) => {
                event.preventDefault();
                if (open === entry)
                    close();
                else
                    activate(entry, false);
            });
            top.addEventListener('mouseenter', () => { if (open && open !== entry && !entry.dataset.command) show(entry, false); });
            return;
        }
        if (kind === END_POPUP) {
            popup = null;
        } else if (kind === SEPARATOR && popup) {
            popup.appendChild(document.createElement('hr'));
        } else if (kind === ITEM) {
            const item = document.createElement('button');
            item.type = 'button';
            item.className = 'vorlax-menuitem';
            item.setAttribute('role', 'menuitem');
            item.dataset.command = number;
            item.dataset.key = vorlaxLabel(item, text);
            item.addEventListener('click', () => command(number));
            popup.appendChild(item);
        }
    }
    function letterOf(event) {
        return event.code && event.code.startsWith('Key') ? event.code.slice(3) : '';
    }
    // A key while the menu has the keyboard, or Alt+letter to open it: true
    // when the menu took it.
    function key(event) {
        const letter = letterOf(event);
        if (event.altKey && !event.ctrlKey && !event.metaKey) {
            const entry = tops().find((e) => e.dataset.key && e.dataset.key === letter);
            if (!entry)
                return false;
            activate(entry, true);
            return true;
        }
        if (event.key === 'F10' && !event.shiftKey) {
            if (open)
                close();
            else if (tops().length)
                show(tops()[0], false);
            return true;
        }
        if (open === null)
            return false;
        const list = items(open);
        const at = list.indexOf(document.activeElement);
        const across = tops().filter((e) => !e.dataset.command);
        switch (event.key) {
        case 'Escape': close(); return true;
        case 'ArrowDown': if (list.length) list[(at + 1) % list.length].focus(); return true;
        case 'ArrowUp': if (list.length) list[(at - 1 + list.length) % list.length].focus(); return true;
        case 'ArrowRight':
        case 'ArrowLeft': {
            const step = event.key === 'ArrowRight' ? 1 : across.length - 1;
            show(across[(across.indexOf(open) + step) % across.length], true);
            return true;
        }
        case 'Enter':
        case ' ':
            if (at >= 0) command(Number(list[at].dataset.command));
            return true;
        default: {
            const item = list.find((e) => e.dataset.key === letter);
            if (item)
                command(Number(item.dataset.command));
            return true; // the menu has the keyboard: nothing reaches the game
        }
        }
    }
    document.addEventListener('mousedown', (event) => {
        if (open && !bar().contains(event.target))
            close();
    });
    return {add: add, key: key, isOpen: () => open !== null, close: close};
})();

// Dialog units to CSS pixels: the dialog font's average character is 6 px
// wide and 13 px high (a unit is a quarter across, an eighth down).
const vorlaxUnitX = (units) => Math.round(units * 6 / 4);
const vorlaxUnitY = (units) => Math.round(units * 13 / 8);

// A modal HTML dialog with a title bar; `onClose` answers its close button.
function vorlaxModal(className, title, onClose) {
    const dialog = document.createElement('dialog');
    dialog.className = 'vorlax-dialog ' + className;
    const bar = document.createElement('div');
    bar.className = 'vorlax-dialog-title';
    const caption = document.createElement('span');
    caption.textContent = title;
    const closer = document.createElement('button');
    closer.type = 'button';
    closer.className = 'vorlax-dialog-close';
    closer.setAttribute('aria-label', 'Close');
    closer.tabIndex = -1;
    closer.textContent = '\u00d7';
    closer.addEventListener('click', onClose);
    bar.append(caption, closer);
    dialog.appendChild(bar);
    document.body.appendChild(dialog);
    return dialog;
}

// The game's dialogs, built from the shared templates by
// hosts/web/dialogs.cpp, by their number there.
Module.vorlaxDialogs = (function () {
    const DEFPUSHBUTTON = 0, PUSHBUTTON = 1, GROUPBOX = 2, AUTORADIOBUTTON = 3, LTEXT = 4, CTEXT = 5, ICON = 6;
    const ID_CANCEL = 2;
    const up = {};
    function control(number, id) {
        const d = up[number];
        return d ? d.body.querySelector(`[data-item="${id}"]`) : null;
    }
    function textHolder(element) {
        if (element.tagName === 'INPUT')
            return element.parentNode.querySelector('span');
        if (element.tagName === 'FIELDSET')
            return element.querySelector('legend');
        return element;
    }
    return {
        open(number, title, width, height) {
            const dialog = vorlaxModal('vorlax-game-dialog', title, () => Module._WebHost_ModalClose());
            dialog.dataset.dialog = number;
            // Escape is the platform's cancel command, which the game's dialogs ignore.
            dialog.addEventListener('cancel', (event) => {
                event.preventDefault();
                Module._WebHost_ModalItem(ID_CANCEL);
            });
            const body = document.createElement('div');
            body.className = 'vorlax-dialog-body';
            body.style.width = vorlaxUnitX(width) + 'px';
            body.style.height = vorlaxUnitY(height) + 'px';
            dialog.appendChild(body);
            up[number] = {dialog: dialog, body: body, groups: 0};
        },
        item(number, id, kind, text, group, x, y, w, h, tabStop) {
            const d = up[number];
            if (group)
                d.groups += 1;
            let element;
            let place;
            switch (kind) {
            case DEFPUSHBUTTON:
            case PUSHBUTTON:
                element = document.createElement('button');
                element.type = 'button';
                element.textContent = text;
                if (kind === DEFPUSHBUTTON)
                    element.autofocus = true;
                element.addEventListener('click', () => Module._WebHost_ModalItem(id));
                place = element;
                break;
            case GROUPBOX: {
                element = document.createElement('fieldset');
                const legend = document.createElement('legend');
                legend.textContent = text;
                element.appendChild(legend);
                place = element;
                break;
            }
            case AUTORADIOBUTTON: {
                place = document.createElement('label');
                element = document.createElement('input');
                element.type = 'radio';
                element.name = `vorlax-d${number}-g${d.groups}`;
                const span = document.createElement('span');
                span.textContent = text;
                place.append(element, span);
                element.addEventListener('click', () => Module._WebHost_ModalItem(id));
                break;
            }
            case ICON:
                // Its picture comes next (icon below), at the icon's own size.
                element = document.createElement('canvas');
                element.className = 'vorlax-icon';
                element.width = element.height = 32;
                place = element;
                w = h = 0;
                break;
            default:
                element = document.createElement('div');
                element.textContent = text;
                element.style.textAlign = kind === CTEXT ? 'center' : 'left';
                place = element;
            }
            place.classList.add('vorlax-item');
            place.style.left = vorlaxUnitX(x) + 'px';
            place.style.top = vorlaxUnitY(y) + 'px';
            if (w > 0) {
                place.style.width = vorlaxUnitX(w) + 'px';
                place.style.height = vorlaxUnitY(h) + 'px';
            }
            if (!tabStop && element.tabIndex !== undefined && kind !== GROUPBOX)
                element.tabIndex = -1;
            if (id >= 0)
                element.dataset.item = id;
            d.last = element;
            // Group boxes lie beneath the controls they frame.
            if (kind === GROUPBOX)
                d.body.prepend(place);
            else
                d.body.appendChild(place);
        },
        // The picture of the icon added last: `side` x `side` RGBA bytes.
        icon(number, bytes, side) {
            const canvas = up[number] && up[number].last;
            if (!canvas || canvas.tagName !== 'CANVAS')
                return;
            canvas.width = canvas.height = side;
            canvas.getContext('2d').putImageData(new ImageData(new Uint8ClampedArray(bytes.buffer), side, side), 0, 0);
        },
        show(number) {
            up[number].dialog.showModal();
        },
        remove(number) {
            const d = up[number];
            if (!d)
                return;
            if (d.dialog.open)
                d.dialog.close();
            d.dialog.remove();
            delete up[number];
        },
        getText(number, id) {
            const element = control(number, id);
            return element ? textHolder(element).textContent : null;
        },
        setText(number, id, text) {
            const element = control(number, id);
            if (!element)
                return false;
            textHolder(element).textContent = text;
            return true;
        },
        getCheck(number, id) {
            const element = control(number, id);
            return element && element.type === 'radio' && element.checked ? 1 : 0;
        },
        setCheck(number, id, state) {
            const element = control(number, id);
            if (element && element.type === 'radio')
                element.checked = state !== 0;
        },
    };
})();

// Message boxes: text, caption, OK or OK and Cancel; Escape and the close
// button answer with the last button.
Module.vorlaxBoxes = (function () {
    const IDOK = 1, IDCANCEL = 2;
    const up = {};
    return {
        open(number, caption, text, withCancel) {
            const last = withCancel ? IDCANCEL : IDOK;
            // A box of the page's own (number -1) just goes away.
            const answer = (value) => (number < 0 ? this.remove(number) : Module._WebHost_BoxAnswer(number, value));
            const dialog = vorlaxModal('vorlax-box', caption, () => answer(last));
            dialog.addEventListener('cancel', (event) => { event.preventDefault(); answer(last); });
            const message = document.createElement('p');
            message.className = 'vorlax-box-text';
            message.textContent = text;
            const buttons = document.createElement('div');
            buttons.className = 'vorlax-box-buttons';
            const button = (label, value) => {
                const b = document.createElement('button');
                b.type = 'button';
                b.textContent = label;
                b.dataset.answer = value;
                b.addEventListener('click', () => answer(value));
                buttons.appendChild(b);
                return b;
            };
            button('OK', IDOK).autofocus = true;
            if (withCancel)
                button('Cancel', IDCANCEL);
            dialog.append(message, buttons);
            up[number] = dialog;
            dialog.showModal();
        },
        remove(number) {
            if (!up[number])
                return;
            up[number].close();
            up[number].remove();
            delete up[number];
        },
    };
})();

// The speaker through Web Audio: one square-wave oscillator, its gain the
// speaker's gate. The page's sound starts at the first key or click (the
// browser allows it only then); each change is played at its scheduler time,
// a little ahead of the audio clock, so every note keeps its length.
Module.vorlaxAudio = (function () {
    const LEAD_S = 0.05, MOST_AHEAD_S = 0.5, LOUDNESS = 0.08;
    let context = null, oscillator = null, gain = null, offset = null;
    function start() {
        if (context !== null)
            return;
        try {
            context = new (window.AudioContext || window.webkitAudioContext)();
            oscillator = context.createOscillator();
            oscillator.type = 'square';
            gain = context.createGain();
            gain.gain.value = 0;
            oscillator.connect(gain).connect(context.destination);
            oscillator.start();
        } catch (e) {
            context = null;
        }
    }
    function speaker(frequency, atMs) {
        if (Module.vorlaxSpeakerLog)
            Module.vorlaxSpeakerLog.push([frequency, atMs]);
        if (context === null)
            return;
        let at = offset === null ? -1 : atMs / 1000 + offset;
        const now = context.currentTime;
        if (at < now || at > now + MOST_AHEAD_S) {
            offset = now + LEAD_S - atMs / 1000;
            at = now + LEAD_S;
        }
        if (frequency > 0)
            oscillator.frequency.setValueAtTime(frequency, at);
        gain.gain.setValueAtTime(frequency > 0 ? LOUDNESS : 0, at);
    }
    return {start: start, speaker: speaker, state: () => (context ? context.state : 'none')};
})();
Module.vorlaxSpeaker = Module.vorlaxAudio.speaker;

// Recordings, outside the game's menu: "Record" starts the page anew with
// ?record, the recording is offered as a download when the game ends (Game >
// Quit), "Save recording" downloads it as far as it goes while the game goes
// on, and "Replay..." loads a recording file, keeps it in sessionStorage and
// starts the page anew to play it back.
Module.vorlaxRecordings = (function () {
    const KEPT = 'vorlax-replay';
    let replay = null; // the bytes to replay, as a string of one char a byte
    function startMode() {
        try {
            replay = window.sessionStorage.getItem(KEPT);
            if (replay !== null)
                window.sessionStorage.removeItem(KEPT); // a later reload plays again
        } catch (e) {
            replay = null;
        }
        if (replay !== null)
            return 2;
        const query = new URLSearchParams(window.location.search);
        return query.has('record') ? 1 : query.has('help') ? 3 : 0;
    }
    function replayLength() { return replay === null ? 0 : replay.length; }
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
    return {startMode, replayLength, replayCopy, offer, save, wire};
})();

// A browser that refuses storage (private modes, storage switched off) keeps
// no settings or best scores: the game plays on with its defaults, and the
// page says so once, beside the menu bar, rather than a box at every save.
function vorlaxTellIfNoStorage() {
    let usable = false;
    try {
        const storage = window.localStorage;
        const probe = 'VRX/.probe';
        storage.setItem(probe, '1');
        storage.removeItem(probe);
        usable = true;
    } catch (e) {
        usable = false;
    }
    const note = document.getElementById('vorlax-no-storage');
    if (note)
        note.hidden = usable;
}

Module.vorlaxFrames = 0;
Module.postRun = (Module.postRun || []).concat([function () {
    const keyHandler = function (down) {
        return function (event) {
            if (down)
                Module.vorlaxAudio.start();
            // Fullscreen's keys are the page's.
            if (Module.vorlaxFullscreen.key(event, down)) {
                event.preventDefault();
                return;
            }
            // The menu first: Alt+letter, F10, and every key while it is open.
            if (down && Module.vorlaxMenu.key(event)) {
                event.preventDefault();
                return;
            }
            if (!down && Module.vorlaxMenu.isOpen())
                return;
            // A dialog or box has the keyboard; the browser's own shortcuts
            // stay the browser's.
            if (document.querySelector('dialog[open]') || event.ctrlKey || event.metaKey || event.altKey)
                return;
            const key = vorlaxVirtualKey(event);
            if (key === 0)
                return;
            event.preventDefault();
            Module._WebHost_Key(key, down ? 1 : 0);
        };
    };
    window.addEventListener('keydown', keyHandler(true));
    window.addEventListener('keyup', keyHandler(false));
    window.addEventListener('mousedown', function () { Module.vorlaxAudio.start(); }, true);
    window.addEventListener('blur', function () { Module._WebHost_FocusLost(); });
    document.addEventListener('visibilitychange', function () {
        if (document.visibilityState === 'hidden')
            Module._WebHost_FocusLost();
    });
    window.addEventListener('pagehide', function () { Module._WebHost_EndSession(); });
    window.addEventListener('resize', Module.vorlaxFit);
    Module.vorlaxFit();
    Module.vorlaxRecordings.wire();
    Module.vorlaxFullscreen.wire();
    Module.vorlaxPad.wire();
    vorlaxTellIfNoStorage();

    const frame = function () {
        Module.vorlaxPad.poll(performance.now());
        Module._WebHost_Frame(performance.now());
        if (Module.vorlaxFrames > 0 && Module.vorlaxFirstFrameMs === undefined)
            Module.vorlaxFirstFrameMs = performance.now();
        if (Module._WebHost_Ended()) {
            const banner = document.getElementById('vorlax-banner');
            banner.textContent = 'The game has ended. Reload the page to play again.';
            banner.hidden = false;
            return;
        }
        requestAnimationFrame(frame);
    };
    requestAnimationFrame(frame);
}]);
