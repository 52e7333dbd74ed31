#include "scores/verify_queue.h"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "scores/clock.h"
#include "scores/replay_summary.h"

namespace {

// Longer than a replay may take: a lease outlives only a dead verifier.
constexpr long long LEASE_MS = 60000;
// Another process may queue runs too (reverify); and a run another verifier
// held comes free when its lease ends.
constexpr auto IDLE_LOOK = std::chrono::seconds(1);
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
}

VerifyQueue::~VerifyQueue()
{
    Stop();
}

void VerifyQueue::Start()
{
    for (int i = 0; i < config_.workers; ++i)
        threads_.emplace_back([this, i] { Work(i); });
}

void VerifyQueue::Wake()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        ++wakes_;
    }
    wake_.notify_all();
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
        try {
            step = VerifyOne(index);
        } catch (const std::exception& error) {
            std::fprintf(stderr, "vorlax-scores: verifier: %s\n", error.what());
        }
        if (step == VERIFY_DONE)
            continue;
        std::unique_lock<std::mutex> lock(mutex_);
        if (step == VERIFY_FAILED)
            wake_.wait_for(lock, START_FAILED_PAUSE, [&] { return stopping_; });
        else
            wake_.wait_for(lock, IDLE_LOOK, [&] { return stopping_ || wakes_ != seen; });
    }
}

VerifyQueue::Step VerifyQueue::VerifyOne(int index)
{
    const std::optional<QueuedRun> run = store_.ClaimQueued(ScoresNowMs(), LEASE_MS);
    if (!run)
        return VERIFY_NOTHING_QUEUED;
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
        // No verdict is no fault of the run's: it stays queued for later.
        std::fprintf(stderr, "vorlax-scores: cannot verify run %lld: %s\n", run->id,
                     problem.c_str());
        return VERIFY_FAILED;
    }
    if (store_.StoreVerdict(run->id, *verdict, ScoresNowMs()) && onVerdict_)
        onVerdict_(run->id, *verdict);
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
