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

#include <functional>
#include <vector>

#include "app/app.h"
#include "game/game.h"
#include "game/game_lock.h"
#include "game/game_state.h"
#include "hosts/qt/delivery.h"
#include "hosts/qt/dialog.h"
#include "hosts/qt/main_window.h"
#include "hosts/qt/playfield.h"
#include "hosts/qt/settings.h"
#include "platform/kob_window.h"
#include "tests/qt/qt_tests.h"

namespace {

struct Step {
    int afterMs; // after the step before
    std::function<void()> work;
};

// Runs the program with the steps; a last resort ends a run that hangs.
int RunProgramWith(std::vector<Step> steps)
{
    auto script = std::make_shared<std::vector<Step>>(std::move(steps));
    auto next = std::make_shared<std::function<void(size_t)>>();
    *next = [script, next](size_t index) {
        if (index >= script->size())
            return;
        QTimer::singleShot((*script)[index].afterMs, [script, next, index] {
            (*script)[index].work();
            (*next)(index + 1);
        });
    };
    (*next)(0);
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] { Host_PostQuit(99); });
    guard.start(20000);
    const int code = Kob_RunProgram(nullptr);
    // The tick thread ends with the program; here the next run follows, so
    // the window goes now, while its slot is still its own.
    StopGameTick(game.mainWindow);
    delete QtWidget(Kob_SlotWindow(game.mainWindow));
    return code;
}

QtMainWindow* MainWindow()
{
    return dynamic_cast<QtMainWindow*>(QtWidget(Kob_SlotWindow(game.mainWindow)));
}

void Command(int command)
{
    if (QtMainWindow* window = MainWindow())
        for (QAction* action : window->findChildren<QAction*>())
            if (action->data().toInt() == command && !action->menu())
                action->trigger();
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

QByteArray StoredBytes(const char* name)
{
    QSettings store(QSettings::NativeFormat, QSettings::UserScope,
                    QString::fromLatin1(SETTINGS_MAKER), QString::fromLatin1(SETTINGS_PROGRAM));
    return store.value(QString::fromLatin1(name)).toByteArray();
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
};

int RunQtProgramTests(int argc, char** argv)
{
    QtProgramTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "qt_program_test.moc"
