// Unattended input for runs under the thread sanitizer: random keys,
// repaints, new games and the three dialogs (with random choices in Options)
// reach the main window for a number of seconds, then the Quit command ends
// the run. A test driver only: no program a user installs links it.
#pragma once

// Call once the application exists; does nothing for seconds <= 0.
void QtStartSyntheticInput(long seconds);
