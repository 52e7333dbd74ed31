// The page's processor time while playing at Normal, for tools/web_cpu.sh:
// each page folder given is served by a server of its own and played in a
// browser of its own, all at once, for the same span, with the same keys;
// the time is every process of that browser's (browser, renderer, GPU,
// utilities), read from /proc/PID/stat at the start and the end of the span.
// A game that ends during the span (the cannon lost three times; its pictures
// come at a third of the pace then) is begun again by Game > New, so every
// page plays throughout. `floor` (no folder) is a bare page of a canvas
// changed as often as the game's (cpu_floor/): what the browser itself
// costs for that.
//   node cpu.cjs PUPPETEER_DIR SECONDS LABEL=DIR|floor...
'use strict';
const fs = require('fs');
const http = require('http');
const path = require('path');
const [puppeteerDir, seconds, ...pages] = process.argv.slice(2);
const puppeteer = require(path.resolve(puppeteerDir, 'node_modules', 'puppeteer-core'));
const TICKS_PER_S = 100; // USER_HZ, what /proc counts in
const TYPES = {'.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm', '.png': 'image/png'};

function serve(dir) {
    return new Promise((resolve) => {
        const server = http.createServer((request, response) => {
            const name = path.basename(new URL(request.url, 'http://x').pathname) || 'vorlax.html';
            const file = path.join(dir, name);
            if (!fs.existsSync(file)) {
                response.writeHead(404);
                response.end();
                return;
            }
            response.writeHead(200, {'Content-Type': TYPES[path.extname(name)] || 'application/octet-stream'});
            response.end(fs.readFileSync(file));
        });
        server.listen(0, '127.0.0.1', () => resolve(server));
    });
}

// Every process below `root` (itself included): pid -> [name, utime + stime].
function tree(root) {
    const parent = new Map(), stat = new Map();
    for (const pid of fs.readdirSync('/proc').filter((n) => /^\d+$/.test(n))) {
        try {
            const text = fs.readFileSync(`/proc/${pid}/stat`, 'utf8');
            const close = text.lastIndexOf(')');
            const fields = text.slice(close + 2).split(' ');
            parent.set(Number(pid), Number(fields[1]));
            const cmdline = fs.readFileSync(`/proc/${pid}/cmdline`, 'utf8');
            const type = (cmdline.match(/--type=([a-z-]+)/) || [null, 'browser'])[1];
            stat.set(Number(pid), [type, Number(fields[11]) + Number(fields[12])]);
        } catch (e) {
            // gone meanwhile
        }
    }
    const out = new Map();
    const within = (pid) => {
        for (let p = pid; p > 1; p = parent.get(p))
            if (p === root)
                return true;
        return false;
    };
    for (const [pid, s] of stat)
        if (within(pid))
            out.set(pid, s);
    return out;
}

async function main() {
    const runs = [];
    for (const entry of pages) {
        const [label, given] = entry.split('=');
        const dir = given || (label === 'floor' ? path.join(__dirname, 'cpu_floor') : null);
        if (!dir)
            throw new Error(`${entry}: LABEL=DIR, or floor`);
        const server = await serve(dir);
        const browser = await puppeteer.launch({
            executablePath: '/usr/bin/chromium', headless: true,
            args: ['--headless=new', '--disable-background-networking', '--disable-component-update', '--disable-sync',
                   '--no-first-run', ...(process.getuid && process.getuid() === 0 ? ['--no-sandbox'] : [])],
        });
        const page = await browser.newPage();
        await page.setViewport({width: 1000, height: 840});
        await page.evaluateOnNewDocument(() => {
            localStorage.setItem('VRX/SPEED', '1\u0000');
            localStorage.setItem('VRX/PauseOnFocusLoss', '0\u0000');
        });
        await page.goto(`http://127.0.0.1:${server.address().port}/vorlax.html`, {waitUntil: 'load'});
        await page.waitForFunction('window.Module && Module.vorlaxFrames > 0', {timeout: 60000});
        runs.push({label, server, browser, page, pid: browser.process().pid, paces: [], newGames: 0});
    }
    // Playing: the cannon goes back and forth and fires, in every page alike.
    const keys = ['ArrowRight', 'ArrowLeft'];
    let step = 0;
    const play = async () => {
        const key = keys[step++ % 2];
        await Promise.all(runs.map(async ({page}) => {
            await page.keyboard.down(key);
            await page.keyboard.press('Space');
        }));
        await new Promise((r) => setTimeout(r, 400));
        await Promise.all(runs.map(({page}) => page.keyboard.up(key)));
    };
    // Pictures a play step draws while the game is played (the fleet steps
    // every 20 ms): 20; in the ended game's show, 7; in a cannon's blast, a
    // few for a step or two.
    const ENDED_PICTURES = 10, ENDED_STEPS = 3;
    const beginAgainIfEnded = async (run) => {
        const pictures = await run.page.evaluate('Module.vorlaxPictures');
        if (pictures === undefined)
            return; // a page that counts no pictures: no telling
        run.paces.push(pictures);
        const last = run.paces.slice(-ENDED_STEPS - 1);
        if (last.length <= ENDED_STEPS || last.some((p, i) => i > 0 && p - last[i - 1] >= ENDED_PICTURES))
            return;
        if (!(await run.page.evaluate(`document.getElementById('vorlax-menubar') !== null`)))
            return; // not the game
        await run.page.keyboard.down('Alt');
        await run.page.keyboard.press('g');
        await run.page.keyboard.up('Alt');
        await run.page.keyboard.press('n');
        run.paces = [];
        ++run.newGames;
    };
    await play();
    const before = runs.map((r) => tree(r.pid));
    const start = Date.now();
    while (Date.now() - start < Number(seconds) * 1000) {
        await play();
        await Promise.all(runs.map(beginAgainIfEnded));
    }
    const span = (Date.now() - start) / 1000;
    const after = runs.map((r) => tree(r.pid));
    for (let i = 0; i < runs.length; ++i) {
        const byType = {};
        let total = 0;
        for (const [pid, [type, ticks]] of after[i]) {
            const was = before[i].has(pid) ? before[i].get(pid)[1] : 0;
            byType[type] = (byType[type] || 0) + (ticks - was);
            total += ticks - was;
        }
        const share = (t) => (100 * t / TICKS_PER_S / span).toFixed(1);
        const frames = await runs[i].page.evaluate('Module.vorlaxPictures || Module.vorlaxFrames');
        const banner = await runs[i].page.evaluate('document.getElementById("vorlax-banner").hidden ? "" : document.getElementById("vorlax-banner").textContent');
        const script = await runs[i].page.evaluate(`[...document.scripts].map((s) => s.src.split('/').pop()).filter(Boolean).join(' ')`);
        console.log(`${runs[i].label}: ${share(total)} % of one core over ${span.toFixed(1)} s, all ${after[i].size} processes ` +
                    `(${Object.entries(byType).map(([t, v]) => `${t} ${share(v)} %`).join(', ')}); ${frames} pictures drawn; ` +
                    `${runs[i].newGames} games begun again; ${script}; banner "${banner}"`);
    }
    for (const r of runs) {
        await r.browser.close();
        r.server.close();
    }
}

main().catch((e) => {
    console.error(e);
    process.exit(1);
});
