// What the server answers: the board page, the API and the browser build.
// Work that touches the database runs on a pool of its own, never on the
// HTTP event loop; the board is answered from a copy made once per change
// (for PostgreSQL, once per verdict a NOTIFY tells of), so it is answered
// at once however far behind the verifiers are.
#pragma once

#include <array>
#include <atomic>
#include <boost/asio/io_context.hpp>
#include <boost/asio/thread_pool.hpp>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "scores/board_page.h"
#include "scores/http_server.h"
#include "scores/rate_limit.h"
#include "scores/score_store.h"
#include "scores/static_files.h"

struct ApiConfig {
    std::string webDir; // empty: no browser build
    size_t largestRecording = 4 * 1024 * 1024;
    int submitPerMinute = 30, submitBurst = 10;
    int sessionPerMinute = 120, sessionBurst = 30;
    std::chrono::milliseconds verdictWait{2000};
    int storeThreads = 8;
    // Recordings received and not stored yet, at most.
    size_t heldBytesMost = 256 * 1024 * 1024;
};

constexpr size_t API_SMALL_BODY = 4096;
constexpr int BOARD_LIMIT_DEFAULT = 10;
constexpr int BOARD_LIMIT_MOST = 100;
constexpr int BOARD_PAGE_ROWS = 20;

class ScoresApi {
public:
    ScoresApi(boost::asio::io_context& context, ScoreStore& store, ApiConfig config,
              std::function<void()> wakeVerifiers);
    ~ScoresApi();
    HttpRoutes Routes();
    // From a verifier thread, once a run's verdict is stored.
    void VerdictStored(long long id);
    static HttpResponse Error(unsigned status, const std::string& reason);

private:
    struct Cached {
        long long version = -1;
        std::shared_ptr<const std::string> body;
    };
    struct CacheSlot {
        std::mutex mutex;
        Cached cached;
    };
    struct PendingAnswer;

    void Handle(HttpRequest request, HttpRespond respond);
    void Submit(HttpRequest request, const std::map<std::string, std::string>& query,
                HttpRespond respond);
    void AwaitVerdict(long long id, bool created, HttpRespond respond);
    void Answer(const std::shared_ptr<PendingAnswer>& pending);
    void StartSession(const HttpRequest& request, HttpRespond respond);
    void Scores(const std::map<std::string, std::string>& query, HttpRespond respond);
    void Page(HttpRespond respond);
    void Run(long long id, bool recording, HttpRespond respond);
    void OnStorePool(std::function<void()> work, HttpRespond respond);
    static HttpResponse TooMany(const char* what, int retryAfter);
    // The body made for the store as it is now, from the cache when it is
    // as fresh.
    void AnswerCached(CacheSlot& slot, std::function<std::string()> make, HttpResponse response,
                      HttpRespond respond);

    boost::asio::io_context& context_;
    ScoreStore& store_;
    ApiConfig config_;
    std::function<void()> wakeVerifiers_;
    std::optional<StaticFiles> web_;
    boost::asio::thread_pool storePool_;
    std::atomic<size_t> heldBytes_{0};
    std::array<std::array<CacheSlot, BOARD_LIMIT_MOST + 1>, SPEED_COUNT> boardCache_;
    CacheSlot pageCache_;
    std::mutex waitersMutex_;
    std::unordered_map<long long, std::vector<std::shared_ptr<PendingAnswer>>> waiters_;
};
