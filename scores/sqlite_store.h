// The embedded store: one SQLite file (WAL, every commit synced), opened by
// the server and by the administration commands alike.
#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "scores/rate_limit.h"
#include "scores/score_store.h"

struct sqlite3;

class SqliteScoreStore : public ScoreStore {
public:
    // Opens (making it and its folder if need be) and migrates the file;
    // throws StoreError with the reason.
    explicit SqliteScoreStore(const std::string& path);
    ~SqliteScoreStore() override;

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
    // In memory: one server owns the file (a limit needs no disk write).
    bool TakeToken(const std::string& bucket, int perMinute, int burst,
                   int* retryAfterSeconds) override;
    long long ChangeCount() override;

private:
    class Lease; // a connection of the pool, for one operation
    sqlite3* Open();
    void Migrate(sqlite3* db);
    void Changed();
    void WatchOthers();

    std::string path_;
    std::mutex poolMutex_;
    std::vector<sqlite3*> idle_;
    // Commits by this process count at once; those of another process on the
    // same file (remove, reverify) are seen by a watcher within a moment.
    std::atomic<long long> changes_{0};
    std::atomic<bool> stopping_{false};
    sqlite3* watchDb_ = nullptr;
    std::thread watcher_;
    std::mutex limitsMutex_;
    std::map<std::string, std::unique_ptr<RateLimit>> limits_; // by rule: "perMinute/burst"
};
