// The browser's threads: emscripten fibers run one at a time on the
// virtual-time host's model. A sleep makes the caller's wake time now + ms
// and hands control back to the scheduler, which runs from the page's frame
// callback: it moves its clock on to the real time and runs every fiber due
// by then, earliest first; at one ms the window fiber's wait for events comes
// first, then the threads in the order they were started (the window fiber is
// the first). Only a sleep, a join or the window's wait gives control away,
// and none happens with a lock held, so the layer's mutexes never contend.
#pragma once

// Makes the window fiber, which runs `entry` once it is first due (at 0 ms).
void WebScheduler_Start(void (*entry)());

// One frame: the first runs the window fiber alone at 0 ms (the start hook,
// up to its first wait), the later ones move the clock to `realMs` (the page's
// clock, ms) and run every fiber due by then. Never from a fiber.
void WebScheduler_Frame(double realMs);

// Runs in virtual time, as the simulator does (the clock jumps to the next
// wake time), until the window fiber waits for events again or has ended:
// for work that must end before the page goes (the exit hook). Never from a
// fiber.
void WebScheduler_RunWindowToIdle();

// The window fiber waits until WebScheduler_WakeWindow; returns at once when
// it was woken since its last wait. Window fiber only.
void WebScheduler_WaitForEvent();
// Something for the window fiber to handle: it is due now. Any context.
void WebScheduler_WakeWindow();

// When the next fiber is due, on the page's clock (ms); -1 when every fiber
// waits for an event, 0 before the first frame. Never from a fiber.
double WebScheduler_NextDueMs();

// The scheduler's clock, ms since the first frame.
long long WebScheduler_Now();
// True once the window fiber's entry has returned.
bool WebScheduler_WindowEnded();
// True on the window fiber; true on any fiber.
bool WebScheduler_OnWindowFiber();
bool WebScheduler_InFiber();
