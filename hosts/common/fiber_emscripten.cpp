// Fibers on emscripten's (Asyncify): a switch unwinds the running fiber's
// wasm call stack into its own buffer and rewinds the other's.
#include <emscripten/fiber.h>

#include "hosts/common/fiber.h"

namespace {

// A fiber's C stack, at least what the thread asked for.
constexpr int LEAST_C_STACK = 256 * 1024;
// Where a switch saves the fiber's unwound wasm call stack.
constexpr size_t ASYNCIFY_STACK = 64 * 1024;

} // namespace

void Fiber_Adopt(Fiber* fiber)
{
    fiber->cStack.clear();
    fiber->asyncifyStack.resize(ASYNCIFY_STACK);
    emscripten_fiber_init_from_current_context(&fiber->context, fiber->asyncifyStack.data(),
                                               fiber->asyncifyStack.size());
}

bool Fiber_Create(Fiber* fiber, FiberMain main, void* parameter, int stackBytes)
{
    fiber->cStack.resize(
        static_cast<size_t>(stackBytes > LEAST_C_STACK ? stackBytes : LEAST_C_STACK));
    fiber->asyncifyStack.resize(ASYNCIFY_STACK);
    emscripten_fiber_init(&fiber->context, main, parameter, fiber->cStack.data(),
                          fiber->cStack.size(), fiber->asyncifyStack.data(),
                          fiber->asyncifyStack.size());
    return true;
}

void Fiber_Switch(Fiber* from, Fiber* to)
{
    emscripten_fiber_swap(&from->context, &to->context);
}

void Fiber_Leave(Fiber* from, Fiber* to)
{
    emscripten_fiber_swap(&from->context, &to->context);
    __builtin_trap();
}

void Fiber_Free(Fiber* fiber)
{
    if (fiber->cStack.empty())
        return; // an adopted context's stacks are its own
    // It never runs again: its stacks may go.
    std::vector<char>().swap(fiber->cStack);
    std::vector<char>().swap(fiber->asyncifyStack);
}
