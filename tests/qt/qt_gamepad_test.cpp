// The gamepad: its pure mapping in tables, and SDL's virtual game controller
// playing the real program in-process (the keys it delivers, the cannon,
// the shots and the pause). SDL is kept to that one pad: no real device of
// the machine takes part.
#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QtTest>

#include <SDL.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/pause.h"
#include "game/game.h"
#include "game/game_lock.h"
#include "game/game_state.h"
#include "hosts/common/gamepad_mapping.h"
#include "hosts/qt/delivery.h"
#include "hosts/qt/main_window.h"
#include "platform/kob_listen.h"
#include "platform/kob_thread.h"
#include "platform/kob_window.h"
#include "resources/ids.h"
#include "tests/qt/qt_program_run.h"
#include "tests/qt/qt_tests.h"

Q_DECLARE_METATYPE(PadDirection)

// A failed comparison names the directions (QTest finds it by the type).
char* toString(PadDirection direction)
{
    switch (direction) {
    case PadDirection::Left:
        return qstrdup("Left");
    case PadDirection::Right:
        return qstrdup("Right");
    default:
        return qstrdup("None");
    }
}

namespace {

constexpr uint16_t PAD_VENDOR = 0x1209, PAD_PRODUCT = 0x7672;
// Game controllers other than this one are left alone by SDL's drivers, and
// its HID drivers stay off; SDL reads both when it starts.
const char* const ONLY_OUR_PAD = "0x1209/0x7672";
const char* const SDL_ENVIRONMENT[][2] = {
    {"SDL_GAMECONTROLLER_IGNORE_DEVICES_EXCEPT", ONLY_OUR_PAD},
    {"SDL_JOYSTICK_HIDAPI", "0"},
};

// "d39 u39 ...": key-downs and key-ups as the window's changes, in order.
std::string Describe(const std::vector<PadKeyChange>& changes)
{
    std::string text;
    for (const PadKeyChange& change : changes)
        text.append(text.empty() ? "" : " ")
            .append(change.down ? "d" : "u")
            .append(std::to_string(change.key));
    return text;
}

// --- the program run with a virtual pad --------------------------------------

using Step = QtRunStep;

int RunProgramWith(std::vector<Step> steps)
{
    return QtRunProgramWith(std::move(steps), 20000);
}

QtMainWindow* MainWindow()
{
    return QtRunMainWindow();
}

void Quit()
{
    Host_PostMessage(Kob_SlotWindow(game.mainWindow), MSG_COMMAND, CMD_QUIT, 0);
}

struct Snapshot {
    int16_t cannonX, moveDir, shotY, shotsFired, playState;
    long long passes;
};

Snapshot Take()
{
    GameLock lock(GameMutex());
    return {game.cannonX, game.moveDir, game.shotY, game.shotsFired, game.playState, TickPasses()};
}

// The keys that reach the main window's rows (a key-up no row takes, as
// space's and Pause's, is not seen), by their virtual-key codes, with when.
struct SeenKey {
    std::string text; // "d39", "u39"
    qint64 ms;
};
std::vector<SeenKey> seenKeys;
QElapsedTimer seenClock;

int VirtualKeyOf(int32_t item)
{
    switch (item) {
    case KOB_KEY_LEFT:
        return KEY_CODE_LEFT;
    case KOB_KEY_RIGHT:
        return KEY_CODE_RIGHT;
    default:
        return item;
    }
}

void SeeKey(int slot, int32_t event, int32_t item)
{
    if (slot != game.mainWindow || (event != KOB_EV_KEYDOWN && event != KOB_EV_KEYUP))
        return;
    std::string text = event == KOB_EV_KEYDOWN ? "d" : "u";
    text += std::to_string(VirtualKeyOf(item));
    seenKeys.push_back({text, seenClock.elapsed()});
}

const KobListener keyWatch = {.inputBefore = SeeKey};
KobListenToken watching = 0;

void StopWatching()
{
    Kob_StopListening(watching);
    watching = 0;
}

std::string SeenText()
{
    std::string text;
    for (const SeenKey& key : seenKeys)
        text += (text.empty() ? "" : " ") + key.text;
    return text;
}

// SDL's virtual game controller, attached while the program's SDL is up.
class VirtualPad {
public:
    void Attach()
    {
        SDL_VirtualJoystickDesc desc;
        SDL_zero(desc);
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        desc.vendor_id = PAD_VENDOR;
        desc.product_id = PAD_PRODUCT;
        desc.name = "Vorlax test pad";
        const int index = SDL_JoystickAttachVirtualEx(&desc);
        if (index < 0)
            return;
        if (!SDL_IsGameController(index))
            AddMapping(index);
        joystick_ = SDL_JoystickOpen(index);
        id_ = SDL_JoystickInstanceID(joystick_);
        // SDL takes the first values it reads as the pad's resting ones:
        // they are read now, at rest, not once a test has moved the stick.
        SDL_JoystickUpdate();
    }

    // The program has opened it as a game controller.
    bool Opened() const { return id_ >= 0 && SDL_GameControllerFromInstanceID(id_) != nullptr; }

    // The program's SDL has read the button in that state.
    bool Read(SDL_GameControllerButton button, bool down) const
    {
        SDL_GameController* controller = SDL_GameControllerFromInstanceID(id_);
        return controller != nullptr &&
               (SDL_GameControllerGetButton(controller, button) != 0) == down;
    }

    void Button(SDL_GameControllerButton button, bool down)
    {
        SDL_JoystickSetVirtualButton(joystick_, button, down ? 1 : 0);
    }
    void StickX(int16_t x) { SDL_JoystickSetVirtualAxis(joystick_, SDL_CONTROLLER_AXIS_LEFTX, x); }

    // Unplugged: held or not, its buttons end here.
    void Detach()
    {
        for (int index = 0; index < SDL_NumJoysticks(); ++index) {
            if (SDL_JoystickGetDeviceInstanceID(index) == id_) {
                SDL_JoystickClose(joystick_);
                SDL_JoystickDetachVirtual(index);
                break;
            }
        }
        joystick_ = nullptr;
        id_ = -1;
    }

    // The program's SDL has ended, and the pad with it.
    void Forget()
    {
        joystick_ = nullptr;
        id_ = -1;
    }

private:
    // Buttons and axes in SDL's own order, as the virtual pad has them.
    static void AddMapping(int index)
    {
        char guid[33];
        SDL_JoystickGetGUIDString(SDL_JoystickGetDeviceGUID(index), guid, sizeof guid);
        const std::string mapping = std::string(guid) +
                                    ",Vorlax test pad,a:b0,b:b1,start:b6,dpleft:b13,dpright:b14,"
                                    "leftx:a0,lefty:a1";
        SDL_GameControllerAddMapping(mapping.c_str());
    }

    SDL_Joystick* joystick_ = nullptr;
    SDL_JoystickID id_ = -1;
};

VirtualPad pad;

// Before any pad input: the program's SDL is up, its window has the
// keyboard, play runs, and the pad is plugged in and opened.
std::vector<Step> PlugInFirst()
{
    return {
        {[] {
             seenKeys.clear();
             seenClock.start();
             // An earlier run's window, losing the keyboard as it went, may
             // have left the game paused.
             if (PlayPaused())
                 OnPauseKey(game.mainWindow);
             watching = Kob_Listen(&keyWatch);
             pad.Attach();
         },
         [] {
             return SDL_WasInit(SDL_INIT_GAMECONTROLLER) != 0 && MainWindow() != nullptr &&
                    MainWindow()->isActiveWindow();
         }},
        {[] {}, [] { return pad.Opened(); }},
    };
}

// The end of every run: watching stops.
Step QuitStep()
{
    return {[] {
        StopWatching();
        Quit();
    }};
}

int RunWithPad(std::vector<Step> steps)
{
    std::vector<Step> all = PlugInFirst();
    all.insert(all.end(), steps.begin(), steps.end());
    all.push_back(QuitStep());
    const int code = RunProgramWith(std::move(all));
    StopWatching(); // a run the guard ended
    pad.Forget();
    return code;
}

bool Passed(long long passes, long long from, long long count)
{
    return passes >= from + count;
}

} // namespace

class QtGamepadTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        Kob_StopAllThreads(); // what earlier runs in this process left in the table
        for (const auto& variable : SDL_ENVIRONMENT) {
            saved_.push_back(qgetenv(variable[0]));
            qputenv(variable[0], variable[1]);
        }
    }

    void cleanupTestCase()
    {
        for (size_t i = 0; i < saved_.size(); ++i) {
            if (saved_[i].isNull())
                qunsetenv(SDL_ENVIRONMENT[i][0]);
            else
                qputenv(SDL_ENVIRONMENT[i][0], saved_[i]);
        }
    }

    // Inside the dead zone nothing; a direction starts past the engage
    // threshold and holds until the stick is back inside the release one.
    void stickDirection_data()
    {
        QTest::addColumn<PadDirection>("before");
        QTest::addColumn<int>("x");
        QTest::addColumn<PadDirection>("after");
        const PadDirection none = PadDirection::None, left = PadDirection::Left,
                           right = PadDirection::Right;
        QTest::newRow("rest") << none << 0 << none;
        QTest::newRow("short of engaging right") << none << PAD_STICK_ENGAGE - 1 << none;
        QTest::newRow("engages right") << none << PAD_STICK_ENGAGE << right;
        QTest::newRow("engages left") << none << -PAD_STICK_ENGAGE << left;
        QTest::newRow("full right") << none << 32767 << right;
        QTest::newRow("full left") << none << -32768 << left;
        QTest::newRow("right held above release") << right << PAD_STICK_RELEASE + 1 << right;
        QTest::newRow("right ends at release") << right << PAD_STICK_RELEASE << none;
        QTest::newRow("left held above release") << left << -PAD_STICK_RELEASE - 1 << left;
        QTest::newRow("left ends at release") << left << -PAD_STICK_RELEASE << none;
        QTest::newRow("right flips to left") << right << -PAD_STICK_ENGAGE << left;
        QTest::newRow("left flips to right") << left << PAD_STICK_ENGAGE << right;
        QTest::newRow("left between thresholds on the right")
            << left << PAD_STICK_RELEASE + 1 << none;
    }
    void stickDirection()
    {
        QFETCH(PadDirection, before);
        QFETCH(int, x);
        QFETCH(PadDirection, after);
        QCOMPARE(PadStickDirection(before, x), after);
    }

    void wantedDirection_data()
    {
        QTest::addColumn<bool>("dpadLeft");
        QTest::addColumn<bool>("dpadRight");
        QTest::addColumn<PadDirection>("stick");
        QTest::addColumn<PadDirection>("wanted");
        const PadDirection none = PadDirection::None, left = PadDirection::Left,
                           right = PadDirection::Right;
        QTest::newRow("nothing") << false << false << none << none;
        QTest::newRow("d-pad left") << true << false << none << left;
        QTest::newRow("d-pad right over stick left") << false << true << left << right;
        QTest::newRow("both d-pad sides: the stick") << true << true << left << left;
        QTest::newRow("both d-pad sides, stick at rest") << true << true << none << none;
        QTest::newRow("stick alone") << false << false << right << right;
    }
    void wantedDirection()
    {
        QFETCH(bool, dpadLeft);
        QFETCH(bool, dpadRight);
        QFETCH(PadDirection, stick);
        QFETCH(PadDirection, wanted);
        QCOMPARE(PadWantedDirection(dpadLeft, dpadRight, stick), wanted);
    }

    // Key-ups before key-downs: the other arrow is let go before one is
    // pressed, so the window never holds both.
    void keyChanges_data()
    {
        QTest::addColumn<int>("givenDirection");
        QTest::addColumn<bool>("givenFire");
        QTest::addColumn<int>("wantedDirection");
        QTest::addColumn<bool>("wantedFire");
        QTest::addColumn<QString>("changes");
        const int none = int(PadDirection::None), left = int(PadDirection::Left),
                  right = int(PadDirection::Right);
        QTest::newRow("unchanged") << right << true << right << true << "";
        QTest::newRow("press right") << none << false << right << false << "d39";
        QTest::newRow("let go of left") << left << false << none << false << "u37";
        QTest::newRow("right to left") << right << false << left << false << "u39 d37";
        QTest::newRow("left to right, firing") << left << true << right << true << "u37 d39";
        QTest::newRow("fire") << none << false << none << true << "d32";
        QTest::newRow("everything let go") << right << true << none << false << "u39 u32";
        QTest::newRow("turn and stop firing") << left << true << right << false << "u37 u32 d39";
        QTest::newRow("press both") << none << false << left << true << "d37 d32";
    }
    void keyChanges()
    {
        QFETCH(int, givenDirection);
        QFETCH(bool, givenFire);
        QFETCH(int, wantedDirection);
        QFETCH(bool, wantedFire);
        QFETCH(QString, changes);
        const PadKeys given{PadDirection(givenDirection), givenFire};
        const PadKeys wanted{PadDirection(wantedDirection), wantedFire};
        QCOMPARE(QString::fromStdString(Describe(PadKeyChanges(given, wanted))), changes);
    }

    void repeatSchedule_data()
    {
        QTest::addColumn<int>("heldMs");
        QTest::addColumn<int>("keyDowns");
        QTest::newRow("pressed") << 0 << 1;
        QTest::newRow("just before the delay") << PAD_REPEAT_DELAY_MS - 1 << 1;
        QTest::newRow("the delay") << PAD_REPEAT_DELAY_MS << 2;
        QTest::newRow("just before the next")
            << PAD_REPEAT_DELAY_MS + PAD_REPEAT_INTERVAL_MS - 1 << 2;
        QTest::newRow("the next") << PAD_REPEAT_DELAY_MS + PAD_REPEAT_INTERVAL_MS << 3;
        QTest::newRow("ten more") << PAD_REPEAT_DELAY_MS + 10 * PAD_REPEAT_INTERVAL_MS << 12;
    }
    void repeatSchedule()
    {
        QFETCH(int, heldMs);
        QFETCH(int, keyDowns);
        QCOMPARE(PadKeyDownsDue(heldMs), keyDowns);
    }

    // The d-pad and the stick drive the cannon right, turn it straight to
    // the left and stop it, as the arrow keys do.
    void padDrivesTheCannon_data()
    {
        QTest::addColumn<bool>("stick");
        QTest::newRow("d-pad") << false;
        QTest::newRow("stick") << true;
    }
    void padDrivesTheCannon()
    {
        QFETCH(bool, stick);
        const auto point = [stick](PadDirection direction) {
            if (stick) {
                pad.StickX(direction == PadDirection::Right  ? 32767
                           : direction == PadDirection::Left ? -32768
                                                             : 0);
                return;
            }
            pad.Button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, direction == PadDirection::Right);
            pad.Button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, direction == PadDirection::Left);
        };
        Snapshot start{}, right{}, left{}, stopped{}, later{};
        const int code = RunWithPad({
            {[&] {
                 start = Take();
                 point(PadDirection::Right);
             },
             [] { return Take().playState == PLAY_RUN; }},
            {[&] {
                 right = Take();
                 point(PadDirection::Left);
             },
             [&] { return Take().moveDir == MOVE_RIGHT && Take().cannonX > start.cannonX; }},
            {[&] {
                 left = Take();
                 point(PadDirection::None);
             },
             [&] { return Take().moveDir == MOVE_LEFT && Take().cannonX < right.cannonX; }},
            {[&] { stopped = Take(); }, [] { return Take().moveDir == MOVE_NONE; }},
            {[&] { later = Take(); }, [&] { return Passed(Take().passes, stopped.passes, 10); }},
        });
        QCOMPARE(code, 0);
        QCOMPARE(SeenText(), std::string("d39 u39 d37 u37"));
        QVERIFY(right.cannonX > start.cannonX);
        QVERIFY(left.cannonX < right.cannonX);
        if (later.playState != PLAY_RUN || stopped.playState != PLAY_RUN)
            QSKIP("the cannon was hit before it could be seen standing still");
        QCOMPARE(later.cannonX, stopped.cannonX);
    }

    // A or B held fires, and fires again once the shot is over, as the
    // space bar's auto-repeat does: never sooner than the repeat's delay,
    // and no more once it is let go.
    void fireRepeatsWhileHeld_data()
    {
        QTest::addColumn<int>("button");
        QTest::newRow("A") << int(SDL_CONTROLLER_BUTTON_A);
        QTest::newRow("B") << int(SDL_CONTROLLER_BUTTON_B);
    }
    void fireRepeatsWhileHeld()
    {
        QFETCH(int, button);
        const auto fire = SDL_GameControllerButton(button);
        Snapshot start{}, released{}, later{};
        size_t keysAtRelease = 0;
        const auto shots = [&start] { return (Take().shotsFired - start.shotsFired + 16) % 16; };
        const int code = RunWithPad({
            {[&] {
                 start = Take();
                 pad.Button(fire, true);
             },
             [] { return Take().shotY == NO_SHOT && Take().playState == PLAY_RUN; }},
            // A cannon lost meanwhile holds its shot until play goes on:
            // then the repeated key-downs alone show it.
            {[&] {
                 released = Take();
                 pad.Button(fire, false);
                 keysAtRelease = seenKeys.size();
             },
             [&] {
                 return seenKeys.size() >= 3 && (shots() >= 2 || Take().playState != PLAY_RUN);
             }},
            {[&] { later = Take(); },
             [&] { return pad.Read(fire, false) && Passed(Take().passes, released.passes, 10); }},
        });
        QCOMPARE(code, 0);
        QVERIFY(shots() >= 1);
        QCOMPARE(seenKeys.size(), keysAtRelease);
        for (const SeenKey& key : seenKeys)
            QCOMPARE(key.text, std::string("d32"));
        QVERIFY2(seenKeys[1].ms - seenKeys[0].ms >= PAD_REPEAT_DELAY_MS,
                 "repeated before the delay");
        // Only a key-down fires: none came after the release.
        QCOMPARE(later.shotsFired, released.shotsFired);
        // A cannon lost while held keeps its shot: the key-downs told.
        if (released.playState != PLAY_RUN)
            QSKIP("the cannon was hit while held: its repeats seen as key-downs, not as shots");
        QVERIFY2((released.shotsFired - start.shotsFired + 16) % 16 >= 2,
                 "held, it fired once only");
    }

    // Start is the Pause key: one press pauses, the next plays on.
    void startPauses()
    {
        bool pausedAfterFirst = false;
        const int code = RunWithPad({
            {[] { pad.Button(SDL_CONTROLLER_BUTTON_START, true); }},
            {[&] {
                 pausedAfterFirst = true;
                 pad.Button(SDL_CONTROLLER_BUTTON_START, false);
             },
             [] { return PlayPaused(); }},
            {[] { pad.Button(SDL_CONTROLLER_BUTTON_START, true); },
             [] { return pad.Read(SDL_CONTROLLER_BUTTON_START, false); }},
            {[] {}, [] { return !PlayPaused(); }},
        });
        QCOMPARE(code, 0);
        QVERIFY(pausedAfterFirst);
        QVERIFY(!PlayPaused());
        QCOMPARE(SeenText(), std::string("d19 d19"));
    }

    // A pad unplugged while it holds right lets go of it; a pad plugged in
    // again drives on.
    void unplugReleasesWhatItHeld()
    {
        Snapshot held{}, unplugged{}, again{};
        const int code = RunWithPad({
            {[] { pad.Button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true); }},
            {[&] {
                 held = Take();
                 pad.Detach();
             },
             [] { return Take().moveDir == MOVE_RIGHT; }},
            {[&] {
                 unplugged = Take();
                 pad.Attach();
             },
             [] { return Take().moveDir == MOVE_NONE; }},
            {[] { pad.Button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, true); },
             [] { return pad.Opened(); }},
            {[&] {
                 again = Take();
                 pad.Button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, false);
             },
             [] { return Take().moveDir == MOVE_LEFT; }},
            {[] {}, [] { return Take().moveDir == MOVE_NONE; }},
        });
        QCOMPARE(code, 0);
        QCOMPARE(held.moveDir, int16_t(MOVE_RIGHT));
        QCOMPARE(unplugged.moveDir, int16_t(MOVE_NONE));
        QCOMPARE(again.moveDir, int16_t(MOVE_LEFT));
        QCOMPARE(SeenText(), std::string("d39 u39 d37 u37"));
    }

private:
    std::vector<QByteArray> saved_;
};

int RunQtGamepadTests(int argc, char** argv)
{
    QtGamepadTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "qt_gamepad_test.moc"
