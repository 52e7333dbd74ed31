// Installable and playable offline: once the game has started from a web
// server, the service worker (sw.js, from page/service_worker.js) keeps this
// build's files; the manifest (vorlax.webmanifest) names the game and its
// icons for installing it.
Module.vorlaxOffline = (function () {
    function wire() {
        if (!('serviceWorker' in navigator) || !window.location.protocol.startsWith('http'))
            return;
        navigator.serviceWorker.register('sw.js').then((registration) => {
            Module.vorlaxServiceWorker = registration;
        }).catch(() => {}); // played online only: nothing is lost
    }
    return {wire};
})();
