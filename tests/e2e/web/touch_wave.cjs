// A wave cleared by a script of touches, for touch.cjs: the page's clock is
// held on the DevTools protocol's virtual time and moved on one pass of the
// game's tick at a time; after each pass the script reads the canvas (the
// fleet, the bombs, the shot, the cannon), works out where and when a shot
// kills (wave_model.cjs) and holds the touch controls for the next pass.
//
// The touches come from the browser's own touch emulation of a mouse
// (Emulation.setEmitTouchEventsForMouse): a press and a release reach the
// page as touches at once, with the clock standing still, so the game sees
// them before its next pass, however slow the machine. (A touch sent with
// Input.dispatchTouchEvent waits for a frame of the page first, and a
// frame comes only while the clock runs.) One finger: it slides from
// control to control by letting go and pressing again in the same instant.
'use strict';
const fs = require('fs');
const path = require('path');
const model = require('./wave_model.cjs');

const TICK_MS = 30; // Slow
const DEBUG = process.env.VORLAX_WAVE_DEBUG === '1';
// The bounds: the game's time for the wave (several games' worth), the
// real time (looks being slow on a loaded machine), a touch's way to the
// page, and the looks without a step of the fleet after which a game that
// shows neither a banner nor an explosion is over.
const WAVE_GAME_MS = 240000;
const WAVE_MS = Number(process.env.VORLAX_WEB_WAVE_MS || 75000);
const TOUCH_MS = 10000;
const OVER_LOOKS = 12, STUCK_LOOKS = 400;
// Canvas rows (from the top): the fleet's band below the mystery ship's,
// down to the cannon's top; the shields' rows; the cannon's bottom row.
const FLEET_ROWS = [24, 332], SHIELD_ROWS = [272, 304], CANNON_BOTTOM_ROW = 351;
const LEVEL_DIGITS = {x: 186, y: 368, w: 44, h: 24};
const LIVES = {x: 0, y: 376, w: 110, h: 20};

// What the page shows after a pass, read off the canvas in the page: the
// invaders as clusters (cell, row, frame), the 2-pixel pictures of bombs and
// shot, the cannon's x, the level's digits, the banner, the cannons left,
// and the passes counted.
function installSight(masks, extents, rows) {
    const [fleetTop, fleetBottom] = rows.fleet, [shieldTop, shieldBottom] = rows.shield;
    window.vorlaxWaveSight = () => {
        const canvas = document.getElementById('vorlax-canvas');
        const ctx = canvas.getContext('2d');
        const W = canvas.width;
        const d = ctx.getImageData(0, 0, W, canvas.height).data;
        const rgb = (x, r) => { const i = (r * W + x) * 4; return (d[i] << 16) | (d[i + 1] << 8) | d[i + 2]; };
        // The invaders' colours by row: light grey (top row; the shields
        // share it, so not in their rows), magenta, green, blue.
        const kind = (x, r) => {
            const c = rgb(x, r);
            if (c === 0xCCCCCC) return r >= shieldTop && r < shieldBottom ? -1 : 0;
            if (c === 0xFF00FF) return 1;
            if (c === 0x00FF00) return 2;
            if (c === 0x0000FF) return 3;
            return -1;
        };
        const used = new Uint8Array(W);
        for (let r = fleetTop; r < fleetBottom; ++r)
            for (let x = 0; x < W; ++x)
                if (kind(x, r) >= 0) used[x] = 1;
        const clusters = [];
        for (let x0 = 0; x0 < W;) {
            if (!used[x0]) { ++x0; continue; }
            let x1 = x0;
            while (x1 + 1 < W && used[x1 + 1]) ++x1;
            let cluster = null;
            for (let r = fleetTop; r <= fleetBottom; ++r) {
                let found = null;
                if (r < fleetBottom)
                    for (let x = x0; x <= x1; ++x) {
                        const k = kind(x, r);
                        if (k >= 0) {
                            found = found || {kinds: 0, minX: x, maxX: x};
                            found.kinds |= 1 << k;
                            found.minX = Math.min(found.minX, x);
                            found.maxX = Math.max(found.maxX, x);
                        }
                    }
                if (found) {
                    if (cluster && r - cluster.maxR > 2) { clusters.push(cluster); cluster = null; }
                    cluster = cluster || {kinds: 0, minX: found.minX, maxX: found.maxX, minR: r, maxR: r};
                    cluster.kinds |= found.kinds;
                    cluster.minX = Math.min(cluster.minX, found.minX);
                    cluster.maxX = Math.max(cluster.maxX, found.maxX);
                    cluster.maxR = r;
                } else if (cluster && r - cluster.maxR > 2) {
                    clusters.push(cluster);
                    cluster = null;
                }
            }
            if (cluster) clusters.push(cluster);
            x0 = x1 + 1;
        }
        const invaders = clusters.map((k) => {
            const row = k.kinds & 4 ? 2 : k.kinds & 2 ? 1 : k.kinds & 1 ? 0 : 3;
            const e = extents[row];
            const left = k.minX - e.left, bottom = (canvas.height - 1 - k.maxR) - e.bottom;
            // The frame whose picture the cluster matches best.
            const miss = [0, 0];
            for (let f = 0; f < 2; ++f) {
                const mask = masks[row][f];
                for (let u = 0; u < 28; ++u) {
                    const r = canvas.height - 1 - (bottom + u);
                    if (r < 0 || r >= canvas.height) continue;
                    for (let dx = 0; dx < 32; ++dx) {
                        const x = left + dx;
                        if (x < 0 || x >= W) continue;
                        if ((kind(x, r) === row) !== (mask[u][dx] === 1)) ++miss[f];
                    }
                }
            }
            return {left, bottom, row, frame: miss[1] < miss[0] ? 1 : 0, wide: k.maxX - k.minX === e.right - e.left};
        });
        // Bombs and the shot: white with yellow on its right, bottom up.
        const sprites = [];
        for (let x = 0; x + 1 < W; ++x) {
            let run = null;
            for (let r = 0; r <= canvas.height - 49; ++r) {
                const on = r < canvas.height - 48 && rgb(x, r) === 0xFFFFFF && rgb(x + 1, r) === 0xFFFF00;
                if (on) run = run || {x, top: canvas.height - 1 - r};
                if (on) run.y = canvas.height - 1 - r;
                if (!on && run) { sprites.push(run); run = null; }
            }
        }
        // The cannon's bottom row: white, then its dark grey from x + 7.
        let cannon = null;
        for (let x = 1; x < W; ++x)
            if (rgb(x, rows.cannon) === 0x808080 && rgb(x - 1, rows.cannon) === 0xFFFFFF) { cannon = x - 7; break; }
        const box = (b) => {
            const p = ctx.getImageData(b.x, b.y, b.w, b.h).data;
            let s = '', n = 0;
            for (let i = 0; i < p.length; i += 4) { const on = p[i] | p[i + 1] | p[i + 2]; s += on ? '1' : '0'; n += on ? 1 : 0; }
            return {s, n};
        };
        const banner = document.getElementById('vorlax-banner');
        return {invaders, sprites, cannon, level: box(rows.level).s, lives: box(rows.lives).n,
                banner: banner.hidden ? '' : banner.textContent, now: performance.now(), passes: window.vorlaxWavePasses()};
    };
}

// The game's tick passes, counted in the page from the sleeps it tells of:
// the tick fiber sleeps a tick's length before each pass.
function installPassCounter(tickMs) {
    const counts = {};
    const before = Module.vorlaxOnSleep;
    Module.vorlaxOnSleep = (order, ms, now) => {
        if (ms === tickMs) counts[order] = (counts[order] || 0) + 1;
        if (before) before(order, ms, now);
    };
    window.vorlaxWavePasses = () => Math.max(0, ...Object.values(counts));
}

// One finger of the browser's touch emulation of a mouse. Each press and
// release is waited for until the page has had it (the protocol's own
// answer never comes for a mouse event the emulation turned into a touch).
class EmulatedFinger {
    constructor(page, cdp) {
        this.page = page;
        this.cdp = cdp;
        this.on = null; // the control pressed, or null
    }
    async start() {
        await this.page.evaluate(() => {
            if (window.vorlaxWaveTouches)
                return;
            window.vorlaxWaveTouches = {down: 0, up: 0};
            window.addEventListener('pointerdown', (e) => { if (e.pointerType === 'touch') ++vorlaxWaveTouches.down; }, true);
            // A touch on a control is the game's: told so, the page's
            // scheduler does not hold its timers back awaiting a gesture.
            window.addEventListener('touchstart', (e) => {
                if (e.target instanceof Element && e.target.closest('[data-touch]'))
                    e.preventDefault();
            }, {passive: false, capture: true});
            window.addEventListener('pointerup', (e) => { if (e.pointerType === 'touch') ++vorlaxWaveTouches.up; }, true);
        });
        await this.cdp.send('Emulation.setEmitTouchEventsForMouse', {enabled: true, configuration: 'mobile'});
    }
    async send(type, at, counter, dx = 0) {
        const before = await this.page.evaluate(`vorlaxWaveTouches.${counter}`);
        this.cdp.send('Input.dispatchMouseEvent', {type, x: at.x + dx, y: at.y, button: 'left', buttons: type === 'mouseReleased' ? 0 : 1,
                                                   clickCount: type === 'mouseMoved' ? 0 : 1}).catch(() => {});
        for (const end = Date.now() + TOUCH_MS; (await this.page.evaluate(`vorlaxWaveTouches.${counter}`)) === before;) {
            if (Date.now() > end)
                throw new Error(`a ${type} of the emulated finger did not reach the page in ${TOUCH_MS} ms`);
            await new Promise((r) => setTimeout(r, 1));
        }
    }
    async press(name, at) {
        await this.send('mousePressed', at, 'down');
        this.on = {name, at};
    }
    // A tap: pressed and let go at once.
    async tap(at) {
        await this.send('mousePressed', at, 'down');
        await this.send('mouseReleased', at, 'up');
    }
    async release() {
        if (this.on === null)
            return;
        const {at} = this.on;
        this.on = null;
        await this.send('mouseReleased', at, 'up');
    }
    async stop() {
        await this.release();
        await this.cdp.send('Emulation.setEmitTouchEventsForMouse', {enabled: false});
    }
}

// The touches for one pass: the way to hold and a tap on Fire, with the
// one finger (a tap while steering lets go of the arrow and takes it again).
async function touch(finger, at, way, fire) {
    const wanted = way < 0 ? 'left' : way > 0 ? 'right' : null;
    const held = finger.on && finger.on.name;
    if (fire) {
        await finger.release();
        await finger.tap(at.fire);
    } else if (held === wanted) {
        return;
    } else {
        await finger.release();
    }
    if (wanted)
        await finger.press(wanted, at[wanted]);
}

// Plays at Slow until the level's digits change (the wave cleared) or the
// bounds run out; starts each game with Game > New by taps (`newGame`).
// Returns what it did.
async function clearWaveByTouch({page, cdp, clock, at, newGame, artDir}) {
    const masks = model.readMasks(artDir);
    const extents = model.rowExtents(masks);
    // The page's sight compares each cluster with the pictures of its row
    // in both frames, counting only the row's own colour.
    const colourMasks = model.ROW_SPRITES.map((base) => [base, base + 1].map((id) => colourMask(artDir, id)));
    await page.evaluate(installSight, colourMasks, extents, {fleet: FLEET_ROWS, shield: SHIELD_ROWS, cannon: CANNON_BOTTOM_ROW, level: LEVEL_DIGITS, lives: LIVES});
    await page.evaluate(installPassCounter, TICK_MS);
    const finger = new EmulatedFinger(page, cdp);
    const stats = {cleared: false, games: 0, looks: 0, late: 0, fired: 0, kills: 0, missed: 0, lost: 0, passes: 0,
                   gameMs: 0, realMs: 0, error: null, wrongPlans: 0};
    const started = Date.now();
    let startLevel = null;
    try {
        await newGame();
        ++stats.games;
        await finger.start();
        await clock.hold();
        await clock.advanceUntil(async () => (await page.evaluate('vorlaxWavePasses()')) > 0, 1);
        let seen = await page.evaluate('vorlaxWaveSight()');
        startLevel = seen.level;
        const startMs = seen.now;
        let game = freshGame();
        let gameStartMs = startMs;
        let previousLives = seen.lives;
        while (Date.now() - started < WAVE_MS && stats.gameMs < WAVE_GAME_MS) {
            if (seen.level !== startLevel) {
                stats.cleared = true;
                break;
            }
            ++stats.looks;
            const look = understand(game, seen, stats);
            if (seen.lives < previousLives)
                ++stats.lost;
            previousLives = seen.lives;
            if (look.over) {
                stats.gameMs += seen.now - gameStartMs;
                await finger.stop();
                clock.follow(); // the menu's waits are for states the page reaches in its own time
                await newGame();
                ++stats.games;
                await finger.start();
                await clock.hold();
                seen = await page.evaluate('vorlaxWaveSight()');
                gameStartMs = seen.now;
                previousLives = seen.lives;
                game = freshGame();
                continue;
            }
            let way = 0, fire = false;
            if (look.waiting) {
                way = 1; // play waits for a direction
            } else if (look.view !== null) {
                const plan = model.decide(look.view, masks);
                way = plan.dir;
                fire = plan.fire;
                if (fire) {
                    // And where to go meanwhile: the plan with this shot in flight.
                    const next = model.decide(Object.assign({}, look.view, {shot: {x: look.view.cannonX, y: model.SHOT_START}}), masks);
                    way = next.dir;
                    game.shot = {x: look.view.cannonX, y: model.SHOT_START, end: plan.best.end, flown: 0};
                    ++stats.fired;
                }
            }
            const t0 = DEBUG ? await page.evaluate('performance.now()') : 0;
            await touch(finger, at, way, fire);
            const t1 = DEBUG ? await page.evaluate('performance.now()') : 0;
            const before = seen.passes;
            await clock.advance(TICK_MS);
            seen = await page.evaluate('vorlaxWaveSight()');
            if (DEBUG)
                console.log(`  touches ${t0.toFixed(1)} -> ${t1.toFixed(1)}, after advance ${seen.now.toFixed(1)} passes ${seen.passes}`);
            // A pass later than a tick after the last (the explosion's
            // pauses): on until it has run.
            while (seen.passes === before) {
                await clock.advance(5);
                seen = await page.evaluate('vorlaxWaveSight()');
            }
            if (seen.passes > before + 1)
                ++stats.late;
            if (DEBUG)
                console.log(`look ${stats.looks}: passes ${before} -> ${seen.passes}, now ${seen.now.toFixed(1)}, way ${way} fire ${fire}` +
                            ` cannon ${seen.cannon} fleet ${look.view ? look.view.fleet.x + ',' + look.view.fleet.y + ' n' + look.view.fleet.alive.size : '-'}` +
                            ` march ${look.view && look.view.march ? look.view.march.dir + '/' + look.view.march.timer : '-'} shot ${JSON.stringify(game.shot)}`);
            stats.passes += seen.passes - before;
        }
        stats.gameMs += seen.now - gameStartMs;
    } catch (e) {
        stats.error = e.message;
    }
    stats.realMs = Date.now() - started;
    try {
        clock.follow(); // the rest goes in real time
        await finger.stop();
    } catch (e) {
        stats.error = stats.error || e.message;
    }
    return stats;
}

// A row's picture with only the row's own colour lit ('X' in its art; the
// eyes are other colours, which the sight does not count).
function colourMask(artDir, id) {
    const lines = fs.readFileSync(path.join(artDir, `${id}.txt`), 'utf8').split('\n');
    const top = lines.indexOf('picture') + 1;
    return lines.slice(top, top + model.CELL_H).map((row) => [...row.slice(0, model.CELL_W)].map((ch) => (ch === 'X' ? 1 : 0))).reverse();
}

function freshGame() {
    // A new game's fleet starts right, its step timer at 0 (it steps on the
    // first pass of play).
    return {knownX: null, fleet: null, march: {dir: 1, timer: 0}, lastStep: 0, look: 0, playing: false, shot: null};
}

// The look's sense: the fleet (and whether and how it stepped), the march's
// timer, the shot in flight, the bombs, and whether the game waits for a
// direction or is over.
function understand(game, seen, stats) {
    ++game.look;
    const fleet = model.fleetFromClusters(seen.invaders, game.knownX);
    const waiting = seen.banner.startsWith('Tap');
    const playing = fleet !== null && seen.cannon !== null && seen.banner === '';
    const playTick = playing && game.playing;
    let killed = 0;
    if (fleet !== null) {
        const before = game.fleet;
        const stepped = before !== null && (fleet.x !== before.x || fleet.y !== before.y);
        const period = fleet.alive.size - 1;
        if (stepped) {
            let dir;
            if (fleet.y < before.y) {
                const b = model.bounds(fleet.alive);
                dir = fleet.x + model.CELL_W * b.colFirst === 32 ? 1 : -1;
            } else {
                dir = Math.sign(fleet.x - before.x);
            }
            game.march = {dir, timer: 1 > period ? 0 : 1};
            game.lastStep = game.look;
        } else if (playTick && game.march !== null) {
            if (game.march.timer === 0)
                game.march = null; // a step was due and none came: known again at the next
            else
                game.march = {dir: game.march.dir, timer: game.march.timer + 1 > period ? 0 : game.march.timer + 1};
        }
        game.fleet = fleet;
        game.knownX = fleet.x;
        if (before !== null && fleet.alive.size < before.alive.size)
            killed = before.alive.size - fleet.alive.size;
        stats.kills += killed;
    }
    // The shot in flight climbs 8 a pass of play; gone when its picture is,
    // with an invader or for nothing.
    if (game.shot !== null && playTick) {
        game.shot.y += model.SHOT_STEP;
        ++game.shot.flown;
        const there = seen.sprites.some((s) => s.x === game.shot.x + 16 && s.y === game.shot.y);
        if (!there) {
            if (killed === 0)
                ++stats.missed;
            if (killed === 0 || game.shot.flown !== game.shot.end)
                ++stats.wrongPlans;
            game.shot = null;
        }
    }
    game.playing = playing;
    const bombs = seen.sprites.filter((s) => s.y < 376 && !(game.shot !== null && s.x === game.shot.x + 16 && s.y === game.shot.y));
    const alive = fleet !== null ? fleet.alive.size : 32;
    const landed = fleet !== null && Math.min(...[...fleet.alive].map((k) => fleet.y - model.CELL_H * (k % 4))) <= model.CANNON_Y;
    const stale = game.look - game.lastStep;
    const over = landed || (stale > alive + OVER_LOOKS && seen.banner === '' && seen.cannon !== null) || stale > STUCK_LOOKS;
    const view = playing ? {fleet, march: game.march, cannonX: seen.cannon, bombs, shot: game.shot} : null;
    return {view, waiting: waiting && seen.cannon !== null, over};
}

module.exports = {clearWaveByTouch, TICK_MS};
