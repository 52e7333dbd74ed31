// The input is posted through the host's own message queue, as the window
// system's events would arrive; a modal dialog that is up is answered with
// clicks on its controls instead, since the owner takes no input then. A
// timer waits behind the queued events, so each of its beats catches up on
// the steps that fell due meanwhile (a slow sanitized run gets them all).
#include "tests/qt/synthetic_input.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <cstdlib>
#include <random>

#include "game/game_state.h"
#include "hosts/qt/dialog.h"
#include "platform/host.h"
#include "platform/kob_window.h"
#include "resources/ids.h"

namespace {

constexpr int EVERY_MS = 7;
constexpr int MOST_STEPS_PER_BEAT = 50;

std::mt19937 randomness(20261222);
QElapsedTimer running;
long long lengthMs = 0;
long long nextStepMs = 0;
bool quitSent = false;

int Below(int bound)
{
    return static_cast<int>(randomness() % static_cast<unsigned>(bound));
}

void Post(unsigned message, uintptr_t first)
{
    HostWindow window = Kob_SlotWindow(game.mainWindow);
    if (window != nullptr)
        Host_PostMessage(window, message, first, 0);
}

void Click(QtDialog* dialog, int item)
{
    if (auto* button = qobject_cast<QAbstractButton*>(dialog->Item(item)))
        button->click();
}

// A dialog gets an answer now and then, so that it stays up for a while.
void AnswerDialog(QtDialog* dialog)
{
    if (Below(8) != 0 || dialog->Ended())
        return;
    if (dialog->Item(ITEM_FIRST_SPEED) != nullptr && Below(4) != 0) {
        Click(dialog, ITEM_FIRST_SPEED + Below(SPEED_CHOICES));
        Click(dialog, ITEM_FIRST_SOUND + Below(SOUND_CHOICES));
        Click(dialog, ITEM_OK);
    } else if (Below(2) == 0) {
        Click(dialog, ITEM_OK);
    } else {
        dialog->close(); // the close request
    }
}

// One input step; true when it posted a menu command, whose dialog the next
// steps must see before they post anything else.
bool Step()
{
    if (quitSent)
        return false;
    if (running.elapsed() >= lengthMs) {
        quitSent = true;
        // A dialog still up is closed first, so the command reaches the loop.
        if (auto* dialog = dynamic_cast<QtDialog*>(QApplication::activeModalWidget()))
            dialog->close();
        Post(MSG_COMMAND, CMD_QUIT);
        return true;
    }
    if (auto* dialog = dynamic_cast<QtDialog*>(QApplication::activeModalWidget())) {
        if (Below(10) == 0)
            Post(MSG_PAINT, 0); // the window is exposed under it
        AnswerDialog(dialog);
        return false;
    }
    const int pick = Below(100);
    static const int keys[] = {KEY_CODE_LEFT, KEY_CODE_RIGHT, KEY_CODE_SPACE};
    static const int commands[] = {CMD_NEW, CMD_OPTIONS, CMD_OPTIONS, CMD_BEST_OF, CMD_ABOUT};
    if (pick < 60) {
        Post(Below(2) == 0 ? MSG_KEYDOWN : MSG_KEYUP, keys[Below(3)]);
    } else if (pick < 80) {
        Post(MSG_PAINT, 0);
    } else if (pick < 90) {
        Post(MSG_COMMAND, commands[Below(5)]);
        return true;
    }
    // Otherwise nothing: the game runs on by itself for a moment.
    return false;
}

// Every step that fell due since the last beat, up to a limit and up to
// the first menu command.
void Beat()
{
    const long long now = running.elapsed();
    for (int i = 0; i < MOST_STEPS_PER_BEAT && nextStepMs <= now && !quitSent; ++i) {
        nextStepMs += EVERY_MS;
        // The command is delivered before the next beat (a timer waits
        // behind posted events): no second one is queued behind it.
        if (Step())
            break;
    }
    if (nextStepMs <= now)
        nextStepMs = now + EVERY_MS; // the rest are dropped
}

} // namespace

void QtStartSyntheticInput(long seconds)
{
    if (seconds <= 0)
        return;
    lengthMs = seconds * 1000LL;
    running.start();
    auto* timer = new QTimer(QCoreApplication::instance());
    QObject::connect(timer, &QTimer::timeout, Beat);
    timer->start(EVERY_MS);
}
