// The page served by the real score server (vorlax-scores serve --web, on
// the loopback address, a SQLite file of its own), for drive.cjs: a game
// played to its end (the cannon firing where it stands, at Turbo), the
// session the page asked for at its start in the recording, the game
// submitted from the page's own box under a name it then remembers, the
// verdict shown, the board listing it, and its watch link replaying it in the
// page to a verified end.
'use strict';
const fs = require('fs');
const path = require('path');
const {spawn} = require('child_process');

async function startServer(program, sim, pageDir, work) {
    const port = 20000 + Math.floor(Math.random() * 20000);
    const server = spawn(program, ['serve', '--db', path.join(work, 'scores.sqlite'), '--listen', `127.0.0.1:${port}`,
                                   '--web', pageDir, '--sim', sim], {stdio: ['ignore', 'pipe', 'pipe']});
    let said = '';
    server.stdout.on('data', (d) => { said += d; });
    server.stderr.on('data', (d) => { said += d; });
    const base = `http://127.0.0.1:${port}`;
    for (const end = Date.now() + 30000; Date.now() < end;) {
        try {
            if ((await fetch(base + '/api/scores')).ok)
                return {server, base, said: () => said};
        } catch (e) {
            // not listening yet
        }
        if (server.exitCode !== null)
            break;
        await new Promise((r) => setTimeout(r, 50));
    }
    server.kill();
    throw new Error('the score server did not answer: ' + said);
}

async function checkScores(browser, h) {
    const work = fs.mkdtempSync(path.join(h.downloadsBase, 'scores-'));
    const {server, base, said} = await startServer(h.scoresProgram, h.simPath, h.pageDir, work);
    const context = await browser.createBrowserContext();
    const page = await context.newPage();
    await page.setViewport({width: 1000, height: 840});
    const errors = [];
    page.on('pageerror', (e) => errors.push(e.message));
    try {
        await page.evaluateOnNewDocument(() => {
            localStorage.setItem('VRX/SPEED', '2\u0000');
            localStorage.setItem('VRX/PauseOnFocusLoss', '0\u0000');
        });
        await page.goto(base + '/vorlax.html', {waitUntil: 'load'});
        await page.waitForFunction('window.Module && Module.vorlaxFrames > 0', {timeout: 60000});
        const session = await h.waitOr(page, 'Module.vorlaxScoreServer === true && typeof Module.vorlaxSession === "string"');
        h.check(`served by the score server the page knows it and has a session for its game (${await page.evaluate('Module.vorlaxSession')})`, session);
        // Play begins with a move; then the cannon stands where the bombs fall.
        await page.keyboard.down('ArrowRight');
        await page.waitForFunction(`${h.cannonLeftInPage} >= 140`, {timeout: 60000});
        await page.keyboard.up('ArrowRight');
        // Each lost cannon waits for a direction key, which the game's tick
        // reads as held: one is held until play goes on (a press let go
        // before the next tick is not seen).
        let over = false;
        for (const end = Date.now() + 240000; !over && Date.now() < end;) {
            over = await page.evaluate(`!document.getElementById('vorlax-submit').hidden`);
            if (!over && (await page.evaluate(h.bannerText)).startsWith('Press')) {
                await page.keyboard.down('ArrowLeft');
                await h.waitOr(page, `!(${h.bannerText}).startsWith('Press') || !document.getElementById('vorlax-submit').hidden`);
                await page.keyboard.up('ArrowLeft');
            } else if (!over)
                await page.keyboard.press('Space'); // a score to rank
            await page.evaluate(() => new Promise((r) => setTimeout(r, 100)));
        }
        await page.screenshot({path: path.join(h.outDir, 'page-scores-offer.png')});
        h.check('a game over offers the game for the board in a box of the page', over);
        await page.type('#vorlax-submit-name', 'Page <b>Tester</b>');
        await page.click('#vorlax-submit-send');
        const verdict = await h.waitOr(page, `/^(Verified|Not ranked|Refused)/.test(document.getElementById('vorlax-submit-status').textContent)`);
        const shown = await page.evaluate(`document.getElementById('vorlax-submit-status').textContent`);
        const run = await page.evaluate('Module.vorlaxRun');
        await page.screenshot({path: path.join(h.outDir, 'page-scores-verdict.png')});
        h.check(`the submitted game's verdict is shown ("${shown}")`, verdict && shown.startsWith('Verified') && run && run.board === 'live');
        const board = await (await fetch(`${base}/api/scores?speed=2&limit=10`)).json();
        const listed = board.live.find((entry) => entry.id === run.id);
        h.check(`the board lists it live (${JSON.stringify(listed)})`, listed !== undefined && listed.name === 'Page <b>Tester</b>' &&
                listed.score === run.score);
        const remembered = await page.evaluate(() => localStorage.getItem('vorlax-score-name'));
        h.check(`the page remembers the name ("${remembered}")`, remembered === 'Page <b>Tester</b>');
        // The watch link replays it in the page.
        await page.goto(base + listed.watch, {waitUntil: 'load'});
        const watched = await h.waitOr(page, `document.title.includes('replay ended')`);
        const box = await page.evaluate(() => {
            const b = document.querySelector('dialog.vorlax-box[open] .vorlax-box-text');
            return b ? b.textContent : '';
        });
        await page.screenshot({path: path.join(h.outDir, 'page-scores-watch.png')});
        h.check(`its watch link replays it in the page ("${await page.title()}"; "${box}")`,
                watched && (await page.title()).includes('verified') && box.includes(`vorlax-run-${run.id}.rec`));
        h.check(`no script error with the score server${errors.length ? ': ' + errors.join('; ') : ''}`, errors.length === 0);
    } finally {
        await context.close();
        server.kill();
        await new Promise((r) => (server.exitCode !== null ? r() : server.on('exit', r)));
        if (server.exitCode !== 0 && server.signalCode !== 'SIGTERM')
            console.log('MEASURE: the score server said: ' + said().trim().split('\n').slice(-5).join(' | '));
    }
}

module.exports = {checkScores};
