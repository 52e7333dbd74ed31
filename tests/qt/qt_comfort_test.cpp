// The Linux program's comforts around the game, the real program run
// in-process: focus loss lets go of held keys, the pause stands the game
// still, the banner shows over the picture and never in the screen buffer,
// fullscreen shows the playfield at the largest whole factor on black.
#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>
#include <QTimer>
#include <QtTest>

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

#include "app/app.h"
#include "app/pause.h"
#include "game/game.h"
#include "game/game_lock.h"
#include "game/game_state.h"
#include "hosts/qt/delivery.h"
#include "hosts/qt/main_window.h"
#include "hosts/qt/playfield.h"
#include "hosts/qt/scale.h"
#include "platform/kob_listen.h"
#include "platform/kob_thread.h"
#include "platform/kob_window.h"
#include "tests/listening.h"
#include "tests/qt/qt_program_run.h"
#include "tests/qt/qt_tests.h"

namespace {

using Step = QtRunStep;

int RunProgramWith(std::vector<Step> steps, int guardMs = 30000)
{
    return QtRunProgramWith(std::move(steps), guardMs);
}

// Null while the program has no main window, so the first condition of each run tests for that
// before using the pointer.
QtMainWindow* MainWindow()
{
    return QtRunMainWindow();
}

void Command(int command)
{
    QtRunCommand(command);
}

// Sent straight to the playfield and handled before this returns, so the key arrives even when the
// window lacks the keyboard. Without a main window the key is dropped silently.
void Key(QEvent::Type type, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    if (QtMainWindow* window = MainWindow()) {
        QKeyEvent event(type, key, modifiers);
        QApplication::sendEvent(window->Playfield(), &event);
    }
}

// Press and release with nothing between them. A test that needs a key held calls Key with the
// press alone.
void Tap(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    Key(QEvent::KeyPress, key, modifiers);
    Key(QEvent::KeyRelease, key, modifiers);
}

// One moment of the game, so that a test can compare two moments after the run. The tests tell
// elapsed play by the difference in `passes`.
struct Snapshot {
    long long passes = 0;
    int16_t cannonX = 0, fleetX = 0, shotY = 0, playState = 0, moveDir = 0;
    std::array<Bomb, BOMB_COUNT> bombs{};
    bool paused = false;
};

Snapshot Take()
{
    // One lock spans all the reads. Without it a tick could fall between two fields, and the
    // snapshot would mix two moments.
    GameLock lock(GameMutex());
    Snapshot s;
    s.passes = TickPasses();
    s.cannonX = game.cannonX;
    s.fleetX = game.fleetX;
    s.shotY = game.shotY;
    s.playState = game.playState;
    s.moveDir = game.moveDir;
    for (int i = 0; i < BOMB_COUNT; ++i)
        s.bombs[i] = game.bombs[i];
    s.paused = PlayPaused();
    return s;
}

// A bomb counts as unmoved only when its countdown is the same too, so a repaint that merely
// advanced the countdown would also show.
bool SameBombs(const Snapshot& a, const Snapshot& b)
{
    for (int i = 0; i < BOMB_COUNT; ++i)
        if (a.bombs[i].x != b.bombs[i].x || a.bombs[i].y != b.bombs[i].y ||
            a.bombs[i].countdown != b.bombs[i].countdown)
            return false;
    return true;
}

// The screen buffer as the game reads it back.
std::vector<uint32_t> SurfacePicture()
{
    HostPicture picture;
    if (!Kob_CopyWindowPicture(Kob_SlotWindow(game.mainWindow), &picture))
        return {};
    return picture.pixels;
}

// Pixels of the playfield's own picture (its grab) that are white.
int WhiteIn(const QRect& area)
{
    // The grab renders the widget, banner included, which is how this count can differ from
    // WhiteInSurface over the same area. QRect's right and bottom are the last pixels inside,
    // hence the inclusive loops.
    const QImage shown = MainWindow()->Playfield()->grab().toImage();
    int white = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            white += shown.valid(x, y) && shown.pixel(x, y) == qRgb(255, 255, 255);
    return white;
}

// The buffer's pixels in the same area that are white.
int WhiteInSurface(const std::vector<uint32_t>& surface, const QRect& area)
{
    // `surface` must be a full picture, rows of PLAYFIELD_WIDTH pixels from the top, as the index
    // is not checked. White here has a zero top byte, unlike qRgb's white in WhiteIn, which has an
    // alpha of 255.
    int white = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            white += surface[static_cast<size_t>(y) * PLAYFIELD_WIDTH + x] == 0x00FFFFFFu;
    return white;
}

// The middle of the playfield, where the banner shows, away from the fleet
// and the shields.
const QRect BANNER_AREA(90, 185, 300, 40);

// Accepts null, so it can serve as a wait condition before the window exists. Both tests must
// hold: the window is the active one, and it has the keyboard by its own account.
bool Holds(QtMainWindow* window)
{
    return window != nullptr && window->isActiveWindow() && window->HasKeyboard();
}

void TakeTheKeyboard()
{
    if (QtMainWindow* window = MainWindow()) {
        window->activateWindow();
        window->Playfield()->setFocus();
    }
}

void StorePauseSetting(const char* value)
{
    QSettings store(QSettings::NativeFormat, QSettings::UserScope,
                    QString::fromLatin1(SETTINGS_MAKER), QString::fromLatin1(SETTINGS_PROGRAM));
    // The two bytes are the digit and its terminating NUL, so `value` must be a one-character
    // string: "1" is stored as 0x31 0x00.
    store.setValue(QString::fromLatin1(PAUSE_SETTING), QByteArray(value, 2));
}

// A key as the keyboard delivers it: to the open drop-down, else to the
// widget with the focus, through the shortcuts first (Alt and a letter).
void Press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWidget* to = QApplication::activePopupWidget();
    if (to == nullptr)
        to = QApplication::focusWidget();
    if (to == nullptr && MainWindow() != nullptr)
        to = MainWindow()->Playfield();
    if (to != nullptr)
        QTest::keyClick(to, Qt::Key(key), modifiers);
}

QMenu* ShownMenu()
{
    return qobject_cast<QMenu*>(QApplication::activePopupWidget());
}

// An earlier run in this process may have ended paused.
void Unpause()
{
    GameLock lock(GameMutex());
    SetPlayPaused(false);
}

} // namespace

class QtComfortTest : public QObject {
    Q_OBJECT

private slots:
    // Workers an earlier suite's in-process runs left behind hold thread
    // slots the next start needs.
    void initTestCase() { Kob_StopAllThreads(); }

    void fullscreenScale_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("expected");
        // The rows fit a 480x400 playfield. Here 1920/480 is 4 but 1080/400 is 2.7, so the
        // smaller, rounded down, gives 2.
        QTest::newRow("full HD") << 1920 << 1080 << 2;
        QTest::newRow("2560x1600, the height decides") << 2560 << 1600 << 4;
        QTest::newRow("4K") << 3840 << 2160 << 5;
        QTest::newRow("exactly twice") << 960 << 800 << 2;
        QTest::newRow("one pixel short of twice") << 959 << 800 << 1;
        // The factor never drops below 1 here, though the picture does not fit a 400x300 screen.
        QTest::newRow("smaller than the playfield") << 400 << 300 << 1;
    }
    void fullscreenScale()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(int, expected);
        QCOMPARE(QtFullscreenScale(width, height, PLAYFIELD_WIDTH, PLAYFIELD_HEIGHT), expected);
    }

    // A held direction key while the window loses the keyboard: the game
    // gets its key-up and the cannon stops, whether or not the loss pauses.
    void focusLossLetsGoOfAHeldKey_data()
    {
        QTest::addColumn<QString>("loss");
        QTest::addColumn<bool>("pauses");
        QTest::newRow("deactivated, no pause") << "deactivate" << false;
        QTest::newRow("minimised, no pause") << "minimise" << false;
        QTest::newRow("menu opened, no pause") << "menu" << false;
        QTest::newRow("deactivated, paused") << "deactivate" << true;
    }
    // Only the press of the right arrow is ever sent, so a cannon that stops must have been
    // stopped by the focus loss.
    void focusLossLetsGoOfAHeldKey()
    {
        QFETCH(QString, loss);
        QFETCH(bool, pauses);
        StorePauseSetting(pauses ? "1" : "0");
        Unpause();
        // Lives outside the steps because the window that takes the activation must stay open
        // until a later step closes it.
        std::unique_ptr<QWidget> other;
        Snapshot start{}, moving{}, after{}, later{}, resumed{};
        bool hadKeyboard = false;
        const int code = RunProgramWith({
            {TakeTheKeyboard, [] { return MainWindow() != nullptr && MainWindow()->isVisible(); }},
            {[&] {
                 // Stays false if the window never got the keyboard, so that case fails under its
                 // own name below.
                 hadKeyboard = true;
                 start = Take();
                 Key(QEvent::KeyPress, Qt::Key_Right);
             },
             [] { return Holds(MainWindow()) && Take().playState == PLAY_RUN; }},
            {[&] {
                 moving = Take();
                 if (loss == "deactivate") {
                     other = std::make_unique<QWidget>();
                     other->show();
                     other->activateWindow();
                 } else if (loss == "minimise") {
                     MainWindow()->showMinimized();
                 } else {
                     // popup() returns at once, where exec() would hold this step until the menu
                     // closed.
                     MainWindow()->menuBar()->actions().front()->menu()->popup(QPoint(0, 0));
                 }
             },
             [&] { return Take().cannonX != start.cannonX; }},
            // Some ticks after the loss (none when it paused) ...
            {[&] { after = Take(); },
             [&] {
                 // Unpaused, the game gets more than 3 ticks to act on the loss: from pass 40 it
                 // waits for 44. Paused, no ticks come, so waiting for them would never end.
                 return !MainWindow()->HasKeyboard() &&
                        (pauses || Take().passes > moving.passes + 3);
             }},
            // ... and many more later, the game running again.
            {[&] {
                if (QWidget* popup = QApplication::activePopupWidget())
                    popup->close();
                other.reset();
                MainWindow()->showNormal();
                TakeTheKeyboard();
            }},
            {[&] {
                 if (pauses)
                     Tap(Qt::Key_P);
                 // Counted from after the pause is lifted, so the next step's 30 ticks are ticks
                 // really played.
                 resumed = Take();
             },
             [] { return Holds(MainWindow()); }},
            {[&] {
                 later = Take();
                 Command(CMD_QUIT);
             },
             [&] { return Take().passes > resumed.passes + 30 || Take().playState != PLAY_RUN; }},
        });
        QCOMPARE(code, 0);
        QVERIFY(hadKeyboard);
        QVERIFY2(moving.cannonX != start.cannonX || Take().cannonX != start.cannonX,
                 "the key did not move the cannon");
        QCOMPARE(after.paused, pauses);
        // Once play has left PLAY_RUN the cannon's position no longer says whether the key was let
        // go, so the run proves nothing either way.
        if (later.playState != PLAY_RUN)
            QSKIP("the cannon was hit during the run");
        QCOMPARE(int(after.moveDir), int(MOVE_NONE));
        // More than 30 ticks lie between the two snapshots; a key still held would have moved the
        // cannon in that time.
        QCOMPARE(later.cannonX, after.cannonX);
    }

    // P stands the game still, a repaint meanwhile moves no bomb, the banner
    // says so over the picture but never in the buffer; P again plays on.
    void pauseStandsTheGameStill()
    {
        StorePauseSetting("1");
        Unpause();
        Snapshot paused{}, second{}, playing{};
        std::vector<uint32_t> before, during;
        QString banner, bannerAfter = QStringLiteral("unread");
        int whiteShown = 0, whiteInBuffer = -1;
        // Paused, the tick thread still sleeps a tick's length again and
        // again and skips each pass: ten sleeps are nine passes it stood.
        static std::atomic<int> sleeps{0};
        const KobListener sleepWatch = {
            .sleepBegins = [](long long, int, int, bool) { sleeps.fetch_add(1); }};
        const Listening watching(sleepWatch);
        int sleepsAtPause = 0;
        bool paintHandled = false;
        const int code = RunProgramWith({
            {[&] {
                 // The game stands as it is drawn: the buffer is read in the
                 // same lock as the pause.
                 {
                     GameLock lock(GameMutex());
                     before = SurfacePicture();
                     SetPlayPaused(true);
                     sleepsAtPause = sleeps.load();
                 }
                 UpdateBanner();
                 paused = Take();
             },
             [] { return MainWindow() != nullptr && Take().passes > 20; }, "20 passes"},
            {[&] {
                 Host_PostMessage(Kob_SlotWindow(game.mainWindow), MSG_PAINT, 0, 0);
                 // Queued behind the paint, so it runs once the paint is handled.
                 QMetaObject::invokeMethod(
                     qApp, [&paintHandled] { paintHandled = true; }, Qt::QueuedConnection);
                 banner = MainWindow()->Playfield()->Banner();
                 whiteShown = WhiteIn(BANNER_AREA);
             },
             [] { return !MainWindow()->Playfield()->Banner().isEmpty(); }, "the banner"},
            {[&] {
                 second = Take();
                 during = SurfacePicture();
                 whiteInBuffer = WhiteInSurface(during, BANNER_AREA);
                 Tap(Qt::Key_P);
             },
             [&] { return paintHandled && sleeps.load() >= sleepsAtPause + 10; },
             "the paint handled and ten tick sleeps while paused"},
            {[&] {
                 playing = Take();
                 bannerAfter = MainWindow()->Playfield()->Banner();
                 Command(CMD_QUIT);
             },
             [&] {
                 return Take().passes > second.passes + 10 &&
                        MainWindow()->Playfield()->Banner() != PAUSED_BANNER;
             },
             "ten passes after P, no pause banner"},
        });
        QCOMPARE(code, 0);
        QVERIFY(paused.paused);
        QCOMPARE(banner, QString::fromUtf8(PAUSED_BANNER));
        QVERIFY2(whiteShown > 50, "no banner text over the picture");
        QCOMPARE(whiteInBuffer, 0);
        QVERIFY2(before == during, "the banner or a paint changed the screen buffer");
        QCOMPARE(second.passes, paused.passes);
        QCOMPARE(second.cannonX, paused.cannonX);
        QCOMPARE(second.fleetX, paused.fleetX);
        QCOMPARE(second.shotY, paused.shotY);
        QVERIFY2(SameBombs(second, paused), "a bomb moved while paused");
        QVERIFY(!playing.paused);
        QVERIFY(playing.passes > second.passes);
        QVERIFY(bannerAfter != PAUSED_BANNER);
    }

    // After New, play waits for a direction key, and says so; the key
    // takes the banner away.
    void waitingBannerAfterNew()
    {
        StorePauseSetting("1");
        Unpause();
        // "unread" differs from the empty string expected at the end, so the test fails if the
        // last step never ran.
        QString waiting, gone = QStringLiteral("unread");
        int whiteShown = 0;
        const int code = RunProgramWith({
            {[] { Command(CMD_NEW); }, [] { return MainWindow() != nullptr && Take().passes > 5; }},
            {[&] {
                 waiting = MainWindow()->Playfield()->Banner();
                 whiteShown = WhiteIn(BANNER_AREA);
                 // The key stays down until the banner has gone; the next step releases it.
                 Key(QEvent::KeyPress, Qt::Key_Left);
             },
             [] { return !MainWindow()->Playfield()->Banner().isEmpty(); }},
            {[&] {
                 gone = MainWindow()->Playfield()->Banner();
                 Key(QEvent::KeyRelease, Qt::Key_Left);
                 Command(CMD_QUIT);
             },
             [] { return MainWindow()->Playfield()->Banner().isEmpty(); }},
        });
        QCOMPARE(code, 0);
        QCOMPARE(waiting, QString::fromUtf8(WAITING_BANNER));
        QVERIFY2(whiteShown > 50, "no banner text over the picture");
        QCOMPARE(gone, QString());
    }

    // F11 and Alt+Enter toggle fullscreen and Escape leaves it, none of them
    // a key for the game; fullscreen the picture is centred on black at the
    // screen's factor, and the window comes back at its size.
    void fullscreenTogglesByTheHostsKeys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::newRow("F11") << int(Qt::Key_F11) << int(Qt::NoModifier);
        // The columns hold plain ints; the test turns the modifiers back into Qt flags when it
        // taps the key.
        QTest::newRow("Alt+Enter") << int(Qt::Key_Return) << int(Qt::AltModifier);
    }
    void fullscreenTogglesByTheHostsKeys()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        StorePauseSetting("0");
        Unpause();
        QSize windowSize, afterSize, client;
        // Both start at the value that fails, so a toggle step that never ran cannot pass.
        bool full = false, left = true;
        int shownScale = 0, wanted = 0;
        QRect area, centred;
        QRgb corner = 0;
        const int code = RunProgramWith({
            {[&] {
                 windowSize = MainWindow()->size();
                 client = MainWindow()->ClientSize();
                 Tap(key, Qt::KeyboardModifiers(modifiers));
             },
             [] { return MainWindow() != nullptr && MainWindow()->isVisible(); }},
            {[&] {
                 QtMainWindow* window = MainWindow();
                 full = window->Fullscreen();
                 shownScale = window->Playfield()->ShownScale();
                 const QSize screen = window->screen()->geometry().size();
                 wanted = QtFullscreenScale(screen.width(), screen.height(), PLAYFIELD_WIDTH,
                                            PLAYFIELD_HEIGHT);
                 area = window->Playfield()->PictureArea();
                 const QPoint middle = window->Playfield()->mapTo(window, area.center());
                 centred = QRect(QPoint(0, 0), window->size());
                 // From here `centred` holds an offset, not an area: its corner is the picture's
                 // middle less the window's. In a 1920x1080 window the middle is (959,539); a
                 // 960x800 picture at (480,140) has the same middle, giving (0,0). The check
                 // allows 1 pixel because QRect::center rounds.
                 centred = QRect(middle - centred.center(), QSize(1, 1));
                 corner = window->Playfield()->grab().toImage().pixel(0, 0);
                 Tap(Qt::Key_Escape);
             },
             [] { return MainWindow()->isFullScreen(); }},
            {[&] {
                 left = MainWindow()->Fullscreen();
                 afterSize = MainWindow()->size();
                 Command(CMD_QUIT);
             },
             [] { return !MainWindow()->isFullScreen(); }},
        });
        QCOMPARE(code, 0);
        QVERIFY(full);
        QCOMPARE(shownScale, wanted);
        // At factor 2 a 480x400 playfield must cover 960x800.
        QCOMPARE(area.size(), QSize(PLAYFIELD_WIDTH, PLAYFIELD_HEIGHT) * wanted);
        QVERIFY2(qAbs(centred.x()) <= 1 && qAbs(centred.y()) <= 1, "the picture is off centre");
        QCOMPARE(corner, qRgb(0, 0, 0));
        QVERIFY(!left);
        QCOMPARE(afterSize, windowSize);
        QCOMPARE(windowSize, client);
    }

    // Fullscreen, a drop-down opened by F10 or by Alt and a letter and closed
    // by Escape gives the game the keyboard back and the bar its room: the
    // next Escape leaves fullscreen, the next Alt and letter opens its menu.
    void fullscreenMenuKeysLeaveNoKeySwallowed_data()
    {
        QTest::addColumn<int>("openKey");
        QTest::addColumn<int>("openModifiers");
        QTest::addColumn<bool>("thenEscape"); // else Alt+I
        QTest::newRow("F10, Escape, Escape") << int(Qt::Key_F10) << int(Qt::NoModifier) << true;
        QTest::newRow("F10, Escape, Alt+I") << int(Qt::Key_F10) << int(Qt::NoModifier) << false;
        QTest::newRow("Alt+G, Escape, Escape") << int(Qt::Key_G) << int(Qt::AltModifier) << true;
        QTest::newRow("Alt+G, Escape, Alt+I") << int(Qt::Key_G) << int(Qt::AltModifier) << false;
    }
    void fullscreenMenuKeysLeaveNoKeySwallowed()
    {
        QFETCH(int, openKey);
        QFETCH(int, openModifiers);
        QFETCH(bool, thenEscape);
        StorePauseSetting("0");
        Unpause();
        QString opened, reopened;
        int barHeightClosed = -1;
        bool leftFullscreen = false;
        std::vector<Step> steps = {
            {TakeTheKeyboard, [] { return MainWindow() != nullptr && MainWindow()->isVisible(); }},
            {[] { Tap(Qt::Key_F11); }, [] { return Holds(MainWindow()); }},
            {[&] { Press(openKey, Qt::KeyboardModifiers(openModifiers)); },
             [] { return MainWindow()->isFullScreen() && Holds(MainWindow()); }},
            {[&] {
                 opened = ShownMenu()->title();
                 Press(Qt::Key_Escape);
             },
             [] { return ShownMenu() != nullptr; }},
            // The keyboard is the game's again once the drop-down has gone.
            {[&] {
                 barHeightClosed = MainWindow()->menuBar()->height();
                 if (thenEscape)
                     Press(Qt::Key_Escape);
                 else
                     Press(Qt::Key_I, Qt::AltModifier);
             },
             [] { return ShownMenu() == nullptr && Holds(MainWindow()); }},
            {[&] {
                 leftFullscreen = !MainWindow()->isFullScreen();
                 if (QMenu* menu = ShownMenu()) {
                     reopened = menu->title();
                     menu->close();
                 }
                 Command(CMD_QUIT);
             },
             [&] { return thenEscape ? !MainWindow()->isFullScreen() : ShownMenu() != nullptr; }},
        };
        // A swallowed key leaves the run waiting: it is told sooner.
        const int code = RunProgramWith(std::move(steps), 15000);
        QCOMPARE(code, 0);
        QCOMPARE(opened, QStringLiteral("&Game"));
        QCOMPARE(barHeightClosed, 0);
        if (thenEscape)
            QVERIFY(leftFullscreen);
        else
            QCOMPARE(reopened, QStringLiteral("&Info"));
    }
};

int RunQtComfortTests(int argc, char** argv)
{
    QtComfortTest test;
    // Runs the private slots in the order declared, those with a _data partner once per row, and
    // returns 0 when none failed.
    return QTest::qExec(&test, argc, argv);
}

#include "qt_comfort_test.moc"
