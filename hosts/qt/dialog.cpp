/*
 * Builds a modal dialog from a template and turns what the user does into messages for the general
 * dialog procedure. The constructor registers the window, measures the dialog units in the chosen
 * font, then creates the controls one by one and records the numbered ones for Item. Button
 * clicks, Escape and the close box only deliver messages; the dialog closes when End is called,
 * which first marks it ended so that closing sends nothing more.
 */
#include "hosts/qt/dialog.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include "hosts/qt/delivery.h"
#include "hosts/qt/icon.h"
#include "platform/host.h"

namespace {

constexpr int ID_CANCEL = 2; // the platform's cancel command

// Dialog units: a quarter of the font's average character width across,
// an eighth of its height down.
int UnitsToX(int units, int baseX)
{
    // Multiplied before dividing to keep the fraction: 3 units at base 7 give 21 / 4 = 5, not 3 *
    // 1.
    return units * baseX / 4;
}
int UnitsToY(int units, int baseY)
{
    return units * baseY / 8;
}

} // namespace

QtDialog::QtDialog(QWidget* owner, const DialogTemplate& t, int slot) : QDialog(owner)
{
    // Comes first because QtDeliver drops messages for a widget that has no record.
    QtRegisterWindow(this, slot, true);
    setWindowTitle(QString::fromLatin1(t.title ? t.title : ""));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                   Qt::WindowContextHelpButtonHint);
    QFont font = this->font();
    if (t.font != nullptr && t.pointSize > 0)
        font.setPointSize(t.pointSize);
    setFont(font);
    const QFontMetrics metrics(font);
    // Average width of the 52 letters, rounded down, plus one: a total of 364 pixels gives 7 + 1 =
    // 8.
    const int baseX = metrics.horizontalAdvance(
                          QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")) /
                          52 +
                      1;
    const int baseY = metrics.height();

    // A control that starts a group opens a new one; the automatic radio
    // buttons of one group exclude each other.
    QButtonGroup* group = nullptr;
    for (int i = 0; i < t.itemCount; ++i) {
        const DialogItem& item = t.items[i];
        // The null test gives the first item a group even if it starts none, so AddItem can use
        // the pointer unchecked.
        if (item.group || group == nullptr) {
            group = new QButtonGroup(this);
            group->setExclusive(true);
        }
        AddItem(item, group, baseX, baseY);
    }
    setFixedSize(UnitsToX(t.w, baseX), UnitsToY(t.h, baseY));
    // geometry() leaves out the owner's frame, so the offset counts from inside it.
    if (owner != nullptr)
        move(owner->geometry().topLeft() + QPoint(UnitsToX(t.x, baseX), UnitsToY(t.y, baseY)));
}

void QtDialog::AddItem(const DialogItem& item, QButtonGroup* group, int baseX, int baseY)
{
    const QString text = QString::fromLatin1(item.text ? item.text : "");
    QWidget* widget = nullptr;
    switch (item.kind) {
    case ITEM_DEFPUSHBUTTON:
    case ITEM_PUSHBUTTON: {
        auto* button = new QPushButton(text, this);
        button->setDefault(item.kind == ITEM_DEFPUSHBUTTON);
        // Qt turns this on for push buttons in a dialog, and a focused one would then take over
        // Enter from the template's default button.
        button->setAutoDefault(item.kind == ITEM_DEFPUSHBUTTON);
        widget = button;
        break;
    }
    case ITEM_GROUPBOX:
        widget = new QGroupBox(text, this);
        break;
    case ITEM_AUTORADIOBUTTON: {
        auto* radio = new QRadioButton(text, this);
        // Qt's own exclusion works among all radio buttons of one parent, here the dialog; the
        // button group alone decides instead.
        radio->setAutoExclusive(false);
        group->addButton(radio);
        widget = radio;
        break;
    }
    case ITEM_LTEXT:
    case ITEM_CTEXT: {
        auto* label = new QLabel(text, this);
        label->setAlignment((item.kind == ITEM_CTEXT ? Qt::AlignHCenter : Qt::AlignLeft) |
                            Qt::AlignTop);
        // Keeps Qt from reading markup into the text.
        label->setTextFormat(Qt::PlainText);
        widget = label;
        break;
    }
    case ITEM_ICON: {
        auto* label = new QLabel(this);
        label->setPixmap(QPixmap::fromImage(QtProgramIconImage()));
        widget = label;
        break;
    }
    }
    if (widget == nullptr)
        return;
    const int x = UnitsToX(item.x, baseX), y = UnitsToY(item.y, baseY);
    if (item.kind == ITEM_ICON) {
        widget->setGeometry(x, y, 32, 32); // an icon control takes the icon's size
    } else {
        widget->setGeometry(x, y, UnitsToX(item.w, baseX), UnitsToY(item.h, baseY));
    }
    if (!item.tabStop)
        widget->setFocusPolicy(Qt::NoFocus);
    if (item.kind == ITEM_GROUPBOX)
        widget->lower(); // beneath the controls it frames

    if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        const int id = item.id;
        // The dialog is the connection's context, so the connection goes when it does. Only the
        // low 16 bits of the number are sent: -1 would arrive as 65535.
        connect(button, &QAbstractButton::clicked, this, [this, id, button] {
            // The control's own handle goes with the command, as on the platform.
            QtDeliver(this, MSG_COMMAND, static_cast<uintptr_t>(id & 0xFFFF),
                      reinterpret_cast<intptr_t>(button));
        });
    }
    // Once the table is full, a further control is still shown but Item cannot find it.
    if (item.id != ITEM_NO_ID && itemCount_ < MOST_ITEMS)
        items_[itemCount_++] = {item.id, widget};
}

QWidget* QtDialog::Item(int id) const
{
    for (int i = 0; i < itemCount_; ++i)
        if (items_[i].id == id)
            return items_[i].widget;
    return nullptr;
}

void QtDialog::End(int result)
{
    // Set before done(), so a close or reject that comes while the dialog is closing delivers
    // nothing.
    ended_ = true;
    QtEndWindowHandle(this); // from here on, a kept handle names nothing
    done(result);
}

void QtDialog::closeEvent(QCloseEvent* event)
{
    // Ignored so that Qt leaves the dialog open; the procedure answers MSG_CLOSE and decides
    // whether to end it.
    event->ignore();
    if (!ended_)
        QtDeliver(this, MSG_CLOSE, 0, 0);
}

void QtDialog::reject()
{
    // The base class is not called, as it would close the dialog. The second argument is 0 because
    // no control sent the command.
    if (!ended_)
        QtDeliver(this, MSG_COMMAND, ID_CANCEL, 0);
}
