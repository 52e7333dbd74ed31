// vorlax-scores' commands and their options.
#pragma once

#include <string>

struct ScoresOptions {
    std::string command; // serve, submit, remove, reverify
    std::string db;      // empty: the user's data folder
    std::string listen = "127.0.0.1:8080";
    std::string web;
    std::string sim;   // empty: beside this program, then the PATH
    int verifiers = 0; // 0: one per core
    int threads = 0;   // 0: one per core
    int maxConnections = 4096;
    int maxUploads = 64;
    int submitRate = 30;
    long long requestTimeoutMs = 10000;
    long long largestRecording = 4 * 1024 * 1024;
    int replaySeconds = 10;         // a replay's processor time; its wall-clock time is twice that
    int replayMemoryMb = 1024;      // a replay's address space
    int leaseSeconds = 30;          // a verifier's hold on a run, renewed while it replays
    std::string file, name, server; // submit
    long long runId = 0;            // remove
};

extern const char* const SCORES_USAGE;

// True when good; otherwise false with the message.
bool ScoresParseCommandLine(int argc, char** argv, ScoresOptions* options, std::string* error);
// $XDG_DATA_HOME/vorlax/scores.db, or ~/.local/share/vorlax/scores.db.
std::string ScoresDefaultDatabase();
// vorlax-sim beside this program, else the first on the PATH.
std::string ScoresDefaultSim();
