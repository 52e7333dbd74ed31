// What a replay of a run decided, as the server keeps it: read from the
// simulator's summary (replay_summary.h) or, for a replay that broke a limit,
// made by the verifier.
#pragma once

#include <optional>
#include <string>
#include <vector>

enum RunState { RUN_QUEUED, RUN_VERIFIED, RUN_DIVERGED, RUN_REFUSED };

const char* ScoresRunStateName(RunState state);

// The session line the replay reports for the last game: where it came, in
// the game's own virtual ms.
struct SessionMark {
    std::string id;
    long long tick = 0;
    long long ms = 0;
};

struct Verdict {
    RunState state = RUN_REFUSED;
    // Verified: the record at the end.
    long long score = 0;
    long long level = 0;
    long long ticks = 0;
    long long ms = 0; // virtual ms played up to the end line
    std::vector<int> speeds;
    std::string host;
    bool over = false;
    long long gameMs = 0; // where the last game began
    std::optional<SessionMark> session;
    // Diverged: the first checkpoint that differs.
    long long differsTick = 0;
    long long differsLine = 0;
    std::vector<std::string> differsParts;
    std::string differsReason; // when the replay says more than the parts (may be empty)
    // Refused: the reader's line (0 when the replay itself failed) and why.
    long long errorLine = 0;
    std::string errorReason;

    // The board a verified run goes on: its slowest speed, so that switching
    // to an easier speed mid-game gains nothing.
    int BoardSpeed() const;
};
