// The dialog services of host.h: a modal run and the item calls.
#include <QAbstractButton>
#include <QButtonGroup>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

#include <cstring>

#include "hosts/qt/delivery.h"
#include "hosts/qt/dialog.h"
#include "hosts/qt/main_window.h"
#include "platform/host.h"
#include "resources/ui_resources.h"

namespace {

// Null for a handle that names nothing, as after End, and for a window that is not a QtDialog; the
// item calls then do nothing.
QtDialog* DialogOf(HostWindow dialog)
{
    return dynamic_cast<QtDialog*>(QtWidget(dialog));
}

QWidget* ItemOf(HostWindow dialog, int item)
{
    QtDialog* d = DialogOf(dialog);
    return d ? d->Item(item) : nullptr;
}

QString TextOf(QWidget* widget)
{
    if (auto* label = qobject_cast<QLabel*>(widget))
        return label->text();
    if (auto* button = qobject_cast<QAbstractButton*>(widget))
        return button->text();
    if (auto* box = qobject_cast<QGroupBox*>(widget))
        return box->title();
    if (auto* edit = qobject_cast<QLineEdit*>(widget))
        return edit->text();
    return QString();
}

} // namespace

// False only when the template is absent. The result passed to Host_EndDialog is not returned
// here.
bool Host_RunDialog(HostWindow owner, int templateId, int slot)
{
    const DialogTemplate* dialogTemplate = FindDialogTemplate(templateId);
    if (dialogTemplate == nullptr)
        return false;
    auto* dialog = new QtDialog(QtWidget(owner), *dialogTemplate, slot);
    // Sent before the dialog is shown, so the procedure can fill the controls. It may also end the
    // dialog here, and exec() must then be skipped, since it would show the dialog again and wait.
    QtDeliver(dialog, MSG_INITDIALOG, 0, 0);
    if (!dialog->Ended()) {
        QtMainWindowLosesKeyboard(QtWidget(owner));
        dialog->exec();
    }
    // Also a dialog the quit ended without an end call: its handle names
    // nothing from its destroy message on.
    QtEndWindowHandle(dialog);
    // QtDeliver lets this one message through to an ended dialog, but it needs the widget, so the
    // delete comes after.
    QtDeliver(dialog, MSG_DESTROY, 0, 0);
    delete dialog;
    return true;
}

void Host_EndDialog(HostWindow dialog, int result)
{
    // Closes the dialog without deleting it: the call may come from a message the dialog is still
    // handling, and Host_RunDialog deletes it later.
    if (QtDialog* d = DialogOf(dialog))
        d->End(result);
}

int Host_GetItemText(HostWindow dialog, int item, char* buffer, int size)
{
    if (buffer == nullptr || size <= 0)
        return 0;
    // Emptied first, so a missing control leaves a terminated string.
    buffer[0] = '\0';
    QWidget* widget = ItemOf(dialog, item);
    if (widget == nullptr)
        return 0;
    const QByteArray text = TextOf(widget).toLatin1();
    // One byte is kept for the terminator: 7 characters into a size of 5 copy 4 and return 4.
    // Latin-1 has one byte per character, so the cut never splits one.
    const int copied = text.size() < size - 1 ? static_cast<int>(text.size()) : size - 1;
    std::memcpy(buffer, text.constData(), static_cast<size_t>(copied));
    buffer[copied] = '\0';
    return copied;
}

// Returns 1 when the text was set, 0 when the control is missing or of a kind without text. A null
// text clears it.
int Host_SetItemText(HostWindow dialog, int item, const char* text)
{
    QWidget* widget = ItemOf(dialog, item);
    if (widget == nullptr)
        return 0;
    const QString value = QString::fromLatin1(text ? text : "");
    if (auto* label = qobject_cast<QLabel*>(widget))
        label->setText(value);
    else if (auto* button = qobject_cast<QAbstractButton*>(widget))
        button->setText(value);
    else if (auto* box = qobject_cast<QGroupBox*>(widget))
        box->setTitle(value);
    else if (auto* edit = qobject_cast<QLineEdit*>(widget))
        edit->setText(value);
    else
        return 0;
    return 1;
}

int Host_GetCheck(HostWindow dialog, int item)
{
    auto* button = qobject_cast<QAbstractButton*>(ItemOf(dialog, item));
    // A push button is not checkable and reads as 0, as does a missing control.
    return button != nullptr && button->isCheckable() && button->isChecked() ? 1 : 0;
}

void Host_SetCheck(HostWindow dialog, int item, int state)
{
    auto* button = qobject_cast<QAbstractButton*>(ItemOf(dialog, item));
    if (button == nullptr || !button->isCheckable())
        return;
    QButtonGroup* group = button->group();
    // An exclusive group refuses to clear its checked button; clearing one by
    // call is allowed on the platform.
    const bool exclusive = group != nullptr && group->exclusive();
    if (state == 0 && exclusive)
        group->setExclusive(false);
    // In an exclusive group, checking this button also clears the one checked before.
    button->setChecked(state != 0);
    // Restored at once, so the next check clears the others again; until then the group may have
    // no checked button.
    if (state == 0 && exclusive)
        group->setExclusive(true);
}

void Host_LimitText(HostWindow dialog, int item, int length)
{
    // A length of zero or less means no particular limit and sets 32767, QLineEdit's own default.
    // Text already longer than a new limit is cut.
    if (auto* edit = qobject_cast<QLineEdit*>(ItemOf(dialog, item)))
        edit->setMaxLength(length > 0 ? length : 32767);
}
