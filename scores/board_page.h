// The board at "/": for each speed the live board, the offline games apart
// and the runs that no longer verify, each entry with a watch link (the
// game's page replaying it) and a download link. Everything from outside is
// escaped; the page runs no script.
#pragma once

#include <array>
#include <string>

#include "scores/score_store.h"

constexpr int SPEED_COUNT = 3;

std::string ScoresEscapeHtml(const std::string& text);
std::string ScoresBoardPage(const std::array<Board, SPEED_COUNT>& boards, bool gameServed);
// The page's Content-Security-Policy: no script, no outside resource.
extern const char* const BOARD_PAGE_POLICY;
