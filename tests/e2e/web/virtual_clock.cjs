// A page's clock under the script's hand, through the DevTools protocol's
// virtual time: held, the page's timers, performance.now and Date.now stand
// still while the script looks and decides, and it lets the page go on by as
// many ms as it likes; so the script sees every frame however slow the
// machine is. The page draws no frame of the browser's while its clock
// stands still (frames come with real time, and only while the clock runs),
// so whatever waits for one, a screenshot, a touch sent with
// Input.dispatchTouchEvent, a requestAnimationFrame, waits for the clock to
// run. Virtual time cannot be switched off again once it is on, so after the
// held part the clock follows real time: the script moves it on by the real
// time gone by, a few ms at a time, until it is closed.
'use strict';

// How often the followed clock is moved on (ms of real time).
const FOLLOW_STEP_MS = 8;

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
    // The page's time goes on by `ms` (its timers due by then run, and the
    // game's passes with them), then stands still again.
    async advance(ms) {
        const expired = new Promise((resolve) => this.cdp.once('Emulation.virtualTimeBudgetExpired', resolve));
        await this.cdp.send('Emulation.setVirtualTimePolicy', {policy: 'advance', budget: ms});
        await expired;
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
