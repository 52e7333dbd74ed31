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
// frame comes only while the clock runs with real time.) One finger: it
// goes from control to control by letting go and pressing again in the
// same instant. Nor may a touch hold the page's timers back until the
// browser's next frame: the touchstart on a control is default-prevented
// here, as the game's, and the browser runs without the scheduler's
// DeferRendererTasksAfterInput (drive.cjs); else a pass or three of the
// game would run unseen after each press.
'use strict';
const fs = require('fs');
const path = require('path');
const model = require('./wave_model.cjs');

const TICK_MS = 30; // Slow
// The bounds: the game's time for the wave (several games' worth), the
// real time (should looks be very slow), a touch's way to the page, and
// the looks without a step of the fleet after which a game that shows
// neither a banner nor an explosion is over.
const WAVE_GAME_MS = 240000;
const WAVE_MS = Number(process.env.VORLAX_WEB_WAVE_MS || 75000);
const TOUCH_MS = 10000;
// A pass is due a tick after the last, or a tick and the explosion's 100 ms
// pause: the page's time goes on in small steps until it has come.
const PASS_WAIT_STEP_MS = 5, PASS_WAIT_MS = 2000;
const OVER_LOOKS = 12, STUCK_LOOKS = 400;
// Canvas rows (from the top): the fleet's band below the mystery ship's,
// down to the cannon's top; the shields' rows; the cannon's bottom row.
const FLEET_ROWS = [24, 332], SHIELD_ROWS = [272, 304], CANNON_BOTTOM_ROW = 351;
const LEVEL_DIGITS = {x: 186, y: 368, w: 44, h: 24};

// What the page shows after a pass, read off the canvas in the page: the
// invaders as clusters (cell, row, frame), the 2-pixel-wide pictures of
// bombs and shot, the cannon's x, the level's digits, the banner, and the
// passes counted.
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
        // A fleet column is a run of columns with invaders' colours; its
        // invaders are the runs of rows in it, 9 rows apart at least.
        const clusters = [];
        for (let x0 = 0; x0 < W;) {
            if (!used[x0]) { ++x0; continue; }
            let x1 = x0;
            while (x1 + 1 < W && used[x1 + 1]) ++x1;
            let cluster = null;
            for (let r = fleetTop; r < fleetBottom; ++r)
                for (let x = x0; x <= x1; ++x) {
                    const k = kind(x, r);
                    if (k < 0)
                        continue;
                    if (cluster && r - cluster.maxR > 2) { clusters.push(cluster); cluster = null; }
                    cluster = cluster || {kinds: 0, minX: x, maxX: x, maxR: r};
                    cluster.kinds |= 1 << k;
                    cluster.minX = Math.min(cluster.minX, x);
                    cluster.maxX = Math.max(cluster.maxX, x);
                    cluster.maxR = r;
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
            return {left, bottom, row, frame: miss[1] < miss[0] ? 1 : 0};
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
        let level = '';
        for (let r = rows.level.y; r < rows.level.y + rows.level.h; ++r)
            for (let x = rows.level.x; x < rows.level.x + rows.level.w; ++x)
                level += rgb(x, r) ? '1' : '0';
        const banner = document.getElementById('vorlax-banner');
        return {invaders, sprites, cannon, level,
                banner: banner.hidden ? '' : banner.textContent, now: performance.now(), passes: window.vorlaxWavePasses()};
    };
}

// The game's tick passes, counted in the page from the sleeps it tells of:
// the tick fiber sleeps a tick's length before each pass.
function installPassCounter(tickMs) {
    if (window.vorlaxWavePasses)
        return;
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

// The page's clock on by one pass of the game's tick (its time then stands
// still just after the pass): a tick's length, and more while the pass is
// later (the explosion's pauses). What the page then shows.
async function nextPass(page, clock, passes) {
    await clock.advance(TICK_MS);
    let seen = await page.evaluate('vorlaxWaveSight()');
    for (let waited = 0; seen.passes === passes; waited += PASS_WAIT_STEP_MS) {
        if (waited > PASS_WAIT_MS)
            throw new Error(`the game's tick made no pass in ${PASS_WAIT_MS} ms of the page's time`);
        await clock.advance(PASS_WAIT_STEP_MS);
        seen = await page.evaluate('vorlaxWaveSight()');
    }
    return seen;
}

// Plays at Slow until the level's digits change (the wave cleared) or the
// bounds run out, each game begun by `newGame` (Game > New by taps) with
// the clock following real time, then played with the clock held. Returns
// what it did.
async function clearWaveByTouch({page, cdp, clock, at, newGame, artDir}) {
    const masks = model.readMasks(artDir);
    // The page's sight compares each cluster with the pictures of its row
    // in both frames, counting only the row's own colour.
    const colourMasks = model.ROW_SPRITES.map((base) => [base, base + 1].map((id) => colourMask(artDir, id)));
    await page.evaluate(installSight, colourMasks, model.rowExtents(masks),
                        {fleet: FLEET_ROWS, shield: SHIELD_ROWS, cannon: CANNON_BOTTOM_ROW, level: LEVEL_DIGITS});
    await page.evaluate(installPassCounter, TICK_MS);
    const finger = new EmulatedFinger(page, cdp);
    const stats = {cleared: false, games: 0, looks: 0, unseen: 0, fired: 0, kills: 0, missed: 0, lost: 0,
                   gameMs: 0, realMs: 0, error: null};
    const started = Date.now();
    // A new game, then the clock held just after a pass of its tick.
    const begin = async () => {
        await finger.stop();
        clock.follow(); // the menu's waits are for states the page reaches in its own time
        if (!(await newGame()))
            throw new Error('Game > New by taps did not start a game waiting for a direction');
        ++stats.games;
        await finger.start();
        await clock.hold();
        return await nextPass(page, clock, await page.evaluate('vorlaxWavePasses()'));
    };
    try {
        let seen = await begin();
        const startLevel = seen.level;
        let game = freshGame(), gameStartMs = seen.now;
        while (Date.now() - started < WAVE_MS && stats.gameMs + seen.now - gameStartMs < WAVE_GAME_MS) {
            if (seen.level !== startLevel) {
                stats.cleared = true;
                stats.kills += game.fleet !== null ? game.fleet.alive.size : 0; // the last, with the level
                break;
            }
            ++stats.looks;
            const look = understand(game, seen, stats);
            if (look.over) {
                stats.gameMs += seen.now - gameStartMs;
                seen = await begin();
                game = freshGame();
                gameStartMs = seen.now;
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
                    // Where to go meanwhile: the plan with this shot in flight.
                    const shot = {x: look.view.cannonX, y: model.SHOT_START};
                    way = model.decide(Object.assign({}, look.view, {shot}), masks).dir;
                    game.shot = shot;
                    ++stats.fired;
                }
            }
            await touch(finger, at, way, fire);
            const passes = seen.passes;
            seen = await nextPass(page, clock, passes);
            stats.unseen += seen.passes - passes - 1;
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
    return {knownX: null, fleet: null, march: {dir: 1, timer: 0}, lastStep: 0, look: 0, playing: false, shot: null,
            lostShot: null, sprites: [], cannon: null};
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
                dir = fleet.x + model.CELL_W * b.colFirst === model.LEFT_TURN ? 1 : -1;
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
    // The shot in flight climbs 8 a pass of play; the only picture that
    // climbs is the shot. It is gone with the invader it kills, or when its
    // picture is: unless it may be hidden under the fleet's cells, which a
    // step draws over it.
    if (game.shot !== null && playTick) {
        game.shot.y += model.SHOT_STEP;
        const there = seen.sprites.some((s) => s.x === game.shot.x + 16 && Math.abs(s.y - game.shot.y) <= 2);
        const hidden = fleet !== null && model.underFleet(fleet, game.shot.x + 16, game.shot.y);
        if (killed > 0 || game.shot.y > model.SHOT_GONE || (!there && !hidden)) {
            if (killed === 0)
                ++stats.missed;
            game.lostShot = killed === 0 ? game.shot : null;
            game.shot = null;
        }
    }
    if (game.shot === null && playTick && killed === 0) {
        // A shot the script did not know of (one it fired that was not
        // placed, or an earlier one it lost): a picture 8 higher than one
        // in the column before.
        const climbing = seen.sprites.find((s) => s.y % model.SHOT_STEP === model.SHOT_START % model.SHOT_STEP &&
                                                  game.sprites.some((p) => p.x === s.x && p.y === s.y - model.SHOT_STEP) &&
                                                  !game.sprites.some((p) => p.x === s.x && p.y === s.y + 4));
        if (climbing) {
            game.shot = {x: climbing.x - 16, y: climbing.y};
            // The one given up for lost, found again: not for nothing yet.
            if (game.lostShot !== null && game.lostShot.x === game.shot.x)
                --stats.missed;
            game.lostShot = null;
        }
    }
    // A cannon seen a pass ago and gone now is exploding.
    if (game.cannon !== null && seen.cannon === null && fleet !== null)
        ++stats.lost;
    game.cannon = seen.cannon;
    game.sprites = seen.sprites;
    game.playing = playing;
    const ours = (s) => game.shot !== null && s.x === game.shot.x + 16 && Math.abs(s.y - game.shot.y) <= 2;
    const bombs = seen.sprites.filter((s) => s.y < model.SAUCER_Y && !ours(s));
    const alive = fleet !== null ? fleet.alive.size : 32;
    const landed = fleet !== null && Math.min(...[...fleet.alive].map((k) => fleet.y - model.CELL_H * (k % 4))) <= model.CANNON_Y;
    const stale = game.look - game.lastStep;
    const over = landed || (stale > alive + OVER_LOOKS && seen.banner === '' && seen.cannon !== null) || stale > STUCK_LOOKS;
    const view = playing ? {fleet, march: game.march, cannonX: seen.cannon, bombs, shot: game.shot} : null;
    return {view, waiting: waiting && seen.cannon !== null, over};
}

module.exports = {clearWaveByTouch, TICK_MS};
