#include "tests/qt/qt_program_run.h"

#include <QAction>
#include <QMenu>
#include <QTimer>
#include <QtGlobal>

#include <memory>

#include "app/pause.h"
#include "game/game.h"
#include "game/game_state.h"
#include "hosts/qt/delivery.h"
#include "hosts/qt/main_window.h"
#include "hosts/qt/score_server_run.h"
#include "platform/kob_thread.h"
#include "platform/kob_window.h"

int QtRunProgramWith(std::vector<QtRunStep> steps, int guardMs,
                     const std::vector<std::string>& arguments)
{
    constexpr int LOOK_AGAIN_MS = 5;
    auto script = std::make_shared<std::vector<QtRunStep>>(std::move(steps));
    auto next = std::make_shared<std::function<void(size_t)>>();
    auto waiting = std::make_shared<size_t>(0); // the step the run is at
    *next = [script, waiting, weakNext = std::weak_ptr(next)](size_t index) {
        *waiting = index;
        if (index >= script->size())
            return;
        QTimer::singleShot(0, [script, weakNext, index] {
            const auto self = weakNext.lock();
            if (self == nullptr)
                return; // the run this step belongs to is over
            const QtRunStep& step = (*script)[index];
            if (step.ready && !step.ready()) {
                QTimer::singleShot(LOOK_AGAIN_MS, [weakNext, index] {
                    if (const auto again = weakNext.lock())
                        (*again)(index);
                });
                return;
            }
            step.work();
            (*self)(index + 1);
        });
    };
    (*next)(0);
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [script, waiting] {
        const size_t at = *waiting;
        const char* awaits = at < script->size() ? (*script)[at].awaits : nullptr;
        qWarning("the run hung at step %zu, waiting for %s (paused %d, passes %lld, play %d)", at,
                 awaits != nullptr ? awaits : "its turn", int(PlayPaused()), TickPasses(),
                 int(game.playState));
        Host_PostQuit(99);
    });
    guard.start(guardMs);
    std::vector<const char*> argv = {"vorlax"};
    for (const std::string& argument : arguments)
        argv.push_back(argument.c_str());
    const int code = QtRunWithScoreServer(static_cast<int>(argv.size()), argv.data(),
                                          [](int shellArgc, const char* const* shellArgv) {
                                              return Kob_RunProgram(nullptr, shellArgc, shellArgv);
                                          });
    next.reset();
    // As a program's end would: the tick thread, and the tone thread that
    // returned by itself but keeps its slot, so that runs never fill the table.
    Kob_StopAllThreads();
    delete QtWidget(Kob_SlotWindow(game.mainWindow));
    return code;
}

QtMainWindow* QtRunMainWindow()
{
    return dynamic_cast<QtMainWindow*>(QtWidget(Kob_SlotWindow(game.mainWindow)));
}

void QtRunCommand(int command)
{
    // Without a window the command is dropped silently.
    if (QtMainWindow* window = QtRunMainWindow())
        for (QAction* action : window->findChildren<QAction*>())
            if (action->data().toInt() == command && !action->menu())
                action->trigger();
}
