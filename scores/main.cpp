// vorlax-scores: the score server (serve), its verifiers on other machines
// (worker), its client (submit) and its administration (remove, reverify).
#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/signal_set.hpp>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <thread>
#include <vector>

#include "scores/command_line.h"
#include "scores/database_url.h"
#include "scores/http_server.h"
#include "scores/open_store.h"
#include "scores/scores_api.h"
#include "scores/submit_client.h"
#include "scores/verify_queue.h"

namespace net = boost::asio;
using tcp = net::ip::tcp;

namespace {

constexpr int EXIT_FAILED = 1;
constexpr int EXIT_BAD_USAGE = 2;
// Longer than a verifier's lease (verify_queue.cpp).
constexpr auto REVERIFY_WAIT = std::chrono::seconds(90);
constexpr auto REVERIFY_LOOK = std::chrono::milliseconds(200);

int Cores()
{
    const unsigned cores = std::thread::hardware_concurrency();
    return cores == 0 ? 1 : static_cast<int>(cores);
}

// Every connection is a descriptor: as many as the system lets us have.
void RaiseDescriptorLimit()
{
    struct rlimit limit {};
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
    }
}

bool ParseListen(const std::string& text, tcp::endpoint* endpoint)
{
    const size_t colon = text.rfind(':');
    if (colon == std::string::npos)
        return false;
    std::string host = text.substr(0, colon);
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']')
        host = host.substr(1, host.size() - 2);
    const std::string port = text.substr(colon + 1);
    boost::system::error_code error;
    const auto address = net::ip::make_address(host, error);
    if (error || port.empty() || port.size() > 5 ||
        port.find_first_not_of("0123456789") != std::string::npos || std::stoi(port) > 65535)
        return false;
    *endpoint = tcp::endpoint(address, static_cast<unsigned short>(std::stoi(port)));
    return true;
}

VerifierConfig MakeVerifierConfig(const ScoresOptions& options, const std::string& workDir,
                                  int defaultVerifiers)
{
    VerifierConfig config;
    config.simProgram =
        options.sim.empty() ? ScoresDefaultSim() : std::filesystem::absolute(options.sim).string();
    config.workDir = workDir;
    config.workers = options.verifiers > 0 ? options.verifiers : defaultVerifiers;
    config.limits.cpuSeconds = options.replaySeconds;
    config.limits.wallMs = 2000 * options.replaySeconds;
    config.limits.addressSpaceBytes = static_cast<long long>(options.replayMemoryMb) << 20;
    config.holder = ScoresVerifierName();
    config.leaseMs = 1000LL * options.leaseSeconds;
    return config;
}

std::string DatabasePath(const ScoresOptions& options)
{
    return options.db.empty() ? ScoresDefaultDatabase() : options.db;
}

// Runs `body` with a work folder of its own for the replays, removed after
// it; an exception from it is said and fails the command.
int WithWorkDir(const std::function<int(const std::string& workDir)>& body)
{
    signal(SIGPIPE, SIG_IGN);
    const std::string workDir = ScoresMakeWorkDir();
    if (workDir.empty()) {
        std::perror("vorlax-scores: cannot make a work folder");
        return EXIT_FAILED;
    }
    int status = 0;
    try {
        status = body(workDir);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "vorlax-scores: %s\n", error.what());
        status = EXIT_FAILED;
    }
    std::error_code ignored;
    std::filesystem::remove_all(workDir, ignored);
    return status;
}

int Serve(const ScoresOptions& options)
{
    tcp::endpoint endpoint;
    if (!ParseListen(options.listen, &endpoint)) {
        std::fprintf(stderr, "vorlax-scores: --listen %s is not HOST:PORT\n",
                     options.listen.c_str());
        return EXIT_BAD_USAGE;
    }
    RaiseDescriptorLimit();
    return WithWorkDir([&](const std::string& workDir) {
        const std::string db = DatabasePath(options);
        const bool shared = ScoresIsPostgresUrl(db);
        const std::unique_ptr<ScoreStore> store = ScoresOpenStore(db, "serve");
        // One server on its own file: what a killed one held is queued
        // again. A shared database's leases are its workers'.
        if (!shared)
            store->ReleaseLeases();

        // One event loop a thread (connections are spread over them); the
        // first also listens, and keeps the timers of awaited verdicts.
        const int threads = options.threads > 0 ? options.threads : Cores();
        std::vector<std::unique_ptr<net::io_context>> contexts;
        std::vector<net::io_context*> loops;
        for (int i = 0; i < threads; ++i) {
            contexts.push_back(std::make_unique<net::io_context>(1));
            loops.push_back(contexts.back().get());
        }
        net::io_context& context = *loops.front();
        std::unique_ptr<ScoresApi> api;
        // On a shared database the workers verify; this server does too
        // only when given --verifiers.
        VerifyQueue queue(*store, MakeVerifierConfig(options, workDir, shared ? 0 : Cores()),
                          [&api](long long id, const Verdict&) {
                              if (api)
                                  api->VerdictStored(id);
                          });
        ApiConfig apiConfig;
        apiConfig.webDir = options.web;
        apiConfig.largestRecording = static_cast<size_t>(options.largestRecording);
        apiConfig.submitPerMinute = options.submitRate;
        apiConfig.submitBurst = std::max(1, options.submitRate / 3);
        apiConfig.heldBytesMost =
            static_cast<size_t>(options.maxUploads) * apiConfig.largestRecording;
        api = std::make_unique<ScoresApi>(context, *store, apiConfig, [&queue] { queue.Wake(); });
        // Verdicts the workers store, wherever they run.
        store->Listen([&queue] { queue.Wake(); },
                      [&api](long long id) {
                          if (api)
                              api->VerdictStored(id);
                      });
        const ScoreStoreListening listening(*store);

        HttpLimits limits;
        limits.largestBody = apiConfig.largestRecording;
        limits.requestTimeout = std::chrono::milliseconds(options.requestTimeoutMs);
        limits.bodyTimeout = 3 * limits.requestTimeout;
        limits.maxConnections = options.maxConnections;
        limits.smallBody = API_SMALL_BODY;
        limits.maxUploads = options.maxUploads;
        HttpServer server(loops, endpoint, limits, api->Routes());
        queue.Start();

        std::vector<net::executor_work_guard<net::io_context::executor_type>> guards;
        for (net::io_context* loop : loops)
            guards.push_back(net::make_work_guard(*loop));
        // Stopping closes every connection and lets each loop run out of
        // work, so that nothing of the server is left in a loop when the
        // loops are destroyed.
        net::signal_set signals(context, SIGINT, SIGTERM);
        signals.async_wait([&](boost::system::error_code, int) {
            server.Stop();
            guards.clear();
        });
        // Said once a stop is heard: whoever waits for this line may stop us.
        const tcp::endpoint bound = server.LocalEndpoint();
        std::printf("listening on %s:%u\n", bound.address().to_string().c_str(), bound.port());
        std::fflush(stdout);
        std::vector<std::thread> pool;
        for (int i = 1; i < threads; ++i)
            pool.emplace_back([loop = loops[i]] { loop->run(); });
        context.run();
        for (std::thread& thread : pool)
            thread.join();
        store->StopListening();
        queue.Stop();
        api.reset();
        return 0;
    });
}

// Takes queued runs from a shared database and verifies them, until told to
// stop (SIGINT, SIGTERM), once the replays in hand are stored.
int Work(const ScoresOptions& options)
{
    // The signals are waited for by this thread alone: every thread made
    // after this inherits them blocked.
    sigset_t stops;
    sigemptyset(&stops);
    sigaddset(&stops, SIGINT);
    sigaddset(&stops, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stops, nullptr);
    return WithWorkDir([&](const std::string& workDir) {
        const std::unique_ptr<ScoreStore> store = ScoresOpenStore(options.db, "worker");
        const VerifierConfig config = MakeVerifierConfig(options, workDir, Cores());
        VerifyQueue queue(*store, config, nullptr);
        store->Listen([&queue] { queue.Wake(); }, nullptr);
        const ScoreStoreListening listening(*store);
        queue.Start();
        std::printf("worker %s verifying from %s with %d verifiers\n", config.holder.c_str(),
                    ScoresRedactDatabase(options.db).c_str(), config.workers);
        std::fflush(stdout);
        int heard = 0;
        while (sigwait(&stops, &heard) != 0) {}
        store->StopListening();
        queue.Stop();
        return 0;
    });
}

int Remove(const ScoresOptions& options)
{
    try {
        const std::unique_ptr<ScoreStore> store = ScoresOpenStore(DatabasePath(options), "remove");
        if (!store->RemoveRun(options.runId)) {
            std::fprintf(stderr, "vorlax-scores: no run %lld\n", options.runId);
            return EXIT_FAILED;
        }
        std::printf("removed run %lld\n", options.runId);
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "vorlax-scores: %s\n", error.what());
        return EXIT_FAILED;
    }
}

std::string Describe(const RunRecord& run)
{
    std::string text = ScoresRunStateName(run.state);
    if (run.state == RUN_VERIFIED)
        text += " " + std::to_string(run.score) + " (" + run.board + ")";
    if (run.lapsed)
        text += ", lapsed";
    return text;
}

int Reverify(const ScoresOptions& options)
{
    return WithWorkDir([&](const std::string& workDir) {
        const std::unique_ptr<ScoreStore> owned =
            ScoresOpenStore(DatabasePath(options), "reverify");
        ScoreStore& store = *owned;
        std::map<long long, std::string> before;
        for (const long long id : store.RunIds())
            if (const auto run = store.FindRun(id))
                before[id] = Describe(*run);
        store.RequeueAll();
        VerifyQueue queue(store, MakeVerifierConfig(options, workDir, Cores()), nullptr);
        queue.Drain();
        // A server on the same file may hold some of them: wait for its
        // verdicts, or for its leases to end and take the runs back.
        const auto giveUp = std::chrono::steady_clock::now() + REVERIFY_WAIT;
        while (store.QueuedCount() > 0 && std::chrono::steady_clock::now() < giveUp) {
            std::this_thread::sleep_for(REVERIFY_LOOK);
            queue.Drain();
        }
        long long changed = 0;
        for (const auto& [id, was] : before) {
            const auto run = store.FindRun(id);
            if (!run)
                continue;
            const std::string now = Describe(*run);
            if (now != was) {
                ++changed;
                std::printf("run %lld: %s, was %s\n", id, now.c_str(), was.c_str());
            }
        }
        const long long left = store.QueuedCount();
        std::printf("reverified %zu runs: %lld changed, %lld still queued\n", before.size(),
                    changed, left);
        return left > 0 ? EXIT_FAILED : 0;
    });
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "help")) {
        std::printf("%s\n", SCORES_USAGE);
        return 0;
    }
    if (argc == 2 && std::string(argv[1]) == "--version") {
        std::printf("vorlax-scores %s\n", VORLAX_VERSION);
        return 0;
    }
    ScoresOptions options;
    std::string error;
    const bool parsed = ScoresParseCommandLine(argc, argv, &options, &error);
    // The options are copied: from now on the process list shows no
    // password of a database URL.
    for (int i = 1; i < argc; ++i)
        if (ScoresIsPostgresUrl(argv[i]))
            ScoresHidePasswordInArgument(argv[i]);
    if (!parsed) {
        std::fprintf(stderr, "vorlax-scores: %s\n%s\n", error.c_str(), SCORES_USAGE);
        return EXIT_BAD_USAGE;
    }
    if (options.command == "serve")
        return Serve(options);
    if (options.command == "worker")
        return Work(options);
    if (options.command == "submit")
        return ScoresSubmit(options.file, options.name, options.server);
    if (options.command == "remove")
        return Remove(options);
    return Reverify(options);
}
