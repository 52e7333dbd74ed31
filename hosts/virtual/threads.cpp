// The simulator's threads in virtual time: fibers of the window's system
// thread, one running at a time.
#include "hosts/virtual/threads.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <vector>

#include "hosts/virtual/fiber.h"
#include "platform/host.h"

namespace {

constexpr long long CALENDAR_START_SECONDS = 1000000000LL;
// Ahead of every thread due at the same ms: the window thread's event waits.
constexpr int EVENT_RANK = -1;

enum ThreadState { THREAD_DUE, THREAD_RUNNING, THREAD_JOINING, THREAD_FINISHED };

struct VirtualThread {
    int order = 0; // 0 the window thread, then in the order started
    ThreadState state = THREAD_DUE;
    long long wakeMs = 0;
    int rank = 0; // order, or EVENT_RANK
    bool eventWait = false;
    VirtualThread* joiner = nullptr;
    HostThreadRoutine routine = nullptr; // null for the window thread
    void* parameter = nullptr;
    Fiber fiber;
};

// Never destroyed: a thread left suspended by a reset keeps its record.
struct Scheduler {
    std::mutex mutex;
    long long now = 0;
    VirtualThread* window = nullptr;
    std::vector<VirtualThread*> threads;   // started, not yet joined
    std::vector<VirtualThread*> abandoned; // suspended for good by a reset
    int nextOrder = 1;
};

Scheduler& Sched()
{
    static Scheduler* scheduler = new Scheduler;
    return *scheduler;
}

// The thread running on this system thread: the window thread or one of
// the fibers it switches to. Null on a system thread the scheduler never met.
thread_local VirtualThread* self = nullptr;

// A thread's handle is its record; these two are the only conversions.
HostThread HandleOf(VirtualThread* thread)
{
    return reinterpret_cast<HostThread>(thread);
}

VirtualThread* ThreadOf(HostThread handle)
{
    return reinterpret_cast<VirtualThread*>(handle);
}

// The calling thread's record; the first caller becomes the window thread.
// Null for a thread the scheduler did not start once a window thread exists.
VirtualThread* Self(Scheduler& s)
{
    if (self == nullptr && s.window == nullptr) {
        VirtualThread* window = new VirtualThread;
        window->state = THREAD_RUNNING;
        Fiber_Adopt(&window->fiber);
        s.window = window;
        self = window;
    }
    return self;
}

bool Before(const VirtualThread* a, const VirtualThread* b)
{
    if (a->wakeMs != b->wakeMs)
        return a->wakeMs < b->wakeMs;
    return a->rank < b->rank;
}

VirtualThread* EarliestDue(Scheduler& s)
{
    VirtualThread* best = nullptr;
    if (s.window != nullptr && s.window->state == THREAD_DUE)
        best = s.window;
    for (VirtualThread* t : s.threads) {
        if (t->state == THREAD_DUE && (best == nullptr || Before(t, best)))
            best = t;
    }
    return best;
}

// Chooses the thread due first, moves the clock to its time and marks it
// running; the caller switches to it once the scheduler's lock is free.
VirtualThread* NextToRun(Scheduler& s)
{
    VirtualThread* next = EarliestDue(s);
    if (next == nullptr) {
        std::fprintf(stderr, "vorlax-sim: every thread waits for another: deadlock\n");
        std::abort();
    }
    if (next->wakeMs > s.now)
        s.now = next->wakeMs;
    next->state = THREAD_RUNNING;
    return next;
}

// Frees the record of a thread that has ended (it runs no more: its fiber
// left for another).
void DeleteEnded(VirtualThread* thread)
{
    Fiber_Free(&thread->fiber);
    delete thread;
}

// Runs `next` and suspends the caller until its turn comes back, with the
// scheduler's lock given up meanwhile.
void PassBaton(VirtualThread* me, VirtualThread* next, std::unique_lock<std::mutex>& lock)
{
    lock.unlock();
    self = next;
    Fiber_Switch(&me->fiber, &next->fiber);
    lock.lock();
}

// The caller is due again at `wakeMs` with `rank`: it keeps running when no
// one is due before it (no switch), else waits for its turn.
void SuspendUntil(Scheduler& s, VirtualThread* me, std::unique_lock<std::mutex>& lock,
                  long long wakeMs, int rank)
{
    me->state = THREAD_DUE;
    me->wakeMs = wakeMs < s.now ? s.now : wakeMs;
    me->rank = rank;
    VirtualThread* next = EarliestDue(s);
    if (next == me) {
        s.now = me->wakeMs;
        me->state = THREAD_RUNNING;
        return;
    }
    PassBaton(me, NextToRun(s), lock);
}

void ThreadMain(void* parameter)
{
    VirtualThread* me = static_cast<VirtualThread*>(parameter);
    Scheduler& s = Sched();
    me->routine(me->parameter);
    std::unique_lock<std::mutex> lock(s.mutex);
    me->state = THREAD_FINISHED;
    if (me->joiner != nullptr) {
        me->joiner->state = THREAD_DUE;
        me->joiner->wakeMs = s.now;
        me->joiner->rank = me->joiner->order;
    }
    VirtualThread* next = NextToRun(s);
    lock.unlock();
    self = next;
    Fiber_Leave(&me->fiber, &next->fiber);
}

} // namespace

long long VirtualScheduler_Now()
{
    Scheduler& s = Sched();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.now;
}

void VirtualScheduler_Reset()
{
    Scheduler& s = Sched();
    std::vector<VirtualThread*> finished;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        for (VirtualThread* t : s.threads) {
            if (t->state == THREAD_FINISHED)
                finished.push_back(t);
            else
                s.abandoned.push_back(t); // suspended for good; its record stays
        }
        s.threads.clear();
        if (self == nullptr || self != s.window) {
            // A new window thread; the old record may still be waited on.
            self = new VirtualThread;
            Fiber_Adopt(&self->fiber);
            s.window = self;
        }
        s.window->state = THREAD_RUNNING;
        s.window->eventWait = false;
        s.window->joiner = nullptr;
        s.now = 0;
        s.nextOrder = 1;
    }
    for (VirtualThread* t : finished)
        DeleteEnded(t);
}

bool VirtualScheduler_WaitForEvent(long long ms)
{
    Scheduler& s = Sched();
    std::unique_lock<std::mutex> lock(s.mutex);
    VirtualThread* me = Self(s);
    if (me == nullptr)
        return false;
    me->eventWait = true;
    SuspendUntil(s, me, lock, ms, EVENT_RANK);
    me->eventWait = false;
    return s.now < ms;
}

void VirtualScheduler_WakeWindow()
{
    Scheduler& s = Sched();
    std::lock_guard<std::mutex> lock(s.mutex);
    VirtualThread* window = s.window;
    if (window != nullptr && window->state == THREAD_DUE && window->eventWait &&
        window->wakeMs > s.now)
        window->wakeMs = s.now;
}

bool VirtualScheduler_IsWindowThread()
{
    Scheduler& s = Sched();
    std::lock_guard<std::mutex> lock(s.mutex);
    return Self(s) == s.window;
}

int VirtualScheduler_ThreadCount()
{
    Scheduler& s = Sched();
    std::lock_guard<std::mutex> lock(s.mutex);
    return static_cast<int>(s.threads.size());
}

// A started thread first runs when it is its turn at the current ms: after
// the caller's next sleep, and after the window's events due then.
HostThread Host_StartThread(HostThreadRoutine routine, void* parameter, int)
{
    Scheduler& s = Sched();
    std::lock_guard<std::mutex> lock(s.mutex);
    Self(s);
    VirtualThread* t = new VirtualThread;
    t->order = s.nextOrder++;
    t->rank = t->order;
    t->wakeMs = s.now;
    t->routine = routine;
    t->parameter = parameter;
    s.threads.push_back(t);
    if (!Fiber_Create(&t->fiber, ThreadMain, t)) {
        s.threads.pop_back();
        delete t;
        return nullptr;
    }
    return HandleOf(t);
}

void Host_JoinThread(HostThread thread)
{
    Scheduler& s = Sched();
    VirtualThread* t = ThreadOf(thread);
    if (t == nullptr)
        return;
    {
        std::unique_lock<std::mutex> lock(s.mutex);
        VirtualThread* me = Self(s);
        bool known = false;
        for (VirtualThread* u : s.threads)
            known = known || u == t;
        if (!known || t == me)
            return;
        if (t->state != THREAD_FINISHED) {
            if (me == nullptr)
                return;
            t->joiner = me;
            me->state = THREAD_JOINING;
            PassBaton(me, NextToRun(s), lock);
        }
        for (size_t i = 0; i < s.threads.size(); ++i) {
            if (s.threads[i] == t) {
                s.threads.erase(s.threads.begin() + static_cast<long>(i));
                break;
            }
        }
    }
    DeleteEnded(t);
}

void Host_Sleep(int milliseconds)
{
    Scheduler& s = Sched();
    std::unique_lock<std::mutex> lock(s.mutex);
    VirtualThread* me = Self(s);
    if (me == nullptr)
        return; // not a scheduled thread: it has no place in virtual time
    const long long length = milliseconds > 0 ? milliseconds : 0;
    SuspendUntil(s, me, lock, s.now + length, me->order);
}

long long Host_ClockNs()
{
    return VirtualScheduler_Now() * 1000000LL;
}

long long Host_CalendarSeconds()
{
    return CALENDAR_START_SECONDS + VirtualScheduler_Now() / 1000;
}

// Work takes no virtual time, so there is no processor clock to report.
// A started thread is its record; any other thread (the window thread
// among them) the address of its own copy of a thread_local.
uintptr_t Host_ThreadIdentity()
{
    static thread_local const char marker = 0;
    if (self != nullptr && self->routine != nullptr)
        return reinterpret_cast<uintptr_t>(self);
    return reinterpret_cast<uintptr_t>(&marker);
}

long long Host_ThreadCpuNs()
{
    return -1;
}
