// Whether a verified run ranks live: it names a session this server gave,
// that session ranked no other run, and the server's clock saw at least the
// game's own time (from the game's start to its end, in the game's virtual
// ms) pass between giving the session and taking the submission.
// A game slowed down on the player's machine still ranks; one played faster
// than real time does not.
#pragma once

#include <optional>
#include <string>

#include "scores/verdict.h"

// What the store knows of the session a run names.
struct SessionFacts {
    long long createdMs = 0;            // the server's clock when it gave the session
    std::optional<long long> rankedRun; // the run it ranked, if any
};

struct BoardChoice {
    bool live = false;
    std::string offlineReason; // a sentence, when not live
};

// Room for the moment a client takes to get its session after New, and for
// a clock that runs a little fast (the browser's may by 1 %).
constexpr long long LIVE_LEEWAY_MS = 2000;
constexpr long long LIVE_LEEWAY_PERCENT = 1;

BoardChoice ScoresChooseBoard(const Verdict& verdict, long long runId, long long receivedMs,
                              const std::optional<SessionFacts>& session);
