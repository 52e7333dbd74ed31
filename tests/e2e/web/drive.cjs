// Drives the browser page in Debian's headless Chromium through the DevTools
// protocol (puppeteer-core) for tests/e2e/web/page.sh. Prints one line per
// check, "PASS: ..." or "FAIL: ...", and "MEASURE: ..." lines; saves what it
// saw in OUT_DIR.
//   node drive.cjs PUPPETEER_DIR URL SIM_RGBA OUT_DIR [VORLAX_SIM]
// SIM_RGBA: the simulator's screenshot at 0 ms as raw 8-bit RGBA, 480 x 400.
// VORLAX_SIM verifies a recording made in the page (skipped without it).
'use strict';
const fs = require('fs');
const path = require('path');
const [puppeteerDir, url, simRgbaPath, outDir, simPath] = process.argv.slice(2);
const {execFileSync} = require('child_process');
const puppeteer = require(path.resolve(puppeteerDir, 'node_modules', 'puppeteer-core'));

const WIDTH = 480;
const HEIGHT = 400;
// The cannon's rows on the device (game/geometry.h: y 48..67 up from the bottom).
const CANNON_ROWS = [HEIGHT - 68, HEIGHT - 48];
// Long enough for a loaded machine; every wait ends as soon as its state holds.
const WAIT_MS = 60000;

function pass(label) { console.log('PASS: ' + label); }
function fail(label) { console.log('FAIL: ' + label); }
function check(label, ok) { (ok ? pass : fail)(label); }

// The canvas's pixels as RGBA bytes (base64 over the protocol).
async function canvasPixels(page) {
    const encoded = await page.evaluate(() => {
        const canvas = document.getElementById('vorlax-canvas');
        const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
        let text = '';
        for (let i = 0; i < data.length; i += 0x8000)
            text += String.fromCharCode.apply(null, data.subarray(i, i + 0x8000));
        return [canvas.width, canvas.height, btoa(text)];
    });
    return {width: encoded[0], height: encoded[1], bytes: Buffer.from(encoded[2], 'base64')};
}

// The picture the simulator's `--until 0` ends on, in the page: the start at
// 0 ms, then the SIM_TICKS tick passes its exit hook plays (it waits 100 ms
// for the tone thread), each SIM_TICK_MS apart. The page's clock is the
// driver's until then: held at 0 for the start, then moved to the last of
// those passes, so the picture is taken with no pass after it (later frames
// move the fleet's legs); then it follows real time on from there. Later
// loads in the tab run on the real clock.
const SIM_TICKS = 4;
const SIM_TICK_MS = 20;
async function holdClockAtStart(page) {
    await page.evaluateOnNewDocument(() => {
        // Only the tab's first load of the page (window.name outlives a reload).
        if (location.protocol === 'about:' || window.name === 'vorlax-clock-held')
            return;
        window.name = 'vorlax-clock-held';
        const realNow = performance.now.bind(performance);
        let held = 0;      // the page's clock while the driver holds it, or null
        let behind = 0;    // real time minus the page's, once let go
        performance.now = () => (held !== null ? held : realNow() - behind);
        window.vorlaxClock = {
            set(ms) { held = ms; },
            release() { behind = realNow() - held; held = null; },
        };
        window.Module = {vorlaxOnPresent() {
            if (window.vorlaxFirstPresentMs === undefined)
                window.vorlaxFirstPresentMs = realNow();
        }};
    });
}

// The canvas once the page's clock reached the simulator's last pass, then
// the clock let go.
async function pictureAtSimEnd(page) {
    await page.waitForFunction('window.Module && Module.vorlaxFrames > 0', {timeout: WAIT_MS});
    await page.evaluate(logSleeps);
    const endMs = SIM_TICKS * SIM_TICK_MS;
    await page.evaluate(`vorlaxClock.set(${endMs})`);
    // The tick fiber's sleep after its last pass begins at that ms, inside
    // the frame callback that then draws: once it is seen, the canvas has it.
    await page.waitForFunction(`${tickSleeps}.some((e) => e[2] === ${endMs})`, {timeout: WAIT_MS});
    const picture = await canvasPixels(page);
    const passes = await page.evaluate(`${tickSleeps}.filter((e) => e[2] > 0 && e[2] <= ${endMs}).length`);
    await page.evaluate('vorlaxClock.release()');
    return {picture, passes};
}

async function saveCanvas(page, name) {
    const data = await page.evaluate(() => document.getElementById('vorlax-canvas').toDataURL('image/png'));
    fs.writeFileSync(path.join(outDir, name), Buffer.from(data.split(',')[1], 'base64'));
}

// Rows (from the top) where two RGBA pictures of the same size differ.
function differingRows(a, b, width) {
    const rows = [];
    const rowBytes = width * 4;
    for (let y = 0; y * rowBytes < a.length; ++y) {
        if (!a.subarray(y * rowBytes, (y + 1) * rowBytes).equals(b.subarray(y * rowBytes, (y + 1) * rowBytes)))
            rows.push(y);
    }
    return rows;
}

function ranges(rows) {
    const out = [];
    for (const r of rows) {
        const last = out[out.length - 1];
        if (last && last[1] === r - 1) last[1] = r; else out.push([r, r]);
    }
    return out.map(([a, b]) => (a === b ? `${a}` : `${a}-${b}`)).join(', ');
}

// The leftmost lit column of the cannon's rows in the page, or -1.
const cannonLeftInPage = `(() => {
    const canvas = document.getElementById('vorlax-canvas');
    const d = canvas.getContext('2d').getImageData(0, ${CANNON_ROWS[0]}, canvas.width,
                                                   ${CANNON_ROWS[1] - CANNON_ROWS[0]}).data;
    let left = -1;
    for (let i = 0; i < d.length; i += 4) {
        const x = (i / 4) % canvas.width;
        if ((d[i] | d[i + 1] | d[i + 2]) && (left < 0 || x < left)) left = x;
    }
    return left;
})()`;

const bannerText = 'document.getElementById("vorlax-banner").hidden ? "" : document.getElementById("vorlax-banner").textContent';

// Menu 264 as the desktop shows it: each entry's text with its underlined
// letter, the drop-downs' items in order.
const MENU = [
    {text: 'Game', key: 'G', items: [{text: 'New', key: 'N'}, {text: 'Quit', key: 'Q'}]},
    {text: 'Options', key: 'O', items: []},
    {text: 'Info', key: 'I', items: [{text: 'Best of', key: 'B'}, {text: 'About', key: 'A'}]},
];
const TICK_PERIODS = [30, 20, 10]; // Slow, Normal, Turbo (ms)
// The interval timer's input clock (platform/kob_pit.h): a note is this over its count.
const TIMER_HZ = 1193181;
// How long the tick periods are measured at each speed (the three at once).
const PACING_S = Number(process.env.VORLAX_WEB_PACING_S || 30);

// The menu bar as the page built it, in MENU's shape.
const menuInPage = `Array.from(document.querySelectorAll('#vorlax-menubar > .vorlax-menuentry')).map((e) => ({
    text: e.querySelector('.vorlax-menutop').textContent,
    key: (e.querySelector('.vorlax-menutop u') || {}).textContent || '',
    items: Array.from(e.querySelectorAll('.vorlax-menuitem')).map((i) => ({
        text: i.textContent, key: (i.querySelector('u') || {}).textContent || ''})),
}))`;

// Every sleep of every fiber from now on, with the page's real time, for
// the tick figures (the host's hook in hosts/web/threads.cpp).
const logSleeps = `(() => {
    Module.vorlaxSleepLog = {};
    Module.vorlaxOnSleep = (order, ms, now) =>
        (Module.vorlaxSleepLog[order] = Module.vorlaxSleepLog[order] || []).push([performance.now(), ms, now]);
})()`;
// The tick fiber's sleeps: the fiber with the most sleeps of a tick's length.
const tickSleeps = `(() => {
    let best = [];
    for (const entries of Object.values(Module.vorlaxSleepLog || {})) {
        const ticks = entries.filter((e) => [10, 20, 30].includes(e[1]));
        if (ticks.length > best.length) best = ticks;
    }
    return best;
})()`;

function percentile(sorted, p) {
    return sorted.length ? sorted[Math.min(sorted.length - 1, Math.floor(p * sorted.length))] : NaN;
}

// Icon 264's art (resources/art/icon264.txt) as opaque RGBA bytes, rows from the top.
function readIconArt() {
    const lines = fs.readFileSync(path.resolve(__dirname, '../../../resources/art/icon264.txt'), 'utf8').split('\n');
    const colours = {};
    let width = 0, height = 0;
    const rows = [];
    let part = '';
    for (const line of lines) {
        if (line.startsWith('#') || line.trim() === '')
            continue;
        const words = line.trim().split(/\s+/);
        if (part === 'picture') {
            rows.push(line.trimEnd());
        } else if (words[0] === 'size') {
            [width, height] = [Number(words[1]), Number(words[2])];
        } else if (words[0] === 'colours' || words[0] === 'picture') {
            part = words[0];
        } else if (part === 'colours' && words[1] === '=') {
            colours[words[0]] = words.slice(2, 5).map(Number);
        }
    }
    const bytes = Buffer.alloc(width * height * 4);
    for (let y = 0; y < height; ++y)
        for (let x = 0; x < width; ++x)
            bytes.set([...colours[rows[y][x]], 255], (y * width + x) * 4);
    return {width, height, bytes};
}

// Lit pixels of a picture inside [x0, x1) x [y0, y1).
function litIn(picture, x0, x1, y0, y1) {
    let lit = 0;
    for (let y = y0; y < y1; ++y)
        for (let x = x0; x < x1; ++x) {
            const i = (y * picture.width + x) * 4;
            if (picture.bytes[i] | picture.bytes[i + 1] | picture.bytes[i + 2]) ++lit;
        }
    return lit;
}

// The lit columns of the cannon's rows: [left, right], or [-1, -1].
function cannonColumns(picture) {
    let left = -1, right = -1;
    for (let y = CANNON_ROWS[0]; y < CANNON_ROWS[1]; ++y)
        for (let x = 0; x < picture.width; ++x) {
            const i = (y * picture.width + x) * 4;
            if (picture.bytes[i] | picture.bytes[i + 1] | picture.bytes[i + 2]) {
                if (left < 0 || x < left) left = x;
                if (x > right) right = x;
            }
        }
    return [left, right];
}

async function waitOr(page, expression) {
    try {
        await page.waitForFunction(expression, {timeout: WAIT_MS});
        return true;
    } catch (e) {
        return false;
    }
}


// Lit pixels inside the given canvas rectangle, counted in the page.
const litInPage = (x, y, w, h) => `(() => {
    const d = document.getElementById('vorlax-canvas').getContext('2d').getImageData(${x}, ${y}, ${w}, ${h}).data;
    let lit = 0;
    for (let i = 0; i < d.length; i += 4) if (d[i] | d[i + 1] | d[i + 2]) ++lit;
    return lit;
})()`;

// The layout the fullscreen toggle must give back.
const layoutInPage = `(() => {
    const stage = document.getElementById('vorlax-stage').getBoundingClientRect();
    const canvas = document.getElementById('vorlax-canvas');
    return JSON.stringify({stage: [stage.left, stage.top, stage.width, stage.height],
                           canvas: [canvas.style.width, canvas.style.height], scale: Module.vorlaxScale});
})()`;

// The largest whole factor of device pixels for the stage as it is now.
const wholeFactorInPage = `(() => {
    const stage = document.getElementById('vorlax-stage');
    const ratio = window.devicePixelRatio || 1;
    return Math.max(1, Math.floor(Math.min(stage.clientWidth * ratio / ${WIDTH}, stage.clientHeight * ratio / ${HEIGHT})));
})()`;

// The Fullscreen button and Alt+Enter (the page's own, the game never sees
// them), then a scripted pad behind navigator.getGamepads: a "standard" pad
// whose buttons and stick the driver sets between frames.
async function checkFullscreenAndPad(browser) {
    const context = await browser.createBrowserContext();
    const page = await context.newPage();
    // A screen where the window beneath the menu bar fits a factor of 1 and
    // the whole screen one of 2.
    await page.setViewport({width: 1000, height: 820});
    const errors = [];
    page.on('pageerror', (e) => errors.push(e.message));
    await page.evaluateOnNewDocument(() => {
        const buttons = Array.from({length: 17}, () => ({pressed: false, touched: false, value: 0}));
        window.vorlaxTestPad = {id: 'scripted pad', index: 0, connected: true, mapping: 'standard',
                                timestamp: 0, axes: [0, 0, 0, 0], buttons};
        window.vorlaxTestPadPlugged = true;
        Object.defineProperty(Navigator.prototype, 'getGamepads', {
            configurable: true,
            value: () => [window.vorlaxTestPadPlugged ? window.vorlaxTestPad : null, null, null, null],
        });
    });
    await page.goto(url, {waitUntil: 'load'});
    await page.bringToFront();
    await page.waitForFunction('window.Module && Module.vorlaxFrames > 0', {timeout: WAIT_MS});
    await page.waitForFunction(`${cannonLeftInPage} >= 0`, {timeout: WAIT_MS});
    // The scripted pad plugged in, as the browser tells of a real one.
    await page.evaluate(() => window.dispatchEvent(new Event('gamepadconnected')));

    // Fullscreen: the button, a user gesture, puts the stage alone on the
    // screen at the largest whole factor; leaving gives the layout back.
    const windowed = await page.evaluate(layoutInPage);
    await page.click('#vorlax-fullscreen');
    const entered = await waitOr(page, `document.fullscreenElement === document.getElementById('vorlax-stage') &&
        document.getElementById('vorlax-stage').clientWidth === window.innerWidth &&
        document.getElementById('vorlax-stage').clientHeight === window.innerHeight &&
        Module.vorlaxScale === ${wholeFactorInPage}`);
    const full = await page.evaluate(() => ({
        // Headless, the fullscreen window is the screen (screen.* keeps its default).
        screen: [window.innerWidth, window.innerHeight], ratio: window.devicePixelRatio, scale: Module.vorlaxScale,
        canvas: [document.getElementById('vorlax-canvas').style.width, document.getElementById('vorlax-canvas').style.height],
        rendering: getComputedStyle(document.getElementById('vorlax-canvas')).imageRendering,
        background: getComputedStyle(document.getElementById('vorlax-stage')).backgroundColor,
    }));
    const expectedScale = Math.max(1, Math.floor(Math.min(full.screen[0] * full.ratio / WIDTH, full.screen[1] * full.ratio / HEIGHT)));
    await page.screenshot({path: path.join(outDir, 'page-fullscreen.png')});
    check(`the Fullscreen button fills the screen ${full.screen.join('x')} at the largest whole factor ${expectedScale} ` +
          `(windowed ${JSON.parse(windowed).scale}) ` +
          `(canvas ${full.canvas.join(' x ')}, factor ${full.scale}, ${full.rendering}, on ${full.background})`,
          entered && full.scale === expectedScale &&
          full.canvas[0] === `${WIDTH * expectedScale / full.ratio}px` && full.rendering === 'pixelated' &&
          full.background === 'rgb(0, 0, 0)');
    await page.evaluate(() => document.exitFullscreen());
    const left = await waitOr(page, `document.fullscreenElement === null && (${layoutInPage}) === ${JSON.stringify(windowed)}`);
    check(`leaving fullscreen gives the window's layout back (${await page.evaluate(layoutInPage)})`, left);
    // Alt+Enter enters and leaves as well, and never reaches the game: no
    // keys were held after it (a direction key would start the play).
    await page.keyboard.down('Alt');
    await page.keyboard.press('Enter');
    await page.keyboard.up('Alt');
    const keyEntered = await waitOr(page, 'document.fullscreenElement !== null');
    await page.keyboard.down('Alt');
    await page.keyboard.press('Enter');
    await page.keyboard.up('Alt');
    const keyLeft = await waitOr(page, `document.fullscreenElement === null && (${layoutInPage}) === ${JSON.stringify(windowed)}`);
    check('Alt+Enter enters fullscreen and leaves it', keyEntered && keyLeft);

    const setPad = (change) => page.evaluate(change);
    const press = (button, down) => setPad(`window.vorlaxTestPad.buttons[${button}] = {pressed: ${down}, touched: ${down}, value: ${down ? 1 : 0}}`);
    // Held d-pad right moves the cannon right, as the held key does.
    const start = await page.evaluate(cannonLeftInPage);
    await press(15, true);
    const movedRight = await waitOr(page, `${cannonLeftInPage} >= ${start + 16}`);
    await press(15, false);
    const released = await waitOr(page, 'Module.vorlaxPad.held().direction === 0');
    const atRight = await page.evaluate(cannonLeftInPage);
    await saveCanvas(page, 'pad-right.png');
    check(`holding the pad's d-pad right moves the cannon (left edge ${start} -> ${atRight})`, movedRight && released);
    // The stick past its dead zone moves it left.
    await setPad('window.vorlaxTestPad.axes[0] = -0.8');
    const movedLeft = await waitOr(page, `${cannonLeftInPage} <= ${atRight - 16}`);
    await setPad('window.vorlaxTestPad.axes[0] = 0');
    const stickFree = await waitOr(page, 'Module.vorlaxPad.held().direction === 0');
    check(`the left stick moves the cannon left (left edge ${atRight} -> ${await page.evaluate(cannonLeftInPage)})`,
          movedLeft && stickFree);
    // A fires: a shot's pixels above the cannon.
    {
        const [l, r] = cannonColumns(await canvasPixels(page));
        const above = [l, CANNON_ROWS[0] - 60, r + 1 - l, 60];
        const before = await page.evaluate(litInPage(...above));
        await press(0, true);
        const shot = await waitOr(page, `${litInPage(...above)} > ${before}`);
        await press(0, false);
        const stopped = await waitOr(page, '!Module.vorlaxPad.held().firing');
        await saveCanvas(page, 'pad-fire.png');
        check(`the pad's A fires (lit pixels above the cannon ${before} -> more)`, shot && stopped && l >= 0);
    }
    // Start pauses, and Start again plays on.
    await press(9, true);
    const padPaused = await waitOr(page, `(${bannerText}).startsWith('Paused')`);
    await press(9, false);
    await waitOr(page, '!Module.vorlaxPad.held().start');
    await press(9, true);
    const padPlaying = await waitOr(page, `(${bannerText}) === ''`);
    await press(9, false);
    await waitOr(page, '!Module.vorlaxPad.held().start');
    check('the pad\'s Start pauses and Start again plays on', padPaused && padPlaying);
    // Unplugged while holding right: the pad lets go, the cannon stops.
    const before = await page.evaluate(cannonLeftInPage);
    await press(15, true);
    const moving = await waitOr(page, `${cannonLeftInPage} >= ${before + 8}`);
    await setPad('window.vorlaxTestPadPlugged = false');
    const letGo = await waitOr(page, 'Module.vorlaxPad.held().direction === 0');
    // Give the release a few frames to reach the game, then the cannon stays.
    let frames = await page.evaluate('Module.vorlaxFrames');
    await page.waitForFunction(`Module.vorlaxFrames >= ${frames + 10}`, {timeout: WAIT_MS});
    const stoppedAt = await page.evaluate(cannonLeftInPage);
    frames = await page.evaluate('Module.vorlaxFrames');
    await page.waitForFunction(`Module.vorlaxFrames >= ${frames + 30}`, {timeout: WAIT_MS});
    const laterAt = await page.evaluate(cannonLeftInPage);
    check(`unplugging the pad while it holds right stops the cannon (${before} -> ${stoppedAt}, then ${laterAt})`,
          moving && letGo && laterAt === stoppedAt);
    check(`no script error with fullscreen or the pad${errors.length ? ': ' + errors.join('; ') : ''}`, errors.length === 0);
    await context.close();
}

// Each way the start can fail, in a context of its own: the page says what
// went wrong and what to do, and hides the buttons that cannot work.
const START_FAILURES = [
    {name: 'file', says: ['opened from a file', 'tools/web.sh', 'static server']},
    {name: 'no-webassembly', gone: 'WebAssembly', says: ['cannot run WebAssembly', 'browser that runs WebAssembly']},
    {name: 'wasm-missing', answer: {file: /vorlax[^/]*\.wasm$/, status: 404}, says: ['.wasm is not on the server', '404', 'whole folder']},
    {name: 'wasm-corrupt', answer: {file: /vorlax[^/]*\.wasm$/, status: 200, body: 'this is not a program'},
     says: ['.wasm is damaged', '21 bytes', 'same build']},
    {name: 'script-missing', answer: {file: /vorlax[^/]*\.js$/, status: 404}, says: ['.js did not load', 'whole folder']},
];
const failureInPage = `(() => {
    const box = document.getElementById('vorlax-failure');
    if (!box || box.hidden)
        return null;
    const shown = (id) => { const e = document.getElementById(id); return e !== null && !e.hidden && e.offsetParent !== null; };
    return {kind: Module.vorlaxStartFailure, text: box.innerText,
            buttons: ['vorlax-record', 'vorlax-replay', 'vorlax-fullscreen', 'vorlax-recording-save'].filter(shown)};
})()`;
async function checkStartFailures(browser) {
    const pageDir = process.env.VORLAX_WEB_PAGE_DIR;
    for (const failure of START_FAILURES) {
        const context = await browser.createBrowserContext();
        const page = await context.newPage();
        await page.setViewport({width: 1000, height: 840});
        if (failure.gone)
            await page.evaluateOnNewDocument((name) => { delete window[name]; }, failure.gone);
        if (failure.answer) {
            await page.setRequestInterception(true);
            page.on('request', (request) => {
                if (failure.answer.file.test(new URL(request.url()).pathname))
                    request.respond({status: failure.answer.status, contentType: 'application/octet-stream',
                                     body: failure.answer.body || ''});
                else
                    request.continue();
            });
        }
        const target = failure.name === 'file' ? 'file://' + path.resolve(pageDir, 'vorlax.html') : url;
        await page.goto(target, {waitUntil: 'load'});
        const told = await waitOr(page, `${failureInPage} !== null`);
        const shown = told ? await page.evaluate(failureInPage) : null;
        const shot = `page-fail-${failure.name}.png`;
        await page.screenshot({path: path.join(outDir, shot)});
        check(`a start that fails (${failure.name}) says why and what to do, the buttons hidden ` +
              `(${shown ? JSON.stringify(shown) : 'nothing shown'}; ${shot})`,
              shown !== null && shown.kind === failure.name && shown.text.startsWith('Vorlax cannot start') &&
              failure.says.every((w) => shown.text.includes(w)) && shown.buttons.length === 0);
        await context.close();
    }
}

// A script error while playing (a drawing that throws, planted) stops the
// game with a box: the frame callback is not called again.
async function checkStopOnScriptError(browser) {
    const context = await browser.createBrowserContext();
    const page = await context.newPage();
    await page.setViewport({width: 1000, height: 840});
    await page.evaluateOnNewDocument(() => {
        const put = CanvasRenderingContext2D.prototype.putImageData;
        CanvasRenderingContext2D.prototype.putImageData = function (...args) {
            if (window.vorlaxPlantedFault && this.canvas.id === 'vorlax-canvas')
                throw new Error('planted drawing fault');
            return put.apply(this, args);
        };
    });
    await page.goto(url, {waitUntil: 'load'});
    await page.waitForFunction('window.Module && Module.vorlaxFrames > 0', {timeout: WAIT_MS});
    await page.keyboard.down('ArrowRight');
    await page.evaluate('window.vorlaxPlantedFault = true');
    const stopped = await waitOr(page, `document.querySelector('dialog.vorlax-box[open]') !== null && Module.vorlaxStopped !== undefined`);
    await page.keyboard.up('ArrowRight');
    const text = await page.evaluate(() => {
        const box = document.querySelector('dialog.vorlax-box[open] .vorlax-box-text');
        return box ? box.textContent : '';
    });
    // The page's own frames go on; the game's are never asked for again.
    const calls = await page.evaluate(() => {
        window.vorlaxFrameCalls = 0;
        const frame = Module._WebHost_Frame;
        Module._WebHost_Frame = (...args) => { ++window.vorlaxFrameCalls; return frame(...args); };
        return new Promise((resolve) => {
            let left = 30;
            const tick = () => (--left > 0 ? requestAnimationFrame(tick) : resolve(window.vorlaxFrameCalls));
            requestAnimationFrame(tick);
        });
    });
    const banner = await page.evaluate(bannerText);
    await page.screenshot({path: path.join(outDir, 'page-fail-script-error.png')});
    check(`a script error while playing stops the game with a box ("${text}"; banner "${banner}"; ` +
          `${calls} frames of the game after it)`,
          stopped && text.startsWith('The game stopped') && text.includes('planted drawing fault') && calls === 0 &&
          banner.includes('stopped'));
    await context.close();
}

// Tick periods at each speed in pages of their own, side by side: the real
// time between the tick fiber's passes (performance.now at each sleep)
// against the nominal period, printed. The game's own pauses (a pass that
// sleeps 100 ms more after it) are no tick periods and are left out. The
// check is on the clock itself: over the whole span the scheduler's clock
// moves with real time, but for what the 250 ms limit held (a page with no
// frame for that long), within 1 % or the longest frame (the lag of a pass
// behind its time is under one frame).
async function measurePacing(browser) {
    const pages = [];
    for (let speed = 0; speed < TICK_PERIODS.length; ++speed) {
        const context = await browser.createBrowserContext();
        const page = await context.newPage();
        await page.evaluateOnNewDocument((value) => {
            localStorage.setItem('VRX/SPEED', value + '\u0000');
            localStorage.setItem('VRX/PauseOnFocusLoss', '0\u0000');
        }, String(speed));
        pages.push({context, page, speed});
    }
    const watchClock = `(() => {
        Module.vorlaxClockHeldMs = 0;
        Module.vorlaxOnClockHeld = (ms) => { Module.vorlaxClockHeldMs += ms; };
        Module.vorlaxLongestFrameMs = 0;
        let last = performance.now();
        const frame = () => {
            const now = performance.now();
            Module.vorlaxLongestFrameMs = Math.max(Module.vorlaxLongestFrameMs, now - last);
            last = now;
            requestAnimationFrame(frame);
        };
        requestAnimationFrame(frame);
    })()`;
    await Promise.all(pages.map(async ({page}) => {
        await page.goto(url, {waitUntil: 'load'});
        await page.waitForFunction('window.Module && Module.vorlaxFrames > 0', {timeout: WAIT_MS});
        await page.evaluate(watchClock);
        await page.evaluate(logSleeps);
        // Long enough on the scheduler's clock, so 1 % of it is more than a frame.
        await page.waitForFunction(`(() => { const t = ${tickSleeps}; return t.length > 1 && t[t.length - 1][2] - t[0][2] >= ${PACING_S * 1000}; })()`,
                                   {timeout: PACING_S * 2000 + WAIT_MS, polling: 200});
    }));
    for (const {context, page, speed} of pages) {
        const ticks = await page.evaluate(tickSleeps);
        const held = await page.evaluate('Module.vorlaxClockHeldMs');
        const longestFrame = await page.evaluate('Module.vorlaxLongestFrameMs');
        const nominal = TICK_PERIODS[speed];
        const real = [];
        let pauses = 0;
        for (let i = 1; i < ticks.length; ++i) {
            if (ticks[i][2] - ticks[i - 1][2] === nominal)
                real.push(ticks[i][0] - ticks[i - 1][0]);
            else
                ++pauses;
        }
        const mean = real.reduce((a, b) => a + b, 0) / real.length;
        real.sort((a, b) => a - b);
        const span = ticks[ticks.length - 1][0] - ticks[0][0];
        const clockSpan = ticks[ticks.length - 1][2] - ticks[0][2];
        const drift = span - held - clockSpan;
        console.log(`MEASURE: speed ${speed} (nominal ${nominal} ms), ${ticks.length} passes over ${(span / 1000).toFixed(1)} s ` +
                    `(${pauses} of them followed by the game's pause): ` +
                    `real period median ${percentile(real, 0.5).toFixed(1)} ms, p99 ${percentile(real, 0.99).toFixed(1)} ms, ` +
                    `mean ${mean.toFixed(2)} ms; the clock ${clockSpan} ms against ${span.toFixed(0)} ms real ` +
                    `(${held} ms held, longest frame ${longestFrame.toFixed(0)} ms)`);
        check(`at speed ${speed} the page's clock follows real time: ${drift.toFixed(1)} ms off over ${clockSpan} ms ` +
              `(${(100 * drift / clockSpan).toFixed(2)} %)`,
              Math.abs(drift) <= Math.max(clockSpan / 100, longestFrame + 1));
        await context.close();
    }
}

// Where downloads go (page.sh's work directory, which it removes), and the
// directories made there, removed at the end.
const downloadsBase = process.env.VORLAX_WEB_DOWNLOADS || outDir;
const downloadDirs = [];

// The first completed download in `dir` whose name passes `wanted`, polled
// as long as any wait; null when none came.
async function downloaded(dir, wanted) {
    for (const end = Date.now() + WAIT_MS; Date.now() < end;) {
        const done = fs.readdirSync(dir).filter((n) => !n.endsWith('.crdownload') && wanted(n));
        if (done.length)
            return path.join(dir, done[0]);
        await new Promise((r) => setTimeout(r, 20));
    }
    return null;
}

// vorlax-sim --replay FILE: its exit status and what it said.
function replayIn(file) {
    try {
        return {status: 0, text: execFileSync(simPath, ['--replay', file], {encoding: 'utf8'})};
    } catch (e) {
        return {status: e.status, text: (e.stdout || '') + (e.stderr || '')};
    }
}

async function main() {
    fs.mkdirSync(outDir, {recursive: true});
    fs.mkdirSync(downloadsBase, {recursive: true});
    const browser = await puppeteer.launch({
        executablePath: '/usr/bin/chromium',
        headless: true,
        // The sandbox cannot run as root. Without the scheduler's deferral
        // of a page's timers after an input until its next frame: on the
        // virtual clock the touch game holds, frames come only with real
        // time, and a touch would hold the page's ticks back for a while
        // (touch_wave.cjs).
        args: [...(process.getuid && process.getuid() === 0 ? ['--no-sandbox'] : []), '--headless=new',
               '--disable-component-update', '--disable-features=DeferRendererTasksAfterInput'],
    });
    try {
        const page = await browser.newPage();
        await page.setViewport({width: 1000, height: 840});
        const errors = [];
        page.on('pageerror', (e) => errors.push(e.message));
        page.on('dialog', (d) => { errors.push('dialog: ' + d.message()); d.dismiss(); });

        // (a) the page's start is the simulator's picture at `--until 0`.
        await holdClockAtStart(page);
        await page.goto(url, {waitUntil: 'load'});
        const {picture: first, passes: firstPasses} = await pictureAtSimEnd(page);
        const firstFrameMs = await page.evaluate('window.vorlaxFirstPresentMs');
        await saveCanvas(page, 'first-frame.png');
        await page.screenshot({path: path.join(outDir, 'page-start.png')});
        console.log(`MEASURE: navigation to first frame ${Math.round(firstFrameMs)} ms`);
        const sim = fs.readFileSync(simRgbaPath);
        if (first.width !== WIDTH || first.height !== HEIGHT) {
            fail(`the canvas is ${first.width} x ${first.height}, not ${WIDTH} x ${HEIGHT}`);
        } else {
            const rows = differingRows(first.bytes, sim, WIDTH);
            check(rows.length === 0 ? `the page's start (0 ms and the ${firstPasses} passes to ${SIM_TICKS * SIM_TICK_MS} ms) equals vorlax-sim --until 0 pixel for pixel`
                                    : `the page's start differs from vorlax-sim --until 0 in rows ${ranges(rows)} (${firstPasses} passes)`,
                  rows.length === 0 && firstPasses === SIM_TICKS);
        }
        check(`the title is the game's ("${await page.title()}")`, (await page.title()).startsWith('Vorlax'));
        const openAtStart = await page.evaluate(() => document.querySelectorAll('dialog[open]').length);
        check(`the page starts with no message box or dialog up (${openAtStart} open)`, openAtStart === 0);
        const menu = await page.evaluate(menuInPage);
        check(`the menu bar has menu 264's texts and underlined letters (${JSON.stringify(menu)})`,
              JSON.stringify(menu) === JSON.stringify(MENU));

        // (b) holding Right moves the cannon to the right.
        await page.waitForFunction(`${cannonLeftInPage} >= 0`, {timeout: WAIT_MS});
        const leftBefore = await page.evaluate(cannonLeftInPage);
        await page.keyboard.down('ArrowRight');
        let moved = true;
        try {
            await page.waitForFunction(`${cannonLeftInPage} >= ${leftBefore + 16}`, {timeout: WAIT_MS});
        } catch (e) {
            moved = false;
        }
        await page.keyboard.up('ArrowRight');
        const leftAfter = await page.evaluate(cannonLeftInPage);
        const after = await canvasPixels(page);
        await saveCanvas(page, 'after-right.png');
        const cannonRows = differingRows(first.bytes, after.bytes, WIDTH)
            .filter((y) => y >= CANNON_ROWS[0] && y < CANNON_ROWS[1]);
        check(`holding Right moves the cannon (its left edge ${leftBefore} -> ${leftAfter}; rows ${ranges(cannonRows)} changed)`,
              moved && cannonRows.length > 0);


        // Space fires: the shot's pixels appear above the cannon.
        {
            const before = await canvasPixels(page);
            const [left, right] = cannonColumns(before);
            const above = [CANNON_ROWS[0] - 60, CANNON_ROWS[0]];
            const litBefore = litIn(before, left, right + 1, above[0], above[1]);
            await page.keyboard.down('Space');
            const shot = await waitOr(page, `(() => {
                const d = document.getElementById('vorlax-canvas').getContext('2d')
                    .getImageData(${left}, ${above[0]}, ${right + 1 - left}, ${above[1] - above[0]}).data;
                let lit = 0;
                for (let i = 0; i < d.length; i += 4) if (d[i] | d[i + 1] | d[i + 2]) ++lit;
                return lit > ${litBefore};
            })()`);
            await page.keyboard.up('Space');
            await saveCanvas(page, 'after-space.png');
            const litAfter = litIn(await canvasPixels(page), left, right + 1, above[0], above[1]);
            check(`Space fires: lit pixels above the cannon (columns ${left}-${right}, rows ${above[0]}-${above[1] - 1}) ${litBefore} -> ${litAfter}`,
                  shot && left >= 0);
        }

        // Alt+G opens the Game menu, which takes the keyboard: the game pauses.
        await page.keyboard.down('Alt');
        await page.keyboard.press('KeyG');
        await page.keyboard.up('Alt');
        const menuOpened = await waitOr(page, `document.querySelector('.vorlax-open .vorlax-popup') !== null`);
        const menuPaused = await waitOr(page, `(${bannerText}).startsWith('Paused')`);
        await page.screenshot({path: path.join(outDir, 'page-menu-open.png')});
        check(`Alt+G opens the Game menu and the game pauses (banner "${await page.evaluate(bannerText)}")`,
              menuOpened && menuPaused);
        await page.keyboard.press('Escape');
        const menuClosed = await waitOr(page, `document.querySelector('.vorlax-open') === null`);
        await page.keyboard.press('KeyP');
        const playing = await waitOr(page, `(${bannerText}) === ''`);
        check('Escape closes the menu and P plays on', menuClosed && playing);

        // Options through the menu bar and the dialog: Normal and Sound Off
        // checked as the game has them, Turbo, Sound On and OK make the ticks
        // shorter.
        await page.evaluate(logSleeps);
        await page.waitForFunction(`${tickSleeps}.length >= 20`, {timeout: WAIT_MS});
        const normalLength = await page.evaluate(`${tickSleeps}.slice(-1)[0][1]`);
        await page.click('#vorlax-menubar .vorlax-menuentry:nth-child(2) .vorlax-menutop');
        const dialogUp = await waitOr(page, `document.querySelector('dialog.vorlax-game-dialog[open]') !== null`);
        const dialog = dialogUp ? await page.evaluate(() => {
            const d = document.querySelector('dialog.vorlax-game-dialog[open]');
            const radios = Array.from(d.querySelectorAll('input[type=radio]'));
            return {
                title: d.querySelector('.vorlax-dialog-title span').textContent,
                groups: Array.from(d.querySelectorAll('legend')).map((l) => l.textContent),
                radios: radios.map((r) => `${r.dataset.item}:${r.parentNode.textContent}${r.checked ? '*' : ''}:${r.name}`),
                buttons: Array.from(d.querySelectorAll('.vorlax-dialog-body button')).map((b) => `${b.dataset.item}:${b.textContent}`),
            };
        }) : null;
        await page.screenshot({path: path.join(outDir, 'page-options-dialog.png')});
        const expected = {
            title: 'Options', groups: ['Sound', 'Speed'],
            radios: ['106:Slow:vorlax-d0-g2', '107:Normal*:vorlax-d0-g2', '108:Turbo:vorlax-d0-g2',
                     '275:Sound Off*:vorlax-d0-g3', '276:Sound On:vorlax-d0-g3'],
            buttons: ['301:OK'],
        };
        check(`Options opens from the menu bar as dialog 340 (${JSON.stringify(dialog)})`,
              JSON.stringify(dialog) === JSON.stringify(expected));
        if (dialogUp) {
            await page.click('dialog[open] input[data-item="108"]');
            await page.click('dialog[open] input[data-item="276"]');
            await page.click('dialog[open] button[data-item="301"]');
        }
        const dialogGone = await waitOr(page, `document.querySelector('dialog[open]') === null`);
        const turbo = await waitOr(page, `${tickSleeps}.slice(-1)[0][1] === 10`);
        check(`Turbo and OK close the dialog and the tick's sleep goes ${normalLength} -> ${await page.evaluate(`${tickSleeps}.slice(-1)[0][1]`)} ms`,
              dialogGone && turbo && normalLength === 20);
        // The dialog took the keyboard: the game is paused until P.
        const pausedByDialog = await page.evaluate(bannerText);
        check(`the dialog paused the game (banner "${pausedByDialog}")`, pausedByDialog.startsWith('Paused'));
        await page.keyboard.press('KeyP');
        await waitOr(page, `(${bannerText}) === ''`);

        // Info > About and Info > Best of: each a dialog with its texts, ended by OK;
        // About shows icon 264 as its art has it, pixel for pixel.
        const iconArt = readIconArt();
        for (const [key, title, texts] of [['KeyA', 'About Vorlax', ['Vorlax 2.0 for Windows 32 bits', 'by the Vorlax team']],
                                           ['KeyB', 'Best score', ['Score', 'Level', '0000000', '000']]]) {
            await page.keyboard.down('Alt');
            await page.keyboard.press('KeyI');
            await page.keyboard.up('Alt');
            await page.keyboard.press(key);
            const up = await waitOr(page, `document.querySelector('dialog.vorlax-game-dialog[open]') !== null`);
            const shown = up ? await page.evaluate(() => document.querySelector('dialog[open]').innerText) : '';
            await page.screenshot({path: path.join(outDir, `page-dialog-${key.slice(3)}.png`)});
            if (key === 'KeyA') {
                const icon = up ? await page.evaluate(() => {
                    const c = document.querySelector('dialog[open] canvas.vorlax-icon');
                    if (!c)
                        return null;
                    const box = c.getBoundingClientRect();
                    return {width: c.width, height: c.height, shown: [box.width, box.height],
                            bytes: Array.from(c.getContext('2d').getImageData(0, 0, c.width, c.height).data)};
                }) : null;
                const wrong = [];
                if (icon && icon.width === iconArt.width && icon.height === iconArt.height)
                    for (let i = 0; i < iconArt.bytes.length; i += 4)
                        if (iconArt.bytes.subarray(i, i + 4).some((b, k) => b !== icon.bytes[i + k]))
                            wrong.push(i / 4);
                check(`the About box shows icon 264 as its art has it (${icon ? `${icon.width} x ${icon.height}, shown ${icon.shown.join(' x ')}` : 'no icon'}; ` +
                      `${wrong.length} pixels differ${wrong.length ? `, the first at x ${wrong[0] % iconArt.width} y ${Math.floor(wrong[0] / iconArt.width)}` : ''})`,
                      icon !== null && icon.width === iconArt.width && icon.height === iconArt.height &&
                      icon.shown[0] === iconArt.width && wrong.length === 0);
            }
            if (up)
                await page.click('dialog[open] button[data-item="301"]');
            const ended = await waitOr(page, `document.querySelector('dialog[open]') === null`);
            check(`Info > ${title} shows ${JSON.stringify(texts)} and OK ends it`,
                  up && ended && shown.startsWith(title) && texts.every((t) => shown.includes(t)));
        }
        await page.keyboard.press('KeyP');
        await waitOr(page, `(${bannerText}) === ''`);

        // The page losing the keyboard pauses the game (the stored default).
        await page.evaluate(() => window.dispatchEvent(new Event('blur')));
        let paused = true;
        try {
            await page.waitForFunction(`(${bannerText}).startsWith('Paused')`, {timeout: WAIT_MS});
        } catch (e) {
            paused = false;
        }
        await page.screenshot({path: path.join(outDir, 'page-paused.png')});
        check(`losing the keyboard pauses the game (banner "${await page.evaluate(bannerText)}")`, paused);

        // (c) localStorage across a reload: the exit hook's values written as
        // the page goes, and one the game reads at its start kept.
        await page.evaluate(() => localStorage.setItem('VRX/PauseOnFocusLoss', '0\u0000'));
        await page.reload({waitUntil: 'load'});
        await page.waitForFunction('window.Module && Module.vorlaxFrames > 0', {timeout: WAIT_MS});
        const stored = await page.evaluate(() => {
            const items = {};
            for (let i = 0; i < localStorage.length; ++i)
                items[localStorage.key(i)] = localStorage.getItem(localStorage.key(i));
            return items;
        });
        const shown = Object.keys(stored).sort().map((k) => `${k}=${JSON.stringify(stored[k])}`).join(' ');
        console.log('MEASURE: localStorage after the reload: ' + shown);
        check('the speed written as the page went is in localStorage after the reload, terminated',
              typeof stored['VRX/SPEED'] === 'string' && stored['VRX/SPEED'].endsWith('\u0000'));
        check('a value stored before the reload is kept', stored['VRX/PauseOnFocusLoss'] === '0\u0000');
        check(`the Turbo speed chosen in Options is kept: VRX/SPEED ${JSON.stringify(stored['VRX/SPEED'])}`,
              stored['VRX/SPEED'] === '2\u0000');
        // Sound On was kept too: a shot sounds through the speaker path, and
        // the key that fired it let the page's audio start.
        await page.evaluate('Module.vorlaxSpeakerLog = []');
        await page.keyboard.press('Space');
        // The shot's three tones: at least three counts told.
        const sounded = await waitOr(page, `new Set(Module.vorlaxSpeakerLog.filter((e) => e[0] > 0).map((e) => e[0])).size >= 3 &&
                                            Module.vorlaxSpeakerLog.some((e, i) => i > 0 && e[0] === 0)`);
        const notes = await page.evaluate('Module.vorlaxSpeakerLog');
        const audioState = await page.evaluate('Module.vorlaxAudio.state()');
        console.log(`MEASURE: speaker after Space: ${notes.slice(0, 12).map((e) => `${Math.round(e[0])} Hz @${e[1]} ms`).join(', ')}; audio ${audioState}`);
        check(`with Sound On (VRX/SOUND ${JSON.stringify(stored['VRX/SOUND'])}) a shot sounds on the speaker path and Web Audio runs (${audioState})`,
              stored['VRX/SOUND'] === '1\u0000' && sounded && audioState === 'running');
        // The count goes to the timer low byte first: a note told between the
        // two bytes has the new count's low byte under the old one's high byte.
        {
            const counts = notes.filter((e) => e[0] > 0).map((e) => Math.round(TIMER_HZ / e[0]));
            const halves = [];
            for (let i = 0, last = 0; i < counts.length; last = counts[i++]) {
                const next = counts[i + 1];
                if (next !== undefined && counts[i] !== last && counts[i] !== next &&
                    counts[i] === ((last & 0xFF00) | (next & 0x00FF)))
                    halves.push(`${Math.round(TIMER_HZ / counts[i])} Hz`);
            }
            check(`the page hears only whole counts of the timer (${counts.length} notes; half-written: ${halves.join(', ') || 'none'})`,
                  sounded && halves.length === 0);
        }
        await page.evaluate(logSleeps);
        const turboRead = await waitOr(page, `${tickSleeps}.length >= 20`);
        const lengths = [...new Set(await page.evaluate(`${tickSleeps}.map((e) => e[1])`))];
        check(`after the reload the ticks are Turbo's (tick sleeps of ${lengths.join(', ')} ms)`,
              turboRead && lengths.length === 1 && lengths[0] === 10);
        // The game read it: losing the keyboard now leaves it running.
        await page.evaluate(() => window.dispatchEvent(new Event('blur')));
        const framesThen = await page.evaluate('Module.vorlaxFrames');
        await page.waitForFunction(`Module.vorlaxFrames >= ${framesThen + 30}`, {timeout: WAIT_MS});
        const bannerNow = await page.evaluate(bannerText);
        await page.screenshot({path: path.join(outDir, 'page-after-reload.png')});
        check(`the stored PauseOnFocusLoss=0 is read: no pause on focus loss (banner "${bannerNow}")`,
              !bannerNow.startsWith('Paused'));

        check(`no script error or alert on the page${errors.length ? ': ' + errors.join('; ') : ''}`,
              errors.length === 0);
        check('with storage at hand the page says nothing of it',
              await page.evaluate(() => document.getElementById('vorlax-no-storage').hidden));

        // A browser that refuses storage: the game starts with its defaults,
        // the same picture, and says so once beside the menu bar.
        const refusing = await (await browser.createBrowserContext()).newPage();
        const refusedErrors = [];
        refusing.on('pageerror', (e) => refusedErrors.push(e.message));
        refusing.on('dialog', (d) => { refusedErrors.push('dialog: ' + d.message()); d.dismiss(); });
        await refusing.evaluateOnNewDocument(() => {
            Object.defineProperty(window, 'localStorage', {
                get() { throw new DOMException('storage is off', 'SecurityError'); },
            });
        });
        await holdClockAtStart(refusing);
        await refusing.goto(url, {waitUntil: 'load'});
        const {picture: refusedFirst} = await pictureAtSimEnd(refusing);
        const refusedRows = differingRows(refusedFirst.bytes, sim, WIDTH);
        await refusing.screenshot({path: path.join(outDir, 'page-no-storage.png')});
        check(`with storage refused the page starts with the defaults (rows differing: ${ranges(refusedRows) || 'none'}${refusedErrors.length ? '; ' + refusedErrors.join('; ') : ''})`,
              refusedRows.length === 0 && refusedErrors.length === 0);
        const told = await refusing.evaluate(() => {
            const note = document.getElementById('vorlax-no-storage');
            return note.hidden ? '' : note.textContent;
        });
        check(`with storage refused the page says so once ("${told}")`,
              told.includes('keeps no settings'));

        // A message box: the shell's usage (?help) as a modal box of the
        // page with its caption, text and one OK button; OK ends the program.
        {
            const context = await browser.createBrowserContext();
            const helped = await context.newPage();
            const helpErrors = [];
            helped.on('pageerror', (e) => helpErrors.push(e.message));
            helped.on('dialog', (d) => { helpErrors.push('alert: ' + d.message()); d.dismiss(); });
            await helped.goto(url + '?help', {waitUntil: 'load'});
            const up = await waitOr(helped, `document.querySelector('dialog.vorlax-box[open]') !== null`);
            const box = up ? await helped.evaluate(() => {
                const d = document.querySelector('dialog.vorlax-box[open]');
                return {
                    caption: d.querySelector('.vorlax-dialog-title span').textContent,
                    text: d.querySelector('.vorlax-box-text').textContent,
                    buttons: Array.from(d.querySelectorAll('.vorlax-box-buttons button')).map((b) => b.textContent),
                };
            }) : null;
            await helped.screenshot({path: path.join(outDir, 'page-message-box.png')});
            if (up)
                await helped.click('dialog.vorlax-box[open] .vorlax-box-buttons button');
            const ended = await waitOr(helped, `document.querySelector('dialog[open]') === null && Module._WebHost_Ended() === 1`);
            check(`?help shows the usage in a modal box (${JSON.stringify(box)}) and OK ends the program${helpErrors.length ? '; ' + helpErrors.join('; ') : ''}`,
                  up && ended && box.text.startsWith('usage: vorlax') && JSON.stringify(box.buttons) === '["OK"]' &&
                  helpErrors.length === 0);
            await context.close();
        }

        // Fullscreen and a gamepad, in a page of their own.
        await checkFullscreenAndPad(browser);
        await checkStartFailures(browser);
        await checkStopOnScriptError(browser);
        if (process.env.VORLAX_WEB_PAGE_DIR)
            await require('./offline.cjs').checkOffline(browser, {
                outDir, check, waitOr, cannonLeftInPage, downloadsBase, pageDir: process.env.VORLAX_WEB_PAGE_DIR});
        if (simPath && process.env.VORLAX_WEB_SCORES)
            await require('./scores.cjs').checkScores(browser, {
                outDir, check, waitOr, cannonLeftInPage, bannerText, downloadsBase, simPath,
                pageDir: process.env.VORLAX_WEB_PAGE_DIR, scoresProgram: process.env.VORLAX_WEB_SCORES});
        if (simPath && process.env.VORLAX_WEB_TOUCH !== '0')
            await require('./touch.cjs').checkTouch(browser, {
                url, outDir, WIDTH, HEIGHT, check, waitOr, cannonLeftInPage, bannerText, downloaded, replayIn,
                downloadDir() {
                    const dir = fs.mkdtempSync(path.join(downloadsBase, 'downloads-'));
                    downloadDirs.push(dir);
                    return dir;
                },
            });

        // A recording made in the page (?record, a few seconds of keys, Game >
        // Quit), downloaded, verified by vorlax-sim, and replayed in the page.
        if (simPath) {
            const context = await browser.createBrowserContext();
            const recorder = await context.newPage();
            await recorder.setViewport({width: 1000, height: 840});
            const recordErrors = [];
            recorder.on('pageerror', (e) => recordErrors.push(e.message));
            const downloads = fs.mkdtempSync(path.join(downloadsBase, 'downloads-'));
            downloadDirs.push(downloads);
            const cdp = await recorder.createCDPSession();
            await cdp.send('Page.setDownloadBehavior', {behavior: 'allow', downloadPath: downloads});
            await recorder.goto(url + '?record', {waitUntil: 'load'});
            await recorder.waitForFunction('window.Module && Module.vorlaxFrames > 0', {timeout: WAIT_MS});
            await recorder.evaluate(logSleeps);
            const start = await recorder.evaluate(cannonLeftInPage);
            await recorder.keyboard.down('ArrowRight');
            await recorder.waitForFunction(`${cannonLeftInPage} >= ${start + 24}`, {timeout: WAIT_MS});
            await recorder.keyboard.up('ArrowRight');
            await recorder.keyboard.press('Space');
            await recorder.keyboard.down('ArrowLeft');
            await recorder.waitForFunction(`${cannonLeftInPage} <= ${start}`, {timeout: WAIT_MS});
            await recorder.keyboard.up('ArrowLeft');
            await recorder.keyboard.press('Space');
            // Past a checkpoint or two (every 100 tick passes).
            await recorder.waitForFunction(`${tickSleeps}.length >= 250`, {timeout: WAIT_MS});
            // "Save recording" while the game goes on: the recording as far as
            // its last checkpoint, ended there, which vorlax-sim verifies.
            await recorder.screenshot({path: path.join(outDir, 'page-recording.png')});
            await recorder.click('#vorlax-recording-save');
            const soFar = await downloaded(downloads, (n) => /^vorlax-recording-\d+\.txt$/.test(n));
            const soFarReplay = soFar ? replayIn(soFar) : {status: -1, text: ''};
            const soFarTicks = soFar ? Number(path.basename(soFar).match(/\d+/)[0]) : 0;
            console.log(`MEASURE: the recording saved while playing: ${soFar ? fs.statSync(soFar).size : 0} bytes; ` +
                        `vorlax-sim --replay: exit ${soFarReplay.status}, "${soFarReplay.text.trim()}"`);
            check(`"Save recording" while playing downloads the recording to tick ${soFarTicks} and vorlax-sim verifies it`,
                  soFar !== null && soFarTicks >= 200 && soFarTicks % 100 === 0 && soFarReplay.status === 0 &&
                  soFarReplay.text.includes(`replay verified: ${soFarTicks} ticks`));
            const gameOn = await recorder.evaluate(() => Module._WebHost_Ended() === 0 && document.getElementById('vorlax-recording-link').hidden);
            check('the game goes on after the save, still recording', gameOn);
            await recorder.keyboard.down('Alt');
            await recorder.keyboard.press('KeyG');
            await recorder.keyboard.up('Alt');
            await recorder.keyboard.press('KeyQ');
            const offered = await waitOr(recorder, `!document.getElementById('vorlax-recording-link').hidden`);
            await recorder.screenshot({path: path.join(outDir, 'page-recording-offered.png')});
            let file = null;
            if (offered) {
                await recorder.click('#vorlax-recording-link');
                file = await downloaded(downloads, (n) => n === 'vorlax-recording.txt');
                if (file === null)
                    fail(`clicking the recording's link downloaded nothing into ${downloads}`);
            }
            const {status, text: verified} = file ? replayIn(file) : {status: -1, text: ''};
            if (file && soFar) {
                // What was saved is what the whole recording has up to there.
                const part = fs.readFileSync(soFar, 'utf8').split('\n').slice(0, -2);
                const whole = fs.readFileSync(file, 'utf8').split('\n');
                check(`the recording saved while playing is the whole one's first ${part.length} lines, then its end`,
                      part.length > 7 && part.every((line, i) => line === whole[i]));
                fs.copyFileSync(soFar, path.join(outDir, 'page-recording-so-far.txt'));
            }
            const size = file ? fs.statSync(file).size : 0;
            console.log(`MEASURE: the recording: ${size} bytes; vorlax-sim --replay: exit ${status}, "${verified.trim()}"`);
            check(`a recording made in the page downloads (${file ? path.basename(file) : 'none'}) and vorlax-sim verifies it`,
                  status === 0 && /replay verified/.test(verified));
            if (file) {
                fs.copyFileSync(file, path.join(outDir, 'page-recording.txt'));
                // The recording as it is, one checkpoint's hash changed, and
                // one the reader refuses, each under a name of the player's:
                // the verdict or the error in a box of the page, naming it.
                const lines = fs.readFileSync(file, 'utf8').split('\n');
                const check100 = lines.findIndex((l) => /^100 check /.test(l));
                const tampered = lines.map((l, i) => (i === check100 ? l.replace(/ check [0-9a-f]/, (m) => m.slice(0, -1) + (m.endsWith('0') ? '1' : '0')) : l));
                const replays = [
                    {name: 'my game.txt', text: lines.join('\n'), title: 'replay ended, verified',
                     box: ['my game.txt', 'verified']},
                    {name: 'changed.rec', text: tampered.join('\n'), title: 'replay ended, differs at tick 100',
                     box: ['changed.rec', 'differs at tick 100']},
                    {name: '-broken.txt', text: 'vorlax-recording 9\n', title: null,
                     box: ['-broken.txt:1:']},
                ];
                for (const replay of replays) {
                    const chosen = path.join(downloads, replay.name);
                    fs.writeFileSync(chosen, replay.text);
                    await recorder.goto(url, {waitUntil: 'load'});
                    const chooser = await recorder.$('#vorlax-replay-file');
                    await Promise.all([recorder.waitForNavigation({waitUntil: 'load'}), chooser.uploadFile(chosen)]);
                    const ended = replay.title === null || await waitOr(recorder, `document.title.includes(${JSON.stringify(replay.title)})`);
                    const boxed = await waitOr(recorder, `(() => {
                        const box = document.querySelector('dialog.vorlax-box[open] .vorlax-box-text');
                        return box !== null && ${JSON.stringify(replay.box)}.every((w) => box.textContent.includes(w));
                    })()`);
                    const shown = await recorder.evaluate(() => {
                        const box = document.querySelector('dialog.vorlax-box[open] .vorlax-box-text');
                        return box ? box.textContent : '';
                    });
                    const shot = `page-replay-${replay.name.replace(/[^a-z]+/g, '-')}.png`;
                    await recorder.screenshot({path: path.join(outDir, shot)});
                    check(`the page replays "${replay.name}" ("${await recorder.title()}") and says so in its own box ("${shown}", ${shot})`,
                          ended && boxed && !shown.includes('/vorlax-replay') && !shown.includes('/replays'));
                }
            }
            check(`no script error while recording or replaying${recordErrors.length ? ': ' + recordErrors.join('; ') : ''}`,
                  recordErrors.length === 0);
            await context.close();
        }
        if (PACING_S > 0)
            await measurePacing(browser);
    } finally {
        await browser.close();
        for (const dir of downloadDirs)
            fs.rmSync(dir, {recursive: true, force: true});
    }
}

main().catch((e) => {
    fail('the page could not be driven: ' + (e && e.stack ? e.stack : e));
    process.exit(1);
});
