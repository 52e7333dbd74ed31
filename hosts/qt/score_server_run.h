// The program run with the score server's client when one is asked for:
// `--scores URL` taken off the command line, else the stored ScoreServer
// value (read, never written); the shell then records into a temporary file
// of the host's when the player asked for no recording of their own.
#pragma once

#include <functional>

using QtShellRun = std::function<int(int argc, const char* const* argv)>;

// Calls `run` with the arguments the shell is to see (the program's name
// first) and returns its exit code; a bad --scores is said on standard error
// and in a box, and ends it with 2 before anything runs. The client and the
// temporary recording are gone on return. Window thread.
int QtRunWithScoreServer(int argc, const char* const* argv, const QtShellRun& run);
