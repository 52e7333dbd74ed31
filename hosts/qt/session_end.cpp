#include "hosts/qt/session_end.h"

#include <QGuiApplication>
#include <QMetaObject>
#include <QSessionManager>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

#include "hosts/qt/message_boxes.h"
#include "platform/host.h"

namespace {

// Ctrl+C in a terminal ends the game as a request to terminate does: with
// the session's scores and options saved.
constexpr int SIGNALS[] = {SIGTERM, SIGHUP, SIGINT};
constexpr int SIGNAL_COUNT = sizeof SIGNALS / sizeof SIGNALS[0];

// The handler writes a byte to one end of a socket pair; the window thread
// reads the other. Made once and kept open for the process: a handler still
// running on another thread as the signals are given back never writes to a
// descriptor that has been closed and perhaps reused.
volatile sig_atomic_t wakeWrite = -1;
int wakeRead = -1;
struct sigaction before[SIGNAL_COUNT];
QtSessionEnd* current = nullptr;
bool loopRuns = false;
bool waiting = false; // a request that came while the loop did not run
bool ending = false;  // a request came: nothing waits for the user any more

bool MakeWakeSockets()
{
    if (wakeRead >= 0)
        return true;
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, ends) != 0)
        return false;
    wakeRead = ends[1];
    wakeWrite = ends[0];
    return true;
}

void OnSignal(int)
{
    // Only what is safe in a signal handler: one write, errno kept.
    const int saved = errno;
    const char byte = 1;
    if (write(wakeWrite, &byte, 1) < 0) {
        // The socket is full: an end is pending already.
    }
    errno = saved;
}

void EndRequested()
{
    ending = true;
    if (!loopRuns) {
        // A box up before the loop runs (the usage, a start-up error) or
        // after it ended (a failed save) is answered, so that the start or
        // the end goes on; a start that goes on to the loop ends there.
        waiting = true;
        QtCloseMessageBoxes();
        return;
    }
    Kob_EndSession();
}

void DrainWakeBytes()
{
    char bytes[64];
    while (read(wakeRead, bytes, sizeof bytes) > 0) {}
}

} // namespace

QtSessionEnd::QtSessionEnd()
{
    if (current != nullptr || !MakeWakeSockets())
        return;
    current = this;
    DrainWakeBytes(); // what a signal wrote as the last run was ending
    waiting = ending = false;
    notifier_ = new QSocketNotifier(wakeRead, QSocketNotifier::Read);
    QObject::connect(notifier_, &QSocketNotifier::activated, [] {
        DrainWakeBytes();
        EndRequested();
    });
    struct sigaction action = {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int i = 0; i < SIGNAL_COUNT; ++i)
        sigaction(SIGNALS[i], &action, &before[i]);
#ifndef QT_NO_SESSIONMANAGER
    // Logout: the session manager asks for the data before it ends the
    // session; the state to restore a session from (saveStateRequest) is
    // nothing this game keeps.
    if (auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        QObject::connect(application, &QGuiApplication::commitDataRequest, notifier_,
                         [](QSessionManager&) { EndRequested(); });
#endif
}

QtSessionEnd::~QtSessionEnd()
{
    if (current != this)
        return;
    for (int i = 0; i < SIGNAL_COUNT; ++i)
        sigaction(SIGNALS[i], &before[i], nullptr);
    delete notifier_;
    loopRuns = waiting = ending = false;
    current = nullptr;
}

bool QtSessionEnds()
{
    return ending;
}

void QtSessionEnd::LoopStarts()
{
    if (current == nullptr)
        return;
    loopRuns = true;
    if (waiting) {
        waiting = false;
        // Acted on from inside the loop, as a request that came now would be.
        QMetaObject::invokeMethod(current->notifier_, EndRequested, Qt::QueuedConnection);
    }
}

void QtSessionEnd::LoopEnded()
{
    loopRuns = false;
}
