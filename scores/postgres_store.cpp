#include "scores/postgres_store.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "scores/database_url.h"
#include "scores/live_rule.h"
#include "scores/migrations.h"
#include "scores/run_columns.h"

namespace {

// The database server's clock, in ms since 1970: the one clock of the store.
#define NOW_MS "(extract(epoch FROM now()) * 1000)::bigint"

// Who may apply the migrations: one process at a time, whoever else starts.
constexpr long long MIGRATION_LOCK = 0x766f726c6178; // "vorlax"
constexpr const char* QUEUE_CHANNEL = "vorlax_queue";
constexpr const char* VERDICT_CHANNEL = "vorlax_verdicts";
// Rate buckets left alone this long are full again (every limit refills its
// burst within a minute) and are dropped, every so many takes.
constexpr long long BUCKET_IDLE_MS = 10 * 60 * 1000;
constexpr long long BUCKET_SWEEP_EVERY = 1000;
constexpr auto RETRY_FIRST = std::chrono::milliseconds(50);
constexpr auto RETRY_MOST = std::chrono::milliseconds(1000);
// At the start, a database that is starting too is waited for a little; one
// that is not there is said at once.
constexpr auto START_RETRY = std::chrono::milliseconds(10000);

std::string IdList(const std::vector<QueuedRun>& claims, bool attempts)
{
    std::string list = "{";
    for (const QueuedRun& claim : claims) {
        if (list.size() > 1)
            list += ',';
        list += std::to_string(attempts ? claim.attempt : claim.id);
    }
    return list + "}";
}

} // namespace

// A connection taken from the pool for one try of an operation; given back
// only when it is fit to be used again, otherwise dropped.
class PostgresScoreStore::Lease {
public:
    explicit Lease(PostgresScoreStore& store) : store_(store)
    {
        {
            std::lock_guard<std::mutex> lock(store.poolMutex_);
            if (!store.idle_.empty()) {
                connection_ = std::move(store.idle_.back());
                store.idle_.pop_back();
            }
        }
        if (!connection_)
            connection_ = store.Connect();
    }
    ~Lease()
    {
        if (!connection_->Reusable())
            return;
        std::lock_guard<std::mutex> lock(store_.poolMutex_);
        store_.idle_.push_back(std::move(connection_));
    }
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;
    PgConnection& operator*() const { return *connection_; }

private:
    PostgresScoreStore& store_;
    std::unique_ptr<PgConnection> connection_;
};

template <class Work>
auto PostgresScoreStore::Retrying(const char* what, Work&& work)
{
    const auto giveUp = std::chrono::steady_clock::now() + retryFor_;
    auto pause = RETRY_FIRST;
    while (true) {
        try {
            Lease connection(*this);
            return work(*connection);
        } catch (const PgError& error) {
            const std::string reason = ScoresRedactText(error.what(), url_);
            if (!error.Retryable())
                throw StoreError(std::string(what) + " (" + shown_ + "): " + reason);
            if (std::chrono::steady_clock::now() + pause > giveUp)
                throw StoreUnavailable(shown_ + " is not answering (" + what + "): " + reason);
            if (error.ConnectionLost()) {
                // Every idle connection is likely gone the same way.
                std::lock_guard<std::mutex> lock(poolMutex_);
                idle_.clear();
            }
            std::this_thread::sleep_for(pause);
            pause = std::min(pause * 2, RETRY_MOST);
        }
    }
}

PostgresScoreStore::PostgresScoreStore(const std::string& url, const std::string& applicationName,
                                       std::chrono::milliseconds retryFor)
    : url_(url), shown_(ScoresRedactDatabase(url)), applicationName_(applicationName),
      retryFor_(std::min(retryFor, START_RETRY))
{
    try {
        Retrying("opening", [this](PgConnection& connection) {
            Migrate(connection);
            return 0;
        });
    } catch (const StoreUnavailable& error) {
        throw StoreError(error.what());
    }
    retryFor_ = retryFor;
}

PostgresScoreStore::~PostgresScoreStore()
{
    StopListening();
    if (stopFd_ >= 0)
        close(stopFd_);
}

void PostgresScoreStore::StopListening()
{
    stopping_ = true;
    if (stopFd_ >= 0) {
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = write(stopFd_, &one, sizeof one);
    }
    if (listener_.joinable())
        listener_.join();
}

std::unique_ptr<PgConnection> PostgresScoreStore::Connect()
{
    return std::make_unique<PgConnection>(url_, applicationName_);
}

void PostgresScoreStore::Migrate(PgConnection& connection)
{
    PgTransaction transaction(connection);
    // Held to the end of the transaction: processes that start together
    // apply the migrations one after another, the later ones finding them
    // applied.
    connection.Exec("SELECT pg_advisory_xact_lock($1)", {MIGRATION_LOCK});
    connection.Exec("CREATE TABLE IF NOT EXISTS schema_migrations (version INTEGER PRIMARY KEY, "
                    "applied_ms BIGINT NOT NULL)");
    const PgResult applied = connection.Exec("SELECT COALESCE(MAX(version), 0) FROM "
                                             "schema_migrations");
    const long long newest = applied.Int(0, 0);
    if (newest > ScoresMigrations().back().version)
        throw StoreError(shown_ + " was made by a newer vorlax-scores (schema version " +
                         std::to_string(newest) + ")");
    for (const Migration& migration : ScoresMigrations()) {
        const PgResult done = connection.Exec("SELECT 1 FROM schema_migrations WHERE version = $1",
                                              {migration.version});
        if (done.Rows() > 0)
            continue;
        connection.ExecScript(ScoresMigrationSql(migration, SQL_POSTGRES));
        connection.Exec("INSERT INTO schema_migrations (version, applied_ms) VALUES ($1, " NOW_MS
                        ")",
                        {migration.version});
    }
    transaction.Commit();
}

long long PostgresScoreStore::AddSession(const std::string& id, const std::string& address)
{
    return Retrying("cannot store a session", [&](PgConnection& db) {
        // Tried again after an answer lost with its connection, the same
        // session is found rather than refused.
        const PgResult given = db.Exec(
            "INSERT INTO sessions (id, created_ms, address) VALUES ($1, " NOW_MS ", $2) "
            "ON CONFLICT (id) DO UPDATE SET address = sessions.address RETURNING created_ms",
            {id, address});
        return given.Int(0, 0);
    });
}

AddedRun PostgresScoreStore::AddRun(const NewRun& run)
{
    return Retrying("cannot store a run", [&](PgConnection& db) {
        PgTransaction transaction(db);
        // The same bytes at once from two servers: one insert wins, the
        // other waits for it and finds its run.
        const PgResult inserted = db.Exec(
            "INSERT INTO runs (sha256, name, address, received_ms, bytes, state, queued, "
            "lease_until_ms, lapsed) VALUES ($1, $2, $3, " NOW_MS ", $4, 'queued', 1, 0, 0) "
            "ON CONFLICT (sha256) DO NOTHING RETURNING id",
            {run.sha256, run.name, run.address, static_cast<long long>(run.recording.size())});
        if (inserted.Rows() == 0) {
            const PgResult existing =
                db.Exec("SELECT id FROM runs WHERE sha256 = $1", {run.sha256});
            if (existing.Rows() == 0)
                throw PgError("the run with the same bytes was removed meanwhile", "40001", false);
            transaction.Commit();
            return AddedRun{existing.Int(0, 0), false};
        }
        const long long id = inserted.Int(0, 0);
        db.Exec("INSERT INTO recordings (run_id, bytes) VALUES ($1, $2)",
                {id, PgValue::Bytes(run.recording)});
        db.Exec("SELECT pg_notify($1, $2)", {QUEUE_CHANNEL, id});
        transaction.Commit();
        return AddedRun{id, true};
    });
}

std::optional<RunRecord> PostgresScoreStore::FindRun(long long id)
{
    return Retrying("cannot read a run", [&](PgConnection& db) -> std::optional<RunRecord> {
        const PgResult found = db.Exec(
            (std::string("SELECT ") + RUN_COLUMNS + " FROM runs WHERE id = $1").c_str(), {id});
        if (found.Rows() == 0)
            return std::nullopt;
        return ScoresReadRun(PgRow{found, 0});
    });
}

std::optional<std::string> PostgresScoreStore::FindRecording(long long id)
{
    return Retrying("cannot read a recording", [&](PgConnection& db) -> std::optional<std::string> {
        const PgResult found =
            db.Exec("SELECT bytes FROM recordings WHERE run_id = $1", {id}, true);
        if (found.Rows() == 0)
            return std::nullopt;
        return found.Text(0, 0);
    });
}

std::optional<QueuedRun> PostgresScoreStore::ClaimQueued(const std::string& holder,
                                                         long long leaseMs)
{
    return Retrying("cannot claim a run", [&](PgConnection& db) -> std::optional<QueuedRun> {
        // SKIP LOCKED: verifiers claiming at the same moment each take
        // another run instead of queueing behind one row. The row lock ends
        // with the statement; the lease is what holds the run.
        const PgResult claimed =
            db.Exec("UPDATE runs SET lease_until_ms = " NOW_MS " + $2, lease_holder = $1, "
                    "attempts = attempts + 1 WHERE id = (SELECT id FROM runs WHERE queued = 1 AND "
                    "lease_until_ms < " NOW_MS " ORDER BY id LIMIT 1 FOR UPDATE SKIP LOCKED) "
                    "RETURNING id, attempts",
                    {holder, leaseMs});
        if (claimed.Rows() == 0)
            return std::nullopt;
        QueuedRun run;
        run.id = claimed.Int(0, 0);
        run.attempt = claimed.Int(0, 1);
        const PgResult bytes =
            db.Exec("SELECT bytes FROM recordings WHERE run_id = $1", {run.id}, true);
        if (bytes.Rows() > 0)
            run.recording = bytes.Text(0, 0);
        return run;
    });
}

void PostgresScoreStore::RenewLeases(const std::string& holder,
                                     const std::vector<QueuedRun>& claims, long long leaseMs)
{
    if (claims.empty())
        return;
    Retrying("cannot renew leases", [&](PgConnection& db) {
        db.Exec("UPDATE runs SET lease_until_ms = " NOW_MS " + $2 WHERE queued = 1 AND "
                "lease_holder = $1 AND (id, attempts) IN (SELECT * FROM "
                "unnest($3::bigint[], $4::integer[]))",
                {holder, leaseMs, IdList(claims, false), IdList(claims, true)});
        return 0;
    });
}

void PostgresScoreStore::ReleaseLease(const std::string& holder, const QueuedRun& claim)
{
    Retrying("cannot release a lease", [&](PgConnection& db) {
        db.Exec("UPDATE runs SET lease_until_ms = 0 WHERE id = $1 AND queued = 1 AND "
                "lease_holder = $2 AND attempts = $3",
                {claim.id, holder, claim.attempt});
        return 0;
    });
}

VerdictWrite PostgresScoreStore::StoreVerdict(const std::string& holder, const QueuedRun& claim,
                                              const Verdict& verdict)
{
    const VerdictWrite written = Retrying("cannot store a verdict", [&](PgConnection& db) {
        PgTransaction transaction(db);
        const long long id = claim.id;
        // The run's row locked: this claim's verdict and any other's come
        // one after the other, and only the holder's is written.
        const PgResult current = db.Exec(
            "SELECT state, received_ms, score IS NOT NULL, queued, "
            "lease_holder IS NOT DISTINCT FROM $2 AND attempts = $3 FROM runs WHERE id = $1 "
            "FOR UPDATE",
            {id, holder, claim.attempt});
        if (current.Rows() == 0)
            return VERDICT_RUN_GONE;
        if (!current.Bool(0, 4))
            return VERDICT_LEASE_LOST;
        if (current.Int(0, 3) == 0)
            return VERDICT_STORED; // written by an earlier try whose answer was lost
        const bool lapsing =
            ScoresStateFromName(current.Text(0, 0)) == RUN_VERIFIED || current.Bool(0, 2);
        const long long receivedMs = current.Int(0, 1);

        if (verdict.state == RUN_VERIFIED) {
            std::optional<SessionFacts> session;
            if (verdict.session) {
                // Locked too: two runs of one session verified at once by two
                // workers cannot both see it unused.
                const PgResult facts =
                    db.Exec("SELECT created_ms, ranked_run FROM sessions WHERE id = $1 FOR UPDATE",
                            {verdict.session->id});
                if (facts.Rows() > 0) {
                    session = SessionFacts{facts.Int(0, 0), std::nullopt};
                    if (!facts.IsNull(0, 1))
                        session->rankedRun = facts.Int(0, 1);
                }
            }
            const BoardChoice choice = ScoresChooseBoard(verdict, id, receivedMs, session);
            if (choice.live)
                db.Exec("UPDATE sessions SET ranked_run = $1 WHERE id = $2",
                        {id, verdict.session->id});
            db.Exec("UPDATE runs SET state = 'verified', queued = 0, lease_until_ms = 0, "
                    "verdicts = verdicts + 1, verified_ms = " NOW_MS ", score = $2, level = $3, "
                    "ticks = $4, ms = $5, speed = $6, speeds = $7, host = $8, over = $9, "
                    "session_id = $10, board = $11, offline_reason = $12, differs = NULL, "
                    "error = NULL, lapsed = 0 WHERE id = $1",
                    {id, verdict.score, verdict.level, verdict.ticks, verdict.ms,
                     static_cast<long long>(verdict.BoardSpeed()), ScoresSpeedsColumn(verdict),
                     verdict.host, verdict.over ? 1LL : 0LL,
                     verdict.session ? PgValue(verdict.session->id) : PgValue::Null(),
                     choice.live ? "live" : "offline",
                     choice.live ? PgValue::Null() : PgValue(choice.offlineReason)});
        } else {
            // A run that verified once keeps its last score, marked lapsed.
            const std::string differs = ScoresDiffersColumn(verdict);
            const std::string error = ScoresErrorColumn(verdict);
            db.Exec("UPDATE runs SET state = $2, queued = 0, lease_until_ms = 0, "
                    "verdicts = verdicts + 1, verified_ms = " NOW_MS ", board = NULL, "
                    "offline_reason = NULL, differs = $3, error = $4, lapsed = $5 WHERE id = $1",
                    {id, ScoresRunStateName(verdict.state),
                     differs.empty() ? PgValue::Null() : PgValue(differs),
                     error.empty() ? PgValue::Null() : PgValue(error), lapsing ? 1LL : 0LL});
        }
        db.Exec("SELECT pg_notify($1, $2)", {VERDICT_CHANNEL, id});
        transaction.Commit();
        return VERDICT_STORED;
    });
    if (written == VERDICT_STORED)
        Changed();
    return written;
}

std::optional<long long> PostgresScoreStore::NextLeaseEndsInMs()
{
    return Retrying("cannot read the queue", [&](PgConnection& db) -> std::optional<long long> {
        const PgResult first =
            db.Exec("SELECT MIN(lease_until_ms) - " NOW_MS " FROM runs WHERE queued = 1");
        if (first.IsNull(0, 0))
            return std::nullopt;
        return std::max(0LL, first.Int(0, 0));
    });
}

void PostgresScoreStore::ReleaseLeases()
{
    Retrying("cannot release leases", [&](PgConnection& db) {
        db.Exec("UPDATE runs SET lease_until_ms = 0, lease_holder = NULL WHERE queued = 1");
        return 0;
    });
}

Board PostgresScoreStore::ReadBoard(int speed, int limit)
{
    return Retrying("cannot read the board", [&](PgConnection& db) {
        // The three lists in one round trip.
        const PgResult rows = db.Exec(
            (std::string("(SELECT 0, ") + ENTRY_COLUMNS +
             " FROM runs WHERE speed = $1 AND board = 'live' AND state = 'verified' "
             "ORDER BY score DESC, level DESC, received_ms, id LIMIT $2) UNION ALL (SELECT 1, " +
             ENTRY_COLUMNS +
             " FROM runs WHERE speed = $1 AND board = 'offline' AND state = 'verified' "
             "ORDER BY score DESC, level DESC, received_ms, id LIMIT $2) UNION ALL (SELECT 2, " +
             ENTRY_COLUMNS +
             " FROM runs WHERE lapsed = 1 AND speed = $1 ORDER BY score DESC, received_ms, id "
             "LIMIT $2)")
                .c_str(),
            {static_cast<long long>(speed), static_cast<long long>(limit)});
        Board board;
        for (int row = 0; row < rows.Rows(); ++row) {
            const long long list = rows.Int(row, 0);
            (list == 0   ? board.live
             : list == 1 ? board.offline
                         : board.lapsed)
                .push_back(ScoresReadEntry(PgRow{rows, row}, 1));
        }
        return board;
    });
}

bool PostgresScoreStore::RemoveRun(long long id)
{
    const bool removed = Retrying("cannot remove a run", [&](PgConnection& db) {
        PgTransaction transaction(db);
        const PgResult run = db.Exec("DELETE FROM runs WHERE id = $1", {id});
        db.Exec("DELETE FROM recordings WHERE run_id = $1", {id});
        if (run.Affected() > 0)
            db.Exec("SELECT pg_notify($1, $2)", {VERDICT_CHANNEL, id});
        transaction.Commit();
        return run.Affected() > 0;
    });
    if (removed)
        Changed();
    return removed;
}

long long PostgresScoreStore::RequeueAll()
{
    const long long queued = Retrying("cannot queue the runs again", [&](PgConnection& db) {
        PgTransaction transaction(db);
        const PgResult all =
            db.Exec("UPDATE runs SET queued = 1, lease_until_ms = 0, lease_holder = NULL");
        db.Exec("SELECT pg_notify($1, '')", {QUEUE_CHANNEL});
        transaction.Commit();
        return all.Affected();
    });
    Changed();
    return queued;
}

long long PostgresScoreStore::QueuedCount()
{
    return Retrying("cannot count the queue", [&](PgConnection& db) {
        return db.Exec("SELECT COUNT(*) FROM runs WHERE queued = 1").Int(0, 0);
    });
}

std::vector<long long> PostgresScoreStore::RunIds()
{
    return Retrying("cannot list the runs", [&](PgConnection& db) {
        const PgResult rows = db.Exec("SELECT id FROM runs ORDER BY id");
        std::vector<long long> ids;
        for (int row = 0; row < rows.Rows(); ++row)
            ids.push_back(rows.Int(row, 0));
        return ids;
    });
}

bool PostgresScoreStore::TakeToken(const std::string& bucket, int perMinute, int burst,
                                   int* retryAfterSeconds)
{
    const double perMs = perMinute / 60000.0;
    const long long rate = perMinute, most = burst;
    const bool taken = Retrying("cannot take a rate token", [&](PgConnection& db) {
        // The bucket's tokens as of now (refilled since it was last taken
        // from, up to the burst), one taken when there is one: the row's
        // lock makes takes from every server come one at a time.
        const PgResult took =
            db.Exec("INSERT INTO rate_limits AS b (bucket, tokens, at_ms) VALUES ($1, $3::float8 - "
                    "1, " NOW_MS
                    ") ON CONFLICT (bucket) DO UPDATE SET tokens = LEAST($3::float8, b.tokens + "
                    "GREATEST(0, EXCLUDED.at_ms - b.at_ms) * $2::float8 / 60000) - 1, "
                    "at_ms = EXCLUDED.at_ms WHERE LEAST($3::float8, b.tokens + GREATEST(0, "
                    "EXCLUDED.at_ms - b.at_ms) * $2::float8 / 60000) >= 1 RETURNING tokens",
                    {bucket, rate, most});
        if (took.Rows() > 0)
            return true;
        const PgResult left = db.Exec("SELECT LEAST($3::float8, tokens + GREATEST(0, " NOW_MS
                                      " - at_ms) * $2::float8 / "
                                      "60000) FROM rate_limits WHERE bucket = $1",
                                      {bucket, rate, most});
        const double tokens = left.Rows() > 0 ? std::strtod(left.Text(0, 0).c_str(), nullptr) : 0;
        *retryAfterSeconds =
            perMs > 0 ? std::max(1, static_cast<int>((1.0 - tokens) / perMs / 1000.0 + 0.999)) : 60;
        return false;
    });
    if (tokensTaken_.fetch_add(1) % BUCKET_SWEEP_EVERY == 0) {
        try {
            Retrying("cannot sweep the rate buckets", [&](PgConnection& db) {
                db.Exec("DELETE FROM rate_limits WHERE at_ms < " NOW_MS " - $1", {BUCKET_IDLE_MS});
                return 0;
            });
        } catch (const StoreError& error) {
            std::fprintf(stderr, "vorlax-scores: %s\n", error.what());
        }
    }
    return taken;
}

long long PostgresScoreStore::ChangeCount()
{
    return changes_.load();
}

void PostgresScoreStore::Listen(std::function<void()> queued,
                                std::function<void(long long id)> verdict)
{
    onQueued_ = std::move(queued);
    onVerdict_ = std::move(verdict);
    stopFd_ = eventfd(0, EFD_CLOEXEC);
    if (stopFd_ < 0)
        throw StoreError("cannot make an eventfd");
    listener_ = std::thread([this] { ListenLoop(); });
}

void PostgresScoreStore::ListenLoop()
{
    auto pause = RETRY_FIRST;
    bool reported = false;
    while (!stopping_) {
        try {
            PgConnection connection(url_, applicationName_ + " listener");
            connection.Exec("LISTEN vorlax_queue");
            connection.Exec("LISTEN vorlax_verdicts");
            if (reported)
                std::fprintf(stderr, "vorlax-scores: listening to %s again\n", shown_.c_str());
            reported = false;
            pause = RETRY_FIRST;
            // What was said while no one listened is not said again: the
            // board is read afresh and the verifiers look at the queue.
            Changed();
            if (onQueued_)
                onQueued_();
            while (!stopping_) {
                struct pollfd fds[2] = {{connection.Socket(), POLLIN, 0}, {stopFd_, POLLIN, 0}};
                if (poll(fds, 2, -1) < 0)
                    continue;
                if ((fds[1].revents & POLLIN) != 0)
                    return;
                for (const PgNotification& note : connection.Notifications()) {
                    if (note.channel == QUEUE_CHANNEL) {
                        if (onQueued_)
                            onQueued_();
                    } else if (note.channel == VERDICT_CHANNEL) {
                        Changed();
                        if (onVerdict_ && !note.payload.empty())
                            onVerdict_(std::strtoll(note.payload.c_str(), nullptr, 10));
                    }
                }
            }
        } catch (const PgError& error) {
            if (!reported)
                std::fprintf(stderr, "vorlax-scores: not listening to %s: %s\n", shown_.c_str(),
                             ScoresRedactText(error.what(), url_).c_str());
            reported = true;
            struct pollfd stop = {stopFd_, POLLIN, 0};
            if (poll(&stop, 1, static_cast<int>(pause.count())) > 0)
                return;
            pause = std::min(pause * 2, RETRY_MOST);
        }
    }
}
