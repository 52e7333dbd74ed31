// The window table and the general window and dialog procedures, driven with
// the platform's messages and tables of recording handlers.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "game/game_state.h"
#include "hosts/virtual/dialogs.h"
#include "hosts/virtual/records.h"
#include "hosts/virtual/settings.h"
#include "hosts/virtual/windows.h"
#include "platform/kob_window.h"
#include "resources/ids.h"

namespace {

// Drives the window table and its two dispatchers with fabricated messages and checks which
// handler row ran. Each table row points to a numbered recorder that appends to one shared log, so
// a test registers a table, sends a message and reads the handler number, slot and point back from
// the log. The dispatch tests use made-up window handles. The later ones create windows and show
// dialogs on the virtual host, where a driver function acts while a dialog is up. Slot numbers and
// the log are global state, so the fixtures reset them around each test.
struct Call {
    int handler;
    int slot;
    bool hasPoint;
    KobPoint point;
    int32_t resourceIdSeen; // the slot's resource id while the handler ran
    HostWindow windowSeen;
};

// Shared log in order of dispatch. Tests clear it before the message under study, since setup
// calls such as window creation also add entries.
std::vector<Call> calls;

// Each N makes a separate function, so a row in a table is recognised in the log by its number
// alone.
template <int N>
int Record(int slot, KobPoint* point)
{
    // The slot's state is copied while the handler runs, because the dispatcher may change the
    // slot around the call. The destroy and create tests depend on these snapshots to prove the
    // order of steps.
    Call call{
        N, slot, point != nullptr, {0, 0}, kobWindows[slot].resourceId, kobWindows[slot].window};
    // The point is copied by value so that the log does not depend on how long the dispatcher's
    // point lives. Without a point it stays 0, 0 and hasPoint is false.
    if (point != nullptr)
        call.point = *point;
    calls.push_back(call);
    return 0;
}

// Turns a plain number into a handle. No window stands behind it, so it suits tests where the
// layer merely stores, passes on or compares the handle.
HostWindow FakeWindow(uintptr_t n)
{
    return reinterpret_cast<HostWindow>(n);
}

// Packs two 16-bit values as the platform packs a message argument. Halves(1, 300) gives 0x1012C:
// 1 in the high half and 300 (0x12C) in the low half. The masks keep an oversized value out of the
// other half.
uintptr_t Halves(unsigned high, unsigned low)
{
    return (static_cast<uintptr_t>(high & 0xFFFF) << 16) | (low & 0xFFFF);
}

// Handler numbers start at 0, so -1 cannot be mistaken for one.
constexpr int NONE = -1;
constexpr int TABLE_ID = MAIN_RESOURCE_ID;

// Rows chosen so that a wrong mapping or a wrong match runs a different row.
const KobHandler windowRows[] = {
    {KOB_EV_CREATE, 0, Record<0>},
    {KOB_EV_MENU, CMD_NEW, Record<1>},
    {KOB_EV_MENU, CMD_NEW, Record<2>}, // same event and item: never reached
    {KOB_EV_MENU, CMD_QUIT, Record<3>},
    {KOB_EV_CLICKED, CMD_NEW, Record<4>},
    {KOB_EV_KEYDOWN, KEY_CODE_LEFT, Record<5>}, // the untranslated left arrow
    {KOB_EV_KEYDOWN, KOB_KEY_LEFT, Record<6>},
    {KOB_EV_KEYUP, KOB_KEY_LEFT, Record<7>},
    {KOB_EV_KEYDOWN, KOB_KEY_RIGHT, Record<8>},
    {KOB_EV_KEYDOWN, KOB_KEY_UP, Record<9>},
    {KOB_EV_KEYDOWN, KOB_KEY_DOWN, Record<10>},
    {KOB_EV_KEYDOWN, KEY_CODE_SPACE, Record<11>},
    {KOB_EV_KEYDOWN, 0x41, Record<12>},
    {0x400, 0, Record<13>},
    {0x401, 99, Record<14>}, // application events ignore the row's item
    {KOB_EV_PAINT, 0, Record<15>},
    {KOB_EV_CLOSE, 0, Record<16>},
    {KOB_EV_TIMER, 0, Record<17>},
    {KOB_EV_LBUTTONDOWN, 0, Record<18>},
    {KOB_EV_RBUTTONDOWN, 0, Record<19>},
    {KOB_EV_MENU, 300, Record<20>},
    {KOB_EV_MENU, -1, Record<21>},
    {0x20, 0, Record<22>}, // a platform message the layer does not map
    {KOB_EV_DESTROY, 0, Record<23>},
    {0x600, 0, Record<24>}, // the platform's own 0x600 is an application message
    {KOB_EV_KEYUP, 0x1000, Record<25>},
};
// Derived from the array, so the registered count follows when a row is added. A count that is too
// small would hide the last rows from the search.
constexpr int16_t windowRowCount = sizeof windowRows / sizeof windowRows[0];

// Empties the window table before and after each test. The tests rely on this when they expect the
// first registration to take slot 0.
class WindowTableTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        calls.clear();
        Kob_ResetWindows();
    }
    void TearDown() override { Kob_ResetWindows(); }
};

using WindowProcedureTest = WindowTableTest;

// One message and the row it should reach, used for both windows and dialogs. For MSG_COMMAND,
// first carries the item in its low half and the notification in its high half, and second is the
// control, or 0 when there is none.
struct WindowCase {
    const char* what;
    unsigned message;
    uintptr_t first;
    intptr_t second;
    int expected; // handler number, or NONE
};

TEST_F(WindowProcedureTest, EachMessageRunsOnlyItsFirstMatchingRow)
{
    // The three values of a command decide the event together. CMD_NEW without a control is a menu
    // event (row 1), with control 0x5000 and notification 0 it is a click (row 4), and
    // notification 1 makes it a menu event even with a control. The last row spells its key as
    // 0x1000, so the release of the up arrow reaching row 25 also pins the translated code of that
    // key.
    const WindowCase cases[] = {
        {"menu New", MSG_COMMAND, CMD_NEW, 0, 1},
        {"menu Quit", MSG_COMMAND, CMD_QUIT, 0, 3},
        {"menu Options has no row", MSG_COMMAND, CMD_OPTIONS, 0, NONE},
        {"accelerator (notification 1, no control)", MSG_COMMAND, Halves(1, CMD_NEW), 0, 1},
        {"control of New's number clicked", MSG_COMMAND, CMD_NEW, 0x5000, 4},
        {"control notification other than 0 is a menu event", MSG_COMMAND, Halves(1, 300), 0x5000,
         20},
        {"identifier 0xFFFF is item -1", MSG_COMMAND, 0xFFFF, 0, 21},
        {"left arrow down", MSG_KEYDOWN, KEY_CODE_LEFT, 0, 6},
        {"left arrow up", MSG_KEYUP, KEY_CODE_LEFT, 0, 7},
        {"right arrow down", MSG_KEYDOWN, KEY_CODE_RIGHT, 0, 8},
        {"up arrow down", MSG_KEYDOWN, KEY_CODE_UP, 0, 9},
        {"down arrow down", MSG_KEYDOWN, KEY_CODE_DOWN, 0, 10},
        {"up arrow up", MSG_KEYUP, KEY_CODE_UP, 0, 25},
        {"space", MSG_KEYDOWN, KEY_CODE_SPACE, 0, 11},
        {"letter A", MSG_KEYDOWN, 0x41, 0, 12},
        {"right arrow up has no row", MSG_KEYUP, KEY_CODE_RIGHT, 0, NONE},
        {"application event 0x400", 0x400, 0, 0, 13},
        {"application event 0x401 with arguments", 0x401, 1234, 5678, 14},
        {"application event 0x600", 0x600, 0, 0, 24},
        {"application event without a row", 0x402, 0, 0, NONE},
        {"paint", MSG_PAINT, 0, 0, 15},
        {"close", MSG_CLOSE, 0, 0, 16},
        {"timer", MSG_TIMER, 7, 0, 17},
        {"unmapped platform message", 0x20, 0, 0, NONE},
        {"initialisation is not a window message", MSG_INITDIALOG, 0, 0, NONE},
        // Only the window system's own create and destroy messages create and
        // destroy; the layer's event numbers as messages come from elsewhere.
        {"the create event's number as a message", KOB_EV_CREATE, 0, 0, NONE},
        {"the destroy event's number as a message", KOB_EV_DESTROY, 0, 0, NONE},
    };
    // The first registration in an empty table takes slot 0, so the slot can be fixed beforehand.
    const int slot = 0;
    ASSERT_EQ(Kob_RegisterWindow(TABLE_ID, windowRowCount, windowRows, 0), 0);
    // No MSG_CREATE is sent first, so the slot has recorded no window. The window procedure
    // dispatches by the slot it is given, unlike the dialog procedure, which requires the slot's
    // own dialog.
    for (const WindowCase& c : cases) {
        calls.clear();
        EXPECT_EQ(Kob_FonctionFenetreGeneral(FakeWindow(0x100), c.message, c.first, c.second, slot),
                  0)
            << c.what;
        // The failure text reads calls[0], which is sound because the streamed part is evaluated
        // only when the check fails, and then the log is not empty.
        if (c.expected == NONE) {
            EXPECT_TRUE(calls.empty()) << c.what << ": ran " << calls[0].handler;
            continue;
        }
        // An ASSERT rather than an EXPECT: it leaves the test before calls[0] is read from an
        // empty log.
        ASSERT_EQ(calls.size(), 1u) << c.what;
        EXPECT_EQ(calls[0].handler, c.expected) << c.what;
        EXPECT_EQ(calls[0].slot, slot) << c.what;
        EXPECT_FALSE(calls[0].hasPoint) << c.what;
    }
}

// A window that loses the keyboard gets a key-up for every key still held
// before it hears of the loss, in key order, once each: a key let go
// elsewhere never stays down in the game. A menu taking the keyboard counts.
TEST_F(WindowProcedureTest, LosingTheKeyboardReleasesEveryHeldKeyFirst)
{
    // There is no key-down row, so presses log nothing and the expected lists hold just releases
    // and the focus event.
    static const KobHandler rows[] = {
        {KOB_EV_KEYUP, KOB_KEY_LEFT, Record<1>},   {KOB_EV_KEYUP, KOB_KEY_RIGHT, Record<2>},
        {KOB_EV_KEYUP, KEY_CODE_SPACE, Record<3>}, {KOB_EV_KEYUP, 0x41, Record<4>},
        {KOB_EV_FOCUSLOST, 0, Record<5>},
    };
    // ran is the complete list of handlers for one message, in order, so an extra, missing or
    // misplaced release fails the comparison.
    struct Step {
        unsigned message;
        uintptr_t key;
        std::vector<int> ran;
    };
    // When the focus goes, right, left and space are held, A having been released already. They
    // come back as space, left, right (3, 1, 2), by key code and not in the order pressed, and
    // then the loss itself (5). The second loss gives just 5 because the first one emptied the set
    // of held keys. Left is then pressed again, so the menu loop gives 1, 5.
    const Step steps[] = {
        {MSG_KEYDOWN, KEY_CODE_RIGHT, {}},
        {MSG_KEYDOWN, KEY_CODE_RIGHT, {}}, // auto-repeat: still one key
        {MSG_KEYDOWN, 0x41, {}},
        {MSG_KEYDOWN, KEY_CODE_LEFT, {}},
        {MSG_KEYUP, 0x41, {4}},
        {MSG_KEYDOWN, KEY_CODE_SPACE, {}},
        {MSG_KEYDOWN, 0x1234, {}}, // no such key: nothing to let go
        {MSG_KILLFOCUS, 0, {3, 1, 2, 5}},
        {MSG_KILLFOCUS, 0, {5}},
        {MSG_KEYDOWN, KEY_CODE_LEFT, {}},
        {MSG_ENTERMENULOOP, 0, {1, 5}},
    };
    ASSERT_EQ(Kob_RegisterWindow(TABLE_ID, sizeof rows / sizeof rows[0], rows, 0), 0);
    // A window made anew holds no key from an earlier one in its slot.
    Kob_FonctionFenetreGeneral(FakeWindow(0x100), MSG_KEYDOWN, KEY_CODE_RIGHT, 0, 0);
    Kob_FonctionFenetreGeneral(FakeWindow(0x100), MSG_CREATE, 0, 0, 0);
    for (const Step& step : steps) {
        calls.clear();
        Kob_FonctionFenetreGeneral(FakeWindow(0x100), step.message, step.key, 0, 0);
        std::vector<int> ran;
        for (const Call& call : calls)
            ran.push_back(call.handler);
        EXPECT_EQ(ran, step.ran) << "message 0x" << std::hex << step.message << " key 0x"
                                 << step.key;
    }
}

// The second argument holds y in the high half and x in the low half, so the point 12, 345 travels
// as 0x0159000C.
TEST_F(WindowProcedureTest, MouseButtonsPassThePointFromTheSecondArgument)
{
    // The inputs are raw unsigned halves and the expected values are signed 16-bit numbers, so
    // 0xFFFF must arrive as -1 and 0xFFFE as -2. Reading the halves as unsigned would give 65535
    // and 65534.
    struct MouseCase {
        unsigned message;
        unsigned x, y;
        int expected;
        int16_t expectedX, expectedY;
    };
    const MouseCase cases[] = {
        {MSG_LBUTTONDOWN, 12, 345, 18, 12, 345},
        {MSG_RBUTTONDOWN, 479, 0, 19, 479, 0},
        {MSG_LBUTTONDOWN, 0xFFFF, 0xFFFE, 18, -1, -2}, // left of and above the client area
    };
    // Slots 0 and 1 taken: the handler must get the table's own slot.
    ASSERT_EQ(Kob_RegisterWindow(1, 0, nullptr, 0), 0);
    ASSERT_EQ(Kob_RegisterWindow(2, 0, nullptr, 0), 0);
    ASSERT_EQ(Kob_RegisterWindow(TABLE_ID, windowRowCount, windowRows, 0), 0);
    for (const MouseCase& c : cases) {
        calls.clear();
        Kob_FonctionFenetreGeneral(FakeWindow(0x100), c.message, 0,
                                   static_cast<intptr_t>(Halves(c.y, c.x)), 2);
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].handler, c.expected);
        EXPECT_EQ(calls[0].slot, 2);
        // Checked before the coordinates because a record without a point holds 0, 0, which would
        // satisfy the y of the right-button case.
        ASSERT_TRUE(calls[0].hasPoint);
        EXPECT_EQ(calls[0].point.x, c.expectedX);
        EXPECT_EQ(calls[0].point.y, c.expectedY);
    }
}

// windowSeen was taken inside the handler, so it shows that the handle was stored before the
// dispatch. Looking at the slot afterwards could not tell the two orders apart.
TEST_F(WindowProcedureTest, CreateRecordsTheWindowBeforeItsHandlerRuns)
{
    ASSERT_EQ(Kob_RegisterWindow(TABLE_ID, windowRowCount, windowRows, 0), 0);
    Kob_FonctionFenetreGeneral(FakeWindow(0x4321), MSG_CREATE, 0, 0, 0);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].handler, 0);
    EXPECT_EQ(calls[0].windowSeen, FakeWindow(0x4321));
    EXPECT_EQ(Kob_SlotWindow(0), FakeWindow(0x4321));
}

// The handler saw resource id -1, so the slot was already marked free when row 23 ran, yet the row
// was still found. A destroy handler therefore cannot rely on finding its own window by number.
TEST_F(WindowProcedureTest, DestroyFreesTheSlotButStillDispatchesThroughItsTable)
{
    ASSERT_EQ(Kob_RegisterWindow(TABLE_ID, windowRowCount, windowRows, 0), 0);
    Kob_FonctionFenetreGeneral(FakeWindow(0x100), MSG_DESTROY, 0, 0, 0);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].handler, 23);
    EXPECT_EQ(calls[0].resourceIdSeen, -1);
    EXPECT_EQ(Kob_FindWindow(TABLE_ID), -1);
    // The freed slot is the next one taken.
    EXPECT_EQ(Kob_RegisterWindow(77, 0, nullptr, 0), 0);
    EXPECT_EQ(Kob_FindWindow(77), 0);
}

// The Windows host's shared entry point finds its slot this way: only a slot
// in use whose recorded window it is, so a window never recorded, the free
// slots' empty windows and a destroyed window's slot are none.
TEST_F(WindowProcedureTest, WindowSlotIsTheSlotInUseThatRecordedTheWindow)
{
    ASSERT_EQ(Kob_RegisterWindow(1, 0, nullptr, 0), 0);
    ASSERT_EQ(Kob_RegisterWindow(TABLE_ID, windowRowCount, windowRows, 0), 0);
    // Recording a window does not depend on its table: slot 0 was registered with no rows and
    // still takes window 0x100.
    Kob_FonctionFenetreGeneral(FakeWindow(0x100), MSG_CREATE, 0, 0, 0);
    Kob_FonctionFenetreGeneral(FakeWindow(0x200), MSG_CREATE, 0, 0, 1);
    const struct {
        uintptr_t window;
        int slot;
    } cases[] = {{0x100, 0}, {0x200, 1}, {0x300, -1}, {0, -1}};
    for (const auto& c : cases)
        EXPECT_EQ(Kob_WindowSlot(FakeWindow(c.window)), c.slot) << c.window;
    Kob_FonctionFenetreGeneral(FakeWindow(0x200), MSG_DESTROY, 0, 0, 1);
    EXPECT_EQ(Kob_WindowSlot(FakeWindow(0x200)), -1);
    EXPECT_EQ(Kob_WindowSlot(FakeWindow(0x100)), 0);
}

// With a count of 4 the Quit row, at index 3, is the last one searched, and the click row, at
// index 4, lies just past the end. The log is not cleared between the two messages, so a single
// entry shows that the second ran nothing.
TEST_F(WindowProcedureTest, RowsBeyondTheHandlerCountAreNotSearched)
{
    // Only the first four rows: menu Quit matches, the control click does not.
    ASSERT_EQ(Kob_RegisterWindow(TABLE_ID, 4, windowRows, 0), 0);
    Kob_FonctionFenetreGeneral(FakeWindow(0x100), MSG_COMMAND, CMD_QUIT, 0, 0);
    Kob_FonctionFenetreGeneral(FakeWindow(0x100), MSG_COMMAND, CMD_NEW, 0x5000, 0);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].handler, 3);
}

// The destroy, key-down, paint and create rows are there to stay silent: the tests send those
// messages and expect no handler, although a matching row exists.
const KobHandler dialogRows[] = {
    {KOB_EV_INITDIALOG, 0, Record<0>},
    {KOB_EV_CLICKED, ITEM_OK, Record<1>},
    {KOB_EV_CLOSE, 0, Record<2>},
    {KOB_EV_DBLCLK, 120, Record<3>},
    {KOB_EV_KILLFOCUS, 130, Record<4>},
    {KOB_EV_MENU, 55, Record<5>}, // a dialog's menu event ignores the item
    {0x400, 0, Record<6>},
    {KOB_EV_DESTROY, 0, Record<7>},
    {KOB_EV_KEYDOWN, 0x41, Record<8>},
    {KOB_EV_PAINT, 0, Record<9>},
    {KOB_EV_CREATE, 0, Record<10>},
};
constexpr int16_t dialogRowCount = sizeof dialogRows / sizeof dialogRows[0];

using DialogProcedureTest = WindowTableTest;

TEST_F(DialogProcedureTest, EachMessageRunsOnlyItsFirstMatchingRow)
{
    // Notification 2 is a double-click and 0x200 a loss of focus, both matched by item: Halves(2,
    // 120) reaches row 3, while 121 reaches nothing. Notification 1 becomes a menu event matched
    // on the event alone, so item 999 runs the row written for item 55. A command without a
    // control still counts as a click here, whereas the window procedure takes it for a menu
    // event.
    const WindowCase cases[] = {
        {"button OK", MSG_COMMAND, ITEM_OK, 0x77, 1},
        {"the button after OK has no row", MSG_COMMAND, ITEM_OK + 1, 0x77, NONE},
        {"Enter as the default button's command", MSG_COMMAND, ITEM_OK, 0, 1},
        {"close", MSG_CLOSE, 0, 0, 2},
        {"Escape (cancel, item 2) has no row", MSG_COMMAND, 2, 0, NONE},
        {"double-click on 120", MSG_COMMAND, Halves(2, 120), 0x77, 3},
        {"double-click on 121", MSG_COMMAND, Halves(2, 121), 0x77, NONE},
        {"focus lost by 130", MSG_COMMAND, Halves(0x200, 130), 0x77, 4},
        {"focus lost by 120", MSG_COMMAND, Halves(0x200, 120), 0x77, NONE},
        {"other notification, any item", MSG_COMMAND, Halves(1, 999), 0x77, 5},
        {"application event", 0x400, 0, 0, 6},
        {"key down is not a dialog event", MSG_KEYDOWN, 0x41, 0, NONE},
        {"paint is not a dialog event", MSG_PAINT, 0, 0, NONE},
        {"create is not a dialog event", MSG_CREATE, 0, 0, NONE},
    };
    ASSERT_EQ(Kob_RegisterWindow(DLG_OPTIONS, dialogRowCount, dialogRows, 0), 0);
    // Binds handle 0x200 to the slot; the procedure ignores messages from a dialog that the slot
    // has not recorded. The entry this adds to the log is cleared at the start of the loop.
    Kob_FonctionDialogueGeneral(FakeWindow(0x200), MSG_INITDIALOG, 0, 0, 0);
    for (const WindowCase& c : cases) {
        calls.clear();
        EXPECT_EQ(Kob_FonctionDialogueGeneral(FakeWindow(0x200), c.message, c.first, c.second, 0),
                  0)
            << c.what;
        if (c.expected == NONE) {
            EXPECT_TRUE(calls.empty()) << c.what << ": ran " << calls[0].handler;
            continue;
        }
        ASSERT_EQ(calls.size(), 1u) << c.what;
        EXPECT_EQ(calls[0].handler, c.expected) << c.what;
    }
}

// The table has a row for the destroy event, yet destroying the dialog runs nothing. Cleanup
// placed in such a row would not happen for a dialog, whereas a window's destroy row does run.
TEST_F(DialogProcedureTest, InitRecordsTheDialogAndDestroyFreesWithoutAnEvent)
{
    ASSERT_EQ(Kob_RegisterWindow(DLG_OPTIONS, dialogRowCount, dialogRows, 0), 0);
    Kob_FonctionDialogueGeneral(FakeWindow(0x200), MSG_INITDIALOG, 0, 0, 0);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].handler, 0);
    EXPECT_EQ(calls[0].windowSeen, FakeWindow(0x200));

    calls.clear();
    EXPECT_EQ(Kob_FonctionDialogueGeneral(FakeWindow(0x200), MSG_DESTROY, 0, 0, 0), 0);
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(Kob_FindWindow(DLG_OPTIONS), -1);
    EXPECT_EQ(Kob_RegisterWindow(DLG_BEST, 0, nullptr, 0), 0);
    EXPECT_EQ(Kob_FindWindow(DLG_BEST), 0);
}

// A slot is its own dialog's: another dialog's messages (one shown on the
// slot by mistake, or gone) neither run its rows, nor rebind it, nor free it;
// once its own dialog is destroyed the slot has no window left to reach.
TEST_F(DialogProcedureTest, OnlyTheSlotsOwnDialogRunsBindsAndFreesIt)
{
    ASSERT_EQ(Kob_RegisterWindow(DLG_OPTIONS, dialogRowCount, dialogRows, 0), 0);
    HostWindow own = FakeWindow(0x200);
    HostWindow other = FakeWindow(0x300);
    Kob_FonctionDialogueGeneral(own, MSG_INITDIALOG, 0, 0, 0);
    ASSERT_EQ(calls.size(), 1u);

    // These are messages that would run a row, rebind the slot or free it if they came from the
    // slot's own dialog. After each one all three effects are checked, with the log cleared in
    // between.
    const struct {
        const char* what;
        unsigned message;
        uintptr_t first;
    } strangers[] = {
        {"initialisation", MSG_INITDIALOG, 0},
        {"OK", MSG_COMMAND, ITEM_OK},
        {"close", MSG_CLOSE, 0},
        {"application event", 0x400, 0},
        {"destroy", MSG_DESTROY, 0},
    };
    for (const auto& c : strangers) {
        calls.clear();
        EXPECT_EQ(Kob_FonctionDialogueGeneral(other, c.message, c.first, 0x77, 0), 0) << c.what;
        EXPECT_TRUE(calls.empty()) << c.what << " from another dialog ran a row";
        EXPECT_EQ(Kob_FindWindow(DLG_OPTIONS), 0) << c.what << " from another dialog freed it";
        EXPECT_EQ(Kob_SlotWindow(0), own) << c.what << " from another dialog rebound it";
    }

    // The slot's own dialog must still work after all the foreign messages, which shows that they
    // were ignored without harming the binding.
    calls.clear();
    Kob_FonctionDialogueGeneral(own, MSG_COMMAND, ITEM_OK, 0x77, 0);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].handler, 1);

    // Destroying clears the recorded window as well as the number. That is why the late close
    // message below, sent with the same handle, no longer matches the slot.
    Kob_FonctionDialogueGeneral(own, MSG_DESTROY, 0, 0, 0);
    EXPECT_EQ(Kob_FindWindow(DLG_OPTIONS), -1);
    EXPECT_EQ(Kob_SlotWindow(0), nullptr) << "an ended dialog's slot still names it";
    calls.clear();
    Kob_FonctionDialogueGeneral(own, MSG_CLOSE, 0, 0, 0);
    EXPECT_TRUE(calls.empty()) << "a destroyed dialog's message ran a row";
}

// Registration returns 0 on success and 3 when no slot is left, and a refused number leaves no
// trace in the table. Slots are filled from the lowest up, so number 100 + i is found in slot i.
TEST_F(WindowTableTest, FiveSlotsThenTableFull)
{
    for (int i = 0; i < KOB_WINDOW_COUNT; ++i)
        ASSERT_EQ(Kob_RegisterWindow(100 + i, 0, nullptr, 0), 0) << i;
    EXPECT_EQ(Kob_RegisterWindow(200, 0, nullptr, 0), 3);
    EXPECT_EQ(Kob_FindWindow(200), -1);
    for (int i = 0; i < KOB_WINDOW_COUNT; ++i)
        EXPECT_EQ(Kob_FindWindow(100 + i), i);

    // Freeing a middle slot (its dialog destroyed) makes it the next one taken.
    Kob_FonctionDialogueGeneral(FakeWindow(0x200), MSG_INITDIALOG, 0, 0, 2);
    // This frees slot 2 because the message before it bound the same handle there; from an unbound
    // dialog it would be ignored.
    Kob_FonctionDialogueGeneral(FakeWindow(0x200), MSG_DESTROY, 0, 0, 2);
    EXPECT_EQ(Kob_RegisterWindow(200, 0, nullptr, 0), 0);
    EXPECT_EQ(Kob_FindWindow(200), 2);
}

// The same number may be registered more than once. DLG_OPTIONS sits in slots 1 and 2, and the
// search, which goes by lowest slot, answers 1.
TEST_F(WindowTableTest, FindGivesTheLowestSlotOfANumber)
{
    ASSERT_EQ(Kob_RegisterWindow(5, 0, nullptr, 0), 0);
    ASSERT_EQ(Kob_RegisterWindow(DLG_OPTIONS, 0, nullptr, 0), 0);
    ASSERT_EQ(Kob_RegisterWindow(DLG_OPTIONS, 0, nullptr, 0), 0);
    EXPECT_EQ(Kob_FindWindow(DLG_OPTIONS), 1);
    EXPECT_EQ(Kob_FindWindow(6), -1);
}

TEST(TranslateKeyTest, OnlyTheArrowsAreTranslated)
{
    // 0x24 and 0x29 lie just outside the platform's arrow codes, 0x25 to 0x28, so a range that is
    // one too wide at either end would show here.
    const struct {
        int virtualKey;
        int expected;
    } cases[] = {
        {KEY_CODE_LEFT, KOB_KEY_LEFT},
        {KEY_CODE_UP, KOB_KEY_UP},
        {KEY_CODE_RIGHT, KOB_KEY_RIGHT},
        {KEY_CODE_DOWN, KOB_KEY_DOWN},
        {KEY_CODE_SPACE, KEY_CODE_SPACE},
        {0x41, 0x41},
        {0x24, 0x24},
        {0x29, 0x29},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Kob_TranslateKey(c.virtualKey), c.expected) << c.virtualKey;
}

// Close and paint have platform messages of their own and are converted; the other numbers here
// pass through unchanged. KOB_EV_CREATE therefore does not turn into the platform's create
// message.
TEST(PostEventTest, CloseAndPaintArePostedAsThePlatformsMessages)
{
    const struct {
        int event;
        unsigned message;
    } cases[] = {
        {KOB_EV_CLOSE, MSG_CLOSE},  {KOB_EV_PAINT, MSG_PAINT},      {0x400, 0x400},
        {KOB_EV_MENU, KOB_EV_MENU}, {KOB_EV_CREATE, KOB_EV_CREATE},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Kob_EventMessage(c.event), c.message) << c.event;
}

// Both rows have the menu event but different items, and the message carries item 0, which is
// neither. Row 0 runs because it comes first, while a real MSG_COMMAND would have compared the
// item.
TEST_F(WindowTableTest, PostedMenuCodeIsMatchedOnTheEventAlone)
{
    // Kob_PostEvent sends KOB_EV_MENU unchanged: as a message of 0x600 it
    // reaches the first row with that event whatever its item.
    const KobHandler rows[] = {
        {KOB_EV_MENU, CMD_OPTIONS, Record<0>},
        {KOB_EV_MENU, CMD_NEW, Record<1>},
    };
    ASSERT_EQ(Kob_RegisterWindow(TABLE_ID, 2, rows, 0), 0);
    Kob_FonctionFenetreGeneral(FakeWindow(0x100), Kob_EventMessage(KOB_EV_MENU), 0, 0, 0);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].handler, 0);
}

// Adds the virtual host's windows and dialogs to the state that is reset, for tests in which the
// layer creates real host objects instead of receiving made-up handles.
class HostWindowsTest : public WindowTableTest {
protected:
    void SetUp() override
    {
        WindowTableTest::SetUp();
        VirtualWindows_Reset();
        VirtualDialogs_Reset();
    }
    // The driver and kobDrawWindow are globals that outlive a test. Left in place, the driver
    // would act on dialogs shown by a later test, and the draw window would name a window the
    // reset has discarded.
    void TearDown() override
    {
        VirtualDialogs_SetDriver(nullptr);
        VirtualDialogs_Reset();
        VirtualWindows_Reset();
        kobDrawWindow = nullptr;
        WindowTableTest::TearDown();
    }
    // Uses EXPECT because a fatal ASSERT returns without a value and so cannot stand in a function
    // that returns one. If the lookup fails, the failure is recorded and the caller goes on with
    // the unfilled info.
    static VirtualWindowInfo Info(int slot)
    {
        VirtualWindowInfo info;
        EXPECT_TRUE(VirtualWindows_Info(Kob_SlotWindow(slot), &info)) << "slot " << slot;
        return info;
    }
};

TEST_F(HostWindowsTest, CreateNamesTheClassAndUsesTheNumberForMenuAndIcon)
{
    // The class name is C and the number padded with zeros to at least five digits: 7 gives
    // C00007, and 123456 keeps all six.
    const struct {
        int resourceId;
        int flags;
        const char* className;
    } cases[] = {{MAIN_RESOURCE_ID, 2, "C00264"}, {7, 5, "C00007"}, {123456, 0, "C123456"}};
    ASSERT_EQ(Kob_RegisterWindow(1, 0, nullptr, 0), 0); // the tables start at slot 1
    int expectedSlot = 1;
    for (const auto& c : cases) {
        calls.clear();
        ASSERT_EQ(Kob_RegisterWindow(c.resourceId, windowRowCount, windowRows, 0), 0);
        // -9 is neither a slot nor the failure value -1, so the next checks prove that the call
        // wrote the variable.
        int slot = -9;
        EXPECT_EQ(Kob_CreateWindow(c.resourceId, "Vorlax 2.0", &slot, c.flags), expectedSlot);
        EXPECT_EQ(slot, expectedSlot);
        const VirtualWindowInfo info = Info(slot);
        EXPECT_EQ(info.slot, slot);
        EXPECT_EQ(info.className, c.className);
        EXPECT_EQ(info.title, "Vorlax 2.0");
        EXPECT_EQ(info.styleFlags, c.flags);
        EXPECT_EQ(info.menuId, c.resourceId);
        EXPECT_EQ(info.iconId, c.resourceId);
        // The creation event came before the call returned, window recorded.
        ASSERT_EQ(calls.size(), 1u) << c.className;
        EXPECT_EQ(calls[0].handler, 0);
        EXPECT_EQ(calls[0].slot, slot);
        // Checked apart from the equality below, which two null handles would also satisfy.
        EXPECT_NE(calls[0].windowSeen, nullptr);
        EXPECT_EQ(calls[0].windowSeen, Kob_SlotWindow(slot));
        ++expectedSlot;
    }
}

TEST_F(HostWindowsTest, CreateOfAnUnregisteredNumberMakesNothing)
{
    // Starts at 0, a valid slot, so that the -1 below shows the call overwriting it on failure.
    int slot = 0;
    EXPECT_EQ(Kob_CreateWindow(MAIN_RESOURCE_ID, "Vorlax 2.0", &slot, 2), -1);
    EXPECT_EQ(slot, -1);
    EXPECT_EQ(VirtualWindows_Main(), nullptr);
}

TEST_F(HostWindowsTest, MoveAlwaysGoesTo20_20AndSizeKeepsThePosition)
{
    ASSERT_EQ(Kob_RegisterWindow(MAIN_RESOURCE_ID, windowRowCount, windowRows, 0), 0);
    int slot = -1;
    Kob_CreateWindow(MAIN_RESOURCE_ID, "Vorlax 2.0", &slot, 2);
    ASSERT_EQ(slot, 0);

    Kob_SizeWindow(slot, MAIN_WINDOW_OUTER_WIDTH, MAIN_WINDOW_OUTER_HEIGHT);
    const VirtualWindowInfo sized = Info(slot);
    EXPECT_EQ(sized.width, MAIN_WINDOW_OUTER_WIDTH);
    EXPECT_EQ(sized.height, MAIN_WINDOW_OUTER_HEIGHT);

    // Moving must leave the size alone and sizing must leave the position alone, so each call is
    // followed by a check of all four values.
    Kob_MoveWindow(slot, 123, 77); // the two numbers are not a position
    VirtualWindowInfo moved = Info(slot);
    EXPECT_EQ(moved.x, 20);
    EXPECT_EQ(moved.y, 20);
    EXPECT_EQ(moved.width, MAIN_WINDOW_OUTER_WIDTH);
    EXPECT_EQ(moved.height, MAIN_WINDOW_OUTER_HEIGHT);

    Kob_SizeWindow(slot, 300, 200);
    moved = Info(slot);
    EXPECT_EQ(moved.x, 20);
    EXPECT_EQ(moved.y, 20);
    EXPECT_EQ(moved.width, 300);
    EXPECT_EQ(moved.height, 200);
}

TEST_F(HostWindowsTest, DrawWindowAndPaintBracketUseTheSlotsWindow)
{
    ASSERT_EQ(Kob_RegisterWindow(MAIN_RESOURCE_ID, windowRowCount, windowRows, 0), 0);
    int slot = -1;
    Kob_CreateWindow(MAIN_RESOURCE_ID, "Vorlax 2.0", &slot, 2);
    Kob_SetDrawWindow(slot);
    EXPECT_EQ(kobDrawWindow, Kob_SlotWindow(slot));
    Kob_BeginPaint(slot);
    Kob_EndPaint(slot);
    // One begin and end pair counts as one paint of the slot's window.
    EXPECT_EQ(Info(slot).paints, 1);
}

// A dialog table whose close request ends the dialog, as the program's do.
int EndOnClose(int slot, KobPoint*)
{
    Kob_EndDialog(slot, 0);
    return 0;
}
// The single row answers the close event by ending the dialog, so a driver that closes the dialog
// ends it through the dispatcher.
const KobHandler closingRows[] = {{KOB_EV_CLOSE, 0, EndOnClose}};

// state is the button state given to the host: 0 is clear, 1 checked and 2 indeterminate.
struct ItemCheck {
    int item;
    int state;
};

// Carries the wanted checks to the driver and its findings back. The driver is a plain function
// without a parameter for test data, so this passes through a global. A result still at -9 means
// that the driver did not run.
struct CheckPlan {
    std::vector<ItemCheck> checks; // set in order, after clearing the speed choices
    int result = -9;
    int slotSeen = -9;
};
CheckPlan checkPlan;

// Runs while Kob_ShowDialog is still waiting in the test, so it has to do its reading before it
// closes the dialog.
void CheckAndClose(HostWindow dialog, int)
{
    // Clears the choices first, so that the result depends on the plan alone and not on what the
    // dialog starts with.
    for (int item = ITEM_SPEED_SLOW; item <= ITEM_SPEED_TURBO; ++item)
        Host_SetCheck(dialog, item, 0);
    for (const ItemCheck& check : checkPlan.checks)
        Host_SetCheck(dialog, check.item, check.state);
    // The slot must be looked up while the dialog is up, because closing it frees the slot and the
    // number is no longer found.
    checkPlan.slotSeen = Kob_FindWindow(DLG_OPTIONS);
    // The result is an offset from ITEM_FIRST_SPEED: slow 0, normal 1, turbo 2. With nothing
    // checked it is the count, 3, one past the last valid choice, so a caller must test for it
    // before using it as an index.
    checkPlan.result = Kob_CheckedIndex(checkPlan.slotSeen, ITEM_FIRST_SPEED, SPEED_CHOICES);
    VirtualDialogs_Close(dialog);
}

TEST_F(HostWindowsTest, CheckedIndexGivesTheFirstCheckedOffsetOrTheCount)
{
    // In the last case turbo is set before slow and the answer is still 0: the lowest offset wins,
    // not the first one set.
    const struct {
        std::vector<ItemCheck> checks;
        int expected;
    } cases[] = {
        {{{ITEM_SPEED_NORMAL, 1}}, 1},
        {{}, 3},
        {{{ITEM_SPEED_SLOW, 1}}, 0},
        {{{ITEM_SPEED_TURBO, 1}}, 2},
        {{{ITEM_SPEED_TURBO, 2}}, 2}, // indeterminate counts as checked
        {{{ITEM_SPEED_TURBO, 1}, {ITEM_SPEED_SLOW, 2}}, 0},
    };
    VirtualDialogs_SetDriver(CheckAndClose);
    for (const auto& c : cases) {
        // Registered anew in each round, because ending the dialog gave the slot back.
        ASSERT_EQ(Kob_RegisterWindow(DLG_OPTIONS, 1, closingRows, 0), 0);
        checkPlan = CheckPlan{};
        checkPlan.checks = c.checks;
        EXPECT_EQ(Kob_ShowDialog(-1, DLG_OPTIONS), 0);
        EXPECT_EQ(checkPlan.slotSeen, 0);
        EXPECT_EQ(checkPlan.result, c.expected);
        // Ended through its table: the slot is free again.
        EXPECT_FALSE(VirtualDialogs_Shown().back().endedByHost);
        EXPECT_EQ(Kob_FindWindow(DLG_OPTIONS), -1);
    }
}

// An unregistered number gives 1, but a registered one without a template gives 0, the same as a
// dialog that ran. The result alone does not prove that a dialog was shown, so the host's list is
// checked too. The slot stays taken because no dialog came up whose end could free it.
TEST_F(HostWindowsTest, ShowDialogNeedsARegisteredNumberAndAKnownTemplate)
{
    EXPECT_EQ(Kob_ShowDialog(-1, DLG_OPTIONS), 1);
    EXPECT_TRUE(VirtualDialogs_Shown().empty());

    // No template of that number: the host cannot show it; the slot stays.
    ASSERT_EQ(Kob_RegisterWindow(999, 1, closingRows, 0), 0);
    EXPECT_EQ(Kob_ShowDialog(-1, 999), 0);
    EXPECT_TRUE(VirtualDialogs_Shown().empty());
    EXPECT_EQ(Kob_FindWindow(999), 0);
}

// Create and destroy belong to the window system: the layer never posts
// them, and the host drops them posted, by their platform numbers or by the
// layer's event numbers.
TEST_F(HostWindowsTest, PostedCreateAndDestroyNeverReachTheWindow)
{
    ASSERT_EQ(Kob_RegisterWindow(MAIN_RESOURCE_ID, windowRowCount, windowRows, 0), 0);
    int slot = -1;
    Kob_CreateWindow(MAIN_RESOURCE_ID, "Vorlax 2.0", &slot, 2);
    ASSERT_EQ(slot, 0);
    HostWindow window = Kob_SlotWindow(slot);
    // Drops the entry that Kob_CreateWindow logged, so that only posted messages count from here
    // on.
    calls.clear();
    // A result of 0 means that the layer refused to post. The loop below goes round the layer and
    // gives the same requests straight to the host.
    EXPECT_EQ(Kob_PostEvent(slot, KOB_EV_CREATE), 0);
    EXPECT_EQ(Kob_PostEvent(slot, KOB_EV_DESTROY), 0);
    for (unsigned message :
         {unsigned{MSG_CREATE}, unsigned{MSG_DESTROY}, static_cast<unsigned>(KOB_EV_CREATE),
          static_cast<unsigned>(KOB_EV_DESTROY)})
        Host_PostMessage(window, message, 0, 0);
    // Posted last as a control: it must come out of the message loop as the single entry, handler
    // 13, which shows that the loop did deliver and that the earlier messages were dropped.
    EXPECT_NE(Kob_PostEvent(slot, 0x400), 0) << "other events are still posted";
    EXPECT_EQ(Host_MessageLoop(), 0);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].handler, 13);
    EXPECT_EQ(Kob_FindWindow(MAIN_RESOURCE_ID), slot);
    EXPECT_EQ(Kob_SlotWindow(slot), window);
}

// Both results leave the driver through globals, and -9 marks a driver that did not run.
int showAgainResult = -9;
int checkSeenInside = -9;
void ShowItsOwnNumberAgain(HostWindow dialog, int)
{
    // The only registration of the number is the dialog that is up.
    showAgainResult = Kob_ShowDialog(-1, DLG_OPTIONS);
    // Sets the button through the host and reads it back through the slot, which shows that the
    // refused second call left the slot bound to the open dialog.
    Host_SetCheck(dialog, ITEM_SPEED_TURBO, 1);
    checkSeenInside = Kob_GetCheck(Kob_FindWindow(DLG_OPTIONS), ITEM_SPEED_TURBO);
    VirtualDialogs_Close(dialog);
}

// A dialog that is up is not shown again on its own slot; once it has ended
// its slot reaches no dialog.
TEST_F(HostWindowsTest, AnOpenDialogIsNotShownAgainAndAnEndedOneIsNotReached)
{
    ASSERT_EQ(Kob_RegisterWindow(DLG_OPTIONS, 1, closingRows, 0), 0);
    VirtualDialogs_SetDriver(ShowItsOwnNumberAgain);
    EXPECT_EQ(Kob_ShowDialog(-1, DLG_OPTIONS), 0);
    EXPECT_EQ(showAgainResult, 1);
    EXPECT_EQ(checkSeenInside, 1);
    const std::vector<VirtualDialogShown> shown = VirtualDialogs_Shown();
    // One record for two calls: the refused one did not reach the host.
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_FALSE(shown[0].endedByHost);
    EXPECT_EQ(Kob_FindWindow(DLG_OPTIONS), -1);
    EXPECT_EQ(Kob_SlotWindow(0), nullptr);
    // The same button read as 1 while the dialog was up. Once it has ended, reading and writing
    // through the slot both return 0 instead of reaching the old dialog.
    EXPECT_EQ(Kob_GetCheck(0, ITEM_SPEED_TURBO), 0);
    EXPECT_EQ(Kob_SetItemText(0, ITEM_OK, "x"), 0);
}

TEST_F(HostWindowsTest, ProgramWithoutAMainWindowEndsWithAnErrorBox)
{
    // Take every window the host can make, so the main window cannot be.
    for (int made = 0; made < 64; ++made) {
        // Empties just the layer's table, so that number 1 gets slot 0 again in every round while
        // the windows already made go on using up the host's supply. Without this the table would
        // fill after KOB_WINDOW_COUNT rounds.
        Kob_ResetWindows();
        ASSERT_EQ(Kob_RegisterWindow(1, 0, nullptr, 0), 0);
        int slot = -1;
        Kob_CreateWindow(1, "filler", &slot, 0);
        // A slot without a window after the call means that the host has run out, which is the
        // state this test needs. The bound of 64 keeps the loop finite.
        if (Kob_SlotWindow(slot) == nullptr)
            break;
    }
    // Starts the message boxes and the settings writes from empty, so that what is counted below
    // comes from Kob_RunProgram alone.
    VirtualResetMessageBoxes();
    VirtualSettings_Reset();
    ResetGameState();

    EXPECT_EQ(Kob_RunProgram(nullptr), 1);
    const std::vector<VirtualMessageBoxRecord> boxes = VirtualMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Vorlax 2.0 cannot create its main window.");
    EXPECT_EQ(boxes[0].caption, "Erreur");
    // The exit hook did not run: nothing was saved.
    EXPECT_TRUE(VirtualSettings_Writes().empty());

    // The fixture's TearDown does not cover the message boxes or the game state, so this test
    // clears them itself.
    VirtualResetMessageBoxes();
    ResetGameState();
}

} // namespace
