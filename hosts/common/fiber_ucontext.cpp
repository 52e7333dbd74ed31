// Fibers on ucontext, with the sanitizers' fiber annotations where built in.
// The thread sanitizer is told of each switch without a synchronisation: a
// switch orders nothing between two threads of the program, as a real
// system's scheduler orders nothing, so a lock missing between them shows as
// a race.
#include <cstdint>

#include <sys/mman.h>
#include <unistd.h>

#include "hosts/common/fiber.h"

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

#if VORLAX_FIBER_ASAN
// The fiber being switched from, for the one arriving to record where that
// one's stack is (the address sanitizer reports it only on arrival).
thread_local Fiber* leaving = nullptr;
#endif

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

void BeforeSwitch([[maybe_unused]] void** fakeStack, [[maybe_unused]] Fiber* from,
                  [[maybe_unused]] Fiber* to)
{
#if VORLAX_FIBER_ASAN
    leaving = from;
    __sanitizer_start_switch_fiber(fakeStack, to->stackBottom, to->stackSize);
#endif
#if VORLAX_FIBER_TSAN
    __tsan_switch_to_fiber(to->sanitizerFiber, __tsan_switch_to_fiber_no_sync);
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

// A created fiber's first code: its record comes as the two halves of its
// address (makecontext passes int arguments), written before the fiber was
// made, so that the fiber reads what its creator wrote, not what the fiber
// that first switched to it left anywhere.
void Start(unsigned high, unsigned low)
{
    Fiber* const fiber =
        reinterpret_cast<Fiber*>(static_cast<uintptr_t>(high) << 32 | static_cast<uintptr_t>(low));
    AfterSwitch(nullptr);
    const FiberMain main = fiber->main;
    main(fiber->parameter);
    // A fiber's main leaves through Fiber_Leave; returning would end the thread.
    __builtin_trap();
}

} // namespace

void Fiber_Adopt(Fiber* fiber)
{
    fiber->mapping = nullptr;
    fiber->mappingSize = 0;
    fiber->stackBottom = nullptr;
    fiber->stackSize = 0;
    fiber->main = nullptr;
    fiber->parameter = nullptr;
#if VORLAX_FIBER_TSAN
    fiber->sanitizerFiber = __tsan_get_current_fiber();
#else
    fiber->sanitizerFiber = nullptr;
#endif
}

bool Fiber_Create(Fiber* fiber, FiberMain main, void* parameter, int stackBytes)
{
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    size_t stack = STACK_BYTES;
    if (stackBytes > 0 && static_cast<size_t>(stackBytes) > stack)
        stack = (static_cast<size_t>(stackBytes) + page - 1) / page * page;
    const size_t size = stack + page;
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
    fiber->stackSize = stack;
    fiber->main = main;
    fiber->parameter = parameter;
    fiber->context.uc_stack.ss_sp = static_cast<char*>(mapping) + page;
    fiber->context.uc_stack.ss_size = stack;
    fiber->context.uc_link = nullptr;
    const uintptr_t address = reinterpret_cast<uintptr_t>(fiber);
    makecontext(&fiber->context, reinterpret_cast<void (*)()>(Start), 2,
                static_cast<unsigned>(address >> 32), static_cast<unsigned>(address));
#if VORLAX_FIBER_TSAN
    // Last: the new fiber starts after everything written above.
    fiber->sanitizerFiber = __tsan_create_fiber(0);
#else
    fiber->sanitizerFiber = nullptr;
#endif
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
    void* const mapping = fiber->mapping;
    if (mapping == nullptr)
        return;
#if VORLAX_FIBER_TSAN
    if (fiber->sanitizerFiber != nullptr)
        __tsan_destroy_fiber(fiber->sanitizerFiber);
#endif
#if VORLAX_FIBER_ASAN
    // Frames the fiber left behind stay poisoned in the shadow, which a
    // later mapping at the same address would inherit.
    __asan_unpoison_memory_region(mapping, fiber->mappingSize);
#endif
    munmap(mapping, fiber->mappingSize);
    fiber->mapping = nullptr;
    fiber->sanitizerFiber = nullptr;
}
