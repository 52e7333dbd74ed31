// The shell's command-line options: the diagnostics a user can switch on.
#pragma once

#include <span>
#include <string>

// How the program is told to end at once when its command line is bad.
constexpr int EXIT_BAD_COMMAND_LINE = 2;

struct AppOptions {
    std::string tickLog;  // --tick-log FILE; empty: no tick log
    bool help = false;    // --help: the usage, and nothing run
    bool version = false; // --version: the version, and nothing run
    std::string record;   // --record FILE; empty: no recording
    std::string replay;   // --replay FILE; empty: the player plays
};

// Reads the arguments after the program's name. On a bad command line it
// returns false and `error` says what is wrong, usage line included.
bool ParseCommandLine(std::span<const char* const> arguments, AppOptions* options,
                      std::string* error);

// Shows a problem on the standard error stream and in an error box.
void ReportProblem(const std::string& text);
// Shows a start-up error on the standard error stream and in a message box
// (there may be no console to read it on); returns EXIT_BAD_COMMAND_LINE.
int ReportCommandLineError(const std::string& error);

// Shows the usage on the standard output and in a box (for a program started
// without a console); the program then ends with 0.
void ShowUsage();
// Shows "vorlax VERSION" the same way.
void ShowVersion();
