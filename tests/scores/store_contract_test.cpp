// What every store does the same way, on a real SQLite file and on a real
// PostgreSQL database: claims that hold a run, verdicts written once by the
// claim that holds it, a session ranking one run whatever the races, the
// same bytes one run, rate buckets. The PostgreSQL cases run when
// SCORES_DB names a database of a cluster the test started
// (tests/scores/pg_cluster.py runs this program so); each case gets a fresh
// database of its own.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "scores/database_url.h"
#include "scores/migrations.h"
#include "scores/pg_connection.h"
#include "scores/postgres_store.h"
#include "scores/sqlite_store.h"

namespace {

constexpr long long LONG_LEASE_MS = 600000;

enum Engine { ENGINE_SQLITE, ENGINE_POSTGRES };

std::string EngineName(const testing::TestParamInfo<Engine>& info)
{
    return info.param == ENGINE_SQLITE ? "Sqlite" : "Postgres";
}

// The URL of another database of the same cluster.
std::string WithDatabase(const std::string& url, const std::string& database)
{
    const size_t slash = url.find('/', url.find("://") + 3);
    const size_t query = url.find('?');
    const std::string tail = query == std::string::npos ? "" : url.substr(query);
    return url.substr(0, slash) + "/" + database + tail;
}

class StoreContract : public testing::TestWithParam<Engine> {
protected:
    void SetUp() override
    {
        static int made = 0;
        const std::string name =
            "contract_" + std::to_string(getpid()) + "_" + std::to_string(++made);
        if (GetParam() == ENGINE_POSTGRES) {
            const char* admin = std::getenv("SCORES_DB");
            if (admin == nullptr || !ScoresIsPostgresUrl(admin))
                GTEST_SKIP() << "no PostgreSQL cluster (run by tests/scores/pg_cluster.py)";
            PgConnection connection(admin, "store contract test");
            connection.Exec(("CREATE DATABASE " + name).c_str());
            where_ = WithDatabase(admin, name);
        } else {
            dir_ = testing::TempDir() + name;
            std::filesystem::remove_all(dir_);
            where_ = dir_ + "/scores.db";
        }
    }
    void TearDown() override
    {
        if (!dir_.empty())
            std::filesystem::remove_all(dir_);
    }

    // Another process's view of the same store (a second server, a worker).
    std::unique_ptr<ScoreStore> Open()
    {
        if (GetParam() == ENGINE_POSTGRES)
            return std::make_unique<PostgresScoreStore>(where_, "store contract test");
        return std::make_unique<SqliteScoreStore>(where_);
    }

    static NewRun Run(const std::string& bytes)
    {
        NewRun run;
        run.sha256 = "sha-" + bytes; // the stores take it as given
        run.name = "Ann";
        run.address = "127.0.0.1";
        run.recording = bytes;
        return run;
    }

    static Verdict Verified(long long score, const char* session = nullptr)
    {
        Verdict verdict;
        verdict.state = RUN_VERIFIED;
        verdict.score = score;
        verdict.level = 1;
        verdict.ticks = 20;
        verdict.ms = 400; // a game well within the live rule's leeway
        verdict.speeds = {1};
        verdict.host = "virtual";
        verdict.over = true;
        if (session != nullptr)
            verdict.session = SessionMark{session, 0, 0};
        return verdict;
    }

    // Claims until one comes (a lease of another ends), within a bound.
    static QueuedRun ClaimWhenFree(ScoreStore& store, const std::string& holder)
    {
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < giveUp) {
            if (auto claim = store.ClaimQueued(holder, LONG_LEASE_MS))
                return *claim;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ADD_FAILURE() << "no claim came free";
        return QueuedRun{};
    }

    std::string where_;
    std::string dir_;
};

TEST_P(StoreContract, AClaimHoldsItsRunAndOnlyTheHolderWritesItsVerdictOnce)
{
    auto store = Open();
    auto other = Open();
    const long long id = store->AddRun(Run("one")).id;
    // A's lease is short; B finds nothing until it ends.
    const auto a = store->ClaimQueued("A", 50);
    ASSERT_TRUE(a.has_value());
    EXPECT_EQ(a->id, id);
    EXPECT_EQ(a->attempt, 1);
    EXPECT_EQ(a->recording, "one");
    const QueuedRun b = ClaimWhenFree(*other, "B");
    EXPECT_EQ(b.id, id);
    EXPECT_EQ(b.attempt, 2);

    // A was slow: its verdict comes after B took the run, and is not taken.
    EXPECT_EQ(store->StoreVerdict("A", *a, Verified(900)), VERDICT_LEASE_LOST);
    EXPECT_EQ(other->StoreVerdict("B", b, Verified(100)), VERDICT_STORED);
    // B's write tried again (its answer lost with a connection): still one.
    EXPECT_EQ(other->StoreVerdict("B", b, Verified(100)), VERDICT_STORED);
    EXPECT_EQ(store->StoreVerdict("A", *a, Verified(900)), VERDICT_LEASE_LOST);
    const auto run = store->FindRun(id);
    ASSERT_TRUE(run.has_value());
    EXPECT_EQ(run->state, RUN_VERIFIED);
    EXPECT_EQ(run->score, 100);
    EXPECT_EQ(run->attempts, 2);
    EXPECT_EQ(run->verdicts, 1);
    EXPECT_FALSE(store->ClaimQueued("A", LONG_LEASE_MS).has_value());
    EXPECT_FALSE(store->NextLeaseEndsInMs().has_value());
}

TEST_P(StoreContract, LeasesAreRenewedReleasedAndDroppedByARequeue)
{
    auto store = Open();
    const long long first = store->AddRun(Run("first")).id;
    const long long second = store->AddRun(Run("second")).id;
    const auto a = store->ClaimQueued("A", 1000);
    ASSERT_TRUE(a.has_value());
    EXPECT_EQ(a->id, first);                  // the oldest first
    EXPECT_EQ(store->NextLeaseEndsInMs(), 0); // the second is free now

    // Renewed, the lease ends a minute from the store's now: no other
    // holder's renewal, nor a claim that is not the holder's, moves it.
    store->RenewLeases("B", {*a}, 1);
    store->RenewLeases("A", {QueuedRun{first, a->attempt + 1, ""}}, 1);
    const auto b = store->ClaimQueued("B", LONG_LEASE_MS);
    ASSERT_TRUE(b.has_value());
    EXPECT_EQ(b->id, second);
    store->RenewLeases("A", {*a}, 60000);
    const auto ends = store->NextLeaseEndsInMs();
    ASSERT_TRUE(ends.has_value());
    EXPECT_GT(*ends, 50000);
    EXPECT_LE(*ends, 60000);
    EXPECT_FALSE(store->ClaimQueued("C", LONG_LEASE_MS).has_value());

    // A gives up on its run (no simulator): another takes it at once.
    store->ReleaseLease("A", *a);
    const auto c = store->ClaimQueued("C", LONG_LEASE_MS);
    ASSERT_TRUE(c.has_value());
    EXPECT_EQ(c->id, first);

    // Queued again (a reverify): the verdicts on their way are not taken.
    EXPECT_EQ(store->RequeueAll(), 2);
    EXPECT_EQ(store->StoreVerdict("B", *b, Verified(5)), VERDICT_LEASE_LOST);
    EXPECT_EQ(store->StoreVerdict("C", *c, Verified(5)), VERDICT_LEASE_LOST);
    const auto again = store->ClaimQueued("D", LONG_LEASE_MS);
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(again->id, first);
    EXPECT_EQ(again->attempt, 3);

    // Removed while it was being verified: its verdict has nowhere to go.
    ASSERT_TRUE(store->RemoveRun(first));
    EXPECT_EQ(store->StoreVerdict("D", *again, Verified(5)), VERDICT_RUN_GONE);
    EXPECT_EQ(store->QueuedCount(), 1);
}

TEST_P(StoreContract, TheSameBytesAtOnceAreOneRun)
{
    std::vector<std::unique_ptr<ScoreStore>> servers;
    for (int i = 0; i < 4; ++i)
        servers.push_back(Open());
    for (int round = 0; round < 10; ++round) {
        const NewRun run = Run("same-" + std::to_string(round));
        std::vector<AddedRun> added(8);
        std::vector<std::thread> threads;
        for (size_t i = 0; i < added.size(); ++i)
            threads.emplace_back([&, i] { added[i] = servers[i % servers.size()]->AddRun(run); });
        for (std::thread& thread : threads)
            thread.join();
        int created = 0;
        for (const AddedRun& each : added) {
            created += each.created ? 1 : 0;
            EXPECT_EQ(each.id, added[0].id);
        }
        EXPECT_EQ(created, 1) << "round " << round;
    }
    EXPECT_EQ(servers[0]->RunIds().size(), 10U);
}

TEST_P(StoreContract, ASessionRanksOneRunWhateverTheRaces)
{
    std::vector<std::unique_ptr<ScoreStore>> workers;
    for (int i = 0; i < 4; ++i)
        workers.push_back(Open());
    ScoreStore& server = *workers[0];
    for (int round = 0; round < 5; ++round) {
        const std::string session = "session-" + std::to_string(round);
        server.AddSession(session, "127.0.0.1");
        // Eight games of one session verified at the same moment by
        // verifiers of four workers.
        std::vector<QueuedRun> claims;
        for (int game = 0; game < 8; ++game) {
            server.AddRun(Run(session + "-game-" + std::to_string(game)));
            const auto claim = server.ClaimQueued("W", LONG_LEASE_MS);
            ASSERT_TRUE(claim.has_value());
            claims.push_back(*claim);
        }
        std::atomic<int> stored{0};
        std::vector<std::thread> threads;
        for (size_t i = 0; i < claims.size(); ++i)
            threads.emplace_back([&, i] {
                ScoreStore& worker = *workers[i % workers.size()];
                if (worker.StoreVerdict("W", claims[i],
                                        Verified(100 + static_cast<long long>(i),
                                                 session.c_str())) == VERDICT_STORED)
                    ++stored;
            });
        for (std::thread& thread : threads)
            thread.join();
        EXPECT_EQ(stored, 8);
        std::vector<long long> live;
        for (const QueuedRun& claim : claims) {
            const auto run = server.FindRun(claim.id);
            ASSERT_TRUE(run.has_value());
            ASSERT_EQ(run->state, RUN_VERIFIED);
            if (run->board == "live")
                live.push_back(run->id);
        }
        ASSERT_EQ(live.size(), 1U) << "round " << round;
        for (const QueuedRun& claim : claims) {
            if (claim.id != live[0]) {
                EXPECT_EQ(server.FindRun(claim.id)->offlineReason,
                          "its session already ranked run " + std::to_string(live[0]));
            }
        }
    }
}

TEST_P(StoreContract, ARateBucketGivesItsBurstThenItsRate)
{
    auto store = Open();
    int retry = 0;
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(store->TakeToken("submit 10.0.0.1", 6, 3, &retry)) << i;
    EXPECT_FALSE(store->TakeToken("submit 10.0.0.1", 6, 3, &retry));
    EXPECT_GE(retry, 1); // one token in 10 s
    EXPECT_LE(retry, 10);
    EXPECT_TRUE(store->TakeToken("submit 10.0.0.2", 6, 3, &retry));
    EXPECT_TRUE(store->TakeToken("session 10.0.0.1", 6, 3, &retry));
}

// A SQLite file has one server, whose buckets are its own; on PostgreSQL
// every server counts the same buckets.
class SharedStoreContract : public StoreContract {};

TEST_P(SharedStoreContract, ServersOnOneDatabaseShareTheirBuckets)
{
    auto first = Open();
    auto second = Open();
    int retry = 0;
    EXPECT_TRUE(first->TakeToken("submit 10.0.0.9", 6, 3, &retry));
    EXPECT_TRUE(second->TakeToken("submit 10.0.0.9", 6, 3, &retry));
    EXPECT_TRUE(first->TakeToken("submit 10.0.0.9", 6, 3, &retry));
    EXPECT_FALSE(second->TakeToken("submit 10.0.0.9", 6, 3, &retry));
    EXPECT_FALSE(first->TakeToken("submit 10.0.0.9", 6, 3, &retry));
}

TEST_P(StoreContract, ProcessesStartingTogetherMigrateOnceAndANewerSchemaIsRefused)
{
    std::vector<std::thread> threads;
    std::atomic<int> opened{0};
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&] {
            try {
                Open();
                ++opened;
            } catch (const StoreError& error) {
                ADD_FAILURE() << error.what();
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(opened, 8);
    const long long newest = ScoresMigrations().back().version;
    if (GetParam() == ENGINE_POSTGRES) {
        PgConnection connection(where_, "store contract test");
        const PgResult versions = connection.Exec(
            "SELECT COUNT(*), COUNT(DISTINCT version), MAX(version) FROM schema_migrations");
        EXPECT_EQ(versions.Int(0, 0), newest);
        EXPECT_EQ(versions.Int(0, 1), newest);
        EXPECT_EQ(versions.Int(0, 2), newest);
        connection.Exec("INSERT INTO schema_migrations VALUES ($1, 0)", {newest + 1});
    } else {
        const std::string insert =
            "INSERT INTO schema_migrations VALUES (" + std::to_string(newest + 1) + ", 0)";
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(where_.c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, insert.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    }
    EXPECT_THROW(Open(), StoreError);
}

INSTANTIATE_TEST_SUITE_P(Engines, StoreContract, testing::Values(ENGINE_SQLITE, ENGINE_POSTGRES),
                         EngineName);
INSTANTIATE_TEST_SUITE_P(Engines, SharedStoreContract, testing::Values(ENGINE_POSTGRES),
                         EngineName);

} // namespace
