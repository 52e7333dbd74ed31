// Drives the browser page in Debian's headless Chromium through the DevTools
// protocol (puppeteer-core) for tests/e2e/web/page.sh. Prints one line per
// check, "PASS: ..." or "FAIL: ...", and "MEASURE: ..." lines; saves what it
// saw in OUT_DIR.
//   node drive.cjs PUPPETEER_DIR URL SIM_RGBA OUT_DIR
// SIM_RGBA: the simulator's screenshot at 0 ms as raw 8-bit RGBA, 480 x 400.
'use strict';
const fs = require('fs');
const path = require('path');
const [puppeteerDir, url, simRgbaPath, outDir] = process.argv.slice(2);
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

async function main() {
    fs.mkdirSync(outDir, {recursive: true});
    const browser = await puppeteer.launch({
        executablePath: '/usr/bin/chromium',
        headless: true,
        args: ['--no-sandbox', '--headless=new'],
    });
    try {
        const page = await browser.newPage();
        await page.setViewport({width: 1000, height: 840});
        const errors = [];
        page.on('pageerror', (e) => errors.push(e.message));
        page.on('dialog', (d) => { errors.push('dialog: ' + d.message()); d.dismiss(); });

        // (a) the first frame is the simulator's picture at 0 ms.
        await page.goto(url, {waitUntil: 'load'});
        await page.waitForFunction('window.Module && Module.vorlaxFrames > 0', {timeout: WAIT_MS});
        const firstFrameMs = await page.evaluate('Module.vorlaxFirstFrameMs');
        const first = await canvasPixels(page);
        await saveCanvas(page, 'first-frame.png');
        await page.screenshot({path: path.join(outDir, 'page-start.png')});
        console.log(`MEASURE: navigation to first frame ${Math.round(firstFrameMs)} ms`);
        const sim = fs.readFileSync(simRgbaPath);
        if (first.width !== WIDTH || first.height !== HEIGHT) {
            fail(`the canvas is ${first.width} x ${first.height}, not ${WIDTH} x ${HEIGHT}`);
        } else {
            const rows = differingRows(first.bytes, sim, WIDTH);
            check(rows.length === 0 ? 'the first frame equals vorlax-sim --until 0 pixel for pixel'
                                    : `the first frame differs from vorlax-sim --until 0 in rows ${ranges(rows)}`,
                  rows.length === 0);
        }
        check(`the title is the game's ("${await page.title()}")`, (await page.title()).startsWith('Vorlax'));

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

        // A browser that refuses storage: the game starts with its defaults,
        // the same picture, and says nothing.
        const refusing = await (await browser.createBrowserContext()).newPage();
        const refusedErrors = [];
        refusing.on('pageerror', (e) => refusedErrors.push(e.message));
        refusing.on('dialog', (d) => { refusedErrors.push('dialog: ' + d.message()); d.dismiss(); });
        await refusing.evaluateOnNewDocument(() => {
            Object.defineProperty(window, 'localStorage', {
                get() { throw new DOMException('storage is off', 'SecurityError'); },
            });
        });
        await refusing.goto(url, {waitUntil: 'load'});
        await refusing.waitForFunction('window.Module && Module.vorlaxFrames > 0', {timeout: WAIT_MS});
        const refusedFirst = await canvasPixels(refusing);
        const refusedRows = differingRows(refusedFirst.bytes, sim, WIDTH);
        await refusing.screenshot({path: path.join(outDir, 'page-no-storage.png')});
        check(`with storage refused the page starts with the defaults (rows differing: ${ranges(refusedRows) || 'none'}${refusedErrors.length ? '; ' + refusedErrors.join('; ') : ''})`,
              refusedRows.length === 0 && refusedErrors.length === 0);
    } finally {
        await browser.close();
    }
}

main().catch((e) => {
    fail('the page could not be driven: ' + (e && e.stack ? e.stack : e));
    process.exit(1);
});
