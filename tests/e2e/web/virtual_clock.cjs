// A page's clock under the script's hand, through the DevTools protocol's
// virtual time: held, the page's timers, performance.now and Date.now stand
// still while the script looks and decides, and it lets the page go on by as
// many ms as it likes; so the script sees every frame however slow the
// machine is. Touches reach the page only with the clock going on with real
// time (run). Virtual time cannot be switched off again once it is on (and a
// page whose clock stands still takes no screenshot), so after the held part
// the clock follows real time: the script moves it on by the real time gone
// by, a few ms at a time, until it is closed.
'use strict';

// How often the followed clock is moved on (ms of real time), and the
// clock that runs a while.
const FOLLOW_STEP_MS = 8, RUN_STEP_MS = 4;

class VirtualClock {
    constructor(cdp) {
        this.cdp = cdp;
        this.following = null; // the loop that moves the clock on, while it follows
        this.stopFollowing = false;
    }
    // The page's time stands still from now on (until advance or follow).
    async hold() {
        if (this.following) {
            this.stopFollowing = true;
            await this.following;
            this.following = null;
        }
        await this.cdp.send('Emulation.setVirtualTimePolicy', {policy: 'pause'});
    }
    // The page's time goes on by `ms` (its timers due by then run, its
    // frames with them), then stands still again.
    async advance(ms) {
        const expired = new Promise((resolve) => this.cdp.once('Emulation.virtualTimeBudgetExpired', resolve));
        await this.cdp.send('Emulation.setVirtualTimePolicy', {policy: 'advance', budget: ms});
        await expired;
    }
    // The page's time goes on `step` ms at a time until `reached()` holds.
    async advanceUntil(reached, step) {
        while (!(await reached()))
            await this.advance(step);
    }
    // The page's time goes on by `ms`: with real time until `pending` has
    // settled (the browser hands touches to the page only with a frame, and
    // draws none while the page's clock stands still or leaps ahead), then
    // at once; then it stands still again. How long it went on (ms): more
    // than `ms` when `pending` took longer.
    async run(ms, pending) {
        let settled = false;
        pending.then(() => { settled = true; }, () => { settled = true; });
        let gone = 0, last = Date.now();
        while (!settled) {
            await new Promise((resolve) => setTimeout(resolve, RUN_STEP_MS));
            if (settled)
                break;
            const now = Date.now();
            const step = Math.max(1, now - last);
            last = now;
            await this.advance(step);
            gone += step;
        }
        if (gone < ms)
            await this.advance(ms - gone);
        return Math.max(ms, gone);
    }
    // The page's time goes on with real time, until hold or close.
    follow() {
        if (this.following)
            return;
        this.stopFollowing = false;
        this.following = (async () => {
            let last = Date.now();
            try {
                while (!this.stopFollowing) {
                    await new Promise((resolve) => setTimeout(resolve, FOLLOW_STEP_MS));
                    const now = Date.now();
                    await this.advance(Math.max(1, now - last));
                    last = now;
                }
            } catch (e) {
                // The page is gone: what the script does with it next says so.
                this.lost = e;
            }
        })();
    }
    // Stops following (before the page is closed).
    async close() {
        if (this.following) {
            this.stopFollowing = true;
            await this.following;
            this.following = null;
        }
    }
}

module.exports = {VirtualClock};
