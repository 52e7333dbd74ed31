// The simulator host in-process: windows as the layer creates them, script
// events turned into the platform's messages, and modal dialogs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/app.h"
#include "game/game_state.h"
#include "hosts/virtual/dialogs.h"
#include "hosts/virtual/events.h"
#include "hosts/virtual/threads.h"
#include "hosts/virtual/windows.h"
#include "platform/kob_window.h"

namespace {

// What the handlers saw: "event item@ms".
std::vector<std::string> seen;

int Noting(int, KobPoint*)
{
    seen.push_back("noted@" + std::to_string(VirtualScheduler_Now()));
    return 0;
}

// One row per event and item of interest; each handler notes its label.
template <int Label>
int Labelled(int, KobPoint*)
{
    seen.push_back(std::to_string(Label) + "@" + std::to_string(VirtualScheduler_Now()));
    return 0;
}

int Quit(int slot, KobPoint*)
{
    seen.push_back("quit@" + std::to_string(VirtualScheduler_Now()));
    Kob_Quit(slot);
    return 0;
}

int Started(int, KobPoint*)
{
    seen.push_back("start@" + std::to_string(VirtualScheduler_Now()));
    return 0;
}

int PostStart(int slot, KobPoint*)
{
    seen.push_back("create");
    Kob_PostEvent(slot, KOB_EV_START);
    return 0;
}

const KobHandler windowTable[] = {
    {KOB_EV_CREATE, 0, PostStart},
    {KOB_EV_START, 0, Started},
    {KOB_EV_KEYDOWN, KOB_KEY_LEFT, Labelled<1>},
    {KOB_EV_KEYDOWN, KOB_KEY_RIGHT, Labelled<2>},
    {KOB_EV_KEYDOWN, KOB_KEY_UP, Labelled<3>},
    {KOB_EV_KEYDOWN, KOB_KEY_DOWN, Labelled<4>},
    {KOB_EV_KEYDOWN, KEY_CODE_SPACE, Labelled<5>},
    {KOB_EV_KEYDOWN, 0x41, Labelled<6>},
    {KOB_EV_KEYUP, KOB_KEY_LEFT, Labelled<7>},
    {KOB_EV_PAINT, 0, Labelled<8>},
    {KOB_EV_MENU, CMD_NEW, Labelled<9>},
    {KOB_EV_MENU, CMD_QUIT, Quit},
    {KOB_EV_CLOSE, 0, Quit},
};

class SimHostTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        VirtualScheduler_Reset();
        VirtualWindows_Reset();
        VirtualDialogs_Reset();
        Kob_ResetWindows();
        ResetGameState();
        seen.clear();
    }
    void TearDown() override
    {
        VirtualWindows_Reset();
        VirtualDialogs_Reset();
        Kob_ResetWindows();
        VirtualScheduler_Reset();
    }

    // The main window as the start hook makes it.
    int CreateMainWindow()
    {
        EXPECT_EQ(Kob_RegisterWindow(MAIN_RESOURCE_ID, sizeof windowTable / sizeof windowTable[0],
                                     windowTable, 0),
                  0);
        int slot = -1;
        Kob_CreateWindow(MAIN_RESOURCE_ID, "Vorlax 2.0", &slot, 2);
        return slot;
    }

    static VirtualEvent Event(long long ms, VirtualEventKind kind, int first = 0)
    {
        VirtualEvent event;
        event.ms = ms;
        event.kind = kind;
        event.first = first;
        event.line = 1;
        return event;
    }
};

} // namespace

TEST_F(SimHostTest, WindowIsCreatedWithItsCreateEventAndKeepsWhereItWasPut)
{
    const int slot = CreateMainWindow();
    ASSERT_EQ(slot, 0);
    EXPECT_EQ(seen, (std::vector<std::string>{"create"}));
    HostWindow window = VirtualWindows_Main();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(Kob_SlotWindow(slot), window);
    VirtualWindowInfo info;
    ASSERT_TRUE(VirtualWindows_Info(window, &info));
    EXPECT_EQ(info.className, "C00264");
    EXPECT_EQ(info.title, "Vorlax 2.0");
    EXPECT_EQ(info.styleFlags, 2);
    EXPECT_EQ(info.menuId, MAIN_RESOURCE_ID);
    EXPECT_EQ(info.iconId, MAIN_RESOURCE_ID);
    EXPECT_EQ(info.x, 0);
    EXPECT_EQ(info.y, 0);

    Kob_SizeWindow(slot, MAIN_WINDOW_OUTER_WIDTH, MAIN_WINDOW_OUTER_HEIGHT);
    Kob_MoveWindow(slot, 20, 20);
    Kob_BeginPaint(slot);
    Kob_EndPaint(slot);
    ASSERT_TRUE(VirtualWindows_Info(window, &info));
    EXPECT_EQ(info.x, 20);
    EXPECT_EQ(info.y, 20);
    EXPECT_EQ(info.width, MAIN_WINDOW_OUTER_WIDTH);
    EXPECT_EQ(info.height, MAIN_WINDOW_OUTER_HEIGHT);
    EXPECT_EQ(info.paints, 1);
}

// Posted messages come first, then each script event at its time as the
// message a real window would get.
TEST_F(SimHostTest, MessageLoopDeliversPostedMessagesThenScriptEventsAsPlatformMessages)
{
    CreateMainWindow();
    VirtualEvents_SetScript({Event(0, VIRTUAL_EVENT_KEYDOWN, KEY_CODE_LEFT),
                             Event(5, VIRTUAL_EVENT_KEYDOWN, KEY_CODE_RIGHT),
                             Event(5, VIRTUAL_EVENT_KEYDOWN, KEY_CODE_UP),
                             Event(7, VIRTUAL_EVENT_KEYDOWN, KEY_CODE_DOWN),
                             Event(7, VIRTUAL_EVENT_KEYDOWN, KEY_CODE_SPACE),
                             Event(8, VIRTUAL_EVENT_KEYDOWN, 0x41),
                             Event(9, VIRTUAL_EVENT_KEYUP, KEY_CODE_LEFT),
                             Event(10, VIRTUAL_EVENT_PAINT), Event(11, VIRTUAL_EVENT_MENU, CMD_NEW),
                             Event(12, VIRTUAL_EVENT_CLOSE), Event(13, VIRTUAL_EVENT_PAINT)},
                            -1);
    EXPECT_EQ(Host_MessageLoop(), 0);
    EXPECT_EQ(seen, (std::vector<std::string>{"create", "start@0", "1@0", "2@5", "3@5", "4@7",
                                              "5@7", "6@8", "7@9", "8@10", "9@11", "quit@12"}));
    EXPECT_EQ(VirtualScheduler_Now(), 12);
}

TEST_F(SimHostTest, EndTimeEndsTheLoopAfterItsOwnMsEvents)
{
    CreateMainWindow();
    VirtualEvents_SetScript({Event(30, VIRTUAL_EVENT_PAINT), Event(40, VIRTUAL_EVENT_PAINT)}, 30);
    EXPECT_EQ(Host_MessageLoop(), 0);
    EXPECT_EQ(seen, (std::vector<std::string>{"create", "start@0", "8@30"}));
    EXPECT_EQ(VirtualScheduler_Now(), 30);

    // With no script and no end the loop ends once nothing is posted.
    seen.clear();
    VirtualEvents_SetScript({}, -1);
    EXPECT_EQ(Host_MessageLoop(), 0);
    EXPECT_TRUE(seen.empty());
}

// The Options dialog of the application, driven as the script's `options`
// event drives it: the radio groups stay exclusive and OK takes them.
TEST_F(SimHostTest, OptionsActionChecksOneButtonPerGroupAndClicksOk)
{
    CreateMainWindow();
    game.speed = 1;
    game.soundOn = 0;
    VirtualDialogs_SetNextAction(VIRTUAL_DIALOG_OPTIONS, 2, 1);
    OpenOptionsDialog(0);
    EXPECT_EQ(game.speed, 2);
    EXPECT_EQ(game.soundOn.load(), 1);
    EXPECT_EQ(Kob_FindWindow(DLG_OPTIONS), -1) << "the dialog's slot was not freed";

    const std::vector<VirtualDialogShown> shown = VirtualDialogs_Shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].templateId, DLG_OPTIONS);
    EXPECT_FALSE(shown[0].endedByHost);
    std::vector<int> checked;
    for (const VirtualDialogItemState& item : shown[0].items) {
        if (item.check != 0)
            checked.push_back(item.id);
    }
    EXPECT_EQ(checked, (std::vector<int>{ITEM_SPEED_TURBO, ITEM_SOUND_ON}));

    // Without an action a dialog gets its close request, which Options
    // answers by taking its checks.
    game.speed = 0;
    OpenOptionsDialog(0);
    EXPECT_EQ(game.speed, 0);
    ASSERT_EQ(VirtualDialogs_Shown().size(), 2u);
}

const int EMPTY_DIALOG = DLG_ABOUT;
const KobHandler deafTable[] = {{KOB_EV_MENU, 0, Noting}};

// A dialog whose procedure never ends it would hold the window thread for
// good: the host ends it, says so, and the slot is freed as usual.
TEST_F(SimHostTest, DialogNobodyEndsIsEndedByTheHostAndRecordedSo)
{
    CreateMainWindow();
    ASSERT_EQ(Kob_RegisterWindow(EMPTY_DIALOG, 1, deafTable, 0), 0);
    EXPECT_EQ(Kob_ShowDialog(0, EMPTY_DIALOG), 0);
    const std::vector<VirtualDialogShown> shown = VirtualDialogs_Shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(shown[0].endedByHost);
    EXPECT_EQ(Kob_FindWindow(EMPTY_DIALOG), -1);
}

HostWindow driven = nullptr;
void KeepDialog(HostWindow dialog, int)
{
    driven = dialog;
    char text[16];
    // Cut to the buffer, always terminated.
    EXPECT_EQ(Host_GetItemText(dialog, ITEM_SOUND_OFF, text, 4), 3);
    EXPECT_STREQ(text, "Sou");
    EXPECT_EQ(Host_GetItemText(dialog, 999, text, sizeof text), 0);
    EXPECT_STREQ(text, "");
    Host_SetItemText(dialog, ITEM_OK, "Fine");
    EXPECT_EQ(Host_GetItemText(dialog, ITEM_OK, text, sizeof text), 4);
    // Checking one radio button unchecks the others of its group only.
    Host_SetCheck(dialog, ITEM_SPEED_SLOW, 1);
    Host_SetCheck(dialog, ITEM_SOUND_OFF, 1);
    VirtualDialogs_Click(dialog, ITEM_SPEED_NORMAL);
    EXPECT_EQ(Host_GetCheck(dialog, ITEM_SPEED_SLOW), 0);
    EXPECT_EQ(Host_GetCheck(dialog, ITEM_SPEED_NORMAL), 1);
    EXPECT_EQ(Host_GetCheck(dialog, ITEM_SOUND_OFF), 1);
    VirtualDialogs_Click(dialog, ITEM_OK);
}

TEST_F(SimHostTest, DialogItemsKeepTextsAndExclusiveRadioGroups)
{
    CreateMainWindow();
    VirtualDialogs_SetDriver(KeepDialog);
    OpenOptionsDialog(0);
    VirtualDialogs_SetDriver(nullptr);
    EXPECT_EQ(game.speed, 1);
    EXPECT_EQ(game.soundOn.load(), 0);
    const std::vector<VirtualDialogShown> shown = VirtualDialogs_Shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].items[0].id, ITEM_OK);
    EXPECT_EQ(shown[0].items[0].text, "Fine");
    // The dialog is gone: its items no longer answer.
    EXPECT_EQ(Host_GetCheck(driven, ITEM_SPEED_NORMAL), 0);
}
