#include "scores/live_rule.h"

BoardChoice ScoresChooseBoard(const Verdict& verdict, long long runId, long long receivedMs,
                              const std::optional<SessionFacts>& session)
{
    BoardChoice choice;
    if (!verdict.session) {
        choice.offlineReason = "played without a session";
        return choice;
    }
    if (!session) {
        choice.offlineReason = "its session was not given by this server";
        return choice;
    }
    if (session->rankedRun && *session->rankedRun != runId) {
        choice.offlineReason =
            "its session already ranked run " + std::to_string(*session->rankedRun);
        return choice;
    }
    // The whole game is timed, from its start (the last New), not from its
    // session line: a line written late in a game played at any pace would
    // otherwise time only its last moments. Getting the session at New takes
    // the client a moment; the leeway covers it.
    const long long gameMs = verdict.ms - verdict.gameMs;
    const long long seenMs = receivedMs - session->createdMs;
    const long long leeway = LIVE_LEEWAY_MS + gameMs * LIVE_LEEWAY_PERCENT / 100;
    if (gameMs > seenMs + leeway) {
        choice.offlineReason = "faster than real time: the game took " + std::to_string(gameMs) +
                               " ms, the server saw " + std::to_string(seenMs < 0 ? 0 : seenMs) +
                               " ms pass";
        return choice;
    }
    choice.live = true;
    return choice;
}
