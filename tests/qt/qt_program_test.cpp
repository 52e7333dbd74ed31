// The real program in-process: Kob_RunProgram runs the message loop, so each
// run is driven by a script of timed steps inside it. The observations are
// checked once the run has ended.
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
#include "tests/qt/qt_tests.h"

namespace {

struct Step {
    int afterMs; // after the step before
    std::function<void()> work;
    // When given, the work waits until this holds, looked at every few ms.
    std::function<bool()> ready = nullptr;
};

int RunProgramWith(std::vector<Step> steps)
{
    std::vector<QtRunStep> run;
    for (Step& step : steps)
        run.push_back({std::move(step.work), std::move(step.ready), step.afterMs});
    return QtRunProgramWith(std::move(run), 20000);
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
};

Snapshot Take()
{
    GameLock lock(GameMutex());
    return {game.cannonX, game.shotY, game.playState, game.speed, game.soundOn.load()};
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

void Click(QtDialog* dialog, int item)
{
    if (auto* button = qobject_cast<QAbstractButton*>(dialog->Item(item)))
        button->click();
}

QSettings* OpenStore()
{
    return new QSettings(QSettings::NativeFormat, QSettings::UserScope,
                         QString::fromLatin1(SETTINGS_MAKER),
                         QString::fromLatin1(SETTINGS_PROGRAM));
}

QByteArray StoredBytes(const char* name)
{
    std::unique_ptr<QSettings> store(OpenStore());
    return store->value(QString::fromLatin1(name)).toByteArray();
}

// Stores the bytes, or removes the value for empty bytes.
void Store(const char* name, const QByteArray& bytes)
{
    std::unique_ptr<QSettings> store(OpenStore());
    if (bytes.isEmpty())
        store->remove(QString::fromLatin1(name));
    else
        store->setValue(QString::fromLatin1(name), bytes);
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
            {400,
             [&] {
                 windowShown = MainWindow() != nullptr && MainWindow()->isVisible();
                 start = Take();
                 Key(QEvent::KeyPress, key);
             }},
            {200,
             [&] {
                 held = Take();
                 for (int i = 0; i < 4; ++i) {
                     Key(QEvent::KeyRelease, key, true);
                     Key(QEvent::KeyPress, key, true);
                 }
             }},
            {200,
             [&] {
                 repeated = Take();
                 Key(QEvent::KeyRelease, key);
             }},
            {60, [&] { released = Take(); }},
            {200,
             [&] {
                 later = Take();
                 Key(QEvent::KeyPress, Qt::Key_Space);
                 Key(QEvent::KeyRelease, Qt::Key_Space);
             }},
            {40,
             [&] {
                 fired = Take();
                 Command(CMD_QUIT);
             }},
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
            {300,
             [&] {
                 before = Take();
                 Command(CMD_OPTIONS);
             }},
            {200,
             [&] {
                 QtDialog* dialog = ModalDialog();
                 if (dialog == nullptr)
                     return;
                 normalAndOffShown = Host_GetCheck(QtHandle(dialog), ITEM_SPEED_NORMAL) == 1 &&
                                     Host_GetCheck(QtHandle(dialog), ITEM_SOUND_OFF) == 1;
                 qobject_cast<QRadioButton*>(dialog->Item(ITEM_SPEED_TURBO))->click();
                 qobject_cast<QRadioButton*>(dialog->Item(ITEM_SOUND_ON))->click();
                 qobject_cast<QAbstractButton*>(dialog->Item(ITEM_OK))->click();
             }},
            {100,
             [&] {
                 after = Take();
                 Command(CMD_QUIT);
             }},
        });
        QCOMPARE(code, 0);
        QCOMPARE(before.speed, int16_t(1));
        QCOMPARE(before.soundOn, int16_t(0));
        QVERIFY(normalAndOffShown);
        QCOMPARE(after.speed, int16_t(2));
        QCOMPARE(after.soundOn, int16_t(1));

        // Text and its NUL, as the registry holds a string value.
        QCOMPARE(StoredBytes(SETTING_SPEED), QByteArray("2", 2));
        QCOMPARE(StoredBytes(SETTING_SOUND), QByteArray("1", 2));
        QCOMPARE(StoredBytes(SETTING_BEST_SCORES[0]), QByteArray("      0", 8));

        Snapshot loaded{};
        bool turboAndOnShown = false;
        code = RunProgramWith({
            {300,
             [&] {
                 loaded = Take();
                 Command(CMD_OPTIONS);
             }},
            {200,
             [&] {
                 QtDialog* dialog = ModalDialog();
                 if (dialog == nullptr)
                     return;
                 turboAndOnShown = Host_GetCheck(QtHandle(dialog), ITEM_SPEED_TURBO) == 1 &&
                                   Host_GetCheck(QtHandle(dialog), ITEM_SOUND_ON) == 1;
                 dialog->close(); // the close button takes the choices too
             }},
            {100, [&] { Command(CMD_QUIT); }},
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
            {300,
             [&] {
                 if (QtMainWindow* window = MainWindow())
                     window->close();
                 stillShownAfterClose = MainWindow() && MainWindow()->isVisible();
             }},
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
            {300,
             [&] {
                 const HostWindow window = Kob_SlotWindow(game.mainWindow);
                 for (int command : {CMD_BEST_OF, CMD_ABOUT, CMD_OPTIONS})
                     Host_PostMessage(window, MSG_COMMAND, static_cast<uintptr_t>(command), 0);
                 Command(CMD_OPTIONS);
                 Command(CMD_OPTIONS);
                 // Queued behind the commands, so it runs once each has been handled.
                 QMetaObject::invokeMethod(
                     qApp, [&allHandled] { allHandled = true; }, Qt::QueuedConnection);
             }},
            {0,
             [&] {
                 deepest = ShownDialogs();
                 if (deepest != 3)
                     Host_PostQuit(98); // the countdown below would never end
             },
             [&] { return allHandled; }},
        };
        // The top dialog's OK, each once the one above it has gone.
        for (int up = 3; up > 0; --up)
            steps.push_back({0, [] { Click(ModalDialog(), ITEM_OK); },
                             [up] { return ShownDialogs() == up && ModalDialog() != nullptr; }});
        steps.push_back({0, [] { Command(CMD_QUIT); }, [] { return ShownDialogs() == 0; }});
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
        Store(SETTING_SPEED, QByteArray("0", 2));
        Store(SETTING_SOUND, QByteArray("0", 2));
        Store(SETTING_BEST_SCORES[0], QByteArray());
        QByteArray atLoopEnd[3];
        const auto connection = QObject::connect(qApp, &QCoreApplication::aboutToQuit, [&] {
            for (int i = 0; i < 3; ++i) {
                atLoopEnd[i] = StoredBytes(saved[i]);
                Store(saved[i], QByteArray());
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
                {300, [] { Command(CMD_OPTIONS); }},
                {0,
                 [] {
                     Click(ModalDialog(), ITEM_SPEED_TURBO);
                     Click(ModalDialog(), ITEM_SOUND_ON);
                     Click(ModalDialog(), ITEM_OK);
                 },
                 [] { return ModalDialog() != nullptr; }},
                {0,
                 [&] {
                     chosen = Take();
                     std::raise(signalNumber);
                 },
                 [] { return ModalDialog() == nullptr; }},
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
            QVERIFY2(StoredBytes(name).isEmpty(), name);
    }
};

int RunQtProgramTests(int argc, char** argv)
{
    QtProgramTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "qt_program_test.moc"
