#include "scores/verify_queue.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "scores/digests.h"
#include "scores/replay_summary.h"

namespace {

// The slow look of an idle verifier, in case a wake was missed (a
// notification lost with a connection): runs are queued with a wake.
constexpr auto IDLE_LOOK = std::chrono::seconds(10);
// An idle verifier looks again just after the first lease ends: the run of
// a verifier that died is taken up at once.
constexpr auto PAST_LEASE = std::chrono::milliseconds(50);
// A verifier that cannot start the simulator waits before trying again.
constexpr auto START_FAILED_PAUSE = std::chrono::seconds(5);

bool WriteFile(const std::string& path, const std::string& bytes)
{
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t written = write(fd, bytes.data() + done, bytes.size() - done);
        if (written <= 0) {
            close(fd);
            return false;
        }
        done += static_cast<size_t>(written);
    }
    return close(fd) == 0;
}

} // namespace

VerifyQueue::VerifyQueue(ScoreStore& store, VerifierConfig config,
                         std::function<void(long long, const Verdict&)> onVerdict)
    : store_(store), config_(std::move(config)), onVerdict_(std::move(onVerdict))
{
    keeper_ = std::thread([this] { KeepLeases(); });
}

VerifyQueue::~VerifyQueue()
{
    Stop();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        keeperStopping_ = true;
    }
    keeperWake_.notify_all();
    keeper_.join();
}

void VerifyQueue::Start()
{
    for (int i = 0; i < config_.workers; ++i)
        threads_.emplace_back([this, i] { Work(i); });
}

void VerifyQueue::Wake()
{
    // One verifier a wake, not all: one that claims a run wakes the next,
    // so a burst of runs is taken up by as many as it needs, while a single
    // run sets no crowd of verifiers (of every worker) on one row.
    {
        std::lock_guard<std::mutex> lock(mutex_);
        ++wakes_;
    }
    wake_.notify_one();
}

void VerifyQueue::Stop()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread& thread : threads_)
        if (thread.joinable())
            thread.join();
    threads_.clear();
}

void VerifyQueue::Drain()
{
    std::vector<std::thread> drainers;
    for (int i = 0; i < config_.workers; ++i)
        drainers.emplace_back([this, i] {
            while (VerifyOne(i) == VERIFY_DONE) {}
        });
    for (std::thread& thread : drainers)
        thread.join();
}

void VerifyQueue::Work(int index)
{
    while (true) {
        long long seen;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (stopping_)
                return;
            seen = wakes_;
        }
        Step step = VERIFY_FAILED;
        std::chrono::milliseconds idle = IDLE_LOOK;
        try {
            step = VerifyOne(index);
            if (step == VERIFY_NOTHING_QUEUED)
                idle = IdleWait();
        } catch (const std::exception& error) {
            std::fprintf(stderr, "vorlax-scores: verifier: %s\n", error.what());
        }
        if (step == VERIFY_DONE)
            continue;
        std::unique_lock<std::mutex> lock(mutex_);
        if (step == VERIFY_FAILED)
            wake_.wait_for(lock, START_FAILED_PAUSE, [&] { return stopping_; });
        else
            wake_.wait_for(lock, idle, [&] { return stopping_ || wakes_ != seen; });
    }
}

std::chrono::milliseconds VerifyQueue::IdleWait()
{
    const std::optional<long long> leaseEnds = store_.NextLeaseEndsInMs();
    if (!leaseEnds)
        return IDLE_LOOK;
    return std::min<std::chrono::milliseconds>(IDLE_LOOK,
                                               std::chrono::milliseconds(*leaseEnds) + PAST_LEASE);
}

void VerifyQueue::Hold(const QueuedRun& claim)
{
    std::lock_guard<std::mutex> lock(mutex_);
    held_[claim.id] = QueuedRun{claim.id, claim.attempt, std::string()};
}

void VerifyQueue::LetGo(const QueuedRun& claim)
{
    std::lock_guard<std::mutex> lock(mutex_);
    held_.erase(claim.id);
}

void VerifyQueue::KeepLeases()
{
    const auto period = std::chrono::milliseconds(std::max(1LL, config_.leaseMs / 3));
    std::unique_lock<std::mutex> lock(mutex_);
    while (!keeperWake_.wait_for(lock, period, [&] { return keeperStopping_; })) {
        if (held_.empty())
            continue;
        std::vector<QueuedRun> claims;
        for (const auto& [id, claim] : held_)
            claims.push_back(claim);
        lock.unlock();
        try {
            store_.RenewLeases(config_.holder, claims, config_.leaseMs);
        } catch (const std::exception& error) {
            // Not renewed in time, a run passes to another verifier, and
            // only one verdict of the two is taken.
            std::fprintf(stderr, "vorlax-scores: cannot renew leases: %s\n", error.what());
        }
        lock.lock();
    }
}

VerifyQueue::Step VerifyQueue::VerifyOne(int index)
{
    const std::optional<QueuedRun> run = store_.ClaimQueued(config_.holder, config_.leaseMs);
    if (!run)
        return VERIFY_NOTHING_QUEUED;
    Wake(); // there may be more
    Hold(*run);
    struct Held {
        VerifyQueue& queue;
        const QueuedRun& claim;
        ~Held() { queue.LetGo(claim); }
    } held{*this, *run};
    const std::string path =
        config_.workDir + "/run-" + std::to_string(run->id) + "-" + std::to_string(index) + ".rec";
    std::optional<Verdict> verdict;
    std::string problem;
    if (WriteFile(path, run->recording)) {
        const ReplayOutcome outcome = ScoresRunReplay(config_.simProgram, path, config_.limits);
        verdict = ScoresVerdictFromReplay(outcome, &problem);
    } else {
        problem = "cannot write " + path;
    }
    unlink(path.c_str());
    if (!verdict) {
        // No verdict is no fault of the run's: it stays queued, for another
        // verifier at once, or for this one later.
        std::fprintf(stderr, "vorlax-scores: cannot verify run %lld: %s\n", run->id,
                     problem.c_str());
        store_.ReleaseLease(config_.holder, *run);
        return VERIFY_FAILED;
    }
    switch (store_.StoreVerdict(config_.holder, *run, *verdict)) {
    case VERDICT_STORED:
        if (onVerdict_)
            onVerdict_(run->id, *verdict);
        break;
    case VERDICT_LEASE_LOST:
        std::fprintf(stderr,
                     "vorlax-scores: run %lld passed to another verifier (its lease ended or it "
                     "was queued again); this verdict is dropped\n",
                     run->id);
        break;
    case VERDICT_RUN_GONE:
        break;
    }
    return VERIFY_DONE;
}

std::string ScoresMakeWorkDir()
{
    const char* base = std::getenv("TMPDIR");
    std::string pattern =
        std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/vorlax-scores-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr)
        return std::string();
    return pattern;
}

std::string ScoresVerifierName()
{
    char host[256] = {};
    if (gethostname(host, sizeof host - 1) != 0 || host[0] == '\0')
        std::snprintf(host, sizeof host, "localhost");
    // Six characters of a fresh session id: a process id taken again after
    // a restart, or on another machine of the same name, is another name.
    return std::string(host) + ":" + std::to_string(getpid()) + ":" +
           ScoresNewSessionId().substr(0, 6);
}
