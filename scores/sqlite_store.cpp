#include "scores/sqlite_store.h"

#include <sqlite3.h>

#include <chrono>
#include <filesystem>

#include "scores/clock.h"
#include "scores/live_rule.h"
#include "scores/migrations.h"
#include "scores/run_columns.h"

namespace {

constexpr int BUSY_TIMEOUT_MS = 10000;
constexpr auto WATCH_PERIOD = std::chrono::milliseconds(200);

[[noreturn]] void Throw(sqlite3* db, const std::string& what)
{
    throw StoreError(what + ": " + (db != nullptr ? sqlite3_errmsg(db) : "out of memory"));
}

void Exec(sqlite3* db, const char* sql)
{
    char* message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        const std::string text = message != nullptr ? message : "unknown error";
        sqlite3_free(message);
        throw StoreError(std::string("SQLite: ") + text);
    }
}

// One prepared statement, its parameters bound by position from 1.
class Statement {
public:
    Statement(sqlite3* db, const char* sql) : db_(db)
    {
        if (sqlite3_prepare_v2(db, sql, -1, &statement_, nullptr) != SQLITE_OK)
            Throw(db, "SQLite prepare");
    }
    ~Statement() { sqlite3_finalize(statement_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& Bind(long long value)
    {
        Check(sqlite3_bind_int64(statement_, ++bound_, value));
        return *this;
    }
    Statement& Bind(const std::string& text)
    {
        Check(sqlite3_bind_text(statement_, ++bound_, text.data(), static_cast<int>(text.size()),
                                SQLITE_TRANSIENT));
        return *this;
    }
    Statement& BindBlob(const std::string& bytes)
    {
        Check(sqlite3_bind_blob64(statement_, ++bound_, bytes.data(), bytes.size(),
                                  SQLITE_TRANSIENT));
        return *this;
    }
    Statement& BindNull()
    {
        Check(sqlite3_bind_null(statement_, ++bound_));
        return *this;
    }
    // True while there is a row.
    bool Step()
    {
        const int result = sqlite3_step(statement_);
        if (result == SQLITE_ROW)
            return true;
        if (result != SQLITE_DONE)
            Throw(db_, "SQLite step");
        return false;
    }
    bool IsNull(int column) const { return sqlite3_column_type(statement_, column) == SQLITE_NULL; }
    long long Int(int column) const { return sqlite3_column_int64(statement_, column); }
    std::string Text(int column) const
    {
        const auto* text = sqlite3_column_blob(statement_, column);
        const int size = sqlite3_column_bytes(statement_, column);
        return text != nullptr ? std::string(static_cast<const char*>(text), size) : std::string();
    }

private:
    void Check(int result)
    {
        if (result != SQLITE_OK)
            Throw(db_, "SQLite bind");
    }
    sqlite3* db_;
    sqlite3_stmt* statement_ = nullptr;
    int bound_ = 0;
};

// BEGIN IMMEDIATE ... COMMIT, rolled back unless committed.
class Transaction {
public:
    explicit Transaction(sqlite3* db) : db_(db) { Exec(db, "BEGIN IMMEDIATE"); }
    ~Transaction()
    {
        if (!done_)
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    void Commit()
    {
        Exec(db_, "COMMIT");
        done_ = true;
    }

private:
    sqlite3* db_;
    bool done_ = false;
};

std::vector<BoardEntry> ReadEntries(Statement& rows)
{
    std::vector<BoardEntry> entries;
    while (rows.Step())
        entries.push_back(ScoresReadEntry(rows));
    return entries;
}

} // namespace

// A connection taken from the pool for one operation and given back after.
class SqliteScoreStore::Lease {
public:
    explicit Lease(SqliteScoreStore& store) : store_(store)
    {
        {
            std::lock_guard<std::mutex> lock(store.poolMutex_);
            if (!store.idle_.empty()) {
                db_ = store.idle_.back();
                store.idle_.pop_back();
            }
        }
        if (db_ == nullptr)
            db_ = store.Open();
    }
    ~Lease()
    {
        std::lock_guard<std::mutex> lock(store_.poolMutex_);
        store_.idle_.push_back(db_);
    }
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;
    sqlite3* operator*() const { return db_; }

private:
    SqliteScoreStore& store_;
    sqlite3* db_ = nullptr;
};

SqliteScoreStore::SqliteScoreStore(const std::string& path) : path_(path)
{
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    std::error_code error;
    if (!parent.empty())
        std::filesystem::create_directories(parent, error);
    if (error)
        throw StoreError("cannot make the folder " + parent.string() + ": " + error.message());
    sqlite3* db = Open();
    try {
        Migrate(db);
    } catch (...) {
        sqlite3_close(db);
        throw;
    }
    idle_.push_back(db);
    watchDb_ = Open();
    watcher_ = std::thread([this] { WatchOthers(); });
}

SqliteScoreStore::~SqliteScoreStore()
{
    stopping_ = true;
    if (watcher_.joinable())
        watcher_.join();
    sqlite3_close(watchDb_);
    for (sqlite3* db : idle_)
        sqlite3_close(db);
}

sqlite3* SqliteScoreStore::Open()
{
    sqlite3* db = nullptr;
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    if (sqlite3_open_v2(path_.c_str(), &db, flags, nullptr) != SQLITE_OK) {
        const std::string reason = db != nullptr ? sqlite3_errmsg(db) : "out of memory";
        sqlite3_close(db);
        throw StoreError("cannot open " + path_ + ": " + reason);
    }
    sqlite3_busy_timeout(db, BUSY_TIMEOUT_MS);
    try {
        // WAL: readers never wait for the writer. FULL: a run answered as
        // stored is on the disk, whatever happens next.
        Exec(db, "PRAGMA journal_mode=WAL");
        Exec(db, "PRAGMA synchronous=FULL");
    } catch (...) {
        sqlite3_close(db);
        throw;
    }
    return db;
}

void SqliteScoreStore::Migrate(sqlite3* db)
{
    Exec(db, "CREATE TABLE IF NOT EXISTS schema_migrations (version INTEGER PRIMARY KEY, "
             "applied_ms BIGINT NOT NULL)");
    for (const Migration& migration : ScoresMigrations()) {
        Transaction transaction(db);
        Statement applied(db, "SELECT 1 FROM schema_migrations WHERE version = ?");
        applied.Bind(migration.version);
        if (applied.Step())
            continue;
        Exec(db, ScoresMigrationSql(migration, SQL_SQLITE).c_str());
        Statement record(db, "INSERT INTO schema_migrations (version, applied_ms) VALUES (?, "
                             "CAST(strftime('%s','now') AS INTEGER) * 1000)");
        record.Bind(migration.version).Step();
        transaction.Commit();
    }
    Statement newest(db, "SELECT MAX(version) FROM schema_migrations");
    newest.Step();
    if (newest.Int(0) > ScoresMigrations().back().version)
        throw StoreError(path_ + " was made by a newer vorlax-scores (schema version " +
                         std::to_string(newest.Int(0)) + ")");
}

void SqliteScoreStore::Changed()
{
    changes_.fetch_add(1);
}

void SqliteScoreStore::WatchOthers()
{
    long long seen = -1;
    while (!stopping_) {
        Statement version(watchDb_, "PRAGMA data_version");
        if (version.Step()) {
            const long long now = version.Int(0);
            if (seen >= 0 && now != seen)
                Changed();
            seen = now;
        }
        std::this_thread::sleep_for(WATCH_PERIOD);
    }
}

long long SqliteScoreStore::ChangeCount()
{
    return changes_.load();
}

long long SqliteScoreStore::AddSession(const std::string& id, const std::string& address)
{
    Lease db(*this);
    const long long now = ScoresNowMs();
    Statement insert(*db, "INSERT INTO sessions (id, created_ms, address) VALUES (?, ?, ?)");
    insert.Bind(id).Bind(now).Bind(address).Step();
    return now;
}

AddedRun SqliteScoreStore::AddRun(const NewRun& run)
{
    Lease db(*this);
    Transaction transaction(*db);
    Statement existing(*db, "SELECT id FROM runs WHERE sha256 = ?");
    existing.Bind(run.sha256);
    if (existing.Step())
        return {existing.Int(0), false};
    Statement insert(*db, "INSERT INTO runs (sha256, name, address, received_ms, bytes, state, "
                          "queued, lease_until_ms, lapsed) VALUES (?, ?, ?, ?, ?, 'queued', 1, 0, "
                          "0) RETURNING id");
    insert.Bind(run.sha256).Bind(run.name).Bind(run.address).Bind(ScoresNowMs());
    insert.Bind(static_cast<long long>(run.recording.size()));
    if (!insert.Step())
        Throw(*db, "SQLite insert");
    const long long id = insert.Int(0);
    while (insert.Step()) {}
    Statement bytes(*db, "INSERT INTO recordings (run_id, bytes) VALUES (?, ?)");
    bytes.Bind(id).BindBlob(run.recording).Step();
    transaction.Commit();
    Changed();
    return {id, true};
}

std::optional<RunRecord> SqliteScoreStore::FindRun(long long id)
{
    Lease db(*this);
    Statement select(*db,
                     (std::string("SELECT ") + RUN_COLUMNS + " FROM runs WHERE id = ?").c_str());
    select.Bind(id);
    if (!select.Step())
        return std::nullopt;
    return ScoresReadRun(select);
}

std::optional<std::string> SqliteScoreStore::FindRecording(long long id)
{
    Lease db(*this);
    Statement select(*db, "SELECT bytes FROM recordings WHERE run_id = ?");
    select.Bind(id);
    if (!select.Step())
        return std::nullopt;
    return select.Text(0);
}

std::optional<QueuedRun> SqliteScoreStore::ClaimQueued(const std::string& holder, long long leaseMs)
{
    Lease db(*this);
    Transaction transaction(*db);
    const long long now = ScoresNowMs();
    Statement claim(*db, "UPDATE runs SET lease_until_ms = ?, lease_holder = ?, "
                         "attempts = attempts + 1 WHERE id = (SELECT id FROM runs WHERE "
                         "queued = 1 AND lease_until_ms < ? ORDER BY id LIMIT 1) "
                         "RETURNING id, attempts");
    claim.Bind(now + leaseMs).Bind(holder).Bind(now);
    if (!claim.Step())
        return std::nullopt;
    QueuedRun run;
    run.id = claim.Int(0);
    run.attempt = claim.Int(1);
    while (claim.Step()) {}
    Statement bytes(*db, "SELECT bytes FROM recordings WHERE run_id = ?");
    bytes.Bind(run.id);
    if (bytes.Step())
        run.recording = bytes.Text(0);
    transaction.Commit();
    return run;
}

void SqliteScoreStore::RenewLeases(const std::string& holder, const std::vector<QueuedRun>& claims,
                                   long long leaseMs)
{
    Lease db(*this);
    Transaction transaction(*db);
    const long long until = ScoresNowMs() + leaseMs;
    for (const QueuedRun& claim : claims) {
        Statement renew(*db, "UPDATE runs SET lease_until_ms = ? WHERE id = ? AND queued = 1 "
                             "AND lease_holder = ? AND attempts = ?");
        renew.Bind(until).Bind(claim.id).Bind(holder).Bind(claim.attempt).Step();
    }
    transaction.Commit();
}

void SqliteScoreStore::ReleaseLease(const std::string& holder, const QueuedRun& claim)
{
    Lease db(*this);
    Statement release(*db, "UPDATE runs SET lease_until_ms = 0 WHERE id = ? AND queued = 1 AND "
                           "lease_holder = ? AND attempts = ?");
    release.Bind(claim.id).Bind(holder).Bind(claim.attempt).Step();
}

VerdictWrite SqliteScoreStore::StoreVerdict(const std::string& holder, const QueuedRun& claim,
                                            const Verdict& verdict)
{
    Lease db(*this);
    Transaction transaction(*db);
    const long long id = claim.id;
    Statement current(*db, "SELECT state, received_ms, score IS NOT NULL, queued, "
                           "lease_holder IS ? AND attempts = ? FROM runs WHERE id = ?");
    current.Bind(holder).Bind(claim.attempt).Bind(id);
    if (!current.Step())
        return VERDICT_RUN_GONE;
    const bool ours = current.Int(4) != 0;
    if (!ours)
        return VERDICT_LEASE_LOST;
    if (current.Int(3) == 0)
        return VERDICT_STORED; // this claim's verdict is in already
    const bool wasVerified = ScoresStateFromName(current.Text(0)) == RUN_VERIFIED;
    const bool hadScore = current.Int(2) != 0;
    const long long receivedMs = current.Int(1);
    const long long nowMs = ScoresNowMs();

    if (verdict.state == RUN_VERIFIED) {
        std::optional<SessionFacts> session;
        if (verdict.session) {
            Statement select(*db, "SELECT created_ms, ranked_run FROM sessions WHERE id = ?");
            select.Bind(verdict.session->id);
            if (select.Step()) {
                session = SessionFacts{select.Int(0), std::nullopt};
                if (!select.IsNull(1))
                    session->rankedRun = select.Int(1);
            }
        }
        const BoardChoice choice = ScoresChooseBoard(verdict, id, receivedMs, session);
        if (choice.live) {
            Statement take(*db, "UPDATE sessions SET ranked_run = ? WHERE id = ?");
            take.Bind(id).Bind(verdict.session->id).Step();
        }
        Statement update(*db,
                         "UPDATE runs SET state = 'verified', queued = 0, lease_until_ms = 0, "
                         "verdicts = verdicts + 1, "
                         "verified_ms = ?, score = ?, level = ?, ticks = ?, ms = ?, speed = ?, "
                         "speeds = ?, host = ?, over = ?, session_id = ?, board = ?, "
                         "offline_reason = ?, differs = NULL, error = NULL, lapsed = 0 "
                         "WHERE id = ?");
        update.Bind(nowMs).Bind(verdict.score).Bind(verdict.level).Bind(verdict.ticks);
        update.Bind(verdict.ms).Bind(static_cast<long long>(verdict.BoardSpeed()));
        update.Bind(ScoresSpeedsColumn(verdict)).Bind(verdict.host).Bind(verdict.over ? 1LL : 0LL);
        if (verdict.session)
            update.Bind(verdict.session->id);
        else
            update.BindNull();
        update.Bind(std::string(choice.live ? "live" : "offline"));
        if (choice.live)
            update.BindNull();
        else
            update.Bind(choice.offlineReason);
        update.Bind(id).Step();
    } else {
        // A run that verified once keeps its last score, marked lapsed, so
        // that the board can say which runs no longer verify.
        const std::string differs = ScoresDiffersColumn(verdict);
        const std::string error = ScoresErrorColumn(verdict);
        Statement update(*db, "UPDATE runs SET state = ?, queued = 0, lease_until_ms = 0, "
                              "verdicts = verdicts + 1, "
                              "verified_ms = ?, board = NULL, offline_reason = NULL, differs = ?, "
                              "error = ?, lapsed = ? WHERE id = ?");
        update.Bind(std::string(ScoresRunStateName(verdict.state))).Bind(nowMs);
        if (differs.empty())
            update.BindNull();
        else
            update.Bind(differs);
        if (error.empty())
            update.BindNull();
        else
            update.Bind(error);
        update.Bind((wasVerified || hadScore) ? 1LL : 0LL).Bind(id).Step();
    }
    transaction.Commit();
    Changed();
    return VERDICT_STORED;
}

std::optional<long long> SqliteScoreStore::NextLeaseEndsInMs()
{
    Lease db(*this);
    Statement first(*db, "SELECT MIN(lease_until_ms) FROM runs WHERE queued = 1");
    if (!first.Step() || first.IsNull(0))
        return std::nullopt;
    return std::max(0LL, first.Int(0) - ScoresNowMs());
}

void SqliteScoreStore::ReleaseLeases()
{
    Lease db(*this);
    Exec(*db, "UPDATE runs SET lease_until_ms = 0, lease_holder = NULL WHERE queued = 1");
}

Board SqliteScoreStore::ReadBoard(int speed, int limit)
{
    Lease db(*this);
    Board board;
    const char* ranked =
        "SELECT id, name, score, level, host, received_ms FROM runs WHERE speed = ? "
        "AND board = ? AND state = 'verified' ORDER BY score DESC, level DESC, "
        "received_ms, id LIMIT ?";
    {
        Statement live(*db, ranked);
        live.Bind(static_cast<long long>(speed)).Bind(std::string("live")).Bind(limit);
        board.live = ReadEntries(live);
    }
    {
        Statement offline(*db, ranked);
        offline.Bind(static_cast<long long>(speed)).Bind(std::string("offline")).Bind(limit);
        board.offline = ReadEntries(offline);
    }
    Statement lapsed(*db, "SELECT id, name, score, level, host, received_ms FROM runs WHERE "
                          "lapsed = 1 AND speed = ? ORDER BY score DESC, received_ms, id LIMIT ?");
    lapsed.Bind(static_cast<long long>(speed)).Bind(limit);
    board.lapsed = ReadEntries(lapsed);
    return board;
}

bool SqliteScoreStore::RemoveRun(long long id)
{
    Lease db(*this);
    Transaction transaction(*db);
    Statement run(*db, "DELETE FROM runs WHERE id = ?");
    run.Bind(id).Step();
    const bool removed = sqlite3_changes(*db) > 0;
    Statement bytes(*db, "DELETE FROM recordings WHERE run_id = ?");
    bytes.Bind(id).Step();
    transaction.Commit();
    if (removed)
        Changed();
    return removed;
}

long long SqliteScoreStore::RequeueAll()
{
    Lease db(*this);
    Exec(*db, "UPDATE runs SET queued = 1, lease_until_ms = 0, lease_holder = NULL");
    Changed();
    return sqlite3_changes(*db);
}

long long SqliteScoreStore::QueuedCount()
{
    Lease db(*this);
    Statement count(*db, "SELECT COUNT(*) FROM runs WHERE queued = 1");
    count.Step();
    return count.Int(0);
}

std::vector<long long> SqliteScoreStore::RunIds()
{
    Lease db(*this);
    Statement select(*db, "SELECT id FROM runs ORDER BY id");
    std::vector<long long> ids;
    while (select.Step())
        ids.push_back(select.Int(0));
    return ids;
}

bool SqliteScoreStore::TakeToken(const std::string& bucket, int perMinute, int burst,
                                 int* retryAfterSeconds)
{
    RateLimit* limit = nullptr;
    {
        std::lock_guard<std::mutex> lock(limitsMutex_);
        auto& slot = limits_[std::to_string(perMinute) + "/" + std::to_string(burst)];
        if (!slot)
            slot = std::make_unique<RateLimit>(perMinute, burst);
        limit = slot.get();
    }
    return limit->Take(bucket, retryAfterSeconds);
}
