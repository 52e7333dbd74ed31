// The game's dialogs, built from the shared templates by
// hosts/web/dialogs.cpp, by their number there.
Module.vorlaxDialogs = (function () {
    const DEFPUSHBUTTON = 0, PUSHBUTTON = 1, GROUPBOX = 2, AUTORADIOBUTTON = 3, LTEXT = 4, CTEXT = 5, ICON = 6;
    const ID_CANCEL = 2;
    const up = {};
    function control(number, id) {
        const d = up[number];
        return d ? d.body.querySelector(`[data-item="${id}"]`) : null;
    }
    function textHolder(element) {
        if (element.tagName === 'INPUT')
            return element.parentNode.querySelector('span');
        if (element.tagName === 'FIELDSET')
            return element.querySelector('legend');
        return element;
    }
    return {
        open(number, title, width, height) {
            const dialog = vorlaxModal('vorlax-game-dialog', title, () => Module._WebHost_ModalClose());
            dialog.dataset.dialog = number;
            // Escape is the platform's cancel command, which the game's dialogs ignore.
            dialog.addEventListener('cancel', (event) => {
                event.preventDefault();
                Module._WebHost_ModalItem(ID_CANCEL);
            });
            const body = document.createElement('div');
            body.className = 'vorlax-dialog-body';
            body.style.width = vorlaxUnitX(width) + 'px';
            body.style.height = vorlaxUnitY(height) + 'px';
            dialog.appendChild(body);
            up[number] = {dialog: dialog, body: body, groups: 0};
        },
        item(number, id, kind, text, group, x, y, w, h, tabStop) {
            const d = up[number];
            if (group)
                d.groups += 1;
            let element;
            let place;
            switch (kind) {
            case DEFPUSHBUTTON:
            case PUSHBUTTON:
                element = document.createElement('button');
                element.type = 'button';
                element.textContent = text;
                if (kind === DEFPUSHBUTTON)
                    element.autofocus = true;
                element.addEventListener('click', () => Module._WebHost_ModalItem(id));
                place = element;
                break;
            case GROUPBOX: {
                element = document.createElement('fieldset');
                const legend = document.createElement('legend');
                legend.textContent = text;
                element.appendChild(legend);
                place = element;
                break;
            }
            case AUTORADIOBUTTON: {
                place = document.createElement('label');
                element = document.createElement('input');
                element.type = 'radio';
                element.name = `vorlax-d${number}-g${d.groups}`;
                const span = document.createElement('span');
                span.textContent = text;
                place.append(element, span);
                element.addEventListener('click', () => Module._WebHost_ModalItem(id));
                break;
            }
            case ICON:
                // Its picture comes next (icon below), at the icon's own size.
                element = document.createElement('canvas');
                element.className = 'vorlax-icon';
                element.width = element.height = 32;
                place = element;
                w = h = 0;
                break;
            default:
                element = document.createElement('div');
                element.textContent = text;
                element.style.textAlign = kind === CTEXT ? 'center' : 'left';
                place = element;
            }
            place.classList.add('vorlax-item');
            place.style.left = vorlaxUnitX(x) + 'px';
            place.style.top = vorlaxUnitY(y) + 'px';
            if (w > 0) {
                place.style.width = vorlaxUnitX(w) + 'px';
                place.style.height = vorlaxUnitY(h) + 'px';
            }
            if (!tabStop && element.tabIndex !== undefined && kind !== GROUPBOX)
                element.tabIndex = -1;
            if (id >= 0)
                element.dataset.item = id;
            d.last = element;
            // Group boxes lie beneath the controls they frame.
            if (kind === GROUPBOX)
                d.body.prepend(place);
            else
                d.body.appendChild(place);
        },
        // The picture of the icon added last: `side` x `side` RGBA bytes.
        icon(number, bytes, side) {
            const canvas = up[number] && up[number].last;
            if (!canvas || canvas.tagName !== 'CANVAS')
                return;
            canvas.width = canvas.height = side;
            canvas.getContext('2d').putImageData(new ImageData(new Uint8ClampedArray(bytes.buffer), side, side), 0, 0);
        },
        show(number) {
            up[number].dialog.showModal();
        },
        remove(number) {
            const d = up[number];
            if (!d)
                return;
            if (d.dialog.open)
                d.dialog.close();
            d.dialog.remove();
            delete up[number];
        },
        getText(number, id) {
            const element = control(number, id);
            return element ? textHolder(element).textContent : null;
        },
        setText(number, id, text) {
            const element = control(number, id);
            if (!element)
                return false;
            textHolder(element).textContent = text;
            return true;
        },
        getCheck(number, id) {
            const element = control(number, id);
            return element && element.type === 'radio' && element.checked ? 1 : 0;
        },
        setCheck(number, id, state) {
            const element = control(number, id);
            if (element && element.type === 'radio')
                element.checked = state !== 0;
        },
    };
})();
