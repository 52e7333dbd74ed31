// Unattended input for runs under the thread sanitizer: when the environment
// variable VORLAX_SYNTHETIC_INPUT holds a number of seconds, random keys,
// repaints, new games and the three dialogs (with random choices in Options)
// reach the main window for that long, then the Quit command ends the run.
#pragma once

// Does nothing when the variable is unset or not a positive number.
void QtStartSyntheticInput();
