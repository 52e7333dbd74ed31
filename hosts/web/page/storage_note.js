// A browser that refuses storage (private modes, storage switched off) keeps
// no settings or best scores: the game plays on with its defaults, and the
// page says so once, beside the menu bar, rather than a box at every save.
Module.vorlaxTellIfNoStorage = function () {
    let usable = false;
    try {
        const storage = window.localStorage;
        const probe = 'VRX/.probe';
        storage.setItem(probe, '1');
        storage.removeItem(probe);
        usable = true;
    } catch (e) {
        usable = false;
    }
    const note = document.getElementById('vorlax-no-storage');
    if (note)
        note.hidden = usable;
};
