// The verifiers: threads that take queued runs from the store, replay each in
// a child process and store its verdict. The queue is the database, so runs a
// stopped server left queued are verified when one starts again.
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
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
    void Stop();
    // Replays what is queued now until the queue is empty (for reverify).
    void Drain();

private:
    enum Step { VERIFY_DONE, VERIFY_NOTHING_QUEUED, VERIFY_FAILED };
    void Work(int index);
    Step VerifyOne(int index);

    ScoreStore& store_;
    VerifierConfig config_;
    std::function<void(long long, const Verdict&)> onVerdict_;
    std::mutex mutex_;
    std::condition_variable wake_;
    long long wakes_ = 0;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

// A folder of our own under the system's temporary one, removed on exit.
std::string ScoresMakeWorkDir();
