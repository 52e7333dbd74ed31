// The API's JSON shapes (the README's "The API" gives them in full).
#pragma once

#include <optional>
#include <string>

#include "scores/score_store.h"

std::string ScoresRecordingPath(long long id);
std::string ScoresWatchPath(long long id);

std::string ScoresRunJson(const RunRecord& run);
std::string ScoresBoardJson(int speed, const Board& board);
std::string ScoresSessionJson(const std::string& id, long long ms);
// {"error": {"status": S, "reason": R[, "line": L]}[, "id": ID]}
std::string ScoresErrorJson(unsigned status, const std::string& reason,
                            std::optional<long long> line = std::nullopt,
                            std::optional<long long> id = std::nullopt);
