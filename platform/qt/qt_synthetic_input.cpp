// The input is posted through the host's own message queue, as the window
// system's events would arrive; a modal dialog that is up is answered with
// clicks on its controls instead, since the owner takes no input then.
#include "qt_synthetic_input.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <cstdlib>
#include <random>

#include "game/game_state.h"
#include "platform/host.h"
#include "platform/kob_window.h"
#include "qt_dialog.h"

namespace {

constexpr int kEveryMs = 7;
constexpr int kVkSpace = 0x20;
constexpr int kVkLeft = 0x25;
constexpr int kVkRight = 0x27;
constexpr int kCmdNew = 257;
constexpr int kCmdQuit = 258;
constexpr int kCmdOptions = 259;
constexpr int kCmdBestOf = 260;
constexpr int kCmdAbout = 261;
constexpr int kItemOk = 301;
constexpr int kFirstSpeedItem = 106;
constexpr int kFirstSoundItem = 275;

std::mt19937 randomness(20261222);
QElapsedTimer running;
long long lengthMs = 0;
bool quitSent = false;

int Below(int bound) { return static_cast<int>(randomness() % static_cast<unsigned>(bound)); }

void Post(unsigned message, uintptr_t first)
{
    HostWindow window = Kob_SlotWindow(game.mainWindow);
    if (window != nullptr) Host_PostMessage(window, message, first, 0);
}

void Click(QtDialog* dialog, int item)
{
    if (auto* button = qobject_cast<QAbstractButton*>(dialog->Item(item))) button->click();
}

// A dialog gets an answer now and then, so that it stays up for a while.
void AnswerDialog(QtDialog* dialog)
{
    if (Below(8) != 0 || dialog->Ended()) return;
    if (dialog->Item(kFirstSpeedItem) != nullptr && Below(4) != 0) {
        Click(dialog, kFirstSpeedItem + Below(3));
        Click(dialog, kFirstSoundItem + Below(2));
        Click(dialog, kItemOk);
    } else if (Below(2) == 0) {
        Click(dialog, kItemOk);
    } else {
        dialog->close(); // the close request
    }
}

void Step()
{
    if (quitSent) return;
    if (running.elapsed() >= lengthMs) {
        quitSent = true;
        // A dialog still up is closed first, so the command reaches the loop.
        if (auto* dialog = dynamic_cast<QtDialog*>(QApplication::activeModalWidget()))
            dialog->close();
        Post(MSG_COMMAND, kCmdQuit);
        return;
    }
    if (auto* dialog = dynamic_cast<QtDialog*>(QApplication::activeModalWidget())) {
        if (Below(10) == 0) Post(MSG_PAINT, 0); // the window is exposed under it
        AnswerDialog(dialog);
        return;
    }
    const int pick = Below(100);
    static const int keys[] = {kVkLeft, kVkRight, kVkSpace};
    if (pick < 60) Post(Below(2) == 0 ? MSG_KEYDOWN : MSG_KEYUP, keys[Below(3)]);
    else if (pick < 80) Post(MSG_PAINT, 0);
    else if (pick < 82) Post(MSG_COMMAND, kCmdNew);
    else if (pick < 86) Post(MSG_COMMAND, kCmdOptions);
    else if (pick < 88) Post(MSG_COMMAND, kCmdBestOf);
    else if (pick < 90) Post(MSG_COMMAND, kCmdAbout);
    // Otherwise nothing: the game runs on by itself for a moment.
}

} // namespace

void QtStartSyntheticInput()
{
    const char* value = std::getenv("VORLAX_SYNTHETIC_INPUT");
    if (value == nullptr) return;
    const long seconds = std::strtol(value, nullptr, 10);
    if (seconds <= 0) return;
    lengthMs = seconds * 1000LL;
    running.start();
    auto* timer = new QTimer(QCoreApplication::instance());
    QObject::connect(timer, &QTimer::timeout, Step);
    timer->start(kEveryMs);
}
