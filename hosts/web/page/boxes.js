// Message boxes: text, caption, OK or OK and Cancel; Escape and the close
// button answer with the last button.
Module.vorlaxBoxes = (function () {
    const IDOK = 1, IDCANCEL = 2;
    const up = {};
    return {
        open(number, caption, text, withCancel) {
            const last = withCancel ? IDCANCEL : IDOK;
            // A box of the page's own (number -1) just goes away.
            const answer = (value) => (number < 0 ? this.remove(number) : Module._WebHost_BoxAnswer(number, value));
            const dialog = vorlaxModal('vorlax-box', caption, () => answer(last));
            dialog.addEventListener('cancel', (event) => { event.preventDefault(); answer(last); });
            const message = document.createElement('p');
            message.className = 'vorlax-box-text';
            message.textContent = text;
            const buttons = document.createElement('div');
            buttons.className = 'vorlax-box-buttons';
            const button = (label, value) => {
                const b = document.createElement('button');
                b.type = 'button';
                b.textContent = label;
                b.dataset.answer = value;
                b.addEventListener('click', () => answer(value));
                buttons.appendChild(b);
                return b;
            };
            button('OK', IDOK).autofocus = true;
            if (withCancel)
                button('Cancel', IDCANCEL);
            dialog.append(message, buttons);
            up[number] = dialog;
            dialog.showModal();
        },
        remove(number) {
            if (!up[number])
                return;
            up[number].close();
            up[number].remove();
            delete up[number];
        },
    };
})();
