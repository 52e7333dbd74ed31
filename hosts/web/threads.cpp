// Fibers in place of threads, run one at a time by the frame callback.
#include <emscripten.h>
#include <emscripten/fiber.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

#include "hosts/web/scheduler.h"
#include "platform/host.h"

namespace {

// Ahead of every fiber due at the same ms: the window fiber's wait for events.
constexpr int EVENT_RANK = -1;
// A fiber's C stack, at least what the thread asked for.
constexpr int LEAST_C_STACK = 256 * 1024;
// Where a swap saves the fiber's unwound wasm call stack.
constexpr int ASYNCIFY_STACK = 64 * 1024;
// A page hidden for a while gets no frames: its clock stands still then
// rather than catching up on every tick it missed.
constexpr long long MOST_CATCH_UP_MS = 250;
// Virtual time a run to idle may take at most (the exit hook's joins).
constexpr long long MOST_IDLE_RUN_MS = 60 * 1000;

enum FiberState { FIBER_DUE, FIBER_RUNNING, FIBER_WAITING, FIBER_JOINING, FIBER_FINISHED };

struct WebFiber {
    emscripten_fiber_t context;
    int order = 0; // 0 the window fiber, then in the order started
    FiberState state = FIBER_DUE;
    long long wakeMs = 0;
    int rank = 0;       // order, or EVENT_RANK
    bool woken = false; // the window fiber: woken since its last wait
    WebFiber* joiner = nullptr;
    HostThreadRoutine routine = nullptr;
    void* parameter = nullptr;
    void (*entry)() = nullptr; // the window fiber's
    std::vector<char> cStack;
    std::vector<char> asyncifyStack;
};

struct Scheduler {
    emscripten_fiber_t mainContext;
    std::vector<char> mainAsyncifyStack;
    bool mainReady = false;
    long long now = 0;
    double realOffset = 0; // real ms at the clock's 0
    bool started = false;  // the first frame has run
    WebFiber* window = nullptr;
    WebFiber* running = nullptr;
    std::vector<WebFiber*> threads; // started, not yet joined
    int nextOrder = 1;
};

Scheduler s;

HostThread HandleOf(WebFiber* fiber)
{
    return reinterpret_cast<HostThread>(fiber);
}

WebFiber* FiberOf(HostThread handle)
{
    return reinterpret_cast<WebFiber*>(handle);
}

bool Before(const WebFiber* a, const WebFiber* b)
{
    if (a->wakeMs != b->wakeMs)
        return a->wakeMs < b->wakeMs;
    return a->rank < b->rank;
}

WebFiber* EarliestDue()
{
    WebFiber* best = nullptr;
    if (s.window != nullptr && s.window->state == FIBER_DUE)
        best = s.window;
    for (WebFiber* t : s.threads) {
        if (t->state == FIBER_DUE && (best == nullptr || Before(t, best)))
            best = t;
    }
    return best;
}

// The running fiber gives control back to the frame callback; it returns
// when the scheduler runs it again.
void Yield(WebFiber* me)
{
    emscripten_fiber_swap(&me->context, &s.mainContext);
}

// The end of a fiber's life: its entry never returns, since a fiber that
// returns has nowhere to go back to.
[[noreturn]] void Finish(WebFiber* me)
{
    me->state = FIBER_FINISHED;
    if (me->joiner != nullptr) {
        me->joiner->state = FIBER_DUE;
        me->joiner->wakeMs = s.now;
        me->joiner->rank = me->joiner->order;
    }
    for (;;)
        Yield(me);
}

void ThreadEntry(void* argument)
{
    WebFiber* me = static_cast<WebFiber*>(argument);
    me->routine(me->parameter);
    Finish(me);
}

void WindowEntry(void* argument)
{
    WebFiber* me = static_cast<WebFiber*>(argument);
    me->entry();
    Finish(me);
}

void MakeFiber(WebFiber* fiber, int stackSize, em_arg_callback_func entry)
{
    fiber->cStack.resize(
        static_cast<size_t>(stackSize > LEAST_C_STACK ? stackSize : LEAST_C_STACK));
    fiber->asyncifyStack.resize(ASYNCIFY_STACK);
    emscripten_fiber_init(&fiber->context, entry, fiber, fiber->cStack.data(), fiber->cStack.size(),
                          fiber->asyncifyStack.data(), fiber->asyncifyStack.size());
}

void ReadyMainContext()
{
    if (s.mainReady)
        return;
    s.mainAsyncifyStack.resize(ASYNCIFY_STACK);
    emscripten_fiber_init_from_current_context(&s.mainContext, s.mainAsyncifyStack.data(),
                                               s.mainAsyncifyStack.size());
    s.mainReady = true;
}

void Run(WebFiber* next)
{
    if (next->wakeMs > s.now)
        s.now = next->wakeMs;
    next->state = FIBER_RUNNING;
    s.running = next;
    emscripten_fiber_swap(&s.mainContext, &next->context);
    s.running = nullptr;
}

// Runs every fiber due at or before `untilMs`, in the simulator's order.
void RunDue(long long untilMs)
{
    for (WebFiber* next = EarliestDue(); next != nullptr && next->wakeMs <= untilMs;
         next = EarliestDue())
        Run(next);
    if (untilMs > s.now)
        s.now = untilMs;
}

// The caller is due again at `wakeMs` with `rank`.
void SuspendUntil(WebFiber* me, long long wakeMs, int rank)
{
    me->state = FIBER_DUE;
    me->wakeMs = wakeMs < s.now ? s.now : wakeMs;
    me->rank = rank;
    Yield(me);
}

} // namespace

// Each sleep as it begins, for the page's pacing figures (the page keeps them
// only when asked): the fiber's number, the sleep's length, the clock.
EM_JS(void, WebPage_Slept, (int order, int milliseconds, double nowMs), {
    if (Module.vorlaxOnSleep)
        Module.vorlaxOnSleep(order, milliseconds, nowMs);
});

// Real time the clock let go by without catching up (a page that had no
// frame for a while), for the page's pacing figures.
EM_JS(void, WebPage_ClockHeld, (double milliseconds), {
    if (Module.vorlaxOnClockHeld)
        Module.vorlaxOnClockHeld(milliseconds);
});

void WebScheduler_Start(void (*entry)())
{
    WebFiber* window = new WebFiber;
    window->entry = entry;
    window->rank = EVENT_RANK;
    MakeFiber(window, LEAST_C_STACK, WindowEntry);
    s.window = window;
}

void WebScheduler_Frame(double realMs)
{
    ReadyMainContext();
    if (!s.started) {
        // The start hook at 0 ms, shown before anything else runs.
        s.started = true;
        s.realOffset = realMs;
        if (s.window != nullptr && s.window->state == FIBER_DUE)
            Run(s.window);
        return;
    }
    long long target = static_cast<long long>(realMs - s.realOffset);
    if (target - s.now > MOST_CATCH_UP_MS) {
        const double held = static_cast<double>(target - s.now - MOST_CATCH_UP_MS);
        s.realOffset += held;
        target = s.now + MOST_CATCH_UP_MS;
        WebPage_ClockHeld(held);
    }
    RunDue(target);
}

void WebScheduler_RunWindowToIdle()
{
    ReadyMainContext();
    const long long end = s.now + MOST_IDLE_RUN_MS;
    for (WebFiber* next = EarliestDue(); next != nullptr && next->wakeMs <= end;
         next = EarliestDue()) {
        Run(next);
        if (s.window->state == FIBER_WAITING || s.window->state == FIBER_FINISHED)
            return;
    }
}

void WebScheduler_WaitForEvent()
{
    WebFiber* me = s.running;
    if (me == nullptr || me != s.window)
        return;
    if (me->woken) {
        me->woken = false;
        return;
    }
    me->state = FIBER_WAITING;
    Yield(me);
    me->woken = false;
}

// The page runs the scheduler when something is due: a wake of the window
// fiber from a page event asks it for a frame now (page/start.js).
EM_JS(void, WebPage_Wake, (), {
    if (Module.vorlaxWake)
        Module.vorlaxWake();
});

double WebScheduler_NextDueMs()
{
    if (!s.started)
        return 0;
    const WebFiber* next = EarliestDue();
    return next == nullptr ? -1 : s.realOffset + static_cast<double>(next->wakeMs);
}

void WebScheduler_WakeWindow()
{
    WebFiber* window = s.window;
    if (window == nullptr)
        return;
    if (s.running == nullptr)
        WebPage_Wake();
    if (window->state == FIBER_WAITING) {
        window->state = FIBER_DUE;
        window->wakeMs = s.now;
        window->rank = EVENT_RANK;
    } else if (window->state != FIBER_FINISHED) {
        window->woken = true;
    }
}

bool WebScheduler_OnWindowFiber()
{
    return s.running != nullptr && s.running == s.window;
}

bool WebScheduler_InFiber()
{
    return s.running != nullptr;
}

long long WebScheduler_Now()
{
    return s.now;
}

bool WebScheduler_WindowEnded()
{
    return s.window != nullptr && s.window->state == FIBER_FINISHED;
}

// A started thread first runs when it is its turn at the current ms: after
// the caller's next sleep, and after the window's events due then.
HostThread Host_StartThread(HostThreadRoutine routine, void* parameter, int stackSize)
{
    WebFiber* t = new WebFiber;
    t->order = s.nextOrder++;
    t->rank = t->order;
    t->wakeMs = s.now;
    t->routine = routine;
    t->parameter = parameter;
    MakeFiber(t, stackSize, ThreadEntry);
    s.threads.push_back(t);
    return HandleOf(t);
}

void Host_JoinThread(HostThread thread)
{
    WebFiber* t = FiberOf(thread);
    WebFiber* me = s.running;
    if (t == nullptr || t == me)
        return;
    size_t at = 0;
    while (at < s.threads.size() && s.threads[at] != t)
        ++at;
    if (at == s.threads.size())
        return;
    if (t->state != FIBER_FINISHED) {
        if (me == nullptr) {
            std::fprintf(stderr, "vorlax: a thread joined from outside every fiber\n");
            return;
        }
        t->joiner = me;
        me->state = FIBER_JOINING;
        Yield(me);
    }
    s.threads.erase(s.threads.begin() + static_cast<long>(at));
    delete t; // it never runs again: its stacks may go
}

void Host_Sleep(int milliseconds)
{
    WebFiber* me = s.running;
    if (me == nullptr)
        return; // not a fiber: it has no place in the scheduler's time
    const long long length = milliseconds > 0 ? milliseconds : 0;
    WebPage_Slept(me->order, milliseconds, static_cast<double>(s.now));
    SuspendUntil(me, s.now + length, me->order);
}

// The scheduler's clock, as the simulator's: work takes no time.
long long Host_ClockNs()
{
    return s.now * 1000000LL;
}

long long Host_CalendarSeconds()
{
    return static_cast<long long>(std::time(nullptr));
}

// The fiber running now, or the page's own context outside every fiber: the
// fibers share one system thread and so its thread_local variables.
uintptr_t Host_ThreadIdentity()
{
    return s.running != nullptr ? reinterpret_cast<uintptr_t>(s.running)
                                : reinterpret_cast<uintptr_t>(&s.mainContext);
}

// The browser gives no processor clock per fiber.
long long Host_ThreadCpuNs()
{
    return -1;
}
