// The Qt program's entry: a QApplication around the layer's entry.
#pragma once

// Runs the game; `beforeRun`, when given, is called once the application
// exists and before the layer's entry starts (test drivers hook in there).
// Never returns: the tick thread ends with the program, as on the platform,
// so nothing is torn down under it.
[[noreturn]] void QtRunProgram(int argc, char** argv, void (*beforeRun)() = nullptr);
