// The Options, Best score and About dialogs, shown by the simulator host and
// driven like a user would: clicks on their buttons and the close button.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/app.h"
#include "game/game_state.h"
#include "hosts/virtual/dialogs.h"
#include "hosts/virtual/windows.h"

namespace {

// What the driver does with the next dialog; each test sets it.
struct DriverPlan {
    std::vector<int> clicks;     // items clicked in order
    bool closeAtEnd = false;     // then the close button
    std::vector<int> checksSeen; // check state of the five choices at the start
    int endedAfter = -1;         // index of the click that ended the dialog
};
DriverPlan plan;

constexpr int CHOICE_ITEMS[] = {ITEM_SPEED_SLOW, ITEM_SPEED_NORMAL, ITEM_SPEED_TURBO,
                                ITEM_SOUND_OFF, ITEM_SOUND_ON};

void Drive(HostWindow dialog, int)
{
    plan.checksSeen.clear();
    for (int item : CHOICE_ITEMS)
        plan.checksSeen.push_back(Host_GetCheck(dialog, item));
    const size_t endedBefore = VirtualDialogs_Shown().size();
    for (size_t i = 0; i < plan.clicks.size(); ++i) {
        VirtualDialogs_Click(dialog, plan.clicks[i]);
        if (VirtualDialogs_Shown().size() > endedBefore) {
            plan.endedAfter = static_cast<int>(i);
            return;
        }
    }
    if (plan.closeAtEnd)
        VirtualDialogs_Close(dialog);
}

const KobHandler noRows[1] = {{0, 0, nullptr}};

class DialogsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetGameState();
        Kob_ResetWindows();
        VirtualWindows_Reset();
        VirtualDialogs_Reset();
        plan = DriverPlan{};
        VirtualDialogs_SetDriver(Drive);
        // The owner: a plain window in slot 0, as the main window is.
        ASSERT_EQ(Kob_RegisterWindow(MAIN_RESOURCE_ID, 0, noRows, 0), 0);
        int slot = -1;
        Kob_CreateWindow(MAIN_RESOURCE_ID, "owner", &slot, 2);
        ASSERT_EQ(slot, 0);
        owner = slot;
    }
    void TearDown() override
    {
        VirtualDialogs_SetDriver(nullptr);
        VirtualDialogs_Reset();
        VirtualWindows_Reset();
        Kob_ResetWindows();
    }

    static VirtualDialogShown LastShown()
    {
        const std::vector<VirtualDialogShown> shown = VirtualDialogs_Shown();
        return shown.empty() ? VirtualDialogShown{} : shown.back();
    }
    static std::string ItemText(const VirtualDialogShown& shown, int id)
    {
        for (const VirtualDialogItemState& item : shown.items)
            if (item.id == id)
                return item.text;
        return "<no item>";
    }

    int owner = -1;
};

TEST_F(DialogsTest, OptionsOpensWithTheCurrentChoicesChecked)
{
    for (int16_t speed = 0; speed <= 2; ++speed) {
        for (int16_t sound = 0; sound <= 1; ++sound) {
            game.speed = speed;
            game.soundOn = sound;
            plan.clicks = {ITEM_OK};
            EXPECT_EQ(OpenOptionsDialog(owner), 0);
            const std::vector<int> expected = {speed == 0, speed == 1, speed == 2, sound == 0,
                                               sound == 1};
            EXPECT_EQ(plan.checksSeen, expected) << "speed " << speed << " sound " << sound;
            // OK without a change keeps the choices.
            EXPECT_EQ(game.speed, speed);
            EXPECT_EQ(game.soundOn.load(), sound);
        }
    }
}

TEST_F(DialogsTest, OkAndTheCloseButtonBothStoreTheCheckedChoices)
{
    struct Case {
        const char* what;
        std::vector<int> clicks;
        bool close;
        int16_t speed, sound;
    };
    const Case cases[] = {
        {"Turbo, Sound On, OK", {ITEM_SPEED_TURBO, ITEM_SOUND_ON, ITEM_OK}, false, 2, 1},
        {"Slow, Sound Off, close", {ITEM_SPEED_SLOW, ITEM_SOUND_OFF}, true, 0, 0},
        {"Normal only, close", {ITEM_SPEED_NORMAL}, true, 1, 1},
        {"Turbo then Slow, OK", {ITEM_SPEED_TURBO, ITEM_SPEED_SLOW, ITEM_OK}, false, 0, 1},
        {"Escape's cancel and a group box do nothing before OK",
         {ITEM_SPEED_TURBO, 2, ITEM_SPEED_GROUP, ITEM_OK},
         false,
         2,
         1},
    };
    for (const Case& c : cases) {
        game.speed = 1;
        game.soundOn = 1;
        plan.clicks = c.clicks;
        plan.closeAtEnd = c.close;
        OpenOptionsDialog(owner);
        EXPECT_EQ(game.speed, c.speed) << c.what;
        EXPECT_EQ(game.soundOn.load(), c.sound) << c.what;
        EXPECT_FALSE(LastShown().endedByHost) << c.what;
        EXPECT_EQ(Kob_FindWindow(DLG_OPTIONS), -1) << c.what;
    }
}

TEST_F(DialogsTest, OnlyTheOkItemEndsADialogAmongItsButtons)
{
    const struct {
        int (*open)(int);
        int templateId;
    } dialogs[] = {
        {OpenOptionsDialog, DLG_OPTIONS}, {OpenBestDialog, DLG_BEST}, {OpenAboutDialog, DLG_ABOUT}};
    for (const auto& d : dialogs) {
        game.speed = 1;
        // Escape's cancel (2) and other items first; in Options also a new
        // speed, taken only when OK ends the dialog.
        plan.clicks = {2, ITEM_SPEED_TURBO, ITEM_SPEED_GROUP, ITEM_FIRST_SCORE, ITEM_OK};
        d.open(owner);
        const VirtualDialogShown shown = LastShown();
        EXPECT_EQ(shown.templateId, d.templateId);
        EXPECT_EQ(plan.endedAfter, 4) << d.templateId;
        EXPECT_FALSE(shown.endedByHost) << d.templateId;
        EXPECT_EQ(game.speed, d.templateId == DLG_OPTIONS ? 2 : 1) << d.templateId;
    }
}

TEST_F(DialogsTest, BestScoreShowsZeroPaddedScoresAndLevels)
{
    struct Case {
        int16_t scores[BEST_COUNT];
        int16_t levels[BEST_COUNT];
        const char* scoreTexts[BEST_COUNT];
        const char* levelTexts[BEST_COUNT];
    };
    const Case cases[] = {
        {{1500, 300, 0}, {3, 1, 0}, {"0001500", "0000300", "0000000"}, {"003", "001", "000"}},
        {{32767, 10, 5}, {127, 12, 1}, {"0032767", "0000010", "0000005"}, {"127", "012", "001"}},
    };
    for (const Case& c : cases) {
        for (int i = 0; i < BEST_COUNT; ++i) {
            game.bestScore[i] = c.scores[i];
            game.bestLevel[i] = c.levels[i];
        }
        plan.clicks = {ITEM_OK};
        EXPECT_EQ(OpenBestDialog(owner), 0);
        const VirtualDialogShown shown = LastShown();
        ASSERT_EQ(shown.templateId, DLG_BEST);
        EXPECT_FALSE(shown.endedByHost);
        for (int i = 0; i < BEST_COUNT; ++i) {
            EXPECT_EQ(ItemText(shown, ITEM_FIRST_SCORE + i), c.scoreTexts[i]) << i;
            EXPECT_EQ(ItemText(shown, ITEM_FIRST_LEVEL + i), c.levelTexts[i]) << i;
        }
    }
}

TEST_F(DialogsTest, OpeningAndClosingManyTimesAlwaysWorks)
{
    const struct {
        int (*open)(int);
        int templateId;
    } dialogs[] = {
        {OpenOptionsDialog, DLG_OPTIONS}, {OpenBestDialog, DLG_BEST}, {OpenAboutDialog, DLG_ABOUT}};
    size_t expectedShown = 0;
    for (int round = 0; round < 20; ++round) {
        for (const auto& d : dialogs) {
            plan.clicks.clear();
            plan.closeAtEnd = (round % 2) == 0;
            if (!plan.closeAtEnd)
                plan.clicks = {ITEM_OK};
            EXPECT_EQ(d.open(owner), 0);
            ++expectedShown;
            ASSERT_EQ(VirtualDialogs_Shown().size(), expectedShown) << "round " << round;
            EXPECT_EQ(LastShown().templateId, d.templateId);
            EXPECT_FALSE(LastShown().endedByHost);
            EXPECT_EQ(Kob_FindWindow(d.templateId), -1);
        }
    }
}

// The main window's own menu and close rows, so that a command posted while a
// dialog is up reaches the real openers, as the dialog's modal loop delivers
// it.
const KobHandler menuRows[] = {
    {KOB_EV_MENU, CMD_ABOUT, OnAbout}, {KOB_EV_MENU, CMD_OPTIONS, OnOptions},
    {KOB_EV_MENU, CMD_QUIT, OnQuit},   {KOB_EV_MENU, CMD_BEST_OF, OnBestOf},
    {KOB_EV_CLOSE, 0, OnQuit},
};

// What a driven dialog does, by its template: the commands it posts to the
// main window (once per template, so a second copy of it would post none),
// then the items it clicks.
struct PostingPlan {
    int templateId;
    std::vector<int> posts;
    std::vector<int> clicks;
};
std::vector<PostingPlan> postingPlans;
std::vector<int> postedFrom; // templates whose posts were made
std::vector<int> driven;     // templates in the order their dialogs were driven

void PostThenClick(HostWindow dialog, int templateId)
{
    driven.push_back(templateId);
    for (const PostingPlan& p : postingPlans) {
        if (p.templateId != templateId)
            continue;
        bool posted = false;
        for (int t : postedFrom)
            posted = posted || t == templateId;
        if (!posted) {
            postedFrom.push_back(templateId);
            for (int command : p.posts)
                Host_PostMessage(VirtualWindows_Main(), MSG_COMMAND,
                                 static_cast<uintptr_t>(command), 0);
        }
        for (int item : p.clicks)
            VirtualDialogs_Click(dialog, item);
    }
}

class PostedCommandsTest : public DialogsTest {
protected:
    void SetUp() override
    {
        ResetGameState();
        Kob_ResetWindows();
        VirtualWindows_Reset();
        VirtualDialogs_Reset();
        postingPlans.clear();
        postedFrom.clear();
        driven.clear();
        VirtualDialogs_SetDriver(PostThenClick);
        ASSERT_EQ(
            Kob_RegisterWindow(MAIN_RESOURCE_ID, sizeof menuRows / sizeof menuRows[0], menuRows, 0),
            0);
        int slot = -1;
        Kob_CreateWindow(MAIN_RESOURCE_ID, "owner", &slot, 2);
        ASSERT_EQ(slot, 0);
        owner = slot;
        game.speed = 1;
        game.soundOn = 0;
    }

    // Only the main window keeps a slot once every dialog has ended.
    static void ExpectOnlyTheMainWindowRegistered(const char* what)
    {
        for (int s = 1; s < KOB_WINDOW_COUNT; ++s)
            EXPECT_EQ(kobWindows[s].resourceId, -1) << what << ": slot " << s;
    }
};

// A second command for a dialog that is up (a doubled click, a neighbour's
// message) does nothing: no second dialog on the first one's slot, no slot
// left registered, and the open one still ends through its own table.
TEST_F(PostedCommandsTest, ACommandForAnOpenDialogDoesNothing)
{
    const struct {
        int command;
        int templateId;
        std::vector<int> clicks; // before the close request ends it
    } cases[] = {
        {CMD_OPTIONS, DLG_OPTIONS, {ITEM_SPEED_SLOW, ITEM_SOUND_ON}},
        {CMD_BEST_OF, DLG_BEST, {}},
        {CMD_ABOUT, DLG_ABOUT, {}},
    };
    for (const auto& c : cases) {
        VirtualDialogs_Reset();
        VirtualDialogs_SetDriver(PostThenClick);
        postedFrom.clear();
        driven.clear();
        postingPlans = {{c.templateId, {c.command, c.command}, c.clicks}};
        Kob_FonctionFenetreGeneral(VirtualWindows_Main(), MSG_COMMAND,
                                   static_cast<uintptr_t>(c.command), 0, owner);
        EXPECT_EQ(driven, std::vector<int>{c.templateId}) << c.command;
        const std::vector<VirtualDialogShown> shown = VirtualDialogs_Shown();
        ASSERT_EQ(shown.size(), 1u) << c.command;
        EXPECT_FALSE(shown[0].endedByHost) << c.command;
        ExpectOnlyTheMainWindowRegistered("after a doubled command");
    }
    // Options' close request took the choices the open dialog showed.
    EXPECT_EQ(game.speed, 0);
    EXPECT_EQ(game.soundOn.load(), 1);
}

// Different dialogs may stand inside one another: Best of, then About from a
// command posted while it is up, then Options from About. Each works on its
// own slot and ends through its own table, the innermost first.
TEST_F(PostedCommandsTest, NestedDifferentDialogsEachWorkAndEndCleanly)
{
    game.bestScore[0] = 1500;
    game.bestLevel[0] = 3;
    postingPlans = {
        {DLG_BEST, {CMD_ABOUT}, {}},
        {DLG_ABOUT, {CMD_OPTIONS}, {}},
        {DLG_OPTIONS, {}, {ITEM_SPEED_TURBO, ITEM_SOUND_ON, ITEM_OK}},
    };
    Kob_FonctionFenetreGeneral(VirtualWindows_Main(), MSG_COMMAND, CMD_BEST_OF, 0, owner);
    EXPECT_EQ(driven, (std::vector<int>{DLG_BEST, DLG_ABOUT, DLG_OPTIONS}));
    const std::vector<VirtualDialogShown> shown = VirtualDialogs_Shown();
    ASSERT_EQ(shown.size(), 3u);
    const int endOrder[] = {DLG_OPTIONS, DLG_ABOUT, DLG_BEST};
    for (size_t i = 0; i < shown.size(); ++i) {
        EXPECT_EQ(shown[i].templateId, endOrder[i]) << i;
        EXPECT_FALSE(shown[i].endedByHost) << shown[i].templateId;
    }
    EXPECT_EQ(ItemText(shown[2], ITEM_FIRST_SCORE), "0001500");
    EXPECT_EQ(game.speed, 2);
    EXPECT_EQ(game.soundOn.load(), 1);
    ExpectOnlyTheMainWindowRegistered("after the nested dialogs");

    // And the same three open again, one at a time, as before.
    postingPlans.clear();
    for (int command : {CMD_BEST_OF, CMD_ABOUT, CMD_OPTIONS})
        Kob_FonctionFenetreGeneral(VirtualWindows_Main(), MSG_COMMAND,
                                   static_cast<uintptr_t>(command), 0, owner);
    EXPECT_EQ(VirtualDialogs_Shown().size(), 6u);
    ExpectOnlyTheMainWindowRegistered("after three more");
}

TEST_F(DialogsTest, NoFreeSlotShowsNothing)
{
    for (int i = 1; i < KOB_WINDOW_COUNT; ++i)
        ASSERT_EQ(Kob_RegisterWindow(1000 + i, 0, noRows, 0), 0);
    EXPECT_EQ(OpenAboutDialog(owner), 0);
    EXPECT_EQ(OpenOptionsDialog(owner), 0);
    EXPECT_TRUE(VirtualDialogs_Shown().empty());
}

} // namespace
