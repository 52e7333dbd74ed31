// A window and a dialog of the host, with recording handler tables: what the
// user does reaches the general procedures as the platform's messages.
#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPaintEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QWindow>
#include <QtTest>

#include <functional>
#include <vector>

#include "app/app.h"
#include "hosts/qt/delivery.h"
#include "hosts/qt/dialog.h"
#include "hosts/qt/main_window.h"
#include "hosts/qt/playfield.h"
#include "platform/kob_window.h"
#include "tests/qt/qt_tests.h"

namespace {

// Drives one main window and several modal dialogs of the Qt host and checks which game messages
// come out. Handler tables registered with the Kob layer append event and item pairs to one shared
// list; the test slots act on widgets or make Host calls, then count pairs in that list. Qt Test
// runs the slots in declaration order between initTestCase and cleanupTestCase, so they share the
// window and whatever an earlier slot left in the list. Dialog slots register their own table just
// before showing, and the showing call blocks until the dialog has ended. Negative event numbers
// are values that handlers note for the slot to check.
struct Seen {
    int event;
    int item;
};
// Entries stand in order of arrival and stay from slot to slot until one clears the list, so a
// slot that expects an exact count clears it first.
std::vector<Seen> seen;
// Taken from createReturned, which initTestCase raises after Kob_CreateWindow is back: true means
// the create handler ran inside that call. A second create message would turn it false.
bool createdBeforeReturn = false;
bool createReturned = false;
// Passed by address to Kob_CreateWindow, which is expected to fill it; the code here assigns
// nothing but -1. Later slots use it as the owner of their dialogs.
int windowSlot = -1;

// A handler is not told which event or item called it, so both are fixed as template arguments and
// each table row gets a function of its own.
template <int Event, int Item>
int Record(int, KobPoint*)
{
    seen.push_back({Event, Item});
    return 0;
}

int RecordCreate(int, KobPoint*)
{
    createdBeforeReturn = !createReturned;
    seen.push_back({KOB_EV_CREATE, 0});
    return 0;
}

// The template arguments must repeat the row's first two fields. A mismatch still compiles and
// records the wrong pair. The left arrow alone has a key-up row, so releases of other keys leave
// nothing in the list.
const KobHandler windowTable[] = {
    {KOB_EV_CREATE, 0, RecordCreate},
    {KOB_EV_MENU, CMD_NEW, Record<KOB_EV_MENU, CMD_NEW>},
    {KOB_EV_MENU, CMD_QUIT, Record<KOB_EV_MENU, CMD_QUIT>},
    {KOB_EV_MENU, CMD_OPTIONS, Record<KOB_EV_MENU, CMD_OPTIONS>},
    {KOB_EV_MENU, CMD_BEST_OF, Record<KOB_EV_MENU, CMD_BEST_OF>},
    {KOB_EV_MENU, CMD_ABOUT, Record<KOB_EV_MENU, CMD_ABOUT>},
    {KOB_EV_PAINT, 0, Record<KOB_EV_PAINT, 0>},
    {KOB_EV_CLOSE, 0, Record<KOB_EV_CLOSE, 0>},
    {KOB_EV_KEYDOWN, KOB_KEY_LEFT, Record<KOB_EV_KEYDOWN, KOB_KEY_LEFT>},
    {KOB_EV_KEYUP, KOB_KEY_LEFT, Record<KOB_EV_KEYUP, KOB_KEY_LEFT>},
    {KOB_EV_KEYDOWN, KEY_CODE_SPACE, Record<KOB_EV_KEYDOWN, KEY_CODE_SPACE>},
    {KOB_EV_KEYDOWN, 0x41, Record<KOB_EV_KEYDOWN, 0x41>},
    {KOB_EV_DESTROY, 0, Record<KOB_EV_DESTROY, 0>},
};
// Follows the table when rows are added. The dialog tables are registered with literal counts
// instead, which have to be changed by hand together with their rows.
constexpr int16_t WINDOW_ROWS = sizeof windowTable / sizeof windowTable[0];

// Both numbers must match. After {KOB_EV_CLOSE, 0} twice and one key-down, asking for the close
// event gives 2, since each comparison adds 0 or 1.
int CountOf(int event, int item)
{
    int count = 0;
    for (const Seen& s : seen)
        count += s.event == event && s.item == item;
    return count;
}

// Options with a recording table: OK ends it, Escape's cancel command and
// the close button are only recorded.
int OptionsInit(int dialog, KobPoint*)
{
    seen.push_back({KOB_EV_INITDIALOG, 0});
    // These starting choices are what the Options test expects to find checked, and Normal is the
    // one that a click on Turbo must clear.
    Kob_SetCheck(dialog, ITEM_SPEED_NORMAL, 1);
    Kob_SetCheck(dialog, ITEM_SOUND_ON, 1);
    return 0;
}
int OptionsOk(int dialog, KobPoint*)
{
    seen.push_back({KOB_EV_CLICKED, ITEM_OK});
    // Positions count from zero within each group: Turbo gives {-1, 2} and Sound On gives {-2, 1}.
    // They are read before Kob_EndDialog, because an ended dialog's handle no longer answers.
    seen.push_back({-1, Kob_CheckedIndex(dialog, ITEM_FIRST_SPEED, SPEED_CHOICES)});
    seen.push_back({-2, Kob_CheckedIndex(dialog, ITEM_FIRST_SOUND, SOUND_CHOICES)});
    Kob_EndDialog(dialog, 0);
    return 0;
}
const KobHandler dialogTable[] = {
    {KOB_EV_INITDIALOG, 0, OptionsInit},
    {KOB_EV_CLICKED, ITEM_OK, OptionsOk},
    {KOB_EV_CLICKED, 2, Record<KOB_EV_CLICKED, 2>},
    {KOB_EV_CLOSE, 0, Record<KOB_EV_CLOSE, 0>},
};

// What the host is asked to do with the handle of a dialog that has ended;
// each use must do nothing and report failure where the call reports at all.
struct StaleUse {
    const char* what;
    // True means the call reported failure. Calls that return nothing give true regardless; an
    // effect of theirs has to show when the caller compares the dialog's state afterwards.
    bool (*failsCleanly)(HostWindow ended);
};
// The lambdas capture nothing, so they convert to plain function pointers. The values differ from
// a fresh dialog's state (Turbo checked, the text "Stale", a move to 5,5, a size of 50 by 50), so
// that a call that did act would show.
const StaleUse staleUses[] = {
    {"get check", [](HostWindow h) { return Host_GetCheck(h, ITEM_SPEED_TURBO) == 0; }},
    {"set check",
     [](HostWindow h) {
         Host_SetCheck(h, ITEM_SPEED_TURBO, 1);
         return true;
     }},
    {"get text",
     [](HostWindow h) {
         // Starts with text in it, so an empty string afterwards proves that the call wrote the
         // terminator and did not just leave the buffer alone.
         char buffer[16] = "unchanged";
         return Host_GetItemText(h, ITEM_OK, buffer, sizeof buffer) == 0 && buffer[0] == '\0';
     }},
    {"set text", [](HostWindow h) { return Host_SetItemText(h, ITEM_OK, "Stale") == 0; }},
    {"limit text",
     [](HostWindow h) {
         Host_LimitText(h, ITEM_OK, 3);
         return true;
     }},
    {"end",
     [](HostWindow h) {
         Host_EndDialog(h, 0);
         return true;
     }},
    {"post", [](HostWindow h) { return Host_PostMessage(h, MSG_COMMAND, ITEM_OK, 1) == 0; }},
    {"move", [](HostWindow h) { return Host_MoveWindow(h, 5, 5) == 0; }},
    {"size", [](HostWindow h) { return Host_SizeWindow(h, 50, 50) == 0; }},
};

// The command number is kept in the action's data. An action that opens a popup is passed over,
// since it stands for the menu and not for a command. Gives null when nothing matches.
QAction* FindCommand(QWidget* window, int command)
{
    for (QAction* action : window->findChildren<QAction*>())
        if (action->data().toInt() == command && !action->menu())
            return action;
    return nullptr;
}

// QTest::keyPress cannot mark a key as auto-repeated, so the event is built by hand. sendEvent
// delivers it before returning, which lets callers count right away and lets the event live on the
// stack.
void SendKey(QWidget* target, QEvent::Type type, int key, bool autoRepeat)
{
    QKeyEvent event(type, key, Qt::NoModifier, QString(), autoRepeat);
    QApplication::sendEvent(target, &event);
}

// The regions a widget was asked to paint, outside the test's own grabs.
class PaintWatch : public QObject {
public:
    // The widget is not owned and must outlive the watch, because the destructor still calls it to
    // take the filter off.
    explicit PaintWatch(QWidget* widget) : widget_(widget) { widget->installEventFilter(this); }
    ~PaintWatch() override { widget_->removeEventFilter(this); }
    // The union of the paint regions since the last reset; a test assigns an empty region to start
    // a new phase.
    QRegion painted;
    // The widget's picture shows `buffer` (0x00BBGGRR, the playfield's size).
    bool Shows(const std::vector<uint32_t>& buffer)
    {
        // grab() makes the widget paint itself, and those paint events pass through this filter
        // too. The flag keeps them out of `painted`.
        grabbing_ = true;
        const QImage image = widget_->grab().toImage();
        grabbing_ = false;
        // Guards the pixel reads below against running past a smaller image. A larger image is
        // accepted and compared over the playfield's area alone.
        if (image.width() < PLAYFIELD_WIDTH || image.height() < PLAYFIELD_HEIGHT)
            return false;
        for (int y = 0; y < PLAYFIELD_HEIGHT; ++y)
            for (int x = 0; x < PLAYFIELD_WIDTH; ++x) {
                const uint32_t bgr = buffer[static_cast<size_t>(y) * PLAYFIELD_WIDTH + x];
                // Red sits in the lowest byte: 0x00332211 must show as qRgb(0x11, 0x22, 0x33).
                if (image.pixel(x, y) != qRgb(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF))
                    return false;
            }
        return true;
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !grabbing_)
            painted += static_cast<QPaintEvent*>(event)->region();
        // False lets the event go on to the widget, so watching does not stop the painting.
        return false;
    }

private:
    QWidget* widget_;
    bool grabbing_ = false;
};

// Delivers everything queued for the window thread so far, and what that
// queued in turn: a marker is posted behind it at the lowest priority (after
// the repaints Qt queues) and awaited, twice.
class QueueMarker : public QObject {
public:
    bool delivered = false;

protected:
    bool event(QEvent* event) override
    {
        if (event->type() != QEvent::User)
            return QObject::event(event);
        delivered = true;
        return true;
    }
};

void DeliverQueued()
{
    for (int round = 0; round < 2; ++round) {
        QueueMarker marker;
        QCoreApplication::postEvent(&marker, new QEvent(QEvent::User), Qt::LowEventPriority);
        QTRY_VERIFY(marker.delivered);
    }
}

} // namespace

class QtWindowTest : public QObject {
    Q_OBJECT

private:
    // Deleted by cleanupTestCase, whose delete is itself part of the test.
    QtMainWindow* window_ = nullptr;

private slots:
    void initTestCase()
    {
        Kob_ResetWindows();
        seen.clear();
        // The table has to be registered before the window is made, as the create message is
        // expected during Kob_CreateWindow.
        QCOMPARE(Kob_RegisterWindow(MAIN_RESOURCE_ID, WINDOW_ROWS, windowTable, 0), 0);
        windowSlot = -1;
        const int slot = Kob_CreateWindow(MAIN_RESOURCE_ID, "Vorlax 2.0", &windowSlot, 2);
        // Must come straight after the call: raised any earlier, it would make RecordCreate report
        // a create message that came too late.
        createReturned = true;
        QVERIFY(slot >= 0);
        window_ = dynamic_cast<QtMainWindow*>(QtWidget(Kob_SlotWindow(slot)));
        QVERIFY(window_ != nullptr);
        // The paint tests need a window that the window system has really put on the screen.
        QVERIFY(QTest::qWaitForWindowExposed(window_));
    }

    void cleanupTestCase()
    {
        // Cleared so that the count below covers this deletion alone. The destroy message must
        // arrive during the delete, since no event loop runs before the count, and the tables are
        // reset only after it.
        seen.clear();
        delete window_;
        QCOMPARE(CountOf(KOB_EV_DESTROY, 0), 1);
        Kob_ResetWindows();
    }

    void createdBeforeReturning()
    {
        QVERIFY(createdBeforeReturn);
        QCOMPARE(window_->windowTitle(), QStringLiteral("Vorlax 2.0"));
        QVERIFY(!window_->windowIcon().isNull());
    }

    void exposureIsOnePaint()
    {
        // Paints may come some time after the window is exposed, so this runs the event loop until
        // one does. The list must still reach back to the creation for the front entry to mean
        // anything, so no slot that clears it may run earlier.
        QTRY_VERIFY(CountOf(KOB_EV_PAINT, 0) >= 1);
        // The create message came first, and nothing was painted before it.
        QCOMPARE(seen.front().event, int(KOB_EV_CREATE));
    }

    void restoreFromMinimisedIsAPaint()
    {
        window_->showMinimized();
        QTRY_VERIFY(window_->isMinimized());
        DeliverQueued(); // whatever minimising led to
        const int before = CountOf(KOB_EV_PAINT, 0);
        window_->showNormal();
        QTRY_VERIFY(CountOf(KOB_EV_PAINT, 0) > before);
    }

    // Showing the buffer repaints the widget only: the game never sees it.
    void showingPixelsIsNoPaintMessage()
    {
        DeliverQueued();
        const int before = CountOf(KOB_EV_PAINT, 0);
        for (int i = 0; i < 20; ++i)
            Host_ShowPixels(QtHandle(window_), nullptr, 0, 0, PLAYFIELD_WIDTH, PLAYFIELD_HEIGHT);
        window_->Playfield()->repaint();
        DeliverQueued();
        QCOMPARE(CountOf(KOB_EV_PAINT, 0), before);
    }

    // The playfield shows the buffer colour for colour, and a draw repaints
    // the parts drawn, not the frame around them.
    void shownPictureFollowsTheBufferPartByPart()
    {
        std::vector<uint32_t> buffer(PLAYFIELD_WIDTH * PLAYFIELD_HEIGHT, 0x00332211u);
        HostPixels pixels;
        pixels.bits = buffer.data();
        pixels.width = pixels.stride = PLAYFIELD_WIDTH;
        pixels.height = PLAYFIELD_HEIGHT;
        PaintWatch watch(window_->Playfield());
        const QRect whole(0, 0, PLAYFIELD_WIDTH, PLAYFIELD_HEIGHT);
        Host_ShowPixels(QtHandle(window_), &pixels, 0, 0, whole.width(), whole.height());
        QTRY_VERIFY((QRegion(whole) - watch.painted).isEmpty());
        QVERIFY(watch.Shows(buffer));

        // A shot near the top and the cannon near the bottom, drawn in one tick.
        const struct {
            QRect rect;
            uint32_t colour;
        } parts[] = {{QRect(100, 20, 2, 5), 0x00FFFFFFu}, {QRect(300, 332, 32, 20), 0x000080FFu}};
        // Repaints of the whole still queued (the window's first showing
        // asks for more than one) come before the parts are watched.
        DeliverQueued();
        watch.painted = QRegion();
        QRegion drawn;
        for (const auto& part : parts) {
            for (int y = part.rect.top(); y <= part.rect.bottom(); ++y)
                for (int x = part.rect.left(); x <= part.rect.right(); ++x)
                    buffer[static_cast<size_t>(y) * PLAYFIELD_WIDTH + x] = part.colour;
            Host_ShowPixels(QtHandle(window_), &pixels, part.rect.x(), part.rect.y(),
                            part.rect.width(), part.rect.height());
            drawn += part.rect;
        }
        QTRY_VERIFY(!watch.painted.isEmpty());
        QVERIFY(watch.Shows(buffer));
        QCOMPARE(watch.painted - drawn, QRegion());
    }

    // An empty popup text means that the command sits directly on the menu bar.
    void menuMatchesTheResource_data()
    {
        QTest::addColumn<int>("command");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("popup");
        // The cast makes the value's type that of the column, which Qt Test checks at run time.
        QTest::newRow("new") << int(CMD_NEW) << "&New"
                             << "&Game";
        QTest::newRow("quit") << int(CMD_QUIT) << "&Quit"
                              << "&Game";
        QTest::newRow("options, on the bar") << int(CMD_OPTIONS) << "&Options"
                                             << "";
        QTest::newRow("best of") << int(CMD_BEST_OF) << "&Best of"
                                 << "&Info";
        QTest::newRow("about") << int(CMD_ABOUT) << "&About"
                               << "&Info";
    }
    void menuMatchesTheResource()
    {
        QFETCH(int, command);
        QFETCH(QString, text);
        QFETCH(QString, popup);
        QAction* action = FindCommand(window_, command);
        QVERIFY(action != nullptr);
        QCOMPARE(action->text(), text);
        QMenuBar* bar = window_->menuBar();
        if (popup.isEmpty()) {
            QVERIFY(bar->actions().contains(action));
        } else {
            QMenu* menu = nullptr;
            // The popup is found by its title on the bar, and the command must then be among that
            // menu's own actions.
            for (QAction* top : bar->actions())
                if (top->menu() && top->text() == popup)
                    menu = top->menu();
            QVERIFY(menu != nullptr);
            QVERIFY(menu->actions().contains(action));
        }
        seen.clear();
        action->trigger();
        // Retries while running the event loop, so the test holds whether the command comes at
        // once or through the queue.
        QTRY_COMPARE(CountOf(KOB_EV_MENU, command), 1);
        // Other kinds of message, such as a paint, may come in between, but no menu command except
        // the chosen one.
        for (const Seen& s : seen)
            QVERIFY(s.event != KOB_EV_MENU || s.item == command);
    }

    // Options stands between the two popups although it is a plain command, so the order is
    // checked across both kinds.
    void menuBarOrder()
    {
        QStringList texts;
        for (QAction* top : window_->menuBar()->actions())
            texts << top->text();
        QCOMPARE(texts, (QStringList{"&Game", "&Options", "&Info"}));
    }

    // The close button asks; the window stays until the game decides.
    void closeButtonIsARequest()
    {
        seen.clear();
        // close() returns false when the close event was not accepted. The request is counted
        // without running the event loop, so it must reach the handler during this call.
        QVERIFY(!window_->close());
        QCOMPARE(CountOf(KOB_EV_CLOSE, 0), 1);
        QVERIFY(window_->isVisible());
    }

    void keysBecomeKeyMessages_data()
    {
        QTest::addColumn<int>("qtKey");
        QTest::addColumn<int>("item");
        QTest::newRow("left arrow") << int(Qt::Key_Left) << int(KOB_KEY_LEFT);
        QTest::newRow("space bar") << int(Qt::Key_Space) << int(KEY_CODE_SPACE);
        // The letter arrives as 0x41 without Shift. Each item listed here needs a key-down row in
        // windowTable, or nothing would be recorded for it.
        QTest::newRow("letter a") << int(Qt::Key_A) << 0x41;
    }
    void keysBecomeKeyMessages()
    {
        QFETCH(int, qtKey);
        QFETCH(int, item);
        seen.clear();
        QTest::keyPress(window_->Playfield(), static_cast<Qt::Key>(qtKey));
        QCOMPARE(CountOf(KOB_EV_KEYDOWN, item), 1);
        // The key is pressed and not released, so a second entry of any kind would be a message
        // the press should not have caused.
        QCOMPARE(int(seen.size()), 1);
    }

    // A held key: every auto-repeat is a further key-down, the releases X11
    // puts between them are not key-ups, the real release is one.
    void heldKeyRepeats()
    {
        seen.clear();
        QWidget* target = window_->Playfield();
        SendKey(target, QEvent::KeyPress, Qt::Key_Left, false);
        for (int i = 0; i < 3; ++i) {
            SendKey(target, QEvent::KeyRelease, Qt::Key_Left, true);
            SendKey(target, QEvent::KeyPress, Qt::Key_Left, true);
        }
        // One real press and three repeats make 4 key-downs, while the three repeated releases
        // between them make no key-up.
        QCOMPARE(CountOf(KOB_EV_KEYDOWN, KOB_KEY_LEFT), 4);
        QCOMPARE(CountOf(KOB_EV_KEYUP, KOB_KEY_LEFT), 0);
        SendKey(target, QEvent::KeyRelease, Qt::Key_Left, false);
        QCOMPARE(CountOf(KOB_EV_KEYUP, KOB_KEY_LEFT), 1);
    }

    void postedMessagesWaitTheirTurn()
    {
        seen.clear();
        QVERIFY(Host_PostMessage(QtHandle(window_), MSG_CLOSE, 0, 0) != 0);
        // No event loop has run since the post, so a close counted here would mean that it was
        // delivered inside the call.
        QCOMPARE(CountOf(KOB_EV_CLOSE, 0), 0);
        QTRY_COMPARE(CountOf(KOB_EV_CLOSE, 0), 1);
    }

    // The host sends the create, destroy and init messages itself; posted,
    // they come from someone else and reach nobody: the window and the
    // dialog keep their slots, and what was posted after them still arrives.
    void postedLifeMessagesAreDropped()
    {
        seen.clear();
        const HostWindow handle = QtHandle(window_);
        // The post call accepts all four. MSG_CLOSE goes last as a marker: once it has arrived,
        // the messages ahead of it have had their turn, and the zero counts below mean something.
        for (unsigned message : {MSG_CREATE, MSG_DESTROY, MSG_INITDIALOG, MSG_CLOSE})
            QVERIFY(Host_PostMessage(handle, message, 0, 0) != 0);
        QTRY_COMPARE(CountOf(KOB_EV_CLOSE, 0), 1);
        QCOMPARE(CountOf(KOB_EV_CREATE, 0), 0);
        QCOMPARE(CountOf(KOB_EV_DESTROY, 0), 0);
        QCOMPARE(Kob_FindWindow(MAIN_RESOURCE_ID), windowSlot);
        QCOMPARE(Kob_SlotWindow(windowSlot), handle);

        static const KobHandler postsItselfItsEnd[] = {
            {KOB_EV_INITDIALOG, 0,
             [](int dialog, KobPoint*) {
                 seen.push_back({KOB_EV_INITDIALOG, 0});
                 const HostWindow self = Kob_SlotWindow(dialog);
                 for (unsigned message : {MSG_DESTROY, MSG_INITDIALOG, MSG_CREATE})
                     Host_PostMessage(self, message, 0, 0);
                 // The click is queued behind the three life messages, so by the time it is
                 // handled they have been dealt with. It is also what ends the dialog.
                 Host_PostMessage(self, MSG_COMMAND, ITEM_OK, 1);
                 return 0;
             }},
            {KOB_EV_CLICKED, ITEM_OK,
             [](int dialog, KobPoint*) {
                 seen.push_back({KOB_EV_CLICKED, ITEM_OK});
                 // Notes 1 if the template's slot is still this dialog's and 0 if not; the count
                 // of {-3, 1} below reads it.
                 seen.push_back({-3, Kob_FindWindow(DLG_OPTIONS) == dialog});
                 return Kob_EndDialog(dialog, 0);
             }},
        };
        // Drops the entries of the window's half, so that the counts below belong to the dialog.
        seen.clear();
        // A last resort: a dialog that lost its slot hears no click and would
        // never end.
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [] {
            if (auto* dialog = dynamic_cast<QtDialog*>(QApplication::activeModalWidget()))
                dialog->End(0);
        });
        guard.start(10000);
        QCOMPARE(Kob_RegisterWindow(DLG_OPTIONS, 2, postsItselfItsEnd, 0), 0);
        QCOMPARE(Kob_ShowDialog(windowSlot, DLG_OPTIONS), 0);
        // The guard ends the dialog with 0 as well, so the result alone would not tell the two
        // apart. A single-shot timer is inactive once it has fired, which gives that case away.
        QVERIFY(guard.isActive());
        QCOMPARE(CountOf(KOB_EV_INITDIALOG, 0), 1);
        QCOMPARE(CountOf(KOB_EV_CLICKED, ITEM_OK), 1);
        QCOMPARE(CountOf(-3, 1), 1); // its slot was still its own at the click
    }

    // The Options template as a Qt dialog: its controls, groups and default
    // button; Escape and the close button only ask; OK ends it.
    void optionsDialogFromItsTemplate()
    {
        seen.clear();
        QCOMPARE(Kob_RegisterWindow(DLG_OPTIONS, 4, dialogTable, 0), 0);
        QStringList problems;
        bool escapeLeftItOpen = false, closeLeftItOpen = false;
        // Kob_ShowDialog runs the dialog's loop: the checks run inside it.
        QTimer look;
        QObject::connect(&look, &QTimer::timeout, [&] {
            auto* d = dynamic_cast<QtDialog*>(QApplication::activeModalWidget());
            if (d == nullptr || !d->isVisible())
                return; // not up yet
            look.stop();
            if (d->windowTitle() != "Options")
                problems << "title " + d->windowTitle();
            const struct {
                int id;
                const char* text;
            } texts[] = {{ITEM_OK, "OK"},
                         {ITEM_SPEED_GROUP, "Speed"},
                         {ITEM_SPEED_SLOW, "Slow"},
                         {ITEM_SPEED_NORMAL, "Normal"},
                         {ITEM_SPEED_TURBO, "Turbo"},
                         {ITEM_SOUND_GROUP, "Sound"},
                         {ITEM_SOUND_OFF, "Sound Off"},
                         {ITEM_SOUND_ON, "Sound On"}};
            for (const auto& t : texts) {
                char buffer[32];
                Host_GetItemText(QtHandle(d), t.id, buffer, sizeof buffer);
                if (QString::fromLatin1(buffer) != t.text)
                    problems << QString("item %1 reads %2").arg(t.id).arg(buffer);
            }
            auto* ok = qobject_cast<QPushButton*>(d->Item(ITEM_OK));
            if (ok == nullptr || !ok->isDefault())
                problems << "OK is not the default button";
            auto* turbo = qobject_cast<QRadioButton*>(d->Item(ITEM_SPEED_TURBO));
            auto* soundOn = qobject_cast<QRadioButton*>(d->Item(ITEM_SOUND_ON));
            if (ok == nullptr || turbo == nullptr || soundOn == nullptr) {
                problems << "buttons missing";
                d->End(0); // what the checks below would click is not there
                return;
            }
            if (Host_GetCheck(QtHandle(d), ITEM_SPEED_NORMAL) != 1 ||
                Host_GetCheck(QtHandle(d), ITEM_SOUND_ON) != 1)
                problems << "initialisation did not check Normal and Sound On";
            turbo->click(); // excludes Normal, leaves the sound group alone
            if (Host_GetCheck(QtHandle(d), ITEM_SPEED_NORMAL) != 0 ||
                Host_GetCheck(QtHandle(d), ITEM_SPEED_TURBO) != 1 ||
                Host_GetCheck(QtHandle(d), ITEM_SOUND_ON) != 1)
                problems << "groups do not exclude as they should";
            QTest::keyClick(d, Qt::Key_Escape);
            escapeLeftItOpen = d->isVisible();
            d->close();
            closeLeftItOpen = d->isVisible();
            ok->click();
        });
        look.start(5);
        QCOMPARE(Kob_ShowDialog(windowSlot, DLG_OPTIONS), 0);
        QVERIFY2(!look.isActive(), "the dialog never came up");
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join("; ")));
        QVERIFY(escapeLeftItOpen);
        QVERIFY(closeLeftItOpen);
        QCOMPARE(CountOf(KOB_EV_INITDIALOG, 0), 1);
        QCOMPARE(CountOf(KOB_EV_CLICKED, 2), 1);
        QCOMPARE(CountOf(KOB_EV_CLOSE, 0), 1);
        QCOMPARE(CountOf(KOB_EV_CLICKED, ITEM_OK), 1);
        QCOMPARE(CountOf(-1, 2), 1); // Turbo
        QCOMPARE(CountOf(-2, 1), 1); // Sound On
        // Destroyed: the slot is free for the next opening.
        QCOMPARE(Kob_FindWindow(DLG_OPTIONS), -1);
    }

    // Nothing clicks or closes this dialog, so a host that ignored an end during initialisation
    // would not come back from Kob_ShowDialog.
    void dialogEndedDuringInitialisationNeverShows()
    {
        static const KobHandler endAtOnce[] = {
            {KOB_EV_INITDIALOG, 0, [](int dialog, KobPoint*) { return Kob_EndDialog(dialog, 0); }},
        };
        QCOMPARE(Kob_RegisterWindow(DLG_ABOUT, 1, endAtOnce, 0), 0);
        QCOMPARE(Kob_ShowDialog(windowSlot, DLG_ABOUT), 0);
        QCOMPARE(Kob_FindWindow(DLG_ABOUT), -1);
    }

    // The first dialog keeps its handle, posts itself a click and ends before
    // it shows; the second, which may well live where the first did, then
    // meets every use of that handle and must come through untouched, and the
    // posted click reaches nobody.
    void endedDialogsHandleNamesNothing()
    {
        // Handler lambdas must capture nothing, and so can reach these locals only because they
        // are static. For the same reason `problems` is cleared by hand.
        static HostWindow ended = nullptr;
        static QStringList problems;
        problems.clear();
        seen.clear();
        static const KobHandler keepHandleAndEnd[] = {
            {KOB_EV_INITDIALOG, 0,
             [](int dialog, KobPoint*) {
                 ended = Kob_SlotWindow(dialog);
                 // Accepted while the dialog lives, then still waiting in the queue when the
                 // dialog ends on the next statement.
                 if (Host_PostMessage(ended, MSG_COMMAND, ITEM_OK, 1) == 0)
                     problems << "a live dialog refused a posted message";
                 return Kob_EndDialog(dialog, 0);
             }},
            {KOB_EV_CLICKED, ITEM_OK, Record<KOB_EV_CLICKED, ITEM_OK>},
        };
        static const KobHandler meetTheEndedHandle[] = {
            {KOB_EV_INITDIALOG, 0,
             [](int dialog, KobPoint*) {
                 const HostWindow live = Kob_SlotWindow(dialog);
                 auto* d = dynamic_cast<QtDialog*>(QtWidget(live));
                 if (d == nullptr) {
                     problems << "the live dialog has no widget";
                     return Kob_EndDialog(dialog, 0);
                 }
                 // Taken before the stale calls, since two of them try to move and resize.
                 const QRect before = d->geometry();
                 for (const StaleUse& use : staleUses)
                     if (!use.failsCleanly(ended))
                         problems << QString("%1 did something").arg(use.what);
                 char text[16];
                 Host_GetItemText(live, ITEM_OK, text, sizeof text);
                 // Each condition answers to some stale use: the check mark, the text, the end,
                 // and the move or resize.
                 if (Host_GetCheck(live, ITEM_SPEED_TURBO) != 0 || QString(text) != "OK" ||
                     d->Ended() || d->geometry() != before)
                     problems << "the live dialog was changed through the ended one's handle";
                 return Kob_EndDialog(dialog, 0);
             }},
            {KOB_EV_CLICKED, ITEM_OK, Record<KOB_EV_CLICKED, ITEM_OK>},
        };
        QCOMPARE(Kob_RegisterWindow(DLG_OPTIONS, 2, keepHandleAndEnd, 0), 0);
        QCOMPARE(Kob_ShowDialog(windowSlot, DLG_OPTIONS), 0);
        QVERIFY(ended != nullptr);
        QVERIFY(QtWidget(ended) == nullptr);
        QCOMPARE(Kob_RegisterWindow(DLG_OPTIONS, 2, meetTheEndedHandle, 0), 0);
        QCOMPARE(Kob_ShowDialog(windowSlot, DLG_OPTIONS), 0);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join("; ")));
        // Everything queued so far has been delivered once this has.
        bool flushed = false;
        QMetaObject::invokeMethod(
            qApp, [&flushed] { flushed = true; }, Qt::QueuedConnection);
        QTRY_VERIFY(flushed);
        // Both tables have a row for this click, so it would be counted whichever of the two
        // dialogs it reached.
        QCOMPARE(CountOf(KOB_EV_CLICKED, ITEM_OK), 0);
    }

    // Between its end and its destruction a dialog is still there, but its
    // handle names it no more: its own click handler ends it and then meets
    // every use of the handle, and the dialog comes through untouched.
    void endingDialogsHandleNamesNothing()
    {
        static QStringList problems;
        problems.clear();
        seen.clear();
        static const KobHandler clickEndsThenUses[] = {
            {KOB_EV_INITDIALOG, 0,
             [](int dialog, KobPoint*) {
                 // Waits in the queue until initialisation is over, so the handler below runs in a
                 // dialog that has been set up normally.
                 Host_PostMessage(Kob_SlotWindow(dialog), MSG_COMMAND, ITEM_OK, 1);
                 return 0;
             }},
            {KOB_EV_CLICKED, ITEM_OK,
             [](int dialog, KobPoint*) {
                 seen.push_back({KOB_EV_CLICKED, ITEM_OK});
                 const HostWindow self = Kob_SlotWindow(dialog);
                 // The widget is fetched before the end, because afterwards the handle gives null.
                 // The pointer stays good within this handler, as the dialog is destroyed later.
                 auto* d = dynamic_cast<QtDialog*>(QtWidget(self));
                 if (d == nullptr) {
                     problems << "the live dialog has no widget";
                     return Kob_EndDialog(dialog, 0);
                 }
                 const QRect before = d->geometry();
                 Kob_EndDialog(dialog, 0);
                 if (QtWidget(self) != nullptr)
                     problems << "the ended dialog's handle still names it";
                 for (const StaleUse& use : staleUses)
                     if (!use.failsCleanly(self))
                         problems << QString("%1 did something").arg(use.what);
                 // The controls are read through the widget itself; Host calls with this handle
                 // would tell nothing now. Ended() is not compared, since this handler has ended
                 // the dialog on purpose.
                 auto* turbo = qobject_cast<QAbstractButton*>(d->Item(ITEM_SPEED_TURBO));
                 auto* ok = qobject_cast<QAbstractButton*>(d->Item(ITEM_OK));
                 if (turbo == nullptr || turbo->isChecked() || ok == nullptr ||
                     ok->text() != "OK" || d->geometry() != before)
                     problems << "the ending dialog was changed through its handle";
                 return 0;
             }},
        };
        QCOMPARE(Kob_RegisterWindow(DLG_OPTIONS, 2, clickEndsThenUses, 0), 0);
        QCOMPARE(Kob_ShowDialog(windowSlot, DLG_OPTIONS), 0);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join("; ")));
        bool flushed = false;
        QMetaObject::invokeMethod(
            qApp, [&flushed] { flushed = true; }, Qt::QueuedConnection);
        QTRY_VERIFY(flushed);
        // The one click is the one posted during initialisation; the stale post arriving as well
        // would make it 2.
        QCOMPARE(CountOf(KOB_EV_CLICKED, ITEM_OK), 1); // the stale use's posted click never came
    }
};

// Makes no QApplication, so the caller must have one before the widgets are created. The result is
// 0 when all tests passed.
int RunQtWindowTests(int argc, char** argv)
{
    QtWindowTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "qt_window_test.moc"
