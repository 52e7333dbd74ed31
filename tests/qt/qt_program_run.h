// The real program run in-process by the Qt host's tests: Kob_RunProgram runs
// the message loop, so a run is a script of steps inside it.
#pragma once

#include <functional>
#include <vector>

class QtMainWindow;

struct QtRunStep {
    std::function<void()> work;
    // When given, the work waits until this holds, looked at every few ms.
    std::function<bool()> ready = nullptr;
    int afterMs = 0; // after the step before
};

// Runs the program through the steps and returns its exit code; a run that
// hangs is ended after `guardMs` with code 99 and the step it waited at told.
// Every worker of the run has ended and its window is gone on return, so the
// next run starts as the first did.
int QtRunProgramWith(std::vector<QtRunStep> steps, int guardMs = 30000);

// The run's main window, null outside a run.
QtMainWindow* QtRunMainWindow();
// Triggers the menu command, as a click on its menu item does.
void QtRunCommand(int command);
