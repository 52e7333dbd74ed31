// The shared store: one PostgreSQL database behind any number of `serve`
// processes and `worker` processes on any machines. The queue is the runs
// table: a verifier claims a run with SELECT ... FOR UPDATE SKIP LOCKED under
// a lease stamped with the database server's clock, and is woken by
// LISTEN/NOTIFY. Every time is the database's now(), every limit a row, so
// that a server keeps nothing of its own and a machine's clock counts for
// nothing.
//
// A connection that breaks (the database restarting) is replaced and the
// operation tried again for a while; each operation is safe to repeat.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "scores/pg_connection.h"
#include "scores/score_store.h"

class PostgresScoreStore : public ScoreStore {
public:
    // Connects and migrates (once, whoever else starts at the same moment:
    // an advisory lock); throws StoreError with the reason, the password
    // never in it. applicationName is what pg_stat_activity shows.
    PostgresScoreStore(const std::string& url, const std::string& applicationName,
                       std::chrono::milliseconds retryFor = std::chrono::seconds(20));
    ~PostgresScoreStore() override;

    long long AddSession(const std::string& id, const std::string& address) override;
    AddedRun AddRun(const NewRun& run) override;
    std::optional<RunRecord> FindRun(long long id) override;
    std::optional<std::string> FindRecording(long long id) override;
    std::optional<QueuedRun> ClaimQueued(const std::string& holder, long long leaseMs) override;
    void RenewLeases(const std::string& holder, const std::vector<QueuedRun>& claims,
                     long long leaseMs) override;
    void ReleaseLease(const std::string& holder, const QueuedRun& claim) override;
    VerdictWrite StoreVerdict(const std::string& holder, const QueuedRun& claim,
                              const Verdict& verdict) override;
    std::optional<long long> NextLeaseEndsInMs() override;
    void ReleaseLeases() override;
    Board ReadBoard(int speed, int limit) override;
    bool RemoveRun(long long id) override;
    long long RequeueAll() override;
    long long QueuedCount() override;
    std::vector<long long> RunIds() override;
    // A row per bucket, taken by one upsert: every server counts the same.
    bool TakeToken(const std::string& bucket, int perMinute, int burst,
                   int* retryAfterSeconds) override;
    long long ChangeCount() override;
    void Listen(std::function<void()> queued, std::function<void(long long id)> verdict) override;
    void StopListening() override;

    // The URL as it may be shown.
    const std::string& Shown() const { return shown_; }

private:
    class Lease;
    template <class Work>
    auto Retrying(const char* what, Work&& work);
    std::unique_ptr<PgConnection> Connect();
    void Migrate(PgConnection& connection);
    void ListenLoop();
    void Changed() { changes_.fetch_add(1); }

    std::string url_, shown_, applicationName_;
    std::chrono::milliseconds retryFor_;
    std::mutex poolMutex_;
    std::vector<std::unique_ptr<PgConnection>> idle_;
    std::atomic<long long> changes_{0};
    std::atomic<long long> tokensTaken_{0};

    std::function<void()> onQueued_;
    std::function<void(long long)> onVerdict_;
    int stopFd_ = -1; // an eventfd that ends the listener's wait
    std::atomic<bool> stopping_{false};
    std::thread listener_;
};
