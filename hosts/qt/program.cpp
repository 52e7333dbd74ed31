// The message loop and posting: Qt's event loop stands for the platform's.
#include <QApplication>
#include <QWidget>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "hosts/qt/delivery.h"
#include "hosts/qt/gamepad.h"
#include "hosts/qt/program.h"
#include "hosts/qt/score_server_run.h"
#include "hosts/qt/session_end.h"
#include "hosts/qt/settings.h"
#include "hosts/qt/window_handles.h"
#include "platform/host.h"

namespace {
// A quit asked for before the loop runs must still end it.
std::atomic<bool> quitPosted{false};
std::atomic<int> quitCode{0};
} // namespace

int Host_MessageLoop()
{
    if (QApplication::instance() == nullptr)
        return 1;
    QtStartSound();
    int code = quitCode.load();
    if (!quitPosted.load()) {
        QtSessionEnd::LoopStarts();
        const QtGamepad gamepad; // polled by the loop, ended with it
        code = QApplication::exec();
        QtSessionEnd::LoopEnded();
    }
    quitPosted.store(false);
    return code;
}

void Host_PostQuit(int code)
{
    quitCode.store(code);
    quitPosted.store(true);
    QCoreApplication::exit(code);
}

// "Not NT": tones take the speaker path, whose ports are emulated here.
bool Host_IsNtFamily()
{
    return false;
}

const char* Host_Name()
{
    return "qt";
}

int Host_SetWindowTitle(HostWindow window, const char* title)
{
    QWidget* widget = QtWidget(window);
    if (widget == nullptr)
        return 0;
    widget->setWindowTitle(QString::fromLatin1(title));
    return 1;
}

int Host_PostMessage(HostWindow window, unsigned message, uintptr_t first, intptr_t second)
{
    return QtPost(window, message, first, second) ? 1 : 0;
}

void QtRunProgram(int argc, char** argv, void (*beforeRun)())
{
    // On X, Qt's shared-memory images make every repaint wait for the X
    // server's answer to the one before; the game repaints a few small
    // rectangles every tick, which go cheaper through the connection itself
    // (playing at Normal: 4.3 -> 2.6 % of a core). A choice of the user's
    // stands.
    if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM"))
        qputenv("QT_XCB_NO_MITSHM", "1");
    QApplication application(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false); // the game decides when to end
    QApplication::setApplicationName(QStringLiteral("vorlax"));
    QApplication::setDesktopFileName(QStringLiteral("vorlax"));
    // A write past a file size limit fails with its reason instead of ending
    // the program before it could say so.
    std::signal(SIGXFSZ, SIG_IGN);
    int code = 0;
    {
        // From the start: a request to end that comes early waits for the loop.
        const QtSessionEnd sessionEnd;
        if (beforeRun != nullptr)
            beforeRun();
        QString storeFault;
        if (!QtSettingsFileUsable(&storeFault)) {
            // Nothing of it is read, and nothing is written over it.
            const QByteArray text = storeFault.toLocal8Bit();
            std::fprintf(stderr, "vorlax: %s\n", text.constData());
            std::fflush(stderr);
            Host_MessageBox(nullptr, text.constData(), "Erreur", 0x10);
            code = 2;
        } else {
            // QApplication took its own options out of argc and argv, and
            // the score server's client takes its own before the shell sees
            // them.
            code =
                QtRunWithScoreServer(argc, argv, [](int shellArgc, const char* const* shellArgv) {
                    return Kob_RunProgram(nullptr, shellArgc, shellArgv);
                });
        }
    } // the signals' own handling is back for the last writes
    std::fflush(nullptr);
    std::_Exit(code);
}
