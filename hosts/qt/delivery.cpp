// Delivery of messages to the general procedures, directly or queued.
#include <QCoreApplication>
#include <QMetaObject>

#include "hosts/qt/delivery.h"
#include "platform/host.h"

namespace {

// The host sends these itself as a window or dialog comes and goes; from the
// queue they can only be someone else's, and would rebind or free a slot.
bool SentByTheHostOnly(unsigned message)
{
    return message == MSG_CREATE || message == MSG_DESTROY || message == MSG_INITDIALOG;
}

} // namespace

intptr_t QtDeliver(QWidget* widget, unsigned message, uintptr_t first, intptr_t second)
{
    QtWindowRecord record;
    if (widget == nullptr || !QtWindowRecordOf(widget, &record))
        return 0;
    if (record.ended && message != MSG_DESTROY)
        return 0;
    if (record.dialog)
        return Kob_FonctionDialogueGeneral(record.handle, message, first, second, record.slot);
    return Kob_FonctionFenetreGeneral(record.handle, message, first, second, record.slot);
}

// The handle is looked up again when the message's turn comes: a window
// destroyed or a dialog ended meanwhile gets nothing, as the platform drops
// a destroyed window's messages.
bool QtPost(HostWindow window, unsigned message, uintptr_t first, intptr_t second)
{
    QCoreApplication* application = QCoreApplication::instance();
    if (application == nullptr || QtWidget(window) == nullptr)
        return false;
    return QMetaObject::invokeMethod(
        application,
        [window, message, first, second] {
            if (!SentByTheHostOnly(message))
                QtDeliver(QtWidget(window), message, first, second);
        },
        Qt::QueuedConnection);
}
