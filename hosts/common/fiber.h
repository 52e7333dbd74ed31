// Fibers of one system thread: each has its own stack, and a switch moves the
// system thread from one to another in user space. The virtual-time scheduler
// (virtual_time.h) runs on either of two back ends: ucontext in the simulator
// (fiber_ucontext.cpp, which tells the address and thread sanitizers of every
// switch), emscripten's fibers in the browser page (fiber_emscripten.cpp).
#pragma once

#include <cstddef>

#if defined(__EMSCRIPTEN__)
#include <emscripten/fiber.h>

#include <vector>
#else
#include <ucontext.h>

#include "hosts/common/relaxed.h"
#endif

using FiberMain = void (*)(void* parameter);

#if defined(__EMSCRIPTEN__)
struct Fiber {
    emscripten_fiber_t context;
    std::vector<char> cStack;        // empty for an adopted context
    std::vector<char> asyncifyStack; // where a switch saves the unwound wasm call stack
};
#else
// Fibers live in records that are used again and are read by whichever fiber
// switches to them, so everything but the context (which only the C library
// touches) is shared as relaxed.h says.
struct Fiber {
    ucontext_t context;
    Relaxed<void*> mapping; // the stack with its guard page; null for an adopted thread
    Relaxed<size_t> mappingSize;
    Relaxed<const void*> stackBottom; // for the address sanitizer
    Relaxed<size_t> stackSize;
    Relaxed<void*> sanitizerFiber; // for the thread sanitizer
    Relaxed<FiberMain> main;       // what a created fiber runs first
    Relaxed<void*> parameter;
};
#endif

// The calling context (a system thread's own stack, or the page's frame
// callback), so that it can be switched from and back to.
void Fiber_Adopt(Fiber* fiber);

// A new fiber with at least `stackBytes` of stack that runs `main(parameter)`
// on its first switch; `main` never returns (it leaves through Fiber_Leave).
// False when no stack could be had.
bool Fiber_Create(Fiber* fiber, FiberMain main, void* parameter, int stackBytes);

// Suspends `from` (the running fiber) and runs `to`; returns once another
// switch comes back to `from`.
void Fiber_Switch(Fiber* from, Fiber* to);

// Runs `to` and never comes back: the running fiber has finished.
[[noreturn]] void Fiber_Leave(Fiber* from, Fiber* to);

// Frees what a fiber that is not running holds (its stack, its sanitizer
// state); nothing for an adopted one.
void Fiber_Free(Fiber* fiber);
