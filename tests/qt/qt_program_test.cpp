// The real program in-process: Kob_RunProgram runs the message loop, so each
// run is driven by a script of steps inside it, each waiting for a state of
// the game or the window (a count of tick passes, a dialog up), never for a
// time. The observations are checked once the run has ended.
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QRadioButton>
#include <QSettings>
#include <QTimer>
#include <QtTest>

#include <csignal>
#include <functional>
#include <memory>
#include <vector>

#include "app/app.h"
#include "game/game.h"
#include "game/game_lock.h"
#include "game/game_state.h"
#include "hosts/qt/delivery.h"
#include "hosts/qt/dialog.h"
#include "hosts/qt/main_window.h"
#include "hosts/qt/playfield.h"
#include "hosts/qt/session_end.h"
#include "hosts/qt/settings.h"
#include "platform/kob_window.h"
#include "tests/qt/qt_program_run.h"
#include "tests/qt/qt_stored_values.h"
#include "tests/qt/qt_tests.h"

namespace {

using Step = QtRunStep;

int RunProgramWith(std::vector<Step> steps)
{
    return QtRunProgramWith(std::move(steps));
}

QtMainWindow* MainWindow()
{
    return QtRunMainWindow();
}

void Command(int command)
{
    QtRunCommand(command);
}

void Key(QEvent::Type type, int key, bool autoRepeat = false)
{
    if (QtMainWindow* window = MainWindow()) {
        QKeyEvent event(type, key, Qt::NoModifier, QString(), autoRepeat);
        QApplication::sendEvent(window->Playfield(), &event);
    }
}

struct Snapshot {
    int16_t cannonX, shotY, playState, speed, soundOn;
    long long passes;
};

Snapshot Take()
{
    GameLock lock(GameMutex());
    return {game.cannonX, game.shotY,          game.playState,
            game.speed,   game.soundOn.load(), TickPasses()};
}

// The program has started: its window is up and the game has ticked.
bool Started()
{
    return MainWindow() != nullptr && MainWindow()->isVisible() && TickPasses() > 0;
}
const char* const STARTED = "the window shown and a tick";

// `count` passes completed since the snapshot. Of two, at least the second
// ran after whatever was done once the snapshot was taken, and so saw it.
bool PassesSince(const Snapshot& taken, long long count)
{
    return TickPasses() >= taken.passes + count;
}

QtDialog* ModalDialog()
{
    return dynamic_cast<QtDialog*>(QApplication::activeModalWidget());
}

int ShownDialogs()
{
    int shown = 0;
    for (QWidget* widget : QApplication::topLevelWidgets())
        shown += dynamic_cast<QtDialog*>(widget) != nullptr && widget->isVisible();
    return shown;
}

// Options is up, its choices ready to be read and clicked.
bool OptionsUp()
{
    QtDialog* dialog = ModalDialog();
    return dialog != nullptr && dialog->isVisible() &&
           qobject_cast<QAbstractButton*>(dialog->Item(ITEM_OK)) != nullptr;
}
const char* const OPTIONS_UP = "the Options dialog up";

bool NoDialog()
{
    return ModalDialog() == nullptr && ShownDialogs() == 0;
}
const char* const NO_DIALOG = "no dialog up";

void Click(QtDialog* dialog, int item)
{
    auto* button = qobject_cast<QAbstractButton*>(dialog->Item(item));
    QVERIFY2(button != nullptr, "no such button in the dialog");
    button->click();
}

} // namespace

class QtProgramTest : public QObject {
    Q_OBJECT

private slots:
    // The arrow keys move the cannon in play, an auto-repeat's release does
    // not stop it, the real release does; the space bar fires.
    void keysDriveTheCannon_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("direction");
        QTest::newRow("left") << int(Qt::Key_Left) << -1;
        QTest::newRow("right") << int(Qt::Key_Right) << 1;
    }
    void keysDriveTheCannon()
    {
        QFETCH(int, key);
        QFETCH(int, direction);
        Snapshot start{}, held{}, repeated{}, released{}, later{}, fired{};
        bool windowShown = false;
        const int code = RunProgramWith({
            {[&] {
                 windowShown = MainWindow() != nullptr && MainWindow()->isVisible();
                 start = Take();
                 Key(QEvent::KeyPress, key);
             },
             Started, STARTED},
            {[&] {
                 held = Take();
                 for (int i = 0; i < 4; ++i) {
                     Key(QEvent::KeyRelease, key, true);
                     Key(QEvent::KeyPress, key, true);
                 }
             },
             [&] { return PassesSince(start, 3); }, "three passes with the key down"},
            {[&] {
                 repeated = Take();
                 Key(QEvent::KeyRelease, key);
             },
             [&] { return PassesSince(held, 3); }, "three passes after the auto-repeats"},
            {[&] { released = Take(); }, [&] { return PassesSince(repeated, 2); },
             "two passes after the release"},
            {[&] {
                 later = Take();
                 Key(QEvent::KeyPress, Qt::Key_Space);
                 Key(QEvent::KeyRelease, Qt::Key_Space);
             },
             [&] { return PassesSince(released, 5); }, "five more passes"},
            {[&] {
                 fired = Take();
                 Command(CMD_QUIT);
             },
             [&] { return PassesSince(later, 2); }, "two passes after the space bar"},
        });
        QCOMPARE(code, 0);
        QVERIFY(windowShown);
        if (start.playState != PLAY_RUN || later.playState != PLAY_RUN)
            QSKIP("the cannon was hit during the run");
        QVERIFY2((held.cannonX - start.cannonX) * direction > 0, "the key did not move it");
        QVERIFY2((repeated.cannonX - held.cannonX) * direction > 0,
                 "an auto-repeat's release stopped it");
        QCOMPARE(later.cannonX, released.cannonX);
        QVERIFY2(fired.shotY != later.shotY, "the space bar fired no shot");
    }

    // Options changes the running game, the choices are written on quit with
    // the registry's meaning, and the next start reads them back.
    void optionsSavedOnQuitAndReadOnNextStart()
    {
        Snapshot before{}, after{};
        bool normalAndOffShown = false;
        int code = RunProgramWith({
            {[&] {
                 before = Take();
                 Command(CMD_OPTIONS);
             },
             Started, STARTED},
            {[&] {
                 QtDialog* dialog = ModalDialog();
                 normalAndOffShown = Host_GetCheck(QtHandle(dialog), ITEM_SPEED_NORMAL) == 1 &&
                                     Host_GetCheck(QtHandle(dialog), ITEM_SOUND_OFF) == 1;
                 Click(dialog, ITEM_SPEED_TURBO);
                 Click(dialog, ITEM_SOUND_ON);
                 Click(dialog, ITEM_OK);
             },
             OptionsUp, OPTIONS_UP},
            {[&] {
                 after = Take();
                 Command(CMD_QUIT);
             },
             NoDialog, NO_DIALOG},
        });
        QCOMPARE(code, 0);
        QCOMPARE(before.speed, int16_t(1));
        QCOMPARE(before.soundOn, int16_t(0));
        QVERIFY(normalAndOffShown);
        QCOMPARE(after.speed, int16_t(2));
        QCOMPARE(after.soundOn, int16_t(1));

        // Text and its NUL, as the registry holds a string value.
        QCOMPARE(QtStoredBytes(SETTING_SPEED), QByteArray("2", 2));
        QCOMPARE(QtStoredBytes(SETTING_SOUND), QByteArray("1", 2));
        QCOMPARE(QtStoredBytes(SETTING_BEST_SCORES[0]), QByteArray("      0", 8));

        Snapshot loaded{};
        bool turboAndOnShown = false;
        code = RunProgramWith({
            {[&] {
                 loaded = Take();
                 Command(CMD_OPTIONS);
             },
             Started, STARTED},
            {[&] {
                 QtDialog* dialog = ModalDialog();
                 turboAndOnShown = Host_GetCheck(QtHandle(dialog), ITEM_SPEED_TURBO) == 1 &&
                                   Host_GetCheck(QtHandle(dialog), ITEM_SOUND_ON) == 1;
                 dialog->close(); // the close button takes the choices too
             },
             OptionsUp, OPTIONS_UP},
            {[&] { Command(CMD_QUIT); }, NoDialog, NO_DIALOG},
        });
        QCOMPARE(code, 0);
        QCOMPARE(loaded.speed, int16_t(2));
        QCOMPARE(loaded.soundOn, int16_t(1));
        QVERIFY(turboAndOnShown);
        QVERIFY(ModalDialog() == nullptr);
    }

    // The window's close button ends the program like Quit.
    void closeButtonEndsTheProgram()
    {
        bool stillShownAfterClose = false;
        const int code = RunProgramWith({
            {[&] {
                 MainWindow()->close();
                 stillShownAfterClose = MainWindow() && MainWindow()->isVisible();
             },
             Started, STARTED},
        });
        QCOMPARE(code, 0);
        QVERIFY(stillShownAfterClose); // the loop ended; the window was not destroyed by it
    }

    // Best of, About and Options stacked by posted commands, and Options asked
    // for twice more from the menu before any of it was handled: every dialog
    // is answered from the top, and the program still ends cleanly.
    void stackedDialogsAndRepeatedCommandsEndCleanly()
    {
        bool allHandled = false;
        int deepest = 0;
        std::vector<Step> steps = {
            {[&] {
                 const HostWindow window = Kob_SlotWindow(game.mainWindow);
                 for (int command : {CMD_BEST_OF, CMD_ABOUT, CMD_OPTIONS})
                     Host_PostMessage(window, MSG_COMMAND, static_cast<uintptr_t>(command), 0);
                 Command(CMD_OPTIONS);
                 Command(CMD_OPTIONS);
                 // Queued behind the commands, so it runs once each has been handled.
                 QMetaObject::invokeMethod(
                     qApp, [&allHandled] { allHandled = true; }, Qt::QueuedConnection);
             },
             Started, STARTED},
            {[&] {
                 deepest = ShownDialogs();
                 if (deepest != 3)
                     Host_PostQuit(98); // the countdown below would never end
             },
             [&] { return allHandled; }, "every command handled"},
        };
        // The top dialog's OK, each once the one above it has gone.
        for (int up = 3; up > 0; --up)
            steps.push_back({[] { Click(ModalDialog(), ITEM_OK); },
                             [up] { return ShownDialogs() == up && ModalDialog() != nullptr; },
                             "the dialog above gone"});
        steps.push_back({[] { Command(CMD_QUIT); }, [] { return ShownDialogs() == 0; }, NO_DIALOG});
        const int code = RunProgramWith(std::move(steps));
        QCOMPARE(deepest, 3);
        QCOMPARE(code, 0);
        QCOMPARE(ShownDialogs(), 0);
    }

    // A request to terminate mid-game ends the program with 0, the choices
    // and best scores saved as a quit saves them, by one run of the exit hook:
    // what is stored when the loop ends is removed there, and nothing writes
    // it again.
    void terminationSignalSavesOnceAndEnds_data()
    {
        QTest::addColumn<int>("signalNumber");
        QTest::newRow("SIGTERM") << SIGTERM;
        QTest::newRow("SIGHUP") << SIGHUP;
        QTest::newRow("SIGINT") << SIGINT;
    }
    void terminationSignalSavesOnceAndEnds()
    {
        QFETCH(int, signalNumber);
        const char* const saved[] = {SETTING_SPEED, SETTING_SOUND, SETTING_BEST_SCORES[0]};
        QtStore(SETTING_SPEED, QByteArray("0", 2));
        QtStore(SETTING_SOUND, QByteArray("0", 2));
        QtStore(SETTING_BEST_SCORES[0], QByteArray());
        QByteArray atLoopEnd[3];
        const auto connection = QObject::connect(qApp, &QCoreApplication::aboutToQuit, [&] {
            for (int i = 0; i < 3; ++i) {
                atLoopEnd[i] = QtStoredBytes(saved[i]);
                QtStore(saved[i], QByteArray());
            }
        });
        // Ignored outside the run: a host that leaves the signal alone fails
        // by the guard's code, not by the test runner's own handler.
        struct sigaction ignored = {}, runnersOwn = {}, after = {};
        ignored.sa_handler = SIG_IGN;
        sigaction(signalNumber, &ignored, &runnersOwn);
        Snapshot chosen{};
        int code = -1;
        {
            const QtSessionEnd sessionEnd; // as the program's entry has it
            code = RunProgramWith({
                {[] { Command(CMD_OPTIONS); }, Started, STARTED},
                {[] {
                     Click(ModalDialog(), ITEM_SPEED_TURBO);
                     Click(ModalDialog(), ITEM_SOUND_ON);
                     Click(ModalDialog(), ITEM_OK);
                 },
                 OptionsUp, OPTIONS_UP},
                {[&] {
                     chosen = Take();
                     std::raise(signalNumber);
                 },
                 NoDialog, NO_DIALOG},
            });
        }
        sigaction(signalNumber, &runnersOwn, &after);
        QObject::disconnect(connection);
        QVERIFY2(after.sa_handler == SIG_IGN, "the signal's own handling is not back");
        QCOMPARE(code, 0);
        QCOMPARE(chosen.speed, int16_t(2));
        QCOMPARE(chosen.soundOn, int16_t(1));
        QCOMPARE(atLoopEnd[0], QByteArray("2", 2));
        QCOMPARE(atLoopEnd[1], QByteArray("1", 2));
        QCOMPARE(atLoopEnd[2], QByteArray("      0", 8));
        for (const char* name : saved)
            QVERIFY2(QtStoredBytes(name).isEmpty(), name);
    }
};

int RunQtProgramTests(int argc, char** argv)
{
    QtProgramTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "qt_program_test.moc"
