// The embedded store: one SQLite file (WAL, every commit synced), opened by
// the server and by the administration commands alike.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "scores/score_store.h"

struct sqlite3;

class StoreError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class SqliteScoreStore : public ScoreStore {
public:
    // Opens (making it and its folder if need be) and migrates the file;
    // throws StoreError with the reason.
    explicit SqliteScoreStore(const std::string& path);
    ~SqliteScoreStore() override;

    void AddSession(const std::string& id, long long createdMs,
                    const std::string& address) override;
    AddedRun AddRun(const NewRun& run) override;
    std::optional<RunRecord> FindRun(long long id) override;
    std::optional<std::string> FindRecording(long long id) override;
    std::optional<QueuedRun> ClaimQueued(long long nowMs, long long leaseMs) override;
    bool StoreVerdict(long long id, const Verdict& verdict, long long nowMs) override;
    void ReleaseLeases() override;
    Board ReadBoard(int speed, int limit) override;
    bool RemoveRun(long long id) override;
    long long RequeueAll() override;
    long long QueuedCount() override;
    std::vector<long long> RunIds() override;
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
};
