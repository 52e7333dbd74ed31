// Fibers on ucontext, with the sanitizers' fiber annotations where built in.
#include "hosts/virtual/fiber.h"

#include <sys/mman.h>
#include <unistd.h>

// GCC names the sanitizers with macros, clang with __has_feature.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VORLAX_FIBER_ASAN 1
#endif
#if __has_feature(thread_sanitizer)
#define VORLAX_FIBER_TSAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define VORLAX_FIBER_ASAN 1
#endif
#if defined(__SANITIZE_THREAD__)
#define VORLAX_FIBER_TSAN 1
#endif
#if VORLAX_FIBER_ASAN
#include <dlfcn.h>
#include <sanitizer/asan_interface.h>
#include <sanitizer/common_interface_defs.h>
#endif
#if VORLAX_FIBER_TSAN
#include <sanitizer/tsan_interface.h>
#endif

namespace {

// As much as a system thread gets by default; only the pages a fiber
// touches are ever backed by memory.
constexpr size_t STACK_BYTES = 8u << 20;

// The fiber being switched from, for the one arriving to record where that
// one's stack is (the address sanitizer reports it only on arrival).
thread_local Fiber* leaving = nullptr;
// What a fiber switched to for the first time runs: set just before that
// switch, read first thing on the new stack.
thread_local FiberMain startingMain = nullptr;
thread_local void* startingParameter = nullptr;

// The address sanitizer's own swapcontext warns on its first use (on
// standard error, which tests read); the annotations tell it all it needs.
int SwapContext(ucontext_t* from, const ucontext_t* to)
{
#if VORLAX_FIBER_ASAN
    // The C library's own, past the sanitizer's interceptor.
    using Swap = int (*)(ucontext_t*, const ucontext_t*);
    static const Swap own = [] {
        void* libc = dlopen("libc.so.6", RTLD_LAZY | RTLD_NOLOAD);
        return libc != nullptr ? reinterpret_cast<Swap>(dlsym(libc, "swapcontext")) : nullptr;
    }();
    if (own != nullptr)
        return own(from, to);
#endif
    return swapcontext(from, to);
}

void BeforeSwitch([[maybe_unused]] void** fakeStack, Fiber* from, Fiber* to)
{
    leaving = from;
    // A created fiber's first switch carries what it runs to its new stack.
    if (to->main != nullptr && !to->started) {
        to->started = true;
        startingMain = to->main;
        startingParameter = to->parameter;
    }
#if VORLAX_FIBER_TSAN
    __tsan_switch_to_fiber(to->sanitizerFiber, 0);
#endif
#if VORLAX_FIBER_ASAN
    __sanitizer_start_switch_fiber(fakeStack, to->stackBottom, to->stackSize);
#endif
}

void AfterSwitch([[maybe_unused]] void* fakeStack)
{
#if VORLAX_FIBER_ASAN
    const void* bottom = nullptr;
    size_t size = 0;
    __sanitizer_finish_switch_fiber(fakeStack, &bottom, &size);
    // An adopted thread's stack is known only once it has been left.
    if (leaving != nullptr && leaving->mapping == nullptr) {
        leaving->stackBottom = bottom;
        leaving->stackSize = size;
    }
#endif
}

void Start()
{
    const FiberMain main = startingMain;
    void* const parameter = startingParameter;
    AfterSwitch(nullptr);
    main(parameter);
    // A fiber's main leaves through Fiber_Leave; returning would end the thread.
    __builtin_trap();
}

} // namespace

void Fiber_Adopt(Fiber* fiber)
{
    *fiber = Fiber{};
#if VORLAX_FIBER_TSAN
    fiber->sanitizerFiber = __tsan_get_current_fiber();
#endif
}

bool Fiber_Create(Fiber* fiber, FiberMain main, void* parameter)
{
    *fiber = Fiber{};
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    const size_t size = STACK_BYTES + page;
    void* mapping = mmap(nullptr, size, PROT_READ | PROT_WRITE,
                         MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_STACK, -1, 0);
    if (mapping == MAP_FAILED)
        return false;
    // A guard page below the stack: an overflow faults instead of writing
    // over another fiber's memory.
    mprotect(mapping, page, PROT_NONE);
    if (getcontext(&fiber->context) != 0) {
        munmap(mapping, size);
        return false;
    }
    fiber->mapping = mapping;
    fiber->mappingSize = size;
    fiber->stackBottom = static_cast<char*>(mapping) + page;
    fiber->stackSize = STACK_BYTES;
    fiber->context.uc_stack.ss_sp = static_cast<char*>(mapping) + page;
    fiber->context.uc_stack.ss_size = STACK_BYTES;
    fiber->context.uc_link = nullptr;
    makecontext(&fiber->context, Start, 0);
#if VORLAX_FIBER_TSAN
    fiber->sanitizerFiber = __tsan_create_fiber(0);
#endif
    fiber->main = main;
    fiber->parameter = parameter;
    return true;
}

void Fiber_Switch(Fiber* from, Fiber* to)
{
    void* fakeStack = nullptr;
    BeforeSwitch(&fakeStack, from, to);
    SwapContext(&from->context, &to->context);
    AfterSwitch(fakeStack);
}

void Fiber_Leave(Fiber* from, Fiber* to)
{
    // A null fake stack tells the address sanitizer this stack is done with.
    BeforeSwitch(nullptr, from, to);
    setcontext(&to->context);
    __builtin_trap();
}

void Fiber_Free(Fiber* fiber)
{
#if VORLAX_FIBER_TSAN
    if (fiber->mapping != nullptr && fiber->sanitizerFiber != nullptr)
        __tsan_destroy_fiber(fiber->sanitizerFiber);
#endif
    if (fiber->mapping != nullptr) {
#if VORLAX_FIBER_ASAN
        // Frames the fiber left behind stay poisoned in the shadow, which a
        // later mapping at the same address would inherit.
        __asan_unpoison_memory_region(fiber->mapping, fiber->mappingSize);
#endif
        munmap(fiber->mapping, fiber->mappingSize);
    }
    *fiber = Fiber{};
}
