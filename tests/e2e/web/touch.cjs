// The page by touch alone, for drive.cjs: the controls' layout on a phone and
// a tablet in portrait and landscape (screenshots of each), and a game
// played by touches through the DevTools protocol's touch points (several
// at once): moves, shots, move and fire together with fire repeating, a
// pause and play on with the banner's touch words, no scrolling, zooming or
// selecting, and a wave cleared at Slow by a script of touches that reads
// the canvas after every pass of the game (touch_wave.cjs); its recording
// verified by vorlax-sim --replay.
'use strict';
const fs = require('fs');
const path = require('path');
const {VirtualClock} = require('./virtual_clock.cjs');
const {clearWaveByTouch} = require('./touch_wave.cjs');

const DEVICES = [
    {name: 'phone-portrait', width: 390, height: 844, scale: 3},
    {name: 'phone-landscape', width: 844, height: 390, scale: 3},
    {name: 'tablet-portrait', width: 820, height: 1180, scale: 2},
    {name: 'tablet-landscape', width: 1180, height: 820, scale: 2},
];
const CONTROLS = ['left', 'right', 'fire', 'pause'];
const LIVES = {x: 0, y: 376, w: 110, h: 20}; // the cannons left, drawn below the ground

// Touch points through the protocol: a press or a move carries the points
// down.
class Fingers {
    constructor(cdp) {
        this.cdp = cdp;
        this.points = new Map();
    }
    async send(type) {
        const touchPoints = [...this.points].map(([id, p]) => ({x: p.x, y: p.y, id, radiusX: 4, radiusY: 4, force: 1}));
        await this.cdp.send('Input.dispatchTouchEvent', {type, touchPoints});
    }
    async down(id, at) {
        this.points.set(id, at);
        await this.send('touchStart');
    }
    async move(id, at) {
        this.points.set(id, at);
        await this.send('touchMove');
    }
    // A finger let go while others stay is a touch end with that finger
    // alone (a move without it would leave it down).
    async up(id) {
        const at = this.points.get(id);
        if (!this.points.delete(id))
            return;
        if (this.points.size === 0) {
            await this.send('touchEnd');
            return;
        }
        await this.cdp.send('Input.dispatchTouchEvent',
                            {type: 'touchEnd', touchPoints: [{x: at.x, y: at.y, id, radiusX: 4, radiusY: 4, force: 1}]});
    }
    async tap(id, at) {
        await this.down(id, at);
        await this.up(id);
    }
}

async function controlCentres(page) {
    return page.evaluate((names) => {
        const out = {};
        for (const name of names) {
            const r = document.querySelector(`[data-touch="${name}"]`).getBoundingClientRect();
            out[name] = {x: r.left + r.width / 2, y: r.top + r.height / 2, box: [r.left, r.top, r.right, r.bottom]};
        }
        return out;
    }, CONTROLS);
}

async function touchPage(context, device, target) {
    const page = await context.newPage();
    await page.setViewport({width: device.width, height: device.height, deviceScaleFactor: device.scale,
                            isMobile: true, hasTouch: true});
    const cdp = await page.createCDPSession();
    await cdp.send('Emulation.setTouchEmulationEnabled', {enabled: true, maxTouchPoints: 5});
    await page.goto(target, {waitUntil: 'load'});
    await page.waitForFunction('window.Module && Module.vorlaxFrames > 0 && Module.vorlaxTouch.shown()', {timeout: 60000});
    return {page, cdp};
}

// The layout each device gets: the whole factor, the controls outside the
// playfield and on the screen, below it in portrait and beside it in landscape.
async function checkLayouts(browser, h) {
    for (const device of DEVICES) {
        const context = await browser.createBrowserContext();
        const {page} = await touchPage(context, device, h.url);
        const layout = await page.evaluate(() => {
            const canvas = document.getElementById('vorlax-canvas').getBoundingClientRect();
            const stage = document.getElementById('vorlax-stage').getBoundingClientRect();
            return {canvas: [canvas.left, canvas.top, canvas.right, canvas.bottom],
                    stage: [stage.left, stage.top, stage.right, stage.bottom],
                    scale: Module.vorlaxScale, ratio: window.devicePixelRatio,
                    portrait: document.body.classList.contains('vorlax-portrait')};
        });
        const controls = await controlCentres(page);
        const [cl, ct, cr, cb] = layout.canvas;
        const outside = CONTROLS.every((c) => {
            const [l, t, r, b] = controls[c].box;
            return (r <= cl || l >= cr || b <= ct || t >= cb) && l >= 0 && t >= 0 && r <= device.width && b <= device.height;
        });
        const portrait = device.height > device.width;
        const placed = portrait
            ? CONTROLS.every((c) => controls[c].box[1] >= cb)
            : controls.left.box[2] <= cl && controls.right.box[2] <= cl && controls.fire.box[0] >= cr && controls.pause.box[0] >= cr;
        const widthFactor = Math.floor(device.width * device.scale / h.WIDTH);
        const heightFactor = Math.floor((layout.stage[3] - layout.stage[1]) * device.scale / h.HEIGHT);
        // Portrait: the largest whole factor the width allows; landscape:
        // the largest the height allows, with room beside it.
        const wanted = portrait ? widthFactor : Math.min(heightFactor, Math.floor((device.width - 240) * device.scale / h.WIDTH));
        const shot = `page-touch-${device.name}.png`;
        await page.screenshot({path: path.join(h.outDir, shot)});
        h.check(`${device.name} ${device.width} x ${device.height} (scale ${device.scale}): the playfield at factor ` +
                `${layout.scale} (wanted ${wanted}, ${cr - cl} x ${(cb - ct).toFixed(1)} CSS px), the controls ` +
                `${portrait ? 'below' : 'beside'} it, outside it and on the screen (${shot})`,
                layout.portrait === portrait && layout.scale === wanted && outside && placed &&
                Math.abs((cr - cl) - h.WIDTH * wanted / device.scale) < 0.01);
        await context.close();
    }
}

// The lit pixels of a canvas rectangle, counted in the page.
const lit = (x, y, w, hgt) => `(() => {
    const d = document.getElementById('vorlax-canvas').getContext('2d').getImageData(${x}, ${y}, ${w}, ${hgt}).data;
    let n = 0;
    for (let i = 0; i < d.length; i += 4) if (d[i] | d[i + 1] | d[i + 2]) ++n;
    return n;
})()`;
// A command of the menu bar by two taps: the entry, then its item.
async function tapMenu(page, fingers, h, entry, item) {
    const centre = (selector, text) => page.evaluate((selector, text) => {
        const e = [...document.querySelectorAll(selector)].find((x) => x.textContent === text);
        if (!e)
            return null;
        const r = e.getBoundingClientRect();
        return {x: r.left + r.width / 2, y: r.top + r.height / 2};
    }, selector, text);
    await fingers.tap(6, await centre('#vorlax-menubar .vorlax-menutop', entry));
    await h.waitOr(page, `document.querySelector('.vorlax-open .vorlax-menuitem') !== null`);
    await fingers.tap(6, await centre('.vorlax-open .vorlax-menuitem', item));
}

async function playByTouch(browser, h) {
    const device = DEVICES[0];
    const context = await browser.createBrowserContext();
    const downloads = h.downloadDir();
    const errors = [];
    const {page, cdp} = await touchPage(context, device, h.url + '?record');
    page.on('pageerror', (e) => errors.push(e.message));
    await cdp.send('Page.setDownloadBehavior', {behavior: 'allow', downloadPath: downloads});
    const at = await controlCentres(page);
    const fingers = new Fingers(cdp);
    const cannon = () => page.evaluate(h.cannonLeftInPage);

    // No scrolling, zooming or selecting: a drag and a pinch on the
    // playfield and a long press leave the page where it was.
    {
        const canvas = await page.evaluate(() => document.getElementById('vorlax-canvas').getBoundingClientRect().toJSON());
        const mid = {x: canvas.left + canvas.width / 2, y: canvas.top + canvas.height / 2};
        await fingers.down(10, mid);
        for (let i = 1; i <= 10; ++i)
            await fingers.move(10, {x: mid.x, y: mid.y - 20 * i});
        await fingers.up(10);
        await fingers.down(11, {x: mid.x - 10, y: mid.y});
        await fingers.down(12, {x: mid.x + 10, y: mid.y});
        for (let i = 1; i <= 10; ++i) {
            await fingers.move(11, {x: mid.x - 10 - 8 * i, y: mid.y});
            await fingers.move(12, {x: mid.x + 10 + 8 * i, y: mid.y});
        }
        await fingers.up(11);
        await fingers.up(12);
        await fingers.down(13, {x: canvas.left + 60, y: canvas.bottom - 10});
        await page.evaluate(() => new Promise((r) => setTimeout(r, 800))); // a long press is a time
        await fingers.up(13);
        const still = await page.evaluate(() => ({
            scroll: [window.scrollX, window.scrollY], zoom: window.visualViewport ? window.visualViewport.scale : 1,
            selected: String(window.getSelection()), touchAction: getComputedStyle(document.getElementById('vorlax-canvas')).touchAction,
            userSelect: getComputedStyle(document.getElementById('vorlax-canvas')).userSelect}));
        h.check(`drags, a pinch and a long press on the playfield neither scroll, zoom nor select (${JSON.stringify(still)})`,
                still.scroll[0] === 0 && still.scroll[1] === 0 && still.zoom === 1 && still.selected === '' &&
                still.touchAction === 'none' && still.userSelect === 'none');
    }

    // Right held moves the cannon right; left held, left.
    const start = await cannon();
    await fingers.down(1, at.right);
    const movedRight = await h.waitOr(page, `${h.cannonLeftInPage} >= ${start + 24}`);
    await fingers.up(1);
    const atRight = await cannon();
    await fingers.down(1, at.left);
    const movedLeft = await h.waitOr(page, `${h.cannonLeftInPage} <= ${atRight - 16}`);
    await fingers.up(1);
    await h.waitOr(page, '!Module.vorlaxTouch.inGame().left');
    h.check(`a finger on → moves the cannon right, on ← left (left edge ${start} -> ${atRight} -> ${await cannon()})`,
            movedRight && movedLeft);

    // A tap on Fire shoots.
    {
        const [l] = [await cannon()];
        const above = [l, 332 - 60, 20, 60];
        const before = await page.evaluate(lit(...above));
        await fingers.tap(2, at.fire);
        const shot = await h.waitOr(page, `${lit(...above)} > ${before}`);
        h.check(`a tap on Fire shoots (lit pixels above the cannon ${before} -> more)`, shot);
    }

    // Move and fire at once, two fingers: the cannon moves while fire held
    // repeats (several key-downs of the space bar, as a held key gives). In a
    // game begun anew, so no bomb can reach the cannon while it is held (the
    // first takes longer to come down than the hold lasts): a cannon lost
    // meanwhile would stand still.
    {
        await tapMenu(page, fingers, h, 'Game', 'New');
        await h.waitOr(page, `document.querySelector('.vorlax-open') === null && ${lit(LIVES.x, LIVES.y, LIVES.w, LIVES.h)} > 0`);
        await page.evaluate('Module.vorlaxKeyLog = []');
        await page.evaluate(() => {
            const key = Module._WebHost_Key; // the keyboard's own path, unused here: nothing typed
            Module.vorlaxKeyLog.typed = 0;
            Module._WebHost_Key = (...a) => { ++Module.vorlaxKeyLog.typed; return key(...a); };
        });
        const from = await cannon();
        const heldSince = Date.now();
        await fingers.down(3, at.fire);
        await fingers.down(4, at.right);
        const both = await h.waitOr(page, `(() => { const g = Module.vorlaxTouch.inGame(); return g.fire && g.right; })() && ${h.cannonLeftInPage} >= ${from + 40}`);
        // Held long enough for the repeat to begin (500 ms, then 33 ms).
        await page.waitForFunction(`performance.now() >= ${await page.evaluate('performance.now()')} + 900`);
        const to = await cannon();
        const fireDowns = (await page.evaluate('Module.vorlaxTouch.inGame()')).fireDowns;
        await fingers.up(4);
        await fingers.up(3);
        const released = await h.waitOr(page, '(() => { const g = Module.vorlaxTouch.inGame(); return !g.fire && !g.right && !g.left; })()');
        // Held 900 ms: the first key-down, one at 500 ms, then one every 33 ms.
        h.check(`two fingers, → and Fire, move the cannon and fire together (left edge ${from} -> ${to}, held ${Date.now() - heldSince} ms), ` +
                `fire repeating as a held key does (${fireDowns} key-downs), and letting go lets go of both`,
                both && released && to >= from + 40 && fireDowns >= 2 + Math.floor((900 - 500) / 33) - 2);
    }

    // Pause and play on, with the banner in touch words.
    await fingers.tap(5, at.pause);
    const paused = await h.waitOr(page, `(${h.bannerText}) === 'Paused - tap Pause to play on'`);
    const pausedText = await page.evaluate(h.bannerText);
    await page.screenshot({path: path.join(h.outDir, 'page-touch-paused.png')});
    const frozen = await cannon();
    await fingers.down(1, at.right);
    await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(() => requestAnimationFrame(r)))));
    await fingers.up(1);
    const stillPaused = (await cannon()) === frozen;
    await fingers.tap(5, at.pause);
    const playing = await h.waitOr(page, `(${h.bannerText}) === ''`);
    h.check(`a tap on Pause pauses (banner "${pausedText}", page-touch-paused.png), → then moves nothing, ` +
            `and Pause again plays on`, paused && stillPaused && playing);

    // A wave cleared by a script of touches (touch_wave.cjs), at Slow,
    // chosen in Options by taps.
    {
        const centre = (selector) => page.evaluate((selector) => {
            const r = document.querySelector(selector).getBoundingClientRect();
            return {x: r.left + r.width / 2, y: r.top + r.height / 2};
        }, selector);
        await fingers.tap(6, await centre('#vorlax-menubar .vorlax-menuentry:nth-child(2) .vorlax-menutop'));
        await h.waitOr(page, `document.querySelector('dialog.vorlax-game-dialog[open] input[data-item="106"]') !== null`);
        await fingers.tap(6, await centre('dialog[open] input[data-item="106"]'));
        await fingers.tap(6, await centre('dialog[open] button[data-item="301"]'));
        const slow = await h.waitOr(page, `document.querySelector('dialog[open]') === null`);
        await fingers.tap(5, at.pause); // the dialog paused the game
        h.check('Options by taps: Slow chosen, OK', slow && await h.waitOr(page, `(${h.bannerText}) === ''`));
    }
    const clock = new VirtualClock(cdp);
    const newGame = async () => {
        await tapMenu(page, fingers, h, 'Game', 'New');
        // A new game waits for a direction, its cannons drawn.
        return await h.waitOr(page, `(${h.bannerText}).startsWith('Tap') && ${lit(LIVES.x, LIVES.y, LIVES.w, LIVES.h)} > 0`);
    };
    const wave = await clearWaveByTouch({page, cdp, clock, at, newGame, artDir: path.resolve(__dirname, '../../../resources/art')});
    await page.screenshot({path: path.join(h.outDir, 'page-touch-wave-cleared.png')});
    console.log(`MEASURE: the wave by touches: ${wave.cleared ? 'cleared' : 'not cleared'} in ${wave.games} game(s), ` +
                `${(wave.gameMs / 1000).toFixed(1)} s of the game's time and ${(wave.realMs / 1000).toFixed(1)} s of real time; ` +
                `${wave.looks} looks, one a pass (${wave.unseen} passes unseen); ${wave.fired} shots fired, ${wave.kills} kills, ` +
                `${wave.missed} shots for nothing; ${wave.lost} cannons lost`);
    // Cleared, and no pass of the game went by between two looks.
    const seeing = wave.unseen === 0 ? 'seeing every pass' : `missing ${wave.unseen} passes between looks`;
    h.check(`a script of touches clears a wave at Slow, ${seeing}: ` +
            (wave.cleared ? `the level's digits changed after ${wave.kills} kills with ${wave.fired} shots in ${wave.games} game(s)` :
             `not cleared (${wave.error ? wave.error + '; ' : ''}${wave.kills} kills, ${wave.fired} shots, ` +
             `${wave.lost} cannons lost, ${wave.games} games, ${(wave.gameMs / 1000).toFixed(1)} s of the game's time, ` +
             `${(wave.realMs / 1000).toFixed(1)} s real)`) + ' (page-touch-wave-cleared.png)', wave.cleared && wave.unseen === 0);

    // Game > Quit by taps ends the recording, offered by a tap.
    await tapMenu(page, fingers, h, 'Game', 'Quit');
    const offered = await h.waitOr(page, `!document.getElementById('vorlax-recording-link').hidden`);
    let file = null;
    if (offered) {
        const link = await page.evaluate(() => {
            const r = document.getElementById('vorlax-recording-link').getBoundingClientRect();
            return {x: r.left + r.width / 2, y: r.top + r.height / 2};
        });
        await fingers.tap(7, link);
        file = await h.downloaded(downloads, (n) => n === 'vorlax-recording.txt');
    }
    const replay = file ? h.replayIn(file) : {status: -1, text: ''};
    if (file)
        fs.copyFileSync(file, path.join(h.outDir, 'page-touch-recording.txt'));
    const text = file ? fs.readFileSync(file, 'utf8') : '';
    const downs = (text.match(/ keydown 32$/gm) || []).length;
    const typed = await page.evaluate('Module.vorlaxKeyLog.typed');
    console.log(`MEASURE: the touch game's recording: ${text.length} bytes, ${downs} key-downs of fire; ` +
                `vorlax-sim --replay: exit ${replay.status}, "${replay.text.trim()}"`);
    h.check(`Game > Quit by taps offers the touch game's recording, and vorlax-sim verifies it ` +
            `(${downs} fire key-downs; ${typed} keys typed)`,
            replay.status === 0 && /replay verified/.test(replay.text) && typed === 0);
    h.check(`no script error while playing by touch${errors.length ? ': ' + errors.join('; ') : ''}`, errors.length === 0);
    await clock.close();
    h.check(`the page's clock followed real time to the end of the touch game${clock.lost ? ' (' + clock.lost.message + ')' : ''}`, !clock.lost);
    await context.close();
}

async function checkTouch(browser, helpers) {
    await checkLayouts(browser, helpers);
    await playByTouch(browser, helpers);
}

module.exports = {checkTouch, playByTouch, checkLayouts, touchPage, controlCentres, Fingers, tapMenu, DEVICES};
