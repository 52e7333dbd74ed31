// The game's rules as the script of touches needs them to aim, for
// touch_wave.cjs: the invaders' pictures, the fleet's march, a shot's climb
// and the bombs' fall, tick by tick, from what the canvas shows, and the
// choice of where and when to fire. Coordinates are the game's: x from the
// left, y up from the bottom (canvas row = 399 - y); "after tick t" is the
// picture the page shows once the game's t-th pass has run.
'use strict';
const fs = require('fs');
const path = require('path');

// The fleet's rows, top first, by their pictures (the second frame is the
// next id), and the cells they are drawn in.
const ROW_SPRITES = [405, 409, 407, 411];
const CELL_W = 32, CELL_H = 28;
// The march: a step sideways, the turning lines of the live cells' left
// edges, and the height at which a fleet that turns has landed.
const SIDE_STEP = 6, LEFT_TURN = 32, RIGHT_TURN = 448, LANDED = 48;
// The shot: placed just above the cannon, 8 up a tick, gone above 395. Its
// probes read the rows 1, 3 and 5 below its foot in its two columns, after
// its last picture (2 x 5, 8 lower) has been stamped out: row 5 is always
// black then, so a shot finds only what lies in rows 1 and 3 below it.
const SHOT_START = 68, SHOT_STEP = 8, SHOT_GONE = 395, SHOT_PROBES = 4;
// The cannon: its row, width and pace (it steps while its left edge stays
// right of 4 and a step keeps it left of the field's right edge), and where
// it may stand to fire (a shot from further right ends at once).
const FIELD_W = 480;
const CANNON_Y = 48, CANNON_TOP = 68, CANNON_W = 32, CANNON_STEP = 4, CANNON_LEFT = 4;
const FIRE_RIGHTMOST = 462;
// The mystery ship's band, above the fleet's.
const SAUCER_Y = 376;
// A bomb falls 4 a tick; its picture (the shot's) is 2 x 5.
const BOMB_FALL = 4, BOMB_H = 5;
// The shields' columns: a shot through them stops there (the screen may
// show a hole where the shield still stands, so they are avoided whole).
const SHIELDS = [[68, 116], [205, 253], [342, 390]];
// How far ahead a plan looks for its shot (ticks), and how long after the
// shot leaves its cannon must be clear of the bombs it knows.
const PLAN_TICKS = 40, CLEAR_AFTER_FIRE = 8, DODGE_TICKS = 20;
// What a shot where bombs drop is worth: as one this many ticks later.
const BOMB_COLUMN_TICKS = 6;

// The invaders' pictures from the game's own art (resources/art/NNN.txt):
// for each id, 28 rows bottom up of 32 lit flags.
function readMasks(artDir) {
    const masks = {};
    for (const base of ROW_SPRITES)
        for (const id of [base, base + 1]) {
            const lines = fs.readFileSync(path.join(artDir, `${id}.txt`), 'utf8').split('\n');
            const top = lines.indexOf('picture') + 1;
            const rows = lines.slice(top, top + CELL_H);
            masks[id] = rows.map((row) => [...row.slice(0, CELL_W)].map((ch) => (ch === '.' ? 0 : 1))).reverse();
        }
    return masks;
}

// Each row's lit extent in its cell, the same in both frames: the leftmost
// and rightmost lit columns and the lowest lit row.
function rowExtents(masks) {
    return ROW_SPRITES.map((base) => {
        const lit = [];
        masks[base].forEach((row, u) => row.forEach((v, dx) => v && lit.push([dx, u])));
        return {left: Math.min(...lit.map((p) => p[0])), right: Math.max(...lit.map((p) => p[0])),
                bottom: Math.min(...lit.map((p) => p[1]))};
    });
}

const inShield = (x) => SHIELDS.some(([a, b]) => x >= a && x < b);
// A shot from a cannon at `cannonX` meets no shield and stays on the field.
const clearToFire = (cannonX) => cannonX >= CANNON_LEFT && cannonX <= FIRE_RIGHTMOST &&
    !inShield(cannonX + 16) && !inShield(cannonX + 17);

// The fleet as the canvas shows it after a tick, from the clusters the page
// found (each an invader: its cell's left and bottom, its row, its frame).
// Columns are numbered from `knownX` (the fleet's x a look before, which a
// step moves by 6 at most) or else from the leftmost live one. Null when
// the clusters do not make one fleet (a banner over the field, a picture
// half drawn).
function fleetFromClusters(clusters, knownX) {
    if (clusters.length === 0)
        return null;
    const base = knownX === null ? Math.min(...clusters.map((c) => c.left)) : knownX;
    const cells = clusters.map((k) => ({c: Math.round((k.left - base) / CELL_W), r: k.row, k}));
    const x = cells[0].k.left - CELL_W * cells[0].c, y = cells[0].k.bottom + CELL_H * cells[0].r;
    const alive = new Set();
    for (const {c, r, k} of cells) {
        if (k.left - CELL_W * c !== x || k.bottom + CELL_H * r !== y || alive.has(c * 4 + r))
            return null;
        alive.add(c * 4 + r);
    }
    const frames = clusters.map((k) => k.frame);
    const frame = frames.filter((f) => f === 1).length * 2 > frames.length ? 1 : 0;
    return {x, y, alive, frame};
}

function bounds(alive) {
    let colFirst = Infinity, colLast = -Infinity, rowLast = -Infinity;
    for (const key of alive) {
        const c = Math.floor(key / 4), r = key % 4;
        colFirst = Math.min(colFirst, c);
        colLast = Math.max(colLast, c);
        rowLast = Math.max(rowLast, r);
    }
    return {colFirst, colLast, rowLast};
}

// The fleet's next `ticks` play ticks as the game plays them: a kill in a
// tick comes first (the shot moves before the fleet), then the step when the
// step timer is 0, then the timer counts on and wraps past the period
// (invaders left, less one). `kills` maps a tick (1-based) to the invader
// it kills. states[t] is the fleet after the t-th tick (states[0] now).
function marchAhead(fleet, march, ticks, kills) {
    const states = [];
    let {x, y, frame} = fleet;
    let alive = new Set(fleet.alive);
    let {dir, timer} = march;
    let over = false;
    states.push({x, y, frame, alive, over});
    for (let t = 1; t <= ticks; ++t) {
        const killed = kills.get(t);
        if (killed !== undefined && alive.has(killed)) {
            alive = new Set(alive);
            alive.delete(killed);
        }
        if (alive.size === 0)
            over = true;
        if (!over && timer === 0) {
            frame ^= 1;
            const b = bounds(alive);
            x += dir * SIDE_STEP;
            const edge = dir < 0 ? x + CELL_W * b.colFirst < LEFT_TURN : x + CELL_W * b.colLast > RIGHT_TURN;
            if (edge) {
                const leftEdge = dir < 0;
                if (y - CELL_H * b.rowLast - CELL_H > LANDED)
                    dir = -dir;
                else
                    over = true;
                y -= CELL_H;
                x = leftEdge ? LEFT_TURN - CELL_W * b.colFirst : RIGHT_TURN - CELL_W * b.colLast;
            }
        }
        const period = alive.size - 1;
        timer = timer + 1 > period ? 0 : timer + 1;
        states.push({x, y, frame, alive, over});
    }
    return states;
}

// Whether the fleet in `state` lights the pixel (x, y), and whose it is.
function invaderAt(state, masks, x, y) {
    const c = Math.floor((x - state.x) / CELL_W);
    const r = Math.floor((state.y + CELL_H - 1 - y) / CELL_H);
    if (r < 0 || r > 3 || !state.alive.has(c * 4 + r))
        return -1;
    const u = y - (state.y - CELL_H * r), dx = x - (state.x + CELL_W * c);
    return masks[ROW_SPRITES[r] + state.frame][u][dx] ? c * 4 + r : -1;
}

// A shot from the cannon `cannonX`, at `startY` (placed, 68) at the look
// after tick `from`: the tick it ends at (counted from now) and the invader
// it kills (-1 for none), the fleet by `states`, the bombs it may meet by
// `bombs` as they fall.
function climb(states, masks, bombs, from, cannonX, startY = SHOT_START) {
    const shotX = cannonX + 16;
    for (let j = 1, y = startY + SHOT_STEP; ; ++j, y += SHOT_STEP) {
        if (y > SHOT_GONE)
            return {end: from + j, kill: -1};
        const state = states[Math.min(from + j - 1, states.length - 1)];
        const fallen = (from + j - 1) * BOMB_FALL;
        for (let k = 0; k < SHOT_PROBES; ++k) {
            const px = shotX + (k & 1), py = y - 2 * (k >> 1) - 1;
            const who = invaderAt(state, masks, px, py);
            if (who >= 0)
                return {end: from + j, kill: who};
            // A bomb in the way ends the shot (no invader's cell holds it).
            if (bombs.some((b) => (px === b.x || px === b.x + 1) && py >= b.y - fallen && py < b.y - fallen + BOMB_H &&
                                  b.y - fallen >= CANNON_Y))
                return {end: from + j, kill: -1};
        }
    }
}

// Whether a 2 x 5 picture at (x, y) lies in the fleet's live rectangle,
// where a step of the fleet draws over it.
function underFleet(fleet, x, y) {
    const b = bounds(fleet.alive);
    const rowFirst = Math.min(...[...fleet.alive].map((k) => k % 4));
    return x + 1 >= fleet.x + CELL_W * b.colFirst && x < fleet.x + CELL_W * (b.colLast + 1) &&
           y + BOMB_H > fleet.y - CELL_H * b.rowLast && y < fleet.y + CELL_H * (1 - rowFirst);
}

// Whether a shot in column `shotX` flying from tick `from` to `to` passes
// where the fleet drops its bombs: the middles of the live columns' cells.
function inBombColumn(states, from, to, shotX) {
    for (let t = Math.max(0, from - 1); t <= to && t < states.length; ++t) {
        const s = states[t];
        for (const key of s.alive)
            if (Math.abs(s.x + CELL_W * Math.floor(key / 4) + CELL_W / 2 - shotX) <= 1)
                return true;
    }
    return false;
}

// The cannon at each tick from now while it goes `dir` for `moving` ticks
// and then stands.
function cannonPath(cannonX, dir, moving, ticks) {
    const path = [cannonX];
    let x = cannonX;
    for (let t = 1; t <= ticks; ++t) {
        if (t <= moving) {
            if (dir < 0 && x > CANNON_LEFT)
                x -= CANNON_STEP;
            else if (dir > 0 && x + CANNON_STEP < FIELD_W)
                x += CANNON_STEP;
        }
        path.push(x);
    }
    return path;
}

// The first tick (from now) a known bomb meets the cannon on `path`, or 0.
// A bomb tests its spot before the cannon moves in a tick; the cannon's
// whole width counts, its black margins too.
function firstHit(bombs, path) {
    for (let t = 1; t < path.length; ++t)
        for (const b of bombs) {
            const y = b.y - BOMB_FALL * t;
            if (y >= CANNON_Y && y < CANNON_TOP && b.x > path[t - 1] && b.x < path[t - 1] + CANNON_W)
                return t;
        }
    return 0;
}

// What to do at this look: the way to hold for the next tick (-1, 0, 1)
// and whether to fire now, with the plan behind it. `view` is what the
// look saw and the script knows: the fleet, its march (dir, timer; null
// when not yet known), the cannon's x, the bombs, and the shot in flight
// ({x: cannon x it left from, y}) or null.
function decide(view, masks) {
    const {fleet, march, cannonX, bombs, shot} = view;
    const horizon = PLAN_TICKS + 45;
    // The shot in flight first: when it ends and what it kills.
    let busy = 0;
    const kills = new Map();
    if (march !== null && shot !== null) {
        const still = marchAhead(fleet, march, horizon, kills);
        const pending = climb(still, masks, bombs, 0, shot.x, shot.y);
        busy = pending.end;
        if (pending.kill >= 0)
            kills.set(pending.end, pending.kill);
    }
    const states = march === null ? null : marchAhead(fleet, march, horizon, kills);
    let best = null;
    if (states !== null) {
        const lowest = Math.min(...[...fleet.alive].map((key) => fleet.y - CELL_H * (key % 4)));
        const quickest = Math.max(1, Math.floor((lowest - SHOT_START) / SHOT_STEP));
        for (let tau = busy; tau <= busy + PLAN_TICKS; ++tau) {
            if (best !== null && tau + quickest >= best.score)
                break;
            for (let m = -tau; m <= tau; ++m) {
                const x = cannonX + CANNON_STEP * m;
                if (!clearToFire(x))
                    continue;
                const hit = climb(states, masks, bombs, tau, x);
                if (hit.kill < 0)
                    continue;
                // A shot in the column a bomb drops in meets it on the way:
                // such a shot counts as a few ticks later.
                const score = hit.end + (inBombColumn(states, tau, hit.end, x + 16) ? BOMB_COLUMN_TICKS : 0);
                if (best !== null && (score > best.score || (score === best.score && Math.abs(m) >= Math.abs(best.m))))
                    continue;
                // The bombs it knows must miss the cannon on its way there,
                // while it waits, and a little after the shot leaves.
                if (firstHit(bombs, cannonPath(cannonX, Math.sign(m), Math.abs(m), tau + CLEAR_AFTER_FIRE)) !== 0)
                    continue;
                best = {tau, m, x, end: hit.end, kill: hit.kill, score};
            }
        }
    }
    let dir = 0, fire = false;
    if (best !== null) {
        // The plan's way is clear of the bombs it knows until its shot has
        // left and a while after.
        dir = Math.sign(best.m);
        fire = best.tau === 0 && best.m === 0;
    } else {
        // Nothing to fire at yet (the march not known, a shot busy for
        // long): towards the middle of the fleet's live columns, never into
        // a bomb: the first way that meets none, else the one that meets
        // one latest.
        if (fleet !== null) {
            const b = bounds(fleet.alive);
            const middle = fleet.x + CELL_W * (b.colFirst + b.colLast) / 2;
            dir = Math.abs(middle - cannonX) <= CANNON_STEP ? 0 : Math.sign(middle - cannonX);
        }
        const meets = (d) => firstHit(bombs, cannonPath(cannonX, d, DODGE_TICKS, DODGE_TICKS));
        if (meets(dir) !== 0) {
            const ways = [0, -1, 1].map((d) => ({d, hit: meets(d)}));
            const safe = ways.find((w) => w.hit === 0);
            dir = safe ? safe.d : ways.reduce((a, w) => (w.hit > a.hit ? w : a)).d;
        }
    }
    return {dir, fire, best};
}

module.exports = {
    ROW_SPRITES, CELL_W, CELL_H, LEFT_TURN, SHOT_START, SHOT_STEP, SHOT_GONE, CANNON_Y, SAUCER_Y,
    readMasks, rowExtents, fleetFromClusters, bounds, marchAhead, climb, underFleet, decide,
};
