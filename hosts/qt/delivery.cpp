// Delivery of messages to the general procedures, directly or queued.
#include <QCoreApplication>
#include <QMetaObject>
#include <QVariant>
#include <QWidget>

#include "hosts/qt/delivery.h"
#include "platform/host.h"

namespace {
const char* const SLOT_PROPERTY = "kobSlot";
const char* const DIALOG_PROPERTY = "kobDialog";
} // namespace

void QtMarkHostWindow(QWidget* widget, int slot, bool dialog)
{
    widget->setProperty(SLOT_PROPERTY, slot);
    widget->setProperty(DIALOG_PROPERTY, dialog);
}

intptr_t QtDeliver(QWidget* widget, unsigned message, uintptr_t first, intptr_t second)
{
    if (widget == nullptr)
        return 0;
    const QVariant slot = widget->property(SLOT_PROPERTY);
    if (!slot.isValid())
        return 0;
    if (widget->property(DIALOG_PROPERTY).toBool())
        return Kob_FonctionDialogueGeneral(QtHandle(widget), message, first, second, slot.toInt());
    return Kob_FonctionFenetreGeneral(QtHandle(widget), message, first, second, slot.toInt());
}

// The widget is the call's context: a message for a widget that is gone by
// the time it would run is dropped, as the platform drops a destroyed
// window's messages.
bool QtPost(QWidget* widget, unsigned message, uintptr_t first, intptr_t second)
{
    if (widget == nullptr || QCoreApplication::instance() == nullptr)
        return false;
    return QMetaObject::invokeMethod(
        widget, [widget, message, first, second] { QtDeliver(widget, message, first, second); },
        Qt::QueuedConnection);
}
