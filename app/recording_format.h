// What a recording's lines are, for the writer and the reader alike. Text,
// one entry a line, every line ended by "\n", so that a user can read it and
// a bug report can carry it:
//
//   vorlax-recording 2                        the header, seven lines
//   program Vorlax 2.0
//   host HOST                                 win32, qt, virtual or web
//   speed S / sound N / best S L S L S L      the settings read at start
//   checks every 100
//   TICKS SLEEPS+MS EVENT ARGS...             an input, where it reached the game
//   TICKS SLEEPS+MS session ID                a score server's session for the game
//   TICKS check HASH part=HASH ...            every 100 tick passes
//   TICKS SLEEPS+MS end HASH part=HASH ...    the last line
//
// An input's place is the tick thread's at the moment its handler took the
// game lock (TickStamp): the passes completed, the sleeps begun since and the
// ms into the last of them. Version 1 had the passes alone.
#pragma once

#include <cstddef>
#include <string>

#include "game/game.h"

constexpr int RECORDING_VERSION = 2;
constexpr int RECORDING_OLDEST_VERSION = 1;
constexpr long long RECORDING_CHECK_EVERY = 100;
constexpr const char* RECORDING_MAGIC = "vorlax-recording";
constexpr const char* RECORDING_PROGRAM = "Vorlax 2.0";
constexpr const char* const RECORDING_HOSTS[] = {"win32", "qt", "virtual", "web"};

// What a reader takes: a day's play at Turbo writes a few MB, a line at most
// a checkpoint's 230 characters.
constexpr long long RECORDING_MAX_BYTES = 16LL << 20;
constexpr size_t RECORDING_MAX_LINE = 1024;
// A session id: 1..64 of letters, digits, '-' and '_'.
constexpr size_t RECORDING_MAX_SESSION = 64;

inline bool ValidRecordingSession(const std::string& id)
{
    if (id.empty() || id.size() > RECORDING_MAX_SESSION)
        return false;
    for (char c : id) {
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (!letter && !(c >= '0' && c <= '9') && c != '-' && c != '_')
            return false;
    }
    return true;
}

// "TICKS SLEEPS+MS", as an input line begins.
inline std::string FormatRecordingStamp(const TickStamp& stamp)
{
    return std::to_string(stamp.passes) + " " + std::to_string(stamp.sleeps) + "+" +
           std::to_string(stamp.ms);
}
