// The session's end from outside the game: a request to terminate (SIGTERM),
// the terminal hanging up (SIGHUP), the session manager asking for the data
// to be committed at logout. Each ends the session the layer's way
// (Kob_EndSession) on the window thread, once the message loop runs: a
// request that comes before waits for it, so the start is never cut short.
#pragma once

class QSocketNotifier;

class QtSessionEnd {
public:
    // Takes over SIGTERM and SIGHUP; one at a time. Window thread, with the
    // application made.
    QtSessionEnd();
    // Gives both signals back the handling they had before.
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
