#include "scores/migrations.h"

namespace {

// Never edit a migration that has shipped: add the next one.
const std::vector<Migration> MIGRATIONS = {
    {1, "runs, their recordings, sessions",
     R"(
CREATE TABLE sessions (
    id TEXT PRIMARY KEY,
    created_ms BIGINT NOT NULL,
    address TEXT NOT NULL,
    ranked_run BIGINT
);
CREATE TABLE runs (
    id {ID},
    sha256 TEXT NOT NULL UNIQUE,
    name TEXT NOT NULL,
    address TEXT NOT NULL,
    received_ms BIGINT NOT NULL,
    bytes BIGINT NOT NULL,
    state TEXT NOT NULL,
    queued INTEGER NOT NULL,
    lease_until_ms BIGINT NOT NULL,
    verified_ms BIGINT,
    score BIGINT,
    level BIGINT,
    ticks BIGINT,
    ms BIGINT,
    speed INTEGER,
    speeds TEXT,
    host TEXT,
    over INTEGER,
    session_id TEXT,
    board TEXT,
    offline_reason TEXT,
    differs TEXT,
    error TEXT,
    lapsed INTEGER NOT NULL
);
CREATE TABLE recordings (
    run_id BIGINT PRIMARY KEY,
    bytes {BLOB} NOT NULL
);
CREATE INDEX runs_board ON runs (speed, board, state, score DESC, level DESC, received_ms, id);
CREATE INDEX runs_queue ON runs (queued, id);
CREATE INDEX runs_lapsed ON runs (lapsed, speed);
)"},
    // For verifiers on other machines: a lease names its holder, and each
    // claim counts, so that a verdict is written only by the claim that
    // holds the run now (lease_holder and attempts as it left them), once.
    // rate_limits holds the per-address buckets of a store that several
    // servers share; a SQLite store's one server keeps its own in memory.
    {2, "lease holders, claims and verdicts counted, shared rate limits",
     R"(
ALTER TABLE runs ADD COLUMN lease_holder TEXT;
ALTER TABLE runs ADD COLUMN attempts INTEGER NOT NULL DEFAULT 0;
ALTER TABLE runs ADD COLUMN verdicts INTEGER NOT NULL DEFAULT 0;
UPDATE runs SET verdicts = 1 WHERE state <> 'queued';
CREATE TABLE rate_limits (
    bucket TEXT PRIMARY KEY,
    tokens DOUBLE PRECISION NOT NULL,
    at_ms BIGINT NOT NULL
);
)"},
};

void Replace(std::string* text, const std::string& from, const std::string& to)
{
    for (size_t at = text->find(from); at != std::string::npos; at = text->find(from, at))
        text->replace(at, from.size(), to), at += to.size();
}

} // namespace

const std::vector<Migration>& ScoresMigrations()
{
    return MIGRATIONS;
}

std::string ScoresMigrationSql(const Migration& migration, SqlDialect dialect)
{
    std::string sql = migration.sql;
    const bool sqlite = dialect == SQL_SQLITE;
    Replace(&sql, "{ID}",
            sqlite ? "INTEGER PRIMARY KEY AUTOINCREMENT"
                   : "BIGINT GENERATED ALWAYS AS IDENTITY PRIMARY KEY");
    Replace(&sql, "{BLOB}", sqlite ? "BLOB" : "BYTEA");
    return sql;
}
