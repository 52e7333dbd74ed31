// Fibers of one system thread: each has its own stack, and a switch moves
// the system thread from one to another in user space, which costs far less
// than waking another thread. The address and thread sanitizers are told of
// every switch, so that each fiber keeps its own shadow stack.
#pragma once

#include <cstddef>

#include <ucontext.h>

using FiberMain = void (*)(void* parameter);

struct Fiber {
    ucontext_t context;
    void* mapping = nullptr; // the stack with its guard page; null for an adopted thread
    size_t mappingSize = 0;
    const void* stackBottom = nullptr; // for the address sanitizer
    size_t stackSize = 0;
    void* sanitizerFiber = nullptr; // for the thread sanitizer
    FiberMain main = nullptr;       // what a created fiber runs first
    void* parameter = nullptr;
    bool started = false;
};

// The calling system thread's own stack, so that it can be switched from and
// back to.
void Fiber_Adopt(Fiber* fiber);

// A new fiber that runs `main(parameter)` on its first switch; `main` never
// returns (it leaves through Fiber_Leave). False when no stack could be had.
bool Fiber_Create(Fiber* fiber, FiberMain main, void* parameter);

// Suspends `from` (the running fiber) and runs `to`; returns once another
// switch comes back to `from`.
void Fiber_Switch(Fiber* from, Fiber* to);

// Runs `to` and never comes back: the running fiber has finished.
[[noreturn]] void Fiber_Leave(Fiber* from, Fiber* to);

// Frees a fiber that is not running (its stack, its sanitizer state).
void Fiber_Free(Fiber* fiber);
