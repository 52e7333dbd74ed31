// The tick observers: a fixed list of atomic slots, so the tick thread reads
// it without a lock while another thread adds or removes one.
#include <atomic>
#include <mutex>
#include <thread>

#include "game/game.h"

namespace {

std::atomic<TickObserver> observers[TICK_OBSERVER_COUNT];
// Serialises the changes; the tick thread never takes it.
std::mutex changeMutex;
// Notifications under way on any thread, so that a removal can wait for the
// one that may have read the removed observer already.
std::atomic<int> notifying{0};
thread_local int notifyDepth = 0;

} // namespace

bool AddTickObserver(TickObserver observer)
{
    if (observer == nullptr)
        return false;
    std::lock_guard<std::mutex> lock(changeMutex);
    // After the last one in the list, so that calls keep the order of adding.
    int end = 0;
    for (int i = 0; i < TICK_OBSERVER_COUNT; ++i) {
        const TickObserver present = observers[i].load();
        if (present == observer)
            return false;
        if (present != nullptr)
            end = i + 1;
    }
    if (end == TICK_OBSERVER_COUNT)
        return false;
    observers[end].store(observer);
    return true;
}

void RemoveTickObserver(TickObserver observer)
{
    if (observer == nullptr)
        return;
    {
        std::lock_guard<std::mutex> lock(changeMutex);
        for (std::atomic<TickObserver>& slot : observers) {
            if (slot.load() == observer)
                slot.store(nullptr);
        }
    }
    // Both sides are sequentially consistent: a notification that did not
    // see the empty slot counted itself before reading it, so it is waited
    // for here. An observer removing itself would wait for its own call.
    if (notifyDepth > 0)
        return;
    while (notifying.load() != 0)
        std::this_thread::yield();
}

void NotifyTickObservers()
{
    notifying.fetch_add(1);
    ++notifyDepth;
    for (std::atomic<TickObserver>& slot : observers) {
        if (const TickObserver observer = slot.load())
            observer();
    }
    --notifyDepth;
    notifying.fetch_sub(1);
}
