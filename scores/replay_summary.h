// The verdict of one replay, from what vorlax-sim printed (`--summary json`,
// one object) and how it ended. A replay that broke a limit is refused; one
// that could not be started gives no verdict at all: the run stays queued.
#pragma once

#include <optional>
#include <string>

#include "scores/replay_process.h"
#include "scores/verdict.h"

// Reads the summary of a replay that exited with exitStatus (0 verified, 1
// differs, 2 refused); a summary that does not read as one, or disagrees
// with the status, is refused.
Verdict ScoresVerdictFromSummary(const std::string& summary, int exitStatus);

std::optional<Verdict> ScoresVerdictFromReplay(const ReplayOutcome& outcome, std::string* problem);
