// A text with its mnemonic ("&Game"): the text shown, the letter underlined,
// and the letter's key in capitals ('' when it has none).
function vorlaxLabel(element, text) {
    const at = text.indexOf('&');
    if (at < 0 || at + 1 >= text.length) {
        element.textContent = text;
        return '';
    }
    element.textContent = '';
    element.append(text.slice(0, at));
    const letter = document.createElement('u');
    letter.textContent = text[at + 1];
    element.append(letter, text.slice(at + 2));
    return text[at + 1].toUpperCase();
}

// The menu bar, built from the shared menu by hosts/web/menu.cpp. Opening
// it takes the keyboard from the game, as a menu on the desktop does.
Module.vorlaxMenu = (function () {
    const POPUP = 0, ITEM = 1, SEPARATOR = 2, END_POPUP = 3;
    let popup = null; // the drop-down being built
    let open = null;  // the top entry whose drop-down is open
    const bar = () => document.getElementById('vorlax-menubar');
    const tops = () => Array.from(bar().children);
    const items = (entry) => Array.from(entry.querySelectorAll('.vorlax-menuitem'));

    function command(number) {
        close();
        Module._WebHost_Command(number);
    }
    function enter() {
        // One focus loss for each time the menu takes the keyboard.
        if (open === null)
            Module._WebHost_FocusLost();
    }
    function show(entry, focusFirst) {
        enter();
        if (open && open !== entry)
            open.classList.remove('vorlax-open');
        open = entry;
        entry.classList.add('vorlax-open');
        entry.querySelector('.vorlax-menutop').setAttribute('aria-expanded', 'true');
        const first = items(entry)[0];
        if (focusFirst && first)
            first.focus();
        else
            entry.querySelector('.vorlax-menutop').focus();
    }
    function close() {
        if (open === null)
            return;
        open.classList.remove('vorlax-open');
        open.querySelector('.vorlax-menutop').setAttribute('aria-expanded', 'false');
        open = null;
        document.activeElement && document.activeElement.blur();
    }
    function activate(entry, focusFirst) {
        if (entry.dataset.command) {
            enter();
            command(Number(entry.dataset.command));
        } else {
            show(entry, focusFirst);
        }
    }
    function add(kind, number, text) {
        const menubar = bar();
        if (!menubar)
            return;
        if (kind === POPUP || (kind === ITEM && popup === null)) {
            const entry = document.createElement('div');
            entry.className = 'vorlax-menuentry';
            const top = document.createElement('button');
            top.type = 'button';
            top.className = 'vorlax-menutop';
            top.setAttribute('role', 'menuitem');
            entry.dataset.key = vorlaxLabel(top, text);
            entry.appendChild(top);
            menubar.appendChild(entry);
            if (kind === ITEM) {
                entry.dataset.command = number;
            } else {
                top.setAttribute('aria-haspopup', 'true');
                top.setAttribute('aria-expanded', 'false');
                popup = document.createElement('div');
                popup.className = 'vorlax-popup';
                popup.setAttribute('role', 'menu');
                entry.appendChild(popup);
            }
            top.addEventListener('mousedown', (event) => {
                event.preventDefault();
                if (open === entry)
                    close();
                else
                    activate(entry, false);
            });
            top.addEventListener('mouseenter', () => { if (open && open !== entry && !entry.dataset.command) show(entry, false); });
            return;
        }
        if (kind === END_POPUP) {
            popup = null;
        } else if (kind === SEPARATOR && popup) {
            popup.appendChild(document.createElement('hr'));
        } else if (kind === ITEM) {
            const item = document.createElement('button');
            item.type = 'button';
            item.className = 'vorlax-menuitem';
            item.setAttribute('role', 'menuitem');
            item.dataset.command = number;
            item.dataset.key = vorlaxLabel(item, text);
            item.addEventListener('click', () => command(number));
            popup.appendChild(item);
        }
    }
    function letterOf(event) {
        return event.code && event.code.startsWith('Key') ? event.code.slice(3) : '';
    }
    // A key while the menu has the keyboard, or Alt+letter to open it: true
    // when the menu took it.
    function key(event) {
        const letter = letterOf(event);
        if (event.altKey && !event.ctrlKey && !event.metaKey) {
            const entry = tops().find((e) => e.dataset.key && e.dataset.key === letter);
            if (!entry)
                return false;
            activate(entry, true);
            return true;
        }
        if (event.key === 'F10' && !event.shiftKey) {
            if (open)
                close();
            else if (tops().length)
                show(tops()[0], false);
            return true;
        }
        if (open === null)
            return false;
        const list = items(open);
        const at = list.indexOf(document.activeElement);
        const across = tops().filter((e) => !e.dataset.command);
        switch (event.key) {
        case 'Escape': close(); return true;
        case 'ArrowDown': if (list.length) list[(at + 1) % list.length].focus(); return true;
        case 'ArrowUp': if (list.length) list[(at - 1 + list.length) % list.length].focus(); return true;
        case 'ArrowRight':
        case 'ArrowLeft': {
            const step = event.key === 'ArrowRight' ? 1 : across.length - 1;
            show(across[(across.indexOf(open) + step) % across.length], true);
            return true;
        }
        case 'Enter':
        case ' ':
            if (at >= 0) command(Number(list[at].dataset.command));
            return true;
        default: {
            const item = list.find((e) => e.dataset.key === letter);
            if (item)
                command(Number(item.dataset.command));
            return true; // the menu has the keyboard: nothing reaches the game
        }
        }
    }
    document.addEventListener('mousedown', (event) => {
        if (open && !bar().contains(event.target))
            close();
    });
    return {add: add, key: key, isOpen: () => open !== null, close: close};
})();
