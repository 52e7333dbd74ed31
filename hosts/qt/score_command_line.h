// The Qt program's own option, taken out before the shell reads the command
// line (the shell refuses what it does not know):
//   --scores URL (or --scores=URL)   submit games to that score server
#pragma once

#include <string>
#include <vector>

struct QtScoreCommandLine {
    bool scoresGiven = false;
    std::string scores; // the URL as given
    // What the shell is told already: it records (--record), or no game
    // is played at all (--replay, --help, --version).
    bool shellRecords = false;
    bool noGame = false;
    std::vector<std::string> passedOn; // the program's name, then the shell's arguments
};

// Reads argv (argc entries, the program's name first). False on a bad use
// of --scores, with `error` saying what is wrong; the rest is the shell's to
// judge.
bool QtTakeScoreOptions(int argc, const char* const* argv, QtScoreCommandLine* line,
                        std::string* error);
