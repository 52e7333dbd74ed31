// The real program run in-process by the Qt host's tests: Kob_RunProgram runs
// the message loop, so a run is a script of steps inside it.
#pragma once

#include <functional>
#include <string>
#include <vector>

class QtMainWindow;

// Steps wait for states, never for times: a step's work runs as soon as its
// `ready` holds (looked at every few ms; at once without one), however busy
// the machine.
struct QtRunStep {
    std::function<void()> work;
    std::function<bool()> ready = nullptr;
    // What `ready` waits for, told when the run hangs there.
    const char* awaits = nullptr;
};

// Runs the program through the steps and returns its exit code; a run that
// hangs is ended after `guardMs` with code 99, and the step it waited at and
// what for told. The guard is a last resort that only a fault reaches.
// Every worker of the run has ended and its window is gone on return, so the
// next run starts as the first did. `arguments` are the command line's after
// the program's name, taken as the program takes them (the host's own first).
int QtRunProgramWith(std::vector<QtRunStep> steps, int guardMs = 30000,
                     const std::vector<std::string>& arguments = {});

// The run's main window, null outside a run.
QtMainWindow* QtRunMainWindow();
// Triggers the menu command, as a click on its menu item does.
void QtRunCommand(int command);
