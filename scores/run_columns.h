// The runs table's columns as both stores read and write them: a run and a
// board entry from a row (any row type with IsNull, Int and Text by column),
// and a verdict's JSON columns.
#pragma once

#include <string>

#include "scores/score_store.h"

// The columns ScoresReadRun reads, in order.
constexpr const char* RUN_COLUMNS =
    "id, name, state, received_ms, bytes, sha256, score, level, ticks, ms, speed, speeds, host, "
    "over, board, offline_reason, differs, error, lapsed, attempts, verdicts";
// The columns ScoresReadEntry reads, in order.
constexpr const char* ENTRY_COLUMNS = "id, name, score, level, host, received_ms";

RunState ScoresStateFromName(const std::string& name);

// What a stored column of JSON holds, read back (nothing when it does not
// read as one).
void ScoresReadSpeeds(const std::string& text, RunRecord* run);
void ScoresReadDiffers(const std::string& text, RunRecord* run);
void ScoresReadError(const std::string& text, RunRecord* run);

// A verdict's columns: the speeds it was played at, where it diverged,
// why it was refused (empty when the verdict has none).
std::string ScoresSpeedsColumn(const Verdict& verdict);
std::string ScoresDiffersColumn(const Verdict& verdict);
std::string ScoresErrorColumn(const Verdict& verdict);

template <class Row>
RunRecord ScoresReadRun(const Row& row)
{
    RunRecord run;
    run.id = row.Int(0);
    run.name = row.Text(1);
    run.state = ScoresStateFromName(row.Text(2));
    run.receivedMs = row.Int(3);
    run.bytes = row.Int(4);
    run.sha256 = row.Text(5);
    run.hasScore = !row.IsNull(6);
    if (run.hasScore) {
        run.score = row.Int(6);
        run.level = row.Int(7);
        run.ticks = row.Int(8);
        run.ms = row.Int(9);
        run.speed = static_cast<int>(row.Int(10));
        ScoresReadSpeeds(row.Text(11), &run);
        run.host = row.Text(12);
        run.over = row.Int(13) != 0;
    }
    if (run.state == RUN_VERIFIED) {
        run.board = row.Text(14);
        run.offlineReason = row.Text(15);
    }
    if (run.state == RUN_DIVERGED && !row.IsNull(16))
        ScoresReadDiffers(row.Text(16), &run);
    if (run.state == RUN_REFUSED && !row.IsNull(17))
        ScoresReadError(row.Text(17), &run);
    run.lapsed = row.Int(18) != 0;
    run.attempts = row.Int(19);
    run.verdicts = row.Int(20);
    return run;
}

template <class Row>
BoardEntry ScoresReadEntry(const Row& row, int first = 0)
{
    BoardEntry entry;
    entry.id = row.Int(first);
    entry.name = row.Text(first + 1);
    entry.score = row.Int(first + 2);
    entry.level = row.Int(first + 3);
    entry.host = row.Text(first + 4);
    entry.receivedMs = row.Int(first + 5);
    return entry;
}
