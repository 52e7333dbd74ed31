// Runs a piece of work on the window thread and waits for it: message boxes
// and beeps may be asked for by a worker, but widgets live on that thread.
#pragma once

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

template <typename Work>
void QtOnWindowThread(Work work)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (app == nullptr || QThread::currentThread() == app->thread()) {
        work();
        return;
    }
    QMetaObject::invokeMethod(app, work, Qt::BlockingQueuedConnection);
}
