// The page by touch alone, for drive.cjs: the controls' layout on a phone and
// a tablet in portrait and landscape (screenshots of each), and a game
// played by touches through the DevTools protocol's touch points (several
// at once): moves, shots, move and fire together with fire repeating, a
// pause and play on with the banner's touch words, no scrolling, zooming or
// selecting, and a wave cleared by a script of touches that reads the
// canvas; its recording verified by vorlax-sim --replay.
'use strict';
const fs = require('fs');
const path = require('path');
const {VirtualClock} = require('./virtual_clock.cjs');

const DEVICES = [
    {name: 'phone-portrait', width: 390, height: 844, scale: 3},
    {name: 'phone-landscape', width: 844, height: 390, scale: 3},
    {name: 'tablet-portrait', width: 820, height: 1180, scale: 2},
    {name: 'tablet-landscape', width: 1180, height: 820, scale: 2},
];
const CONTROLS = ['left', 'right', 'fire', 'pause'];
// The picture's rows the fleet can be in (below the mystery ship's band,
// down to the cannon's), the shields' rows, and where the level's number is
// written.
const FLEET_ROWS = [44, 330];
const SHIELD_ROWS = [268, 310];
const LEVEL_DIGITS = {x: 186, y: 368, w: 44, h: 24};
const LIVES = {x: 0, y: 376, w: 110, h: 20}; // the cannons left, drawn below the ground
// The script's sense of the game: a bomb's and the cannon's step a tick, how
// many ticks a touch takes to tell, how far ahead it looks, and how close a
// bomb's column to the cannon's centre hits it.
const STEP = 4, LAG_TICKS = 1, LOOKAHEAD_TICKS = 30, CANNON_TOP = 332, HIT_HALF_WIDTH = 15;
// A shot's step a tick, and Slow's tick.
const SHOT_STEP = 8, TICK_MS = 30;
// The fleet's march: a step sideways, a cell, and where the live columns'
// cells turn (their left edge, the rightmost's left edge); the ticks from
// a look to the shot's first step.
const FLEET_STEP = 6, CELL_WIDTH = 32, CELL_HEIGHT = 28, LEFT_TURN = 32, RIGHT_TURN = 448, FIRE_LAG_TICKS = 1;
// How far from a column's centre a shot still hits (an invader is about 20 wide).
const AIM_TOLERANCE = 6;
// A march faster than this (pixels a tick) is waited for where the fleet
// passes, between these columns of the playfield.
const CHASE_PX_PER_TICK = 2, AMBUSH_FROM = 140, AMBUSH_TO = 340;
// Ticks without a step of the fleet (it steps every 32 ticks at the
// slowest) before the game counts as over.
const OVER_TICKS = 80;
// The game's time the script has for a wave (several games' worth), and
// the real time, should looks be very slow.
const WAVE_GAME_MS = 240000;
const WAVE_MS = Number(process.env.VORLAX_WEB_WAVE_MS || 75000);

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
const levelDigits = `(() => {
    const d = document.getElementById('vorlax-canvas').getContext('2d').getImageData(${LEVEL_DIGITS.x}, ${LEVEL_DIGITS.y}, ${LEVEL_DIGITS.w}, ${LEVEL_DIGITS.h}).data;
    let s = '';
    for (let i = 0; i < d.length; i += 4) s += (d[i] | d[i + 1] | d[i + 2]) ? '1' : '0';
    return s;
})()`;
// What the script of touches needs to see: the cannon's centre (or null),
// and the centres of the fleet's live columns.
const sight = `(() => {
    const canvas = document.getElementById('vorlax-canvas');
    const c = canvas.getContext('2d');
    const rows = c.getImageData(0, ${FLEET_ROWS[0]}, canvas.width, ${FLEET_ROWS[1] - FLEET_ROWS[0]}).data;
    const lit = new Array(canvas.width).fill(0);
    const bottom = new Array(canvas.width).fill(0);
    // The invaders' colours: blue, green, magenta, and the top row's light
    // grey, which the shields have too (not counted in their rows).
    for (let i = 0; i < rows.length; i += 4) {
        const [r, g, b] = [rows[i], rows[i + 1], rows[i + 2]];
        const y = ${FLEET_ROWS[0]} + Math.floor(i / 4 / canvas.width);
        const invader = (r === 0 && g === 0 && b === 255) || (r === 0 && g === 255 && b === 0) ||
                        (r === 255 && g === 0 && b === 255) ||
                        (r === 204 && g === 204 && b === 204 && (y < ${SHIELD_ROWS[0]} || y >= ${SHIELD_ROWS[1]}));
        if (invader) {
            ++lit[(i / 4) % canvas.width];
            bottom[(i / 4) % canvas.width] = y;
        }
    }
    const columns = [];
    for (let x = 0; x < canvas.width;) {
        if (lit[x] < 3) { ++x; continue; }
        let end = x;
        while (end + 1 < canvas.width && lit[end + 1] >= 3) ++end;
        if (end - x >= 8) columns.push({x: (x + end) / 2, y: Math.max(...bottom.slice(x, end + 1))});
        x = end + 1;
    }
    // Falling bombs (their yellow) below the fleet, the lowest of each
    // column, unless a shield stands under it.
    const band = c.getImageData(0, 100, canvas.width, 252).data; // down to the ground
    const lowest = new Map();
    for (let i = 0; i < band.length; i += 4)
        if (band[i] === 255 && band[i + 1] === 255 && band[i + 2] === 0)
            lowest.set((i / 4) % canvas.width, 100 + Math.floor(i / 4 / canvas.width));
    const shields = c.getImageData(0, ${SHIELD_ROWS[0]}, canvas.width, ${SHIELD_ROWS[1] - SHIELD_ROWS[0]}).data;
    const covered = new Array(canvas.width).fill(false);
    for (let i = 0; i < shields.length; i += 4)
        if (shields[i] | shields[i + 1] | shields[i + 2]) covered[(i / 4) % canvas.width] = true;
    const bombs = [...lowest].filter(([x, y]) => y >= ${SHIELD_ROWS[0]} || !covered[x]).map(([x, y]) => ({x, y}));
    // The cannon's own greys only: a bomb beside it is white and yellow.
    const cannon = c.getImageData(0, 332, canvas.width, 20).data;
    let left = -1, right = -1;
    for (let i = 0; i < cannon.length; i += 4)
        if ((cannon[i] === 204 || cannon[i] === 128) && cannon[i] === cannon[i + 1] && cannon[i] === cannon[i + 2]) {
            const x = (i / 4) % canvas.width;
            if (left < 0 || x < left) left = x;
            if (x > right) right = x;
        }
    const banner = document.getElementById('vorlax-banner');
    // A column a shot reaches past the shields (whatever is left of them).
    const clear = columns.filter((c) => !covered.slice(Math.max(0, Math.round(c.x) - 6), Math.round(c.x) + 7).some(Boolean));
    return {cannon: left < 0 ? null : (left + right) / 2, columns, clear, bombs, level: ${levelDigits}, now: performance.now(),
            banner: banner.hidden ? '' : banner.textContent};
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

    // A wave cleared by a script of touches: one finger steers under a live
    // column of the fleet, read off the canvas, another taps Fire there. At
    // Slow, chosen in Options by taps, the script sees the game more often a
    // tick.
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
    // The page's time stands still while the script looks and decides, and
    // goes on a tick between looks (longer only while the browser is slow to
    // hand the touches over): the script sees every tick, on a loaded machine
    // as on an idle one.
    const clock = new VirtualClock(cdp);
    await clock.hold();
    const startLevel = await page.evaluate(levelDigits);
    const end = Date.now() + WAVE_MS;
    let steering = null, firing = false, cleared = false, looks = 0, standing = null, games = 1, gameMs = 0;
    let lateLooks = 0; // looks more than a tick after the last
    // The fleet's march as the script sees it tick by tick: a step of 6
    // sideways every so many ticks (as many as invaders are left), or a turn
    // at an edge (a drop of a row), so a shot is aimed where a column will
    // be when it gets there.
    const march = {dir: 1, lastStep: null, period: 32, lowest: null};
    let previous = null, noCannonSince = null, lively = Math.round((await page.evaluate('performance.now()')) / TICK_MS);
    while (gameMs < WAVE_GAME_MS && Date.now() < end) {
        const seen = await page.evaluate(sight);
        if (seen.level !== startLevel) {
            cleared = true;
            break;
        }
        // A fleet that has not stepped for longer than its slowest march
        // takes while no cannon is lost or waits for a direction (the fleet
        // landed, or the last cannon is gone): the game is over, and a new
        // one begins by Game > New. (A cannon that stands still while
        // steered is no sign: it may be against the playfield's edge.)
        const tick = Math.round(seen.now / TICK_MS);
        noCannonSince = seen.cannon === null ? (noCannonSince === null ? tick : noCannonSince) : null;
        if (seen.banner !== '' || (noCannonSince !== null && tick - noCannonSince < OVER_TICKS))
            lively = tick;
        if (tick - Math.max(lively, march.lastStep === null ? -Infinity : march.lastStep) > OVER_TICKS) {
            clock.follow(); // the menu's waits are for states the page reaches in its own time
            await fingers.up(3);
            await fingers.up(4);
            steering = null;
            firing = false;
            await tapMenu(page, fingers, h, 'Game', 'New');
            await h.waitOr(page, `${lit(LIVES.x, LIVES.y, LIVES.w, LIVES.h)} > 0`);
            await clock.hold();
            previous = null;
            march.lastStep = null;
            lively = Math.round((await page.evaluate('performance.now()')) / TICK_MS);
            ++games;
            continue;
        }
        ++looks;
        const lowest = seen.columns.length ? Math.max(...seen.columns.map((c) => c.y)) : null;
        if (previous && seen.columns.length) {
            const moved = seen.columns.map((c) => previous.columns.map((p) => c.x - p.x).find((d) => Math.abs(d) <= 8))
                .filter((d) => d !== undefined).sort((a, b) => a - b);
            const d = moved.length ? moved[Math.floor(moved.length / 2)] : 0;
            const stepped = lowest >= march.lowest + CELL_HEIGHT / 2 ? -march.dir : Math.abs(d) >= FLEET_STEP / 2 ? Math.sign(d) : 0;
            if (stepped) {
                if (march.lastStep !== null && tick > march.lastStep)
                    march.period = tick - march.lastStep;
                march.lastStep = tick;
                march.dir = stepped;
            }
        }
        march.lowest = lowest;
        previous = seen;
        // Where a column is `ticks` from now: the march's steps, turning
        // where the live columns' cells meet the turning lines.
        const ahead = (c, ticks) => {
            if (march.lastStep === null)
                return c.x;
            let x = c.x, left = Math.min(...seen.columns.map((k) => k.x)), right = Math.max(...seen.columns.map((k) => k.x));
            let dir = march.dir;
            for (let t = 1; t <= ticks; ++t) {
                if ((tick + t - march.lastStep) % march.period !== 0)
                    continue;
                let shift = dir * FLEET_STEP;
                if (dir < 0 && left - CELL_WIDTH / 2 + shift < LEFT_TURN) {
                    shift = LEFT_TURN + CELL_WIDTH / 2 - left;
                    dir = 1;
                } else if (dir > 0 && right - CELL_WIDTH / 2 + shift > RIGHT_TURN) {
                    shift = RIGHT_TURN + CELL_WIDTH / 2 - right;
                    dir = -1;
                }
                x += shift;
                left += shift;
                right += shift;
            }
            return x;
        };
        const speed = march.lastStep === null ? 0 : FLEET_STEP / march.period / TICK_MS; // px a ms
        const aimAt = (c) => ahead(c, Math.ceil((CANNON_TOP - c.y) / SHOT_STEP) + FIRE_LAG_TICKS);
        let wanted = null, aligned = false;
        // The lowest row first: the fleet lands when its lowest row does.
        const reachable = seen.clear.length ? seen.clear : seen.columns;
        const lowestRow = Math.max(...reachable.map((c) => c.y));
        const targets = reachable.filter((c) => c.y >= lowestRow - 8);
        // Where the cannon stops if let go now: it goes on a few ticks.
        const stops = seen.cannon === null ? null : seen.cannon + STEP * LAG_TICKS * ({left: -1, right: 1}[steering] || 0);
        if (seen.cannon !== null && targets.length) {
            const target = targets.map(aimAt).reduce((best, x) => (Math.abs(x - stops) < Math.abs(best - stops) ? x : best));
            // A fleet marching faster than the cannon goes is waited for,
            // not chased: it passes over, and the shot leaves on time.
            const fast = Math.abs(speed) * TICK_MS > CHASE_PX_PER_TICK;
            if (Math.abs(target - stops) <= AIM_TOLERANCE) aligned = true;
            else if (fast && stops > AMBUSH_FROM && stops < AMBUSH_TO) wanted = null;
            else if (target > stops) wanted = 'right';
            else wanted = 'left';
        } else if (seen.cannon === null) {
            wanted = null; // the cannon's explosion; the next move starts play again
        } else {
            wanted = 'right';
        }
        if (seen.cannon !== null && seen.banner.startsWith('Tap'))
            wanted = wanted || 'right'; // play waits for a direction
        // Never into a falling bomb: the first way that no bomb meets in
        // the next ticks (bombs and the cannon both go 4 pixels a tick; the
        // cannon goes on as it was for a few ticks before a change tells).
        if (seen.cannon !== null) {
            const way = {left: -1, right: 1};
            // A bomb (its lowest pixel) meets the cannon from the cannon's
            // top row until the bomb's own top has passed its bottom row.
            const falling = seen.bombs;
            // How near the bombs come to the cannon's centre while they pass
            // its rows, if it goes that way.
            const nearest = (choice) => {
                let near = Infinity;
                for (const b of falling)
                    for (let t = 0; t <= LOOKAHEAD_TICKS; ++t) {
                        const y = b.y + STEP * t;
                        const x = seen.cannon + STEP * ((way[steering] || 0) * Math.min(t, LAG_TICKS) +
                                                        (way[choice] || 0) * Math.max(0, t - LAG_TICKS));
                        if (y >= CANNON_TOP - STEP && y <= CANNON_TOP + 28)
                            near = Math.min(near, Math.abs(b.x - Math.max(10, Math.min(470, x))));
                    }
                return near;
            };
            // The way it wants if that is safe, else the safest.
            if (nearest(wanted) <= HIT_HALF_WIDTH)
                wanted = [null, 'left', 'right'].reduce((best, c) => (nearest(c) > nearest(best) ? c : best), wanted);
        }
        // Fire only standing under the target (a shot leaves where the
        // cannon is, and a moving cannon's shots miss), with a tap each look
        // so a shot leaves as soon as the last one is gone.
        // Fire pressed for a tick and let go for the next (a touch a look at
        // most: the browser hands over about one a frame), only with the
        // steering finger up: standing still, and one finger down at a time
        // (a second finger's touches reach the page late with the clock held).
        const fire = !firing && aligned && wanted === null && steering === null;
        const letGo = firing;
        firing = fire;
        const was = steering;
        standing = seen.cannon;
        steering = wanted;
        // The touches in the order given, while the page's time goes on a
        // tick (with real time until the browser has handed them over).
        const touches = (async () => {
            if (fire)
                await fingers.down(3, at.fire);
            else if (letGo)
                await fingers.up(3);
            if (wanted === was)
                return;
            if (wanted === null)
                await fingers.up(4);
            else if (was === null)
                await fingers.down(4, at[wanted]);
            else
                await fingers.move(4, at[wanted]); // the finger slides to the other arrow
        })();
        const went = await clock.run(TICK_MS, touches);
        await touches;
        gameMs += went;
        if (went > TICK_MS)
            ++lateLooks;
    }
    clock.follow(); // the rest goes in real time
    await fingers.up(3);
    await fingers.up(4);
    const realMs = WAVE_MS - (end - Date.now());
    await page.screenshot({path: path.join(h.outDir, 'page-touch-wave-cleared.png')});
    // Not yet a check: seeing every tick, the script clears the wave in
    // about half the runs on an idle machine (the last, fast invaders escape
    // it in the others; see the report); what it did is printed.
    console.log(`MEASURE: a script of touches ${cleared ? 'cleared a wave' : 'did not clear a wave'} (game ${games}; ` +
                `${looks} looks at the canvas, one a tick (${lateLooks} later), over ${(gameMs / 1000).toFixed(1)} s ` +
                `of the game's time and ${(realMs / 1000).toFixed(1)} s of real time; page-touch-wave-cleared.png)`);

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

module.exports = {checkTouch};
