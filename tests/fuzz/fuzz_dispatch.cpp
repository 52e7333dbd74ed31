// The general window and dialog procedures on arbitrary sequences of
// messages, against handler tables decoded from the input. Handlers record
// each call and may themselves register a slot, end a dialog, post an event
// or show a dialog; neighbours post creates and destroys, and strangers send
// a dialog's messages. After every step the window table must still be what
// the registrations made it, and each direct message must have run exactly
// the first matching row of its slot's table, or nothing; a lost keyboard
// runs the key-up rows of the keys its slot holds first.
#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "hosts/virtual/dialogs.h"
#include "hosts/virtual/windows.h"
#include "platform/kob_window.h"
#include "resources/ids.h"
#include "tests/fuzz/fuzz_check.h"

namespace {

constexpr int TABLE_COUNT = 3;
constexpr int ROW_COUNT = 6;
// Actions handlers may take per input, so that posting handlers cannot keep
// the message loop busy for ever.
constexpr int ACTION_BUDGET = 48;

enum Action { ACT_RECORD, ACT_REGISTER, ACT_END_DIALOG, ACT_POST, ACT_SHOW_DIALOG, ACT_COUNT };

const int32_t eventPool[] = {
    KOB_EV_CREATE,
    KOB_EV_DESTROY,
    KOB_EV_PAINT,
    KOB_EV_CLOSE,
    KOB_EV_KEYDOWN,
    KOB_EV_KEYUP,
    KOB_EV_MENU,
    KOB_EV_CLICKED,
    KOB_EV_DBLCLK,
    KOB_EV_KILLFOCUS,
    KOB_EV_TIMER,
    KOB_EV_INITDIALOG,
    KOB_EV_LBUTTONDOWN,
    KOB_EV_RBUTTONDOWN,
    0x400,
    0x401,
    0x7FFF,
    -1,
    KOB_EV_FOCUSLOST,
};
// Items of rows: all within 16 bits signed, as control and key numbers are.
const int32_t itemPool[] = {0,
                            KEY_CODE_SPACE,
                            0x41,
                            KOB_KEY_LEFT,
                            KOB_KEY_RIGHT,
                            KOB_KEY_UP,
                            KOB_KEY_DOWN,
                            KEY_CODE_LEFT,
                            CMD_NEW,
                            CMD_QUIT,
                            CMD_OPTIONS,
                            ITEM_OK,
                            ITEM_FIRST_SPEED,
                            -1,
                            32767,
                            -32768};
const unsigned messagePool[] = {
    MSG_CREATE,     MSG_DESTROY,   MSG_PAINT,      MSG_CLOSE,       MSG_KEYDOWN,       MSG_KEYUP,
    MSG_INITDIALOG, MSG_COMMAND,   MSG_TIMER,      MSG_LBUTTONDOWN, MSG_RBUTTONDOWN,   MSG_APP,
    MSG_APP + 1,    0x7FFF,        0x20,           0x3FF,           0xFFFFFFFFu,       0x600,
    0x605,          KOB_EV_CREATE, KOB_EV_DESTROY, MSG_KILLFOCUS,   MSG_ENTERMENULOOP,
};
// What a neighbour posts that only the window system may send.
const unsigned sentOnlyPool[] = {MSG_CREATE, MSG_DESTROY, KOB_EV_CREATE, KOB_EV_DESTROY};
const int slotPool[] = {0, 1, 2, 3, 4, -1, 5, 6, 1000, -1000, INT32_MIN, INT32_MAX};
const int resourcePool[] = {
    MAIN_RESOURCE_ID,          DLG_OPTIONS, DLG_BEST, DLG_ABOUT, 1, 0x7FFFFFFF, -5,
    0x10000 + MAIN_RESOURCE_ID};
const int dialogPool[] = {DLG_OPTIONS, DLG_BEST, DLG_ABOUT, MAIN_RESOURCE_ID, 999};
const int firstHighPool[] = {0, 1, 2, 0x200, 0xFFFF};

template <typename T, size_t N>
constexpr size_t CountOf(const T (&)[N])
{
    return N;
}

// Reads the input a byte at a time; zeros once it is used up.
struct Reader {
    const uint8_t* data;
    size_t size;
    size_t at = 0;
    bool More() const { return at < size; }
    uint8_t Byte() { return at < size ? data[at++] : 0; }
    uint32_t Word()
    {
        uint32_t value = 0;
        for (int i = 0; i < 4; ++i)
            value = value << 8 | Byte();
        return value;
    }
    template <typename T, size_t N>
    T Pick(const T (&pool)[N])
    {
        return pool[Byte() % N];
    }
};

struct RowPlan {
    Action action;
    int argument;
};

struct Call {
    int table, row, slot;
    bool hasPoint;
    KobPoint point;
    int32_t resourceIdSeen;
    HostWindow windowSeen;
    int depth; // 0: called by the dispatch under test, not by a handler's action
};

KobHandler tables[TABLE_COUNT][ROW_COUNT];
RowPlan plans[TABLE_COUNT][ROW_COUNT];
std::vector<Call> calls;
int budget = 0;
int depth = 0;

// What each slot was last registered with by a call that succeeded.
struct Expected {
    int32_t resourceId;
    int table;
    int16_t count;
};
Expected expectedSlots[KOB_WINDOW_COUNT];

// The virtual-key codes each slot's window has had a key-down for and no
// key-up since its creation, as the window procedure must be keeping them.
constexpr unsigned KEY_CODE_COUNT = 256;
std::bitset<KEY_CODE_COUNT> heldKeys[KOB_WINDOW_COUNT];

char fakeWindows[4]; // addresses that are no window of the host

int TableIndex(const KobHandler* handlers)
{
    for (int t = 0; t < TABLE_COUNT; ++t) {
        if (handlers == tables[t])
            return t;
    }
    return -1;
}

void CheckTable(const char* after)
{
    for (int s = 0; s < KOB_WINDOW_COUNT; ++s) {
        const KobWindowSlot& slot = kobWindows[s];
        if (slot.resourceId == -1)
            continue;
        const Expected& expected = expectedSlots[s];
        FUZZ_CHECK(slot.resourceId == expected.resourceId,
                   "after %s: slot %d holds %d, registered %d", after, s, slot.resourceId,
                   expected.resourceId);
        FUZZ_CHECK(TableIndex(slot.handlers) == expected.table &&
                       slot.handlerCount == expected.count && slot.handlerCount >= 0 &&
                       slot.handlerCount <= ROW_COUNT,
                   "after %s: slot %d has table %d with %d rows, registered %d with %d", after, s,
                   TableIndex(slot.handlers), slot.handlerCount, expected.table, expected.count);
    }
}

void Register(int resourceId, int table, int16_t count)
{
    int free = -1;
    for (int s = 0; s < KOB_WINDOW_COUNT && free == -1; ++s) {
        if (kobWindows[s].resourceId == -1)
            free = s;
    }
    KobWindowSlot before[KOB_WINDOW_COUNT];
    std::memcpy(before, kobWindows, sizeof before);
    const int result = Kob_RegisterWindow(resourceId, count, tables[table], table);
    if (free == -1) {
        FUZZ_CHECK(result == 3, "a registration into a full table gave %d", result);
        FUZZ_CHECK(std::memcmp(before, kobWindows, sizeof before) == 0,
                   "a refused registration changed the table");
        return;
    }
    FUZZ_CHECK(result == 0, "a registration with slot %d free gave %d", free, result);
    const KobWindowSlot& slot = kobWindows[free];
    FUZZ_CHECK(slot.resourceId == resourceId && slot.handlers == tables[table] &&
                   slot.handlerCount == count && slot.userValue == table,
               "registration of %d did not fill slot %d", resourceId, free);
    expectedSlots[free] = Expected{resourceId, table, count};
}

int OnRow(int table, int row, int slot, KobPoint* point)
{
    FUZZ_CHECK(slot >= 0 && slot < KOB_WINDOW_COUNT, "handler called with slot %d", slot);
    const KobWindowSlot& entry = kobWindows[slot];
    FUZZ_CHECK(entry.handlers == tables[table] && row < entry.handlerCount,
               "row %d of table %d ran for slot %d, whose table is %d with %d rows", row, table,
               slot, TableIndex(entry.handlers), entry.handlerCount);
    Call call{table, row, slot, point != nullptr, {0, 0}, entry.resourceId, entry.window, depth};
    if (point != nullptr)
        call.point = *point;
    calls.push_back(call);

    const RowPlan& plan = plans[table][row];
    if (plan.action == ACT_RECORD || budget <= 0)
        return 0;
    --budget;
    ++depth;
    switch (plan.action) {
    case ACT_REGISTER:
        Register(resourcePool[plan.argument % CountOf(resourcePool)], plan.argument % TABLE_COUNT,
                 static_cast<int16_t>(plan.argument % (ROW_COUNT + 1)));
        break;
    case ACT_END_DIALOG:
        Kob_EndDialog(slot, plan.argument);
        break;
    case ACT_POST:
        Kob_PostEvent(slot, eventPool[plan.argument % CountOf(eventPool)]);
        break;
    case ACT_SHOW_DIALOG:
        Kob_ShowDialog(slot, dialogPool[plan.argument % CountOf(dialogPool)]);
        break;
    default:
        break;
    }
    --depth;
    return 0;
}

template <int N>
int Handler(int slot, KobPoint* point)
{
    return OnRow(N / ROW_COUNT, N % ROW_COUNT, slot, point);
}

template <int... N>
constexpr std::array<KobHandlerFn, sizeof...(N)> MakeHandlers(std::integer_sequence<int, N...>)
{
    return {Handler<N>...};
}

const auto handlerFns = MakeHandlers(std::make_integer_sequence<int, TABLE_COUNT * ROW_COUNT>{});

void DecodeTables(Reader& in)
{
    for (int t = 0; t < TABLE_COUNT; ++t) {
        for (int r = 0; r < ROW_COUNT; ++r) {
            const uint8_t item = in.Byte();
            const uint8_t action = in.Byte();
            tables[t][r] = KobHandler{in.Pick(eventPool), itemPool[item % CountOf(itemPool)],
                                      handlerFns[t * ROW_COUNT + r]};
            plans[t][r] = RowPlan{static_cast<Action>(action % ACT_COUNT), action / ACT_COUNT};
        }
    }
}

// The event a message becomes and whether it carries an item; false when
// the procedure hands the message on (or drops it) without dispatching.
struct Mapped {
    int32_t event;
    bool hasItem;
    bool itemKnown; // false: an item this check does not predict
    int32_t item;
    bool mouse;
};

int16_t Low16(uint32_t value)
{
    return static_cast<int16_t>(static_cast<uint16_t>(value & 0xFFFF));
}

uint32_t High16(uintptr_t value)
{
    return static_cast<uint32_t>((value >> 16) & 0xFFFF);
}

int32_t KeyItem(uintptr_t key)
{
    switch (key) {
    case KEY_CODE_LEFT:
        return KOB_KEY_LEFT;
    case KEY_CODE_UP:
        return KOB_KEY_UP;
    case KEY_CODE_RIGHT:
        return KOB_KEY_RIGHT;
    case KEY_CODE_DOWN:
        return KOB_KEY_DOWN;
    default:
        return Low16(static_cast<uint32_t>(key));
    }
}

bool MapWindowMessage(unsigned message, uintptr_t first, intptr_t second, Mapped* mapped)
{
    *mapped = Mapped{0, false, true, 0, false};
    switch (message) {
    case MSG_CREATE:
        mapped->event = KOB_EV_CREATE;
        return true;
    case MSG_DESTROY:
        mapped->event = KOB_EV_DESTROY;
        return true;
    case MSG_PAINT:
        mapped->event = KOB_EV_PAINT;
        return true;
    case MSG_CLOSE:
        mapped->event = KOB_EV_CLOSE;
        return true;
    case MSG_TIMER:
        mapped->event = KOB_EV_TIMER;
        return true;
    case MSG_KEYDOWN:
    case MSG_KEYUP:
        mapped->event = message == MSG_KEYDOWN ? KOB_EV_KEYDOWN : KOB_EV_KEYUP;
        mapped->hasItem = true;
        mapped->itemKnown = first <= 0xFFFF; // virtual-key codes are small
        mapped->item = KeyItem(first);
        return true;
    case MSG_COMMAND:
        mapped->event = second != 0 && High16(first) == 0 ? KOB_EV_CLICKED : KOB_EV_MENU;
        mapped->hasItem = true;
        mapped->item = Low16(static_cast<uint32_t>(first));
        return true;
    case MSG_LBUTTONDOWN:
    case MSG_RBUTTONDOWN:
        mapped->event = message == MSG_LBUTTONDOWN ? KOB_EV_LBUTTONDOWN : KOB_EV_RBUTTONDOWN;
        mapped->mouse = true;
        return true;
    default:
        // The layer's own create and destroy numbers never come as messages.
        mapped->event = static_cast<int32_t>(message);
        return message >= MSG_APP && message != KOB_EV_CREATE && message != KOB_EV_DESTROY;
    }
}

bool MapDialogMessage(unsigned message, uintptr_t first, Mapped* mapped)
{
    *mapped = Mapped{0, false, true, 0, false};
    switch (message) {
    case MSG_INITDIALOG:
        mapped->event = KOB_EV_INITDIALOG;
        return true;
    case MSG_CLOSE:
        mapped->event = KOB_EV_CLOSE;
        return true;
    case MSG_COMMAND:
        mapped->item = Low16(static_cast<uint32_t>(first));
        mapped->hasItem = true;
        switch (High16(first)) {
        case 0:
            mapped->event = KOB_EV_CLICKED;
            break;
        case 2:
            mapped->event = KOB_EV_DBLCLK;
            break;
        case 0x200:
            mapped->event = KOB_EV_KILLFOCUS;
            break;
        default:
            mapped->event = KOB_EV_MENU;
            mapped->hasItem = false;
            break;
        }
        return true;
    default:
        mapped->event = static_cast<int32_t>(message);
        return message >= MSG_APP;
    }
}

bool RowMatches(const KobHandler& row, const Mapped& mapped)
{
    return row.event == mapped.event && (!mapped.hasItem || row.item == mapped.item);
}

// One message straight into a procedure, and what it must have run.
void SendMessage(bool dialog, Reader& in)
{
    const unsigned message = in.Byte() < 200 ? in.Pick(messagePool) : in.Word();
    uintptr_t first;
    switch (in.Byte() % 3) {
    case 0: {
        const uintptr_t high = static_cast<uintptr_t>(in.Pick(firstHighPool));
        first = high << 16 | static_cast<uint16_t>(in.Pick(itemPool));
        break;
    }
    case 1:
        first = in.Byte();
        break;
    default:
        first = in.Word();
        break;
    }
    const intptr_t second =
        in.Byte() & 1 ? static_cast<intptr_t>(static_cast<int32_t>(in.Word())) : 0;
    const int slot = in.Pick(slotPool);
    const uint8_t windowChoice = in.Byte() % 3;
    HostWindow window = nullptr;
    if (windowChoice == 0)
        window = reinterpret_cast<HostWindow>(&fakeWindows[in.Byte() % 4]);
    else if (windowChoice == 1)
        window = Kob_SlotWindow(slot);

    const bool inRange = slot >= 0 && slot < KOB_WINDOW_COUNT;
    KobWindowSlot before[KOB_WINDOW_COUNT];
    std::memcpy(before, kobWindows, sizeof before);
    calls.clear();
    const intptr_t answer = dialog
                                ? Kob_FonctionDialogueGeneral(window, message, first, second, slot)
                                : Kob_FonctionFenetreGeneral(window, message, first, second, slot);
    FUZZ_CHECK(answer == 0, "message 0x%x answered %ld", message, static_cast<long>(answer));
    if (!inRange) {
        FUZZ_CHECK(calls.empty(), "message 0x%x for slot %d ran a handler", message, slot);
        FUZZ_CHECK(std::memcmp(before, kobWindows, sizeof before) == 0,
                   "message 0x%x for slot %d changed the table", message, slot);
        return;
    }

    Mapped mapped;
    const KobWindowSlot& entry = before[slot];
    // A dialog's slot answers the first dialog initialised on it, and only
    // that dialog, until it is destroyed.
    const bool ownDialog = message == MSG_INITDIALOG
                               ? entry.window == nullptr && entry.resourceId != -1
                               : entry.window == window && window != nullptr;
    const bool dispatched = dialog ? ownDialog && MapDialogMessage(message, first, &mapped)
                                   : MapWindowMessage(message, first, second, &mapped);
    if (dialog && !ownDialog) {
        FUZZ_CHECK(calls.empty(), "message 0x%x from a stranger to slot %d ran a row", message,
                   slot);
        FUZZ_CHECK(std::memcmp(before, kobWindows, sizeof before) == 0,
                   "message 0x%x from a stranger to slot %d changed the table", message, slot);
        return;
    }
    // The events the message must dispatch, in order: a lost keyboard is
    // first a key-up for each held key, in key order.
    std::vector<Mapped> events;
    if (!dialog && (message == MSG_KILLFOCUS || message == MSG_ENTERMENULOOP)) {
        for (unsigned code = 0; code < KEY_CODE_COUNT; ++code)
            if (heldKeys[slot].test(code))
                events.push_back(Mapped{KOB_EV_KEYUP, true, true, KeyItem(code), false});
        events.push_back(Mapped{KOB_EV_FOCUSLOST, false, true, 0, false});
    } else if (dispatched) {
        events.push_back(mapped);
    }
    if (!dialog) {
        if (message == MSG_KEYDOWN || message == MSG_KEYUP) {
            if (first < KEY_CODE_COUNT)
                heldKeys[slot].set(first, message == MSG_KEYDOWN);
        } else if (message == MSG_CREATE || message == MSG_KILLFOCUS ||
                   message == MSG_ENTERMENULOOP) {
            heldKeys[slot].reset();
        }
    }

    // The first matching row of each event, -1 for none.
    const int table = TableIndex(entry.handlers);
    std::vector<int> expectedRows;
    bool predicted = true; // false: a row of the event exists, but its item is not predicted
    for (const Mapped& event : events) {
        int expectedRow = -1;
        for (int r = 0; table >= 0 && r < entry.handlerCount && predicted; ++r) {
            const KobHandler& row = tables[table][r];
            if (row.event != event.event)
                continue;
            if (event.hasItem && !event.itemKnown) {
                predicted = false;
                break;
            }
            if (RowMatches(row, event)) {
                expectedRow = r;
                break;
            }
        }
        if (expectedRow != -1)
            expectedRows.push_back(expectedRow);
    }
    // A row's action may register a table into a free slot, which the rest
    // of a lost keyboard's key-ups then go through: only the first is known.
    const bool tableKept = kobWindows[slot].handlers == entry.handlers &&
                           kobWindows[slot].handlerCount == entry.handlerCount;
    std::vector<int> directRows;
    for (const Call& call : calls) {
        if (call.depth != 0)
            continue;
        FUZZ_CHECK(call.slot == slot && (call.table == table || !tableKept),
                   "message 0x%x to slot %d ran a row of table %d for slot %d", message, slot,
                   call.table, call.slot);
        directRows.push_back(call.row);
    }
    if (predicted && tableKept) {
        FUZZ_CHECK(directRows == expectedRows,
                   "message 0x%x (0x%lx, 0x%lx) to slot %d ran %zu rows (first %d), not %zu "
                   "(first %d)",
                   message, static_cast<unsigned long>(first), static_cast<unsigned long>(second),
                   slot, directRows.size(), directRows.empty() ? -1 : directRows[0],
                   expectedRows.size(), expectedRows.empty() ? -1 : expectedRows[0]);
    } else if (predicted && !expectedRows.empty()) {
        FUZZ_CHECK(!directRows.empty() && directRows[0] == expectedRows[0],
                   "message 0x%x to slot %d ran row %d first, not row %d", message, slot,
                   directRows.empty() ? -1 : directRows[0], expectedRows[0]);
    }
    FUZZ_CHECK(directRows.size() <= events.size(), "message 0x%x to slot %d ran %zu rows", message,
               slot, directRows.size());
    if (!calls.empty()) {
        const Call& call = calls[0];
        FUZZ_CHECK(call.hasPoint == mapped.mouse, "message 0x%x: point %s", message,
                   call.hasPoint ? "given" : "missing");
        if (mapped.mouse) {
            const uint32_t bits = static_cast<uint32_t>(second);
            FUZZ_CHECK(call.point.x == Low16(bits) && call.point.y == Low16(bits >> 16),
                       "point (%d, %d) from 0x%x", call.point.x, call.point.y, bits);
        }
    }

    // The slot's own record: the window on creation or initialisation, freed
    // on destruction (as the handler saw it, since a handler may register).
    const bool records = dialog ? message == MSG_INITDIALOG : message == MSG_CREATE;
    if (records)
        FUZZ_CHECK((calls.empty() ? kobWindows[slot].window : calls[0].windowSeen) == window,
                   "message 0x%x did not record the window of slot %d", message, slot);
    if (message == MSG_DESTROY)
        FUZZ_CHECK((calls.empty() ? kobWindows[slot].resourceId : calls[0].resourceIdSeen) == -1,
                   "destroy did not free slot %d", slot);
    if (dialog && message == MSG_DESTROY)
        FUZZ_CHECK(kobWindows[slot].window == nullptr, "a destroyed dialog's slot still names it");
}

// A create or destroy posted to a window, as any program can: whatever was
// queued before is delivered first, then the posted one must reach nothing.
void PostSentOnly(Reader& in)
{
    FUZZ_CHECK(Host_MessageLoop() == 0, "the message loop ended with a code");
    const int slot = in.Pick(slotPool);
    const unsigned message = in.Pick(sentOnlyPool);
    KobWindowSlot before[KOB_WINDOW_COUNT];
    std::memcpy(before, kobWindows, sizeof before);
    calls.clear();
    Host_PostMessage(Kob_SlotWindow(slot), message, 0, 0);
    FUZZ_CHECK(Host_MessageLoop() == 0, "the message loop ended with a code");
    FUZZ_CHECK(calls.empty(), "a posted 0x%x to slot %d ran a row", message, slot);
    FUZZ_CHECK(std::memcmp(before, kobWindows, sizeof before) == 0,
               "a posted 0x%x to slot %d changed the table", message, slot);
}

// The layer's calls that take a slot, with any slot.
void CallWithSlot(Reader& in)
{
    const int slot = in.Pick(slotPool);
    char text[8];
    const int which = in.Byte() % 10;
    const int item = in.Pick(itemPool); // read in this order whatever the call
    const int value = in.Byte();
    switch (which) {
    case 0:
        Kob_PostEvent(slot, eventPool[value % CountOf(eventPool)]);
        break;
    case 1:
        Kob_EndDialog(slot, value);
        break;
    case 2:
        Kob_SetDrawWindow(slot);
        break;
    case 3:
        Kob_BeginPaint(slot);
        Kob_EndPaint(slot);
        break;
    case 4:
        Kob_MoveWindow(slot, MAIN_WINDOW_OUTER_WIDTH, MAIN_WINDOW_OUTER_HEIGHT);
        Kob_SizeWindow(slot, MAIN_WINDOW_OUTER_WIDTH, MAIN_WINDOW_OUTER_HEIGHT);
        break;
    case 5:
        std::memset(text, 'x', sizeof text);
        Kob_GetItemText(slot, item, text, 1 + value % 8);
        FUZZ_CHECK(std::memchr(text, '\0', sizeof text) != nullptr, "item text not terminated");
        break;
    case 6:
        Kob_SetItemText(slot, item, "fuzz");
        break;
    case 7:
        Kob_SetCheck(slot, item, value % 3);
        break;
    case 8: {
        const int count = value % 8;
        const int index = Kob_CheckedIndex(slot, item, count);
        FUZZ_CHECK(index >= 0 && index <= count, "checked index %d of %d", index, count);
        break;
    }
    default:
        Kob_LimitText(slot, item, value);
        break;
    }
}

void Step(Reader& in)
{
    switch (in.Byte() % 10) {
    case 0:
    case 1:
        SendMessage(false, in);
        CheckTable("a window message");
        break;
    case 2:
        SendMessage(true, in);
        CheckTable("a dialog message");
        break;
    case 3: {
        const int resourceId = in.Pick(resourcePool);
        const int table = in.Byte() % TABLE_COUNT;
        Register(resourceId, table, static_cast<int16_t>(in.Byte() % (ROW_COUNT + 1)));
        CheckTable("a registration");
        break;
    }
    case 4: {
        const int resourceId = in.Pick(resourcePool);
        const int found = Kob_FindWindow(resourceId);
        int slot = -2;
        const int result = Kob_CreateWindow(resourceId, "Fuzz", &slot, in.Byte() & 7);
        FUZZ_CHECK(result == found && slot == found, "creating %d gave %d/%d, found %d", resourceId,
                   result, slot, found);
        // A window the host made was sent its create, and holds no key.
        if (found >= 0 && kobWindows[found].window != nullptr)
            heldKeys[found].reset();
        CheckTable("a window creation");
        break;
    }
    case 5:
        FUZZ_CHECK(Host_MessageLoop() == 0, "the message loop ended with a code");
        CheckTable("the posted messages");
        break;
    case 6: {
        const int owner = in.Pick(slotPool);
        Kob_ShowDialog(owner, in.Pick(dialogPool));
        CheckTable("a dialog");
        break;
    }
    case 8:
        PostSentOnly(in);
        CheckTable("a posted create or destroy");
        break;
    case 7:
        Kob_ResetWindows();
        for (const KobWindowSlot& slot : kobWindows)
            FUZZ_CHECK(slot.resourceId == -1, "a slot survived the reset");
        break;
    default:
        CallWithSlot(in);
        CheckTable("a call with a slot");
        break;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Every run starts from the program's start: no window, no dialog, no
    // posted message, no table left from the run before.
    VirtualWindows_Reset();
    VirtualDialogs_Reset();
    for (KobWindowSlot& slot : kobWindows)
        slot = KobWindowSlot{};
    // A create in every slot lets go of the keys the input before held.
    for (int s = 0; s < KOB_WINDOW_COUNT; ++s) {
        Kob_FonctionFenetreGeneral(nullptr, MSG_CREATE, 0, 0, s);
        heldKeys[s].reset();
    }
    Kob_ResetWindows();
    kobDrawWindow = nullptr;
    calls.clear();
    budget = ACTION_BUDGET;
    depth = 0;

    Reader in{data, size};
    DecodeTables(in);
    while (in.More())
        Step(in);
    // Whatever is still posted is delivered too.
    FUZZ_CHECK(Host_MessageLoop() == 0, "the message loop ended with a code");
    CheckTable("the last posted messages");
    return 0;
}
