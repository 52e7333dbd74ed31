// Dialog units to CSS pixels: the dialog font's average character is 6 px
// wide and 13 px high (a unit is a quarter across, an eighth down).
const vorlaxUnitX = (units) => Math.round(units * 6 / 4);
const vorlaxUnitY = (units) => Math.round(units * 13 / 8);

// A modal HTML dialog with a title bar; `onClose` answers its close button.
function vorlaxModal(className, title, onClose) {
    const dialog = document.createElement('dialog');
    dialog.className = 'vorlax-dialog ' + className;
    const bar = document.createElement('div');
    bar.className = 'vorlax-dialog-title';
    const caption = document.createElement('span');
    caption.textContent = title;
    const closer = document.createElement('button');
    closer.type = 'button';
    closer.className = 'vorlax-dialog-close';
    closer.setAttribute('aria-label', 'Close');
    closer.tabIndex = -1;
    closer.textContent = '\u00d7';
    closer.addEventListener('click', onClose);
    bar.append(caption, closer);
    dialog.appendChild(bar);
    document.body.appendChild(dialog);
    return dialog;
}

