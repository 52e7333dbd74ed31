// The whole program in-process on the virtual-time host, holding against
// what comes from outside: messages a neighbour posts (a second start, a
// create or destroy), the main window closed while a dialog is up, and the
// end of the session.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/pause.h"
#include "game/game.h"
#include "game/game_lock.h"
#include "game/game_state.h"
#include "hosts/virtual/dialogs.h"
#include "hosts/virtual/events.h"
#include "hosts/virtual/records.h"
#include "hosts/virtual/settings.h"
#include "hosts/virtual/threads.h"
#include "hosts/virtual/windows.h"
#include "platform/kob_surface.h"
#include "platform/kob_thread.h"
#include "platform/kob_window.h"
#include "tests/listening.h"

namespace {

using namespace std::string_literals;
using Step = std::function<void()>;
// What the test does at a time of the run, after the script's no-op event
// there (a key release no row takes) has been handled.
std::map<long long, Step> steps;

void RunStep(const VirtualEvent& event)
{
    const auto step = steps.find(event.ms);
    if (step != steps.end())
        step->second();
}

// Counted on the tick thread, read on the window thread.
std::atomic<long long> passes{0};
void CountPass()
{
    ++passes;
}

// The speed as a dialog sets it, under the game lock (the tick reads it).
void SetSpeed(int16_t speed)
{
    GameLock lock(GameMutex());
    game.speed = speed;
}

// What a driven dialog does once it is up; reset by each test.
Step dialogAction;
HostWindow drivenDialog = nullptr;
void DriveDialog(HostWindow dialog, int)
{
    drivenDialog = dialog;
    if (dialogAction)
        dialogAction();
}

class OutsideInputTest : public ::testing::Test {
protected:
    std::unique_ptr<Listening> counting;

    void SetUp() override
    {
        VirtualSettings_Reset();
        VirtualScheduler_Reset();
        VirtualWindows_Reset();
        VirtualDialogs_Reset();
        VirtualResetMessageBoxes();
        ResetGameState();
        steps.clear();
        dialogAction = nullptr;
        drivenDialog = nullptr;
        passes = 0;
        counting = std::make_unique<Listening>(AfterEachPass(CountPass));
        virtualEventObserver = RunStep;
    }
    void TearDown() override
    {
        virtualEventObserver = nullptr;
        counting.reset();
        VirtualDialogs_SetDriver(nullptr);
        // The tick thread outlives the program's end, as on a real machine.
        Kob_StopAllThreads();
        VirtualEvents_Reset();
        VirtualDialogs_Reset();
        VirtualResetMessageBoxes();
        ResetGameState();
    }

    // Runs the program until `untilMs`, with a no-op event at each step's time.
    static int Run(long long untilMs)
    {
        std::vector<VirtualEvent> script;
        for (const auto& [ms, step] : steps) {
            VirtualEvent event;
            event.ms = ms;
            event.kind = VIRTUAL_EVENT_KEYUP;
            event.first = 0;
            event.text = "keyup 0";
            event.line = 1;
            script.push_back(event);
        }
        VirtualEvents_SetScript(script, untilMs);
        return Kob_RunProgram(nullptr);
    }

    static int SurfacesInUse()
    {
        int inUse = 0;
        for (int16_t s = 0; s < KOB_SURFACE_COUNT; ++s)
            inUse += Kob_SurfaceInUse(s) ? 1 : 0;
        return inUse;
    }

    static void Post(unsigned message, uintptr_t first = 0)
    {
        Host_PostMessage(VirtualWindows_Main(), message, first, 0);
    }

    // What a run looks like once the start has set it up: the game's three
    // surfaces, the tone and tick threads, the main window in its slot.
    struct Shape {
        int threads = -1;
        int surfaces = -1;
        int16_t screen = -1, shield = -1, sheet = -1;
        bool mainWindowKept = false;
    };
    static Shape ShapeNow()
    {
        Shape shape;
        shape.threads = VirtualScheduler_ThreadCount();
        shape.surfaces = SurfacesInUse();
        shape.screen = game.screenSurface;
        shape.shield = game.shieldSurface;
        shape.sheet = game.sheetSurface;
        shape.mainWindowKept = Kob_FindWindow(MAIN_RESOURCE_ID) == game.mainWindow &&
                               kobWindows[game.mainWindow].handlers == mainWindowTable &&
                               Kob_SlotWindow(game.mainWindow) == VirtualWindows_Main();
        return shape;
    }
    static void ExpectSameShape(const Shape& before, const Shape& after, const std::string& what)
    {
        EXPECT_EQ(after.threads, before.threads) << what << ": threads";
        EXPECT_EQ(after.surfaces, before.surfaces) << what << ": surfaces in use";
        EXPECT_EQ(after.screen, before.screen) << what;
        EXPECT_EQ(after.shield, before.shield) << what;
        EXPECT_EQ(after.sheet, before.sheet) << what;
        EXPECT_TRUE(after.mainWindowKept) << what << ": the main window's slot";
    }

    static std::string Stored(const char* name)
    {
        std::string bytes;
        return VirtualSettings_Get(SETTINGS_KEY_PATH, name, &bytes) ? bytes : "<none>";
    }
};

// A second (third, sixth) start message changes nothing: no thread added, no
// surface made, the game's surfaces kept, one tick a period.
TEST_F(OutsideInputTest, TheStartMessageStartsTheGameOnce)
{
    for (int extra : {1, 2, 5}) {
        SetUp();
        Shape started;
        long long passesAtPost = 0;
        steps[100] = [&] {
            started = ShapeNow();
            passesAtPost = passes;
            for (int i = 0; i < extra; ++i)
                Post(KOB_EV_START);
        };
        Shape after;
        long long passesAtEnd = 0;
        steps[300] = [&] {
            after = ShapeNow();
            passesAtEnd = passes;
        };
        ASSERT_EQ(Run(300), 0);
        const std::string what = std::to_string(extra) + " extra start(s)";
        EXPECT_EQ(started.threads, 2) << what;
        EXPECT_EQ(started.surfaces, 3) << what;
        ExpectSameShape(started, after, what);
        // 200 ms at the Normal speed's 20 ms: ten passes of one tick thread.
        EXPECT_EQ(passesAtEnd - passesAtPost, 10) << what;
        TearDown();
    }
}

// A create or destroy message that was posted comes from someone else: it is
// dropped, whether posted by its platform number, by the layer's event number
// or through the layer; the game goes on in its window.
TEST_F(OutsideInputTest, PostedCreateAndDestroyAreDropped)
{
    const struct {
        const char* what;
        std::function<void()> post;
    } cases[] = {
        {"posted destroy", [] { Post(MSG_DESTROY); }},
        {"posted create", [] { Post(MSG_CREATE); }},
        {"destroy event's number", [] { Post(static_cast<unsigned>(KOB_EV_DESTROY)); }},
        {"create event's number", [] { Post(static_cast<unsigned>(KOB_EV_CREATE)); }},
        {"destroy through the layer", [] { Kob_PostEvent(game.mainWindow, KOB_EV_DESTROY); }},
        {"create through the layer", [] { Kob_PostEvent(game.mainWindow, KOB_EV_CREATE); }},
    };
    for (const auto& c : cases) {
        SetUp();
        Shape started;
        long long passesAtPost = 0;
        steps[100] = [&] {
            started = ShapeNow();
            passesAtPost = passes;
            c.post();
        };
        Shape after;
        long long passesAtEnd = 0;
        steps[300] = [&] {
            after = ShapeNow();
            passesAtEnd = passes;
        };
        ASSERT_EQ(Run(300), 0) << c.what;
        ExpectSameShape(started, after, c.what);
        EXPECT_EQ(passesAtEnd - passesAtPost, 10) << c.what << ": the tick went on";
        TearDown();
    }
}

// Closing the main window (or its Quit command) while a dialog is up takes
// the dialog's close request first, so Options keeps the choices it shows,
// then quits; the choices are what the exit hook saves.
TEST_F(OutsideInputTest, QuitWhileADialogIsUpTakesItsCloseRequestFirst)
{
    const struct {
        const char* what;
        int command;
        unsigned quitMessage;
        uintptr_t quitFirst;
    } cases[] = {
        {"Options, then the main window closed", CMD_OPTIONS, MSG_CLOSE, 0},
        {"Options, then Quit", CMD_OPTIONS, MSG_COMMAND, CMD_QUIT},
        {"Best of, then the main window closed", CMD_BEST_OF, MSG_CLOSE, 0},
        {"About, then Quit", CMD_ABOUT, MSG_COMMAND, CMD_QUIT},
    };
    for (const auto& c : cases) {
        SetUp();
        VirtualDialogs_SetDriver(DriveDialog);
        dialogAction = [&] {
            VirtualDialogs_Click(drivenDialog, ITEM_SPEED_SLOW);
            VirtualDialogs_Click(drivenDialog, ITEM_SOUND_ON);
            Post(c.quitMessage, c.quitFirst);
        };
        steps[100] = [&] {
            Kob_FonctionFenetreGeneral(VirtualWindows_Main(), MSG_COMMAND,
                                       static_cast<uintptr_t>(c.command), 0, game.mainWindow);
        };
        steps[200] = [] { ADD_FAILURE() << "the quit did not end the run"; };
        ASSERT_EQ(Run(300), 0) << c.what;
        const std::vector<VirtualDialogShown> shown = VirtualDialogs_Shown();
        ASSERT_EQ(shown.size(), 1u) << c.what;
        EXPECT_FALSE(shown[0].endedByHost) << c.what << ": ended by the loop, not its table";
        const bool options = c.command == CMD_OPTIONS;
        EXPECT_EQ(Stored(SETTING_SPEED), options ? "0\0"s : "1\0"s) << c.what;
        EXPECT_EQ(Stored(SETTING_SOUND), options ? "1\0"s : "0\0"s) << c.what;
        EXPECT_EQ(VirtualSettings_Writes().size(), 8u) << c.what;
        TearDown();
    }
}

// The end of the session runs the exit hook once, then: the values as they
// stand are saved, and neither a second end nor the loop's end saves again.
TEST_F(OutsideInputTest, TheEndOfTheSessionSavesOnce)
{
    size_t writesAtEnd = 0;
    steps[100] = [] {
        Kob_FonctionFenetreGeneral(VirtualWindows_Main(), MSG_COMMAND, CMD_OPTIONS, 0,
                                   game.mainWindow);
    };
    VirtualDialogs_SetNextAction(VIRTUAL_DIALOG_CLOSE, 0, 0);
    steps[200] = [&] {
        SetSpeed(2);
        Kob_EndSession();
        writesAtEnd = VirtualSettings_Writes().size();
        SetSpeed(0);
        Kob_EndSession();
    };
    ASSERT_EQ(Run(400), 0);
    EXPECT_EQ(writesAtEnd, 8u);
    EXPECT_EQ(VirtualSettings_Writes().size(), 8u) << "saved again after the end of the session";
    EXPECT_EQ(Stored(SETTING_SPEED), "2\0"s);
    EXPECT_EQ(Stored(SETTING_BEST_SCORES[0]), "      0\0"s);
}

// The session ends while Options is up (the platform's message reaches the
// main window through the dialog's loop): its choices are taken before the
// exit hook saves them.
TEST_F(OutsideInputTest, TheEndOfTheSessionTakesAnOpenOptionsDialogsChoicesFirst)
{
    VirtualDialogs_SetDriver(DriveDialog);
    dialogAction = [] {
        VirtualDialogs_Click(drivenDialog, ITEM_SPEED_TURBO);
        VirtualDialogs_Click(drivenDialog, ITEM_SOUND_ON);
        Kob_EndSession();
    };
    steps[100] = [] {
        Kob_FonctionFenetreGeneral(VirtualWindows_Main(), MSG_COMMAND, CMD_OPTIONS, 0,
                                   game.mainWindow);
    };
    ASSERT_EQ(Run(300), 0);
    EXPECT_EQ(Stored(SETTING_SPEED), "2\0"s);
    EXPECT_EQ(Stored(SETTING_SOUND), "1\0"s);
    EXPECT_EQ(VirtualSettings_Writes().size(), 8u);
    const std::vector<VirtualDialogShown> shown = VirtualDialogs_Shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_FALSE(shown[0].endedByHost);
}

} // namespace

// The banner the host is asked to show follows the game: none while it plays,
// the pause's while paused (by a key or a lost keyboard), the wait's while a
// new game waits for a direction key, none again once play starts.
TEST_F(OutsideInputTest, TheBannerSaysPausedOrWaitingAndNothingWhilePlaying)
{
    const char* const expected[] = {
        "", PAUSED_BANNER, "", WAITING_BANNER, PAUSED_BANNER, WAITING_BANNER, ""};
    const struct {
        unsigned message;
        uintptr_t first;
    } inputs[] = {
        {MSG_KEYDOWN, KEY_CODE_P}, {MSG_KEYDOWN, KEY_CODE_PAUSE}, {MSG_COMMAND, CMD_NEW},
        {MSG_KILLFOCUS, 0},        {MSG_KEYDOWN, KEY_CODE_P},     {MSG_KEYDOWN, KEY_CODE_RIGHT},
    };
    std::vector<std::string> shown;
    for (size_t i = 0; i <= std::size(inputs); ++i) {
        steps[100 * static_cast<long long>(i + 1)] = [&shown, &inputs, i] {
            VirtualWindowInfo info;
            ASSERT_TRUE(VirtualWindows_Info(VirtualWindows_Main(), &info));
            shown.push_back(info.banner);
            if (i < std::size(inputs))
                Post(inputs[i].message, inputs[i].first);
        };
    }
    ASSERT_EQ(Run(100 * static_cast<long long>(std::size(inputs) + 1)), 0);
    EXPECT_EQ(shown, std::vector<std::string>(std::begin(expected), std::end(expected)));
}
