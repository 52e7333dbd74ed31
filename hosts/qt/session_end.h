// The session's end from outside the game: a request to terminate (SIGTERM),
// an interrupt (SIGINT, Ctrl+C), the terminal hanging up (SIGHUP), the
// session manager asking for the data to be committed at logout. Each ends
// the session the layer's way (Kob_EndSession) on the window thread, once the
// message loop runs: a request that comes before waits for it, so the start
// is never cut short, but a box up meanwhile is answered at once, and no box
// waits for the user after it.
#pragma once

class QSocketNotifier;

// True once an end was asked for: boxes are then answered at once.
bool QtSessionEnds();

class QtSessionEnd {
public:
    // Takes over SIGTERM, SIGHUP and SIGINT; one at a time. Window thread, with the
    // application made.
    QtSessionEnd();
    // Gives the signals back the handling they had before.
    ~QtSessionEnd();
    QtSessionEnd(const QtSessionEnd&) = delete;
    QtSessionEnd& operator=(const QtSessionEnd&) = delete;

    // Between these the message loop runs and requests are acted on
    // (Host_MessageLoop); a no-op with no QtSessionEnd made.
    static void LoopStarts();
    static void LoopEnded();

private:
    QSocketNotifier* notifier_ = nullptr;
};
