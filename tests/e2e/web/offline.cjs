// The page installable and offline, for drive.cjs: served by a static
// server of the driver's own (so the network can really go), one visit
// keeps the build (the manifest with its icons, the service worker's cache
// of this version's files); with the server gone the game starts and plays;
// a rebuilt page (a new version, put together by the build's own assembler)
// replaces the kept one, online at once and offline after.
'use strict';
const fs = require('fs');
const http = require('http');
const path = require('path');
const {execFileSync} = require('child_process');

const TYPES = {'.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm', '.png': 'image/png',
               '.webmanifest': 'application/manifest+json'};

// Serves `dir` on 127.0.0.1:`port` (0: one the system picks) until closed.
function serve(dir, port) {
    return new Promise((resolve) => {
        const server = http.createServer((request, response) => {
            const name = path.basename(decodeURIComponent(new URL(request.url, 'http://x').pathname)) || 'vorlax.html';
            const file = path.join(dir, name);
            if (!fs.existsSync(file)) {
                response.writeHead(404);
                response.end();
                return;
            }
            response.writeHead(200, {'Content-Type': TYPES[path.extname(name)] || 'application/octet-stream',
                                     'Cache-Control': 'no-cache'});
            response.end(fs.readFileSync(file));
        });
        // Connections kept alive would hold a closing server open.
        server.keepAliveTimeout = 1;
        server.listen(port, '127.0.0.1', () => resolve(server));
    });
}
function stop(server) {
    return new Promise((resolve) => {
        server.closeAllConnections();
        server.close(resolve);
    });
}

// The caches kept and what the one of `version` holds (opening another
// would make it anew, should it be going just then).
const kept = (version) => `(async () => {
    const out = {};
    for (const name of await caches.keys())
        out[name] = name !== 'vorlax-${version}' ? '?'
            : (await (await caches.open(name)).keys()).map((r) => new URL(r.url).pathname.slice(1)).sort();
    return out;
})()`;
const keptWhole = (version) => `(async () => {
    const k = await ${kept(version)};
    return JSON.stringify(Object.keys(k)) === '["vorlax-${version}"]' && k['vorlax-${version}'].length === 6;
})()`;

async function checkOffline(browser, h) {
    const rebuild = process.env.VORLAX_WEB_REBUILD;
    const site = fs.mkdtempSync(path.join(h.downloadsBase, 'site-'));
    for (const name of fs.readdirSync(h.pageDir))
        fs.copyFileSync(path.join(h.pageDir, name), path.join(site, name));
    let server = await serve(site, 0);
    const port = server.address().port;
    const url = `http://127.0.0.1:${port}/vorlax.html`;
    const context = await browser.createBrowserContext();
    const page = await context.newPage();
    await page.setViewport({width: 1000, height: 840});
    const errors = [];
    page.on('pageerror', (e) => errors.push(e.message));
    const cdp = await page.createCDPSession();
    try {
        // One visit: the game starts, the worker keeps this build.
        await page.goto(url, {waitUntil: 'load'});
        await page.waitForFunction('window.Module && Module.vorlaxFrames > 0', {timeout: 60000});
        const first = await page.evaluate('vorlaxFiles');
        const version = first.script.match(/vorlax-(\w+)\.js/)[1];
        const keptFirst = await h.waitOr(page, keptWhole(version));
        const cache = await page.evaluate(kept(version));
        const manifest = await cdp.send('Page.getAppManifest');
        const icons = await page.evaluate(async () => {
            const m = await (await fetch('vorlax.webmanifest')).json();
            return Promise.all(m.icons.map(async (icon) => {
                const image = await createImageBitmap(await (await fetch(icon.src)).blob());
                return `${icon.sizes}=${image.width}x${image.height}`;
            }));
        });
        let installable = null;
        try {
            // A test's browser context is an incognito one, which never installs.
            installable = (await cdp.send('Page.getInstallabilityErrors')).installabilityErrors.map((e) => e.errorId)
                .filter((id) => id !== 'in-incognito');
        } catch (e) {
            installable = ['(not asked: ' + e.message + ')'];
        }
        h.check(`one visit keeps the build: cache ${JSON.stringify(cache)}; manifest ${manifest.errors.length} errors, ` +
                `icons ${icons.join(', ')}; installability errors but incognito's: ${installable.join(', ') || 'none'}`,
                keptFirst && manifest.errors.length === 0 && icons.join() === '192x192=192x192,512x512=512x512' &&
                installable.length === 0);

        // The network gone: the page starts from what was kept, and plays.
        await stop(server);
        await page.reload({waitUntil: 'load'});
        const startedOffline = await h.waitOr(page, 'window.Module && Module.vorlaxFrames > 0 && !Module.vorlaxStartFailure');
        const from = await page.evaluate(h.cannonLeftInPage);
        await page.keyboard.down('ArrowRight');
        const plays = await h.waitOr(page, `${h.cannonLeftInPage} >= ${from + 16}`);
        await page.keyboard.up('ArrowRight');
        const offlineReached = await page.evaluate(`fetch('not-kept-probe.txt').then(() => 'answered', () => 'unreachable')`);
        await page.screenshot({path: path.join(h.outDir, 'page-offline.png')});
        h.check(`with the server gone (${offlineReached}) the page starts from the kept build and plays ` +
                `(cannon ${from} -> ${await page.evaluate(h.cannonLeftInPage)}; page-offline.png)`,
                startedOffline && plays && offlineReached === 'unreachable' && first.script === (await page.evaluate('vorlaxFiles.script')));

        if (rebuild) {
            // A rebuilt page: a new version in the folder, the old files gone.
            execFileSync('bash', [rebuild, site], {stdio: 'inherit'});
            server = await serve(site, port);
            await page.reload({waitUntil: 'load'});
            await page.waitForFunction('window.Module && Module.vorlaxFrames > 0', {timeout: 60000});
            const second = await page.evaluate('vorlaxFiles');
            const next = second.script.match(/vorlax-(\w+)\.js/)[1];
            const replaced = await h.waitOr(page, keptWhole(next));
            const cacheThen = await page.evaluate(kept(next));
            await stop(server);
            await page.reload({waitUntil: 'load'});
            const startedAgain = await h.waitOr(page, 'window.Module && Module.vorlaxFrames > 0 && !Module.vorlaxStartFailure');
            const third = await page.evaluate('vorlaxFiles');
            h.check(`a rebuilt page (${version} -> ${next}) shows at once online and replaces the kept one ` +
                    `(${JSON.stringify(cacheThen)}); offline it starts as ${third.script}`,
                    next !== version && replaced && startedAgain && third.script === second.script &&
                    third.wasm === second.wasm);
            server = null;
        }
        h.check(`no script error online or offline${errors.length ? ': ' + errors.join('; ') : ''}`, errors.length === 0);
    } finally {
        if (server && server.listening)
            await stop(server);
        await context.close();
    }
}

module.exports = {checkOffline};
