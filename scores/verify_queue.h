// The verifiers: threads that claim queued runs from the store, replay each
// in a child process and store its verdict. The queue is the database, so
// runs a stopped server or worker left queued are verified by whoever comes
// next: a claim is a lease, renewed while its replay runs, that passes to
// another verifier once it ends unrenewed.
//
// The verifiers never read their own machine's clock for a lease: the store
// stamps it with its own (the database server's, for PostgreSQL).
#pragma once

#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "scores/replay_process.h"
#include "scores/score_store.h"

struct VerifierConfig {
    std::string simProgram;
    std::string workDir; // the recordings are written here for the child
    ReplayLimits limits;
    int workers = 1;
    std::string holder;        // this process's name on its leases
    long long leaseMs = 30000; // renewed every third of it while a replay runs
};

class VerifyQueue {
public:
    // onVerdict is called on a verifier's thread after each stored verdict.
    VerifyQueue(ScoreStore& store, VerifierConfig config,
                std::function<void(long long id, const Verdict&)> onVerdict);
    ~VerifyQueue();
    void Start();
    // Something was queued: a sleeping verifier looks at once.
    void Wake();
    // Ends the verifiers once their replays in hand are stored.
    void Stop();
    // Replays what is queued now until the queue is empty (for reverify).
    void Drain();

private:
    enum Step { VERIFY_DONE, VERIFY_NOTHING_QUEUED, VERIFY_FAILED };
    void Work(int index);
    Step VerifyOne(int index);
    void KeepLeases();
    void Hold(const QueuedRun& claim);
    void LetGo(const QueuedRun& claim);
    std::chrono::milliseconds IdleWait();

    ScoreStore& store_;
    VerifierConfig config_;
    std::function<void(long long, const Verdict&)> onVerdict_;
    std::mutex mutex_;
    std::condition_variable wake_;
    long long wakes_ = 0;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
    // The claims whose replays are running, renewed by the keeper.
    std::map<long long, QueuedRun> held_;
    bool keeperStopping_ = false;
    std::condition_variable keeperWake_;
    std::thread keeper_;
};

// A folder of our own under the system's temporary one, removed on exit.
std::string ScoresMakeWorkDir();
// This process's name on its leases: the machine, the process and a random
// part, so that no two processes anywhere share one.
std::string ScoresVerifierName();
