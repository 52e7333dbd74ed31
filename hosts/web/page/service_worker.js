// The page kept for playing offline: this build's page, script, program,
// manifest and icons in a cache named by the build's version. The script
// and the program carry the version in their names, so a page only ever
// asks for its own build's, and a cache is filled whole or not at all: a new
// build installs a new cache, which replaces the old one once it is complete.
const VERSION = '@VERSION@';
const CACHE = 'vorlax-' + VERSION;
const PAGE = 'vorlax.html';
const FILES = [PAGE, '@SCRIPT@', '@WASM@', 'vorlax.webmanifest', 'icon-192.png', 'icon-512.png'];

self.addEventListener('install', (event) => {
    event.waitUntil((async () => {
        const cache = await caches.open(CACHE);
        // From the server, not the browser's HTTP cache, each file of this
        // build: a page of another build (the folder changed meanwhile) is
        // refused, and the old cache stays.
        const responses = await Promise.all(FILES.map(async (file) => {
            const response = await fetch(new Request(file, {cache: 'reload'}));
            if (!response.ok)
                throw new Error(`${file}: ${response.status}`);
            return [file, response];
        }));
        const page = await responses[0][1].clone().text();
        if (!page.includes(FILES[1]))
            throw new Error(`${PAGE} is of another build than ${VERSION}`);
        await Promise.all(responses.map(([file, response]) => cache.put(file, response)));
        await self.skipWaiting();
    })());
});

self.addEventListener('activate', (event) => {
    event.waitUntil((async () => {
        for (const name of await caches.keys())
            if (name.startsWith('vorlax-') && name !== CACHE)
                await caches.delete(name);
        await self.clients.claim();
    })());
});

// The page from the server while it answers (a new build shows at once),
// else the kept one; the versioned files and the rest from the cache first.
self.addEventListener('fetch', (event) => {
    const request = event.request;
    const url = new URL(request.url);
    if (request.method !== 'GET' || url.origin !== self.location.origin)
        return;
    const name = url.pathname.slice(url.pathname.lastIndexOf('/') + 1) || PAGE;
    if (request.mode === 'navigate' || name === PAGE) {
        event.respondWith(fetch(request).catch(async () => (await caches.match(PAGE, {cacheName: CACHE, ignoreSearch: true})) ||
                                                       Response.error()));
        return;
    }
    if (!FILES.includes(name))
        return;
    event.respondWith((async () => (await caches.match(name, {cacheName: CACHE})) || fetch(request))());
});
