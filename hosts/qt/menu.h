// The menu bar built from the shared menu data.
#pragma once

class QMenuBar;
class QWidget;

// Each command delivers MSG_COMMAND to `window` with the command's number.
void QtBuildMainMenu(QMenuBar* bar, QWidget* window);
