// What a replay found, as `vorlax-sim --replay FILE --summary json` prints it
// for programs that act on a replay (the score server): one JSON object.
#pragma once

#include <cstdint>
#include <string>

#include "app/recording_file.h"

enum SimReplayVerdict { SIM_REPLAY_VERIFIED, SIM_REPLAY_DIFFERS };

struct SimReplaySummary {
    const RecordingFile* file = nullptr;
    SimReplayVerdict verdict = SIM_REPLAY_VERIFIED;
    // Where the replay stopped (the end line, or where it differed), and the
    // record then.
    long long ticks = 0;
    long long ms = 0;
    int score = 0;
    int level = 0;
    int lives = 0;
    bool over = false;
    int16_t bestScore[BEST_COUNT] = {};
    int16_t bestLevel[BEST_COUNT] = {};
    unsigned speedsPlayed = 0; // bit S: a pass was played at speed S
    // The last New the player chose (0, 0: none, the game the program began).
    long long gameTick = 0;
    long long gameMs = 0;
    // The last session noted since that game began; empty: none.
    std::string session;
    long long sessionTick = 0;
    long long sessionMs = 0;
    // What differed.
    long long differsTick = 0;
    int differsLine = 0;
    std::string differsParts;  // comma-separated, as the verifier names them
    std::string shortOfTheEnd; // why the replay stopped short of the end line

    // The record as it stands; the caller holds the game lock.
    void Take(long long passes, long long nowMs);
};

void SimReplaySummary_Print(const SimReplaySummary& summary);
// A file refused before anything ran: its bytes and hash when it is a
// regular file the reader may take, and the reason.
void SimReplaySummary_PrintRefusal(const std::string& path, const RecordingError& error);
