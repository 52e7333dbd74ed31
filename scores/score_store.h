// Where the runs, the sessions, the verification queue and the board live.
// The SQLite store is the embedded default, the PostgreSQL store the one
// several servers and verifiers on other machines share; both are made by
// the numbered migrations of migrations.h.
//
// Times are the store's own clock: the server's for SQLite, the database
// server's (now()) for PostgreSQL, whatever the clocks of the machines that
// serve and verify say. Nobody else's clock stamps a session, a submission
// or a lease.
#pragma once

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "scores/verdict.h"

class StoreError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The database could not be reached, for longer than the store waits for it
// to come back: the same operation later may well succeed.
class StoreUnavailable : public StoreError {
public:
    using StoreError::StoreError;
};

struct NewRun {
    std::string sha256; // of the recording's bytes: the run's identity
    std::string name;
    std::string address; // the submitter's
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
    // Kept for the operators, not shown by the API: how often the run was
    // claimed by a verifier, how often a verdict was written (once, and once
    // more each reverify).
    long long attempts = 0, verdicts = 0;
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

// A run claimed for verification: held by one verifier (its holder name)
// until its lease ends; attempt tells this claim from any earlier one.
struct QueuedRun {
    long long id = 0;
    long long attempt = 0;
    std::string recording;
};

enum VerdictWrite {
    VERDICT_STORED,     // by this claim (now, or by an earlier try of the same write)
    VERDICT_LEASE_LOST, // the run passed to another claim, or was queued again
    VERDICT_RUN_GONE,   // removed meanwhile
};

class ScoreStore {
public:
    virtual ~ScoreStore() = default;

    // Stores a session the server gives; answers the time it was given.
    virtual long long AddSession(const std::string& id, const std::string& address) = 0;
    // Stores a run as queued, stamped received now, or finds the one with
    // the same bytes.
    virtual AddedRun AddRun(const NewRun& run) = 0;
    virtual std::optional<RunRecord> FindRun(long long id) = 0;
    virtual std::optional<std::string> FindRecording(long long id) = 0;

    // The oldest queued run whose lease has ended (or that none held), held
    // now by `holder` for leaseMs.
    virtual std::optional<QueuedRun> ClaimQueued(const std::string& holder, long long leaseMs) = 0;
    // Holds the given claims for leaseMs more, those still the holder's.
    virtual void RenewLeases(const std::string& holder, const std::vector<QueuedRun>& claims,
                             long long leaseMs) = 0;
    // Lets go of a claim that gave no verdict, for another verifier.
    virtual void ReleaseLease(const std::string& holder, const QueuedRun& claim) = 0;
    // The verdict, the board it goes on and its session's use, in one
    // transaction, written only while the claim holds the run.
    virtual VerdictWrite StoreVerdict(const std::string& holder, const QueuedRun& claim,
                                      const Verdict& verdict) = 0;
    // How long until the first lease of a queued run ends (0: a run can be
    // claimed now), or nullopt when nothing is queued.
    virtual std::optional<long long> NextLeaseEndsInMs() = 0;
    // Lets go of every lease: only for a single server starting on a store
    // no other process verifies from (what a killed predecessor held).
    virtual void ReleaseLeases() = 0;

    virtual Board ReadBoard(int speed, int limit) = 0;
    virtual bool RemoveRun(long long id) = 0;
    // Every stored run queued again (its last verdict stands meanwhile; a
    // verdict on its way from an earlier claim is no longer taken).
    virtual long long RequeueAll() = 0;
    virtual long long QueuedCount() = 0;
    virtual std::vector<long long> RunIds() = 0;

    // A token of the bucket (one per limit and address): burst at once,
    // then perMinute. False when there is none, with the seconds to wait.
    virtual bool TakeToken(const std::string& bucket, int perMinute, int burst,
                           int* retryAfterSeconds) = 0;

    // Rises whenever the stored data changes, by this process or another;
    // caches of the board compare it.
    virtual long long ChangeCount() = 0;
    // What other processes do, as it happens: a run queued, a verdict
    // stored (or a run removed). A store one process owns calls neither.
    virtual void Listen(std::function<void()> queued, std::function<void(long long id)> verdict)
    {
        (void)queued, (void)verdict;
    }
    // No callback of Listen's is called once this returns.
    virtual void StopListening() {}
};

// Stops a store's listening when it goes out of scope: declared after what
// the callbacks reach, it ends them first.
class ScoreStoreListening {
public:
    explicit ScoreStoreListening(ScoreStore& store) : store_(store) {}
    ~ScoreStoreListening() { store_.StopListening(); }
    ScoreStoreListening(const ScoreStoreListening&) = delete;
    ScoreStoreListening& operator=(const ScoreStoreListening&) = delete;

private:
    ScoreStore& store_;
};
