/*
 * Keeps a mutex-guarded table of registered widgets and their records, searched linearly from
 * either side. Registration adds an entry, ending a handle only marks it, and the widget's
 * destruction erases it. Between those last two steps the widget still finds its handle, but the
 * handle no longer finds the widget.
 */
#include "hosts/qt/window_handles.h"

#include <QObject>
#include <QWidget>

#include <cstdint>
#include <mutex>
#include <vector>

namespace {

struct Entry {
    QWidget* widget;
    QtWindowRecord record;
};

// Posting and showing pixels look handles up from other threads.
std::mutex tableLock;
std::vector<Entry> table; // a handful of windows at most
// Incremented before use: the first handle is 1, so null never names a window.
uintptr_t lastNumber = 0;

// Call with tableLock held; the pointer goes into the vector, so an insertion or erasure may
// invalidate it.
Entry* FindWidget(QWidget* widget)
{
    for (Entry& entry : table)
        if (entry.widget == widget)
            return &entry;
    return nullptr;
}

void Forget(QObject* object)
{
    std::lock_guard<std::mutex> lock(tableLock);
    for (auto it = table.begin(); it != table.end(); ++it) {
        if (it->widget == object) {
            table.erase(it);
            return;
        }
    }
}

} // namespace

HostWindow QtRegisterWindow(QWidget* widget, int slot, bool dialog)
{
    if (widget == nullptr)
        return nullptr;
    HostWindow handle = nullptr;
    {
        std::lock_guard<std::mutex> lock(tableLock);
        // Registering again returns the first handle, ignores the new slot and kind, and connects
        // no second Forget.
        if (Entry* known = FindWidget(widget))
            return known->record.handle;
        handle = reinterpret_cast<HostWindow>(++lastNumber);
        table.push_back({widget, {handle, slot, dialog, false}});
    }
    // Emitted from QObject's destructor: the address is still this widget's.
    QObject::connect(widget, &QObject::destroyed, Forget);
    return handle;
}

void QtEndWindowHandle(QWidget* widget)
{
    std::lock_guard<std::mutex> lock(tableLock);
    if (Entry* entry = FindWidget(widget))
        entry->record.ended = true;
}

QWidget* QtWidget(HostWindow window)
{
    if (window == nullptr)
        return nullptr;
    std::lock_guard<std::mutex> lock(tableLock);
    for (const Entry& entry : table)
        if (entry.record.handle == window)
            return entry.record.ended ? nullptr : entry.widget;
    return nullptr;
}

HostWindow QtHandle(QWidget* widget)
{
    std::lock_guard<std::mutex> lock(tableLock);
    const Entry* entry = FindWidget(widget);
    return entry ? entry->record.handle : nullptr;
}

// Copies the record out under the lock; on false, the caller's record is left untouched.
bool QtWindowRecordOf(QWidget* widget, QtWindowRecord* record)
{
    std::lock_guard<std::mutex> lock(tableLock);
    const Entry* entry = FindWidget(widget);
    if (entry == nullptr)
        return false;
    *record = entry->record;
    return true;
}
