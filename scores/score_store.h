// Where the runs, the sessions, the verification queue and the board live.
// The SQLite store is the embedded default; the schema is made by the
// numbered migrations of migrations.h, which another engine's store shares.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "scores/verdict.h"

struct NewRun {
    std::string sha256; // of the recording's bytes: the run's identity
    std::string name;
    std::string address; // the submitter's
    long long receivedMs = 0;
    std::string recording;
};

struct AddedRun {
    long long id = 0;
    bool created = false; // false: the same bytes were stored before
};

// A stored run as the API shows it.
struct RunRecord {
    long long id = 0;
    std::string name;
    RunState state = RUN_QUEUED;
    long long receivedMs = 0;
    long long bytes = 0;
    std::string sha256;
    bool hasScore = false; // verified now, or once (lapsed)
    long long score = 0, level = 0, ticks = 0, ms = 0;
    int speed = 0;
    std::vector<int> speeds;
    std::string host;
    bool over = false;
    std::string board; // "live", "offline", or empty when not verified
    std::string offlineReason;
    bool hasDiffers = false; // diverged: the first checkpoint that differs
    long long differsTick = 0, differsLine = 0;
    std::vector<std::string> differsParts;
    std::string differsReason;
    bool hasError = false; // refused: the reader's line (0: the replay failed) and why
    long long errorLine = 0;
    std::string errorReason;
    bool lapsed = false;
};

struct BoardEntry {
    long long id = 0;
    std::string name;
    long long score = 0, level = 0;
    std::string host;
    long long receivedMs = 0;
};

struct Board {
    std::vector<BoardEntry> live, offline, lapsed;
};

struct QueuedRun {
    long long id = 0;
    std::string recording;
};

class ScoreStore {
public:
    virtual ~ScoreStore() = default;

    virtual void AddSession(const std::string& id, long long createdMs,
                            const std::string& address) = 0;
    // Stores a run as queued, or finds the one with the same bytes.
    virtual AddedRun AddRun(const NewRun& run) = 0;
    virtual std::optional<RunRecord> FindRun(long long id) = 0;
    virtual std::optional<std::string> FindRecording(long long id) = 0;
    // The oldest queued run no one holds, held now until nowMs + leaseMs.
    virtual std::optional<QueuedRun> ClaimQueued(long long nowMs, long long leaseMs) = 0;
    // The verdict, the board it goes on and its session's use, in one
    // transaction. False when the run was removed meanwhile.
    virtual bool StoreVerdict(long long id, const Verdict& verdict, long long nowMs) = 0;
    // Lets go of every lease: a single server starting on its own file.
    virtual void ReleaseLeases() = 0;
    virtual Board ReadBoard(int speed, int limit) = 0;
    virtual bool RemoveRun(long long id) = 0;
    // Every stored run queued again (its last verdict stands meanwhile).
    virtual long long RequeueAll() = 0;
    virtual long long QueuedCount() = 0;
    virtual std::vector<long long> RunIds() = 0;
    // Rises whenever the stored data changes, by this process or another;
    // caches of the board compare it.
    virtual long long ChangeCount() = 0;
};
