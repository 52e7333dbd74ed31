// The listener list: an immutable snapshot that a change replaces whole, so
// the threads that tell read it without a lock; a replaced snapshot is freed
// once no call can still be reading it.
#include "platform/kob_listen.h"

#include <atomic>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace {

enum Point {
    POINT_PASS,
    POINT_SLEEP,
    POINT_AFTER_PASS,
    POINT_LOCK,
    POINT_INPUT,
    POINT_SESSION,
    POINT_COUNT,
};

struct Entry {
    KobListenToken token;
    const KobListener* listener;
};

struct Snapshot {
    std::vector<Entry> entries;
};

std::atomic<const Snapshot*> current{nullptr};
// Whether any listener has a point: a point nobody listens to costs one load.
std::atomic<bool> listened[POINT_COUNT];
// Calls under way on any thread, each counted before it reads the snapshot.
std::atomic<int> telling{0};
// Calls under way on this system thread. A host's fibers share it, rightly:
// a change made while another fiber of the thread is inside a call cannot
// wait for that call. Relaxed, so that it orders nothing between them.
thread_local std::atomic<int> tellingHere{0};

std::mutex changeMutex; // the rest is changed under it
KobListenToken lastToken = 0;
std::vector<const Snapshot*> retired;

bool Has(const KobListener& listener, Point point)
{
    switch (point) {
    case POINT_PASS:
        return listener.passComplete != nullptr;
    case POINT_SLEEP:
        return listener.sleepBegins != nullptr;
    case POINT_AFTER_PASS:
        return listener.afterPass != nullptr;
    case POINT_LOCK:
        return listener.lockTaken != nullptr;
    case POINT_INPUT:
        return listener.inputBefore != nullptr || listener.inputAfter != nullptr;
    case POINT_SESSION:
        return listener.session != nullptr;
    default:
        return false;
    }
}

// Under the change lock: the new snapshot in place of the old, which is
// freed once no call can be reading it. A change made from inside a call
// leaves that to a later change.
void Publish(std::vector<Entry> entries)
{
    const Snapshot* old = current.load();
    current.store(entries.empty() ? nullptr : new Snapshot{std::move(entries)});
    for (int point = 0; point < POINT_COUNT; ++point) {
        bool any = false;
        if (const Snapshot* now = current.load())
            for (const Entry& entry : now->entries)
                any = any || Has(*entry.listener, static_cast<Point>(point));
        listened[point].store(any);
    }
    if (old != nullptr)
        retired.push_back(old);
    if (tellingHere.load(std::memory_order_relaxed) > 0)
        return;
    // A call that did not see the new snapshot counted itself before it
    // read the old one: it is waited for here.
    while (telling.load() != 0)
        std::this_thread::yield();
    for (const Snapshot* snapshot : retired)
        delete snapshot;
    retired.clear();
}

template <typename Call>
void Tell(Point point, Call call)
{
    if (!listened[point].load(std::memory_order_relaxed))
        return;
    telling.fetch_add(1);
    tellingHere.fetch_add(1, std::memory_order_relaxed);
    if (const Snapshot* snapshot = current.load())
        for (const Entry& entry : snapshot->entries)
            call(*entry.listener);
    tellingHere.fetch_sub(1, std::memory_order_relaxed);
    telling.fetch_sub(1);
}

} // namespace

KobListenToken Kob_Listen(const KobListener* listener)
{
    if (listener == nullptr)
        return 0;
    std::lock_guard<std::mutex> lock(changeMutex);
    std::vector<Entry> entries;
    if (const Snapshot* snapshot = current.load())
        entries = snapshot->entries;
    entries.push_back({++lastToken, listener});
    Publish(std::move(entries));
    return lastToken;
}

void Kob_StopListening(KobListenToken token)
{
    if (token == 0)
        return;
    std::lock_guard<std::mutex> lock(changeMutex);
    std::vector<Entry> entries;
    bool found = false;
    if (const Snapshot* snapshot = current.load())
        for (const Entry& entry : snapshot->entries) {
            if (entry.token == token)
                found = true;
            else
                entries.push_back(entry);
        }
    if (found)
        Publish(std::move(entries));
}

void Kob_TellPassComplete(long long passes)
{
    Tell(POINT_PASS, [&](const KobListener& l) {
        if (l.passComplete != nullptr)
            l.passComplete(passes);
    });
}

void Kob_TellSleepBegins(long long passes, int sleeps, int lengthMs, bool afterWork)
{
    Tell(POINT_SLEEP, [&](const KobListener& l) {
        if (l.sleepBegins != nullptr)
            l.sleepBegins(passes, sleeps, lengthMs, afterWork);
    });
}

void Kob_TellAfterPass()
{
    Tell(POINT_AFTER_PASS, [](const KobListener& l) {
        if (l.afterPass != nullptr)
            l.afterPass();
    });
}

void Kob_TellLockTaken()
{
    Tell(POINT_LOCK, [](const KobListener& l) {
        if (l.lockTaken != nullptr)
            l.lockTaken();
    });
}

void Kob_TellInputBefore(int slot, int32_t event, int32_t item)
{
    Tell(POINT_INPUT, [&](const KobListener& l) {
        if (l.inputBefore != nullptr)
            l.inputBefore(slot, event, item);
    });
}

void Kob_TellInputAfter()
{
    Tell(POINT_INPUT, [](const KobListener& l) {
        if (l.inputAfter != nullptr)
            l.inputAfter();
    });
}

void Kob_TellSession(const char* id)
{
    Tell(POINT_SESSION, [&](const KobListener& l) {
        if (l.session != nullptr)
            l.session(id);
    });
}
