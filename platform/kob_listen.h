// One way to listen to the game: the recording, the replays, the tick log,
// the banners and the simulator's trace are told at named points, any number
// of them at once, each in the order it began to listen. The game and the
// layer tell; nobody else.
#pragma once

#include <cstdint>

// The points a listener may be told of; a null one it is not. None may
// sleep, take the game lock (those under it already hold it) or wait for
// another thread.
struct KobListener {
    // A tick pass is complete, with the passes completed: under the game
    // lock, on the tick thread, before any window-thread operation after it.
    void (*passComplete)(long long passes) = nullptr;
    // The tick thread begins a sleep, under the game lock: the passes
    // completed, the sleeps begun since the last (this one included), its
    // length, and whether it is the pause a pass takes after its work.
    void (*sleepBegins)(long long passes, int sleeps, int lengthMs, bool afterWork) = nullptr;
    // After each pass (and any pause it took), outside the lock, on the
    // tick thread.
    void (*afterPass)() = nullptr;
    // The calling thread has just taken the game lock, and holds it.
    void (*lockTaken)() = nullptr;
    // A row of a window's table is about to run, and has returned (rows
    // nest: a handler's dialog runs rows of its own). Window thread.
    void (*inputBefore)(int slot, int32_t event, int32_t item) = nullptr;
    void (*inputAfter)() = nullptr;
    // A host noted a score server's session for the game (Kob_NoteSession).
    // Window thread.
    void (*session)(const char* id) = nullptr;
};

// 0 is no listener.
using KobListenToken = long long;

// The listener is told from now on, after those listening already; its
// record must live until it stops. Any thread, never from inside a call to
// a listener.
KobListenToken Kob_Listen(const KobListener* listener);
// It is not told again; once this returns, no call to it is under way on
// any thread (from inside one of its own calls: it is only not called
// again). An unknown or 0 token does nothing.
void Kob_StopListening(KobListenToken token);

// The points, as the game and the layer reach them.
void Kob_TellPassComplete(long long passes);
void Kob_TellSleepBegins(long long passes, int sleeps, int lengthMs, bool afterWork);
void Kob_TellAfterPass();
void Kob_TellLockTaken();
void Kob_TellInputBefore(int slot, int32_t event, int32_t item);
void Kob_TellInputAfter();
void Kob_TellSession(const char* id);
