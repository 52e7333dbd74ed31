// The virtual-time scheduler: who runs next, the clock, the event waits, the
// joins. Its state is shared by every fiber, one running at a time, as
// relaxed.h says, in a fixed table of records that are used again and never
// freed: the thread sanitizer then finds no race in it and no
// happens-before edge through it between two threads; only a join makes one
// (the joined thread's work before the joiner's next step), as a real join does.
#include "hosts/common/virtual_time.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

#include "hosts/common/fiber.h"
#include "hosts/common/relaxed.h"
#include "platform/host.h"

namespace {

// Ahead of every thread due at the same ms: the window thread's event waits.
constexpr int EVENT_RANK = -1;
// After every thread due at the same ms: the pacer, which then gives the
// real clock its turn.
constexpr int PACER_RANK = INT_MAX;
// Threads at once, with those a reset left suspended for good.
constexpr int RECORD_COUNT = 256;

enum ThreadState {
    THREAD_FREE,      // the record is unused
    THREAD_DUE,       // at wakeMs, by rank
    THREAD_RUNNING,   // the one thread running
    THREAD_WAITING,   // for an event with no limit, or the pacer for the window
    THREAD_JOINING,   // until the thread it joins has finished
    THREAD_FINISHED,  // its routine returned; not yet joined
    THREAD_ABANDONED, // left suspended by a reset, for good
};

// Who the pacer waits for while the window thread runs.
enum PacerMode {
    PACER_AT_TIME,      // its own wake time
    PACER_WINDOW_ALONE, // the window thread giving way at all
    PACER_WINDOW_IDLE,  // the window thread waiting with no limit, or ended
};

struct TimeThread {
    Relaxed<int> state; // ThreadState
    Relaxed<int> order; // 0 the window thread, then in the order started
    Relaxed<long long> wakeMs;
    Relaxed<int> rank;       // order, EVENT_RANK or PACER_RANK
    Relaxed<bool> eventWait; // the window thread, waiting for an event
    Relaxed<TimeThread*> joiner;
    Relaxed<TimeThread*> next; // the next started thread
    Relaxed<HostThreadRoutine> routine;
    Relaxed<void*> parameter;
    Relaxed<void (*)()> entry; // a window thread of its own fiber
    // Stored (release) as the thread ends, read (acquire) by its joiner.
    std::atomic<bool> ended{false};
    Fiber fiber;
};

TimeThread records[RECORD_COUNT];

Relaxed<long long> now;
Relaxed<TimeThread*> window;
Relaxed<TimeThread*> pacer;
Relaxed<int> pacerMode{PACER_AT_TIME};
// Started and not yet joined, in the order started.
Relaxed<TimeThread*> firstStarted;
Relaxed<TimeThread*> lastStarted;
Relaxed<int> nextOrder{1};
Relaxed<VirtualTimeSleepObserver> sleepObserver;
Relaxed<VirtualTimeWakeObserver> outsideWakeObserver;

// The thread running on this system thread: the window thread, the pacer or
// one of the fibers they switch to. Null on a system thread the scheduler
// never met.
thread_local Relaxed<TimeThread*> self;

// A thread's handle is its record; these two are the only conversions.
HostThread HandleOf(TimeThread* thread)
{
    return reinterpret_cast<HostThread>(thread);
}

TimeThread* ThreadOf(HostThread handle)
{
    return reinterpret_cast<TimeThread*>(handle);
}

// A free record, marked running; null when every one is taken.
TimeThread* Claim(int order)
{
    for (TimeThread& t : records) {
        if (t.state != THREAD_FREE)
            continue;
        t.state = THREAD_RUNNING;
        t.order = order;
        t.wakeMs = now;
        t.rank = order;
        t.eventWait = false;
        t.joiner = nullptr;
        t.next = nullptr;
        t.routine = nullptr;
        t.parameter = nullptr;
        t.entry = nullptr;
        t.ended.store(false, std::memory_order_relaxed);
        return &t;
    }
    return nullptr;
}

// The calling system thread's own context as a thread of the scheduler.
TimeThread* Adopt(int order)
{
    TimeThread* t = Claim(order);
    if (t == nullptr) {
        std::fprintf(stderr, "vorlax: no room for another thread in virtual time\n");
        std::abort();
    }
    Fiber_Adopt(&t->fiber);
    self = t;
    return t;
}

// The calling thread's record; the first caller becomes the window thread.
// Null for a thread the scheduler did not start once a window thread exists.
TimeThread* Self()
{
    TimeThread* me = self;
    if (me == nullptr && window == nullptr) {
        me = Adopt(0);
        window = me;
    }
    return me;
}

// The page's own context, taken as the pacer when it first paces.
TimeThread* Pacer()
{
    TimeThread* p = pacer;
    if (p == nullptr) {
        p = Adopt(-1);
        pacer = p;
    }
    return p;
}

bool Before(const TimeThread* a, const TimeThread* b)
{
    if (a->wakeMs != b->wakeMs)
        return a->wakeMs < b->wakeMs;
    return a->rank < b->rank;
}

TimeThread* EarliestDue()
{
    TimeThread* best = nullptr;
    const auto consider = [&best](TimeThread* t) {
        if (t != nullptr && t->state == THREAD_DUE && (best == nullptr || Before(t, best)))
            best = t;
    };
    consider(window);
    consider(pacer);
    for (TimeThread* t = firstStarted; t != nullptr; t = t->next)
        consider(t);
    return best;
}

// Marks `next` running, the clock moved on to its time.
TimeThread* Resume(TimeThread* next)
{
    if (next->wakeMs > now)
        now = next->wakeMs;
    next->state = THREAD_RUNNING;
    return next;
}

// Whom `me`, which stops running now, hands over to: the pacer when it waits
// for the window thread to do what it just did (give way; `idle`: wait for
// events with no limit, or end), else the thread due first.
TimeThread* Successor(TimeThread* me, bool idle)
{
    TimeThread* p = pacer;
    if (p != nullptr && me == window &&
        (pacerMode == PACER_WINDOW_ALONE || (pacerMode == PACER_WINDOW_IDLE && idle))) {
        p->state = THREAD_RUNNING;
        return p;
    }
    TimeThread* next = EarliestDue();
    if (next == nullptr) {
        std::fprintf(stderr, "vorlax: every thread waits for another: deadlock\n");
        std::abort();
    }
    return Resume(next);
}

// Runs `next` and suspends `me` until its turn comes back.
void SwitchTo(TimeThread* me, TimeThread* next)
{
    self = next;
    Fiber_Switch(&me->fiber, &next->fiber);
}

// The caller is due again at `wakeMs` with `rank`: it keeps running when no
// one is due before it (no switch), else waits for its turn.
void SuspendUntil(TimeThread* me, long long wakeMs, int rank)
{
    me->wakeMs = wakeMs < now ? static_cast<long long>(now) : wakeMs;
    me->rank = rank;
    me->state = THREAD_DUE;
    TimeThread* next = Successor(me, false);
    if (next != me)
        SwitchTo(me, next);
}

// The end of a started thread or of a window thread of its own fiber: its
// joiner is due now, and its fiber leaves for good.
[[noreturn]] void Finish(TimeThread* me)
{
    me->state = THREAD_FINISHED;
    me->ended.store(true, std::memory_order_release);
    if (TimeThread* joiner = me->joiner) {
        joiner->wakeMs = now;
        joiner->rank = joiner->order;
        joiner->state = THREAD_DUE;
    }
    TimeThread* next = Successor(me, true);
    self = next;
    Fiber_Leave(&me->fiber, &next->fiber);
}

void ThreadMain(void* parameter)
{
    TimeThread* me = static_cast<TimeThread*>(parameter);
    const HostThreadRoutine routine = me->routine;
    routine(me->parameter);
    Finish(me);
}

void WindowMain(void* parameter)
{
    TimeThread* me = static_cast<TimeThread*>(parameter);
    void (*const entry)() = me->entry;
    entry();
    Finish(me);
}

void Unlink(TimeThread* thread)
{
    TimeThread* before = nullptr;
    for (TimeThread* t = firstStarted; t != nullptr; before = t, t = t->next) {
        if (t != thread)
            continue;
        if (before == nullptr)
            firstStarted = t->next;
        else
            before->next = t->next;
        if (lastStarted == t)
            lastStarted = before;
        return;
    }
}

bool Started(TimeThread* thread)
{
    for (TimeThread* t = firstStarted; t != nullptr; t = t->next) {
        if (t == thread)
            return true;
    }
    return false;
}

// A thread that will never run again gives its record back.
void Release(TimeThread* thread)
{
    Fiber_Free(&thread->fiber);
    thread->state = THREAD_FREE;
}

// Forgets every thread and the pacer, and sets the clock back to 0. A thread
// still running its routine stays suspended where it is, its record kept.
// Returns the caller's own record when it was the window thread or the pacer.
TimeThread* ForgetAll()
{
    for (TimeThread* t = firstStarted; t != nullptr;) {
        TimeThread* const following = t->next;
        if (t->state == THREAD_FINISHED)
            Release(t);
        else
            t->state = THREAD_ABANDONED;
        t = following;
    }
    firstStarted = nullptr;
    lastStarted = nullptr;
    TimeThread* const me = self;
    TimeThread* own = nullptr;
    for (TimeThread* t : {static_cast<TimeThread*>(window), static_cast<TimeThread*>(pacer)}) {
        if (t == nullptr || t == own)
            continue;
        if (t == me)
            own = t;
        else if (t->state == THREAD_FINISHED)
            Release(t);
        else
            t->state = THREAD_ABANDONED; // may still be waited on
    }
    window = nullptr;
    pacer = nullptr;
    pacerMode = PACER_AT_TIME;
    now = 0;
    nextOrder = 1;
    return own;
}

} // namespace

long long VirtualTime_Now()
{
    return now;
}

void VirtualTime_Reset()
{
    TimeThread* me = ForgetAll();
    if (me == nullptr)
        me = Adopt(0);
    me->order = 0;
    me->rank = 0;
    me->state = THREAD_RUNNING;
    me->eventWait = false;
    me->joiner = nullptr;
    window = me;
}

void VirtualTime_StartPaced(void (*entry)(), int stackBytes)
{
    if (TimeThread* me = ForgetAll()) {
        // The caller paces: it is taken again when it first does.
        self = nullptr;
        Release(me);
    }
    TimeThread* w = Claim(0);
    if (w == nullptr)
        return;
    w->entry = entry;
    w->rank = EVENT_RANK;
    if (!Fiber_Create(&w->fiber, WindowMain, w, stackBytes)) {
        w->state = THREAD_FREE;
        return;
    }
    w->state = THREAD_DUE;
    window = w;
}

bool VirtualTime_WaitForEvent(long long ms)
{
    TimeThread* me = Self();
    if (me == nullptr || me != window)
        return false;
    me->eventWait = true;
    if (ms == VIRTUAL_TIME_NO_LIMIT) {
        me->state = THREAD_WAITING;
        SwitchTo(me, Successor(me, true));
    } else {
        SuspendUntil(me, ms, EVENT_RANK);
    }
    me->eventWait = false;
    return now < ms;
}

void VirtualTime_WakeWindow()
{
    TimeThread* w = window;
    if (w == nullptr)
        return;
    if (VirtualTimeWakeObserver observer = outsideWakeObserver;
        observer != nullptr && !VirtualTime_OnScheduledThread())
        observer();
    if (!w->eventWait)
        return;
    if (w->state == THREAD_WAITING) {
        w->wakeMs = now;
        w->rank = EVENT_RANK;
        w->state = THREAD_DUE;
    } else if (w->state == THREAD_DUE && w->wakeMs > now) {
        w->wakeMs = now;
    }
}

bool VirtualTime_OnWindowThread()
{
    return Self() == window;
}

bool VirtualTime_OnScheduledThread()
{
    TimeThread* me = self;
    return me != nullptr && me != pacer;
}

bool VirtualTime_WindowEnded()
{
    TimeThread* w = window;
    return w != nullptr && w->state == THREAD_FINISHED;
}

int VirtualTime_ThreadCount()
{
    int count = 0;
    for (TimeThread* t = firstStarted; t != nullptr; t = t->next)
        ++count;
    return count;
}

void VirtualTime_RunUntil(long long ms)
{
    TimeThread* p = Pacer();
    if (ms < now)
        return;
    pacerMode = PACER_AT_TIME;
    SuspendUntil(p, ms, PACER_RANK);
}

void VirtualTime_RunWindowAlone()
{
    TimeThread* p = Pacer();
    TimeThread* w = window;
    if (w == nullptr || w->state != THREAD_DUE)
        return;
    pacerMode = PACER_WINDOW_ALONE;
    p->state = THREAD_WAITING;
    SwitchTo(p, Resume(w));
    pacerMode = PACER_AT_TIME;
}

void VirtualTime_RunWindowToIdle(long long mostMs)
{
    TimeThread* p = Pacer();
    TimeThread* w = window;
    if (w == nullptr || w->state == THREAD_FINISHED || (w->state == THREAD_WAITING && w->eventWait))
        return;
    pacerMode = PACER_WINDOW_IDLE;
    SuspendUntil(p, now + mostMs, PACER_RANK);
    pacerMode = PACER_AT_TIME;
}

long long VirtualTime_NextDueMs()
{
    const TimeThread* next = EarliestDue();
    return next == nullptr ? -1 : static_cast<long long>(next->wakeMs);
}

void VirtualTime_ObserveOutsideWakes(VirtualTimeWakeObserver observer)
{
    outsideWakeObserver = observer;
}

void VirtualTime_ObserveSleeps(VirtualTimeSleepObserver observer)
{
    sleepObserver = observer;
}

// A started thread first runs when it is its turn at the current ms: after
// the caller's next sleep, and after the window's events due then.
HostThread Host_StartThread(HostThreadRoutine routine, void* parameter, int stackSize)
{
    Self();
    TimeThread* t = Claim(nextOrder);
    if (t == nullptr)
        return nullptr;
    nextOrder = nextOrder + 1;
    t->routine = routine;
    t->parameter = parameter;
    if (!Fiber_Create(&t->fiber, ThreadMain, t, stackSize)) {
        t->state = THREAD_FREE;
        return nullptr;
    }
    if (TimeThread* last = lastStarted)
        last->next = t;
    else
        firstStarted = t;
    lastStarted = t;
    t->state = THREAD_DUE;
    return HandleOf(t);
}

void Host_JoinThread(HostThread thread)
{
    TimeThread* t = ThreadOf(thread);
    if (t == nullptr)
        return;
    TimeThread* me = Self();
    if (t == me || !Started(t))
        return;
    if (t->state != THREAD_FINISHED) {
        if (me == nullptr || me == pacer)
            return;
        t->joiner = me;
        me->state = THREAD_JOINING;
        SwitchTo(me, Successor(me, false));
    }
    // Everything the thread did happens before what the joiner does next.
    (void)t->ended.load(std::memory_order_acquire);
    Unlink(t);
    Release(t);
}

void Host_Sleep(int milliseconds)
{
    TimeThread* me = Self();
    if (me == nullptr || me == pacer)
        return; // not a scheduled thread: it has no place in virtual time
    if (VirtualTimeSleepObserver observer = sleepObserver)
        observer(me->order, milliseconds, now);
    const long long length = milliseconds > 0 ? milliseconds : 0;
    SuspendUntil(me, now + length, me->order);
}

long long Host_ClockNs()
{
    return now * 1000000LL;
}

// The running thread's record; a system thread the scheduler never met, the
// address of its own copy of a thread_local.
uintptr_t Host_ThreadIdentity()
{
    static thread_local const char marker = 0;
    TimeThread* me = self;
    return me != nullptr ? reinterpret_cast<uintptr_t>(me) : reinterpret_cast<uintptr_t>(&marker);
}

// Work takes no virtual time, and a fiber has no processor clock of its own.
long long Host_ThreadCpuNs()
{
    return -1;
}
