#include "scores/scores_api.h"

#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <cstdio>

#include "scores/clock.h"
#include "scores/digests.h"
#include "scores/player_name.h"
#include "scores/run_json.h"
#include "scores/url.h"

namespace net = boost::asio;

namespace {

constexpr const char* JSON_TYPE = "application/json; charset=utf-8";
constexpr const char* RUNS_PREFIX = "/api/runs/";

HttpResponse Json(unsigned status, std::string body)
{
    HttpResponse response;
    response.status = status;
    response.body = std::make_shared<const std::string>(std::move(body));
    response.headers.emplace_back("Cache-Control", "no-store");
    response.headers.emplace_back("X-Content-Type-Options", "nosniff");
    return response;
}

HttpResponse NotAllowed(const char* allow)
{
    HttpResponse response = ScoresApi::Error(405, "method not allowed");
    response.headers.emplace_back("Allow", allow);
    return response;
}

bool IsGet(const std::string& method)
{
    return method == "GET" || method == "HEAD";
}

} // namespace

// A submission waiting for its verdict: answered once, by the verdict or by
// the end of the wait, whichever comes first.
struct ScoresApi::PendingAnswer {
    PendingAnswer(net::io_context& context, long long runId, bool isNew, HttpRespond answer)
        : id(runId), created(isNew), respond(std::move(answer)), timer(context)
    {
    }
    long long id;
    bool created;
    HttpRespond respond;
    net::steady_timer timer;
    std::atomic<bool> answered{false};
};

ScoresApi::ScoresApi(net::io_context& context, ScoreStore& store, ApiConfig config,
                     std::function<void()> wakeVerifiers)
    : context_(context), store_(store), config_(std::move(config)),
      wakeVerifiers_(std::move(wakeVerifiers)), storePool_(config_.storeThreads)
{
    if (!config_.webDir.empty())
        web_.emplace(config_.webDir);
}

ScoresApi::~ScoresApi()
{
    storePool_.join();
}

HttpResponse ScoresApi::Error(unsigned status, const std::string& reason)
{
    HttpResponse response = Json(status, ScoresErrorJson(status, reason));
    return response;
}

HttpRoutes ScoresApi::Routes()
{
    HttpRoutes routes;
    routes.bodyLimit = [this](std::string_view method, std::string_view target) {
        const bool submission =
            method == "POST" && (target == "/api/runs" || target.substr(0, 10) == "/api/runs?");
        return submission ? config_.largestRecording : API_SMALL_BODY;
    };
    routes.handle = [this](HttpRequest request, HttpRespond respond) {
        try {
            Handle(std::move(request), respond);
        } catch (const std::exception& error) {
            std::fprintf(stderr, "vorlax-scores: %s\n", error.what());
            respond(Error(500, "the server failed"));
        }
    };
    routes.error = [](unsigned status, const std::string& reason) { return Error(status, reason); };
    return routes;
}

void ScoresApi::Handle(HttpRequest request, HttpRespond respond)
{
    const Target target = ScoresSplitTarget(request.target);
    const std::string& path = target.path;
    const std::string& method = request.method;
    if (path == "/") {
        if (!IsGet(method))
            return respond(NotAllowed("GET, HEAD"));
        return Page(respond);
    }
    if (path == "/api/scores") {
        if (!IsGet(method))
            return respond(NotAllowed("GET, HEAD"));
        return Scores(target.query, respond);
    }
    if (path == "/api/sessions") {
        if (method != "POST")
            return respond(NotAllowed("POST"));
        return StartSession(request, respond);
    }
    if (path == "/api/runs") {
        if (method != "POST")
            return respond(NotAllowed("POST"));
        return Submit(std::move(request), target.query, respond);
    }
    if (path.rfind(RUNS_PREFIX, 0) == 0) {
        // Only a run's number names one; anything else ("../", "%00") is no run.
        std::string rest = path.substr(std::string(RUNS_PREFIX).size());
        bool recording = false;
        const size_t slash = rest.find('/');
        if (slash != std::string::npos) {
            recording = rest.substr(slash) == "/recording";
            if (!recording)
                return respond(Error(404, "no such run"));
            rest.resize(slash);
        }
        const auto id = ScoresParseNumber(rest, 1, 999'999'999'999'999LL);
        if (!id)
            return respond(Error(404, "no such run"));
        if (!IsGet(method))
            return respond(NotAllowed("GET, HEAD"));
        return Run(*id, recording, respond);
    }
    if (path.rfind("/api/", 0) == 0 || path == "/api")
        return respond(Error(404, "no such resource"));
    if (!web_)
        return respond(Error(404, "no such file"));
    if (!IsGet(method))
        return respond(NotAllowed("GET, HEAD"));
    StaticFile file = web_->Get(path);
    if (file.status != 200)
        return respond(Error(file.status, file.status == 400 ? "bad path" : "no such file"));
    HttpResponse response;
    response.contentType = file.contentType;
    response.body = std::make_shared<const std::string>(std::move(file.contents));
    response.headers.emplace_back("X-Content-Type-Options", "nosniff");
    respond(std::move(response));
}

void ScoresApi::OnStorePool(std::function<void()> work, HttpRespond respond)
{
    net::post(storePool_, [work = std::move(work), respond = std::move(respond)] {
        try {
            work();
        } catch (const StoreUnavailable& error) {
            // The database did not answer within its retries (a restart
            // taking long): nothing was stored that the client is not told
            // of, and the same request again is safe.
            std::fprintf(stderr, "vorlax-scores: %s\n", error.what());
            HttpResponse response = Error(503, "the database is not answering; try again");
            response.headers.emplace_back("Retry-After", "1");
            respond(std::move(response));
        } catch (const std::exception& error) {
            std::fprintf(stderr, "vorlax-scores: %s\n", error.what());
            respond(Error(500, "the store failed"));
        }
    });
}

HttpResponse ScoresApi::TooMany(const char* what, int retryAfter)
{
    HttpResponse response = Error(429, std::string("too many ") + what + " from this address");
    response.headers.emplace_back("Retry-After", std::to_string(retryAfter));
    return response;
}

void ScoresApi::StartSession(const HttpRequest& request, HttpRespond respond)
{
    const std::string address = request.address;
    OnStorePool(
        [this, address, respond] {
            int retryAfter = 0;
            if (!store_.TakeToken("session " + ScoresRateKey(address), config_.sessionPerMinute,
                                  config_.sessionBurst, &retryAfter))
                return respond(TooMany("sessions", retryAfter));
            const std::string id = ScoresNewSessionId();
            const long long given = store_.AddSession(id, address);
            respond(Json(201, ScoresSessionJson(id, given)));
        },
        respond);
}

void ScoresApi::Submit(HttpRequest request, const std::map<std::string, std::string>& query,
                       HttpRespond respond)
{
    const auto name = query.find("name");
    std::string reason;
    if (name == query.end())
        return respond(Error(400, "a name is needed: /api/runs?name=NAME"));
    if (!ScoresCheckName(name->second, &reason))
        return respond(Error(400, reason));
    if (request.body.empty())
        return respond(Error(400, "the body is empty: the recording is expected"));
    // The recordings on their way to the store are held in memory, so
    // there is a ceiling on them: past it a flood waits at its clients,
    // while what is stored waits in the queue, on the disk.
    const size_t size = request.body.size();
    if (heldBytes_.fetch_add(size) + size > config_.heldBytesMost) {
        heldBytes_.fetch_sub(size);
        HttpResponse response = Error(503, "the server is busy storing submissions; try again");
        response.headers.emplace_back("Retry-After", "1");
        return respond(std::move(response));
    }
    auto run = std::make_shared<NewRun>();
    run->name = name->second;
    run->address = request.address;
    run->recording = std::move(request.body);
    OnStorePool(
        [this, run, size, respond] {
            struct Release {
                std::atomic<size_t>& held;
                size_t size;
                ~Release() { held.fetch_sub(size); }
            } release{heldBytes_, size};
            int retryAfter = 0;
            if (!store_.TakeToken("submit " + ScoresRateKey(run->address), config_.submitPerMinute,
                                  config_.submitBurst, &retryAfter))
                return respond(TooMany("submissions", retryAfter));
            run->sha256 = ScoresSha256(run->recording);
            const AddedRun added = store_.AddRun(*run);
            run->recording.clear();
            run->recording.shrink_to_fit();
            if (added.created)
                wakeVerifiers_();
            AwaitVerdict(added.id, added.created, respond);
        },
        respond);
}

void ScoresApi::AwaitVerdict(long long id, bool created, HttpRespond respond)
{
    auto pending = std::make_shared<PendingAnswer>(context_, id, created, std::move(respond));
    {
        std::lock_guard<std::mutex> lock(waitersMutex_);
        waiters_[id].push_back(pending);
    }
    // Registered first, looked at after: a verdict stored in between is
    // seen one way or the other.
    const std::optional<RunRecord> run = store_.FindRun(id);
    if (!run || run->state != RUN_QUEUED)
        return Answer(pending);
    pending->timer.expires_after(config_.verdictWait);
    pending->timer.async_wait([this, pending](boost::system::error_code) { Answer(pending); });
}

void ScoresApi::VerdictStored(long long id)
{
    std::vector<std::shared_ptr<PendingAnswer>> waiting;
    {
        std::lock_guard<std::mutex> lock(waitersMutex_);
        const auto at = waiters_.find(id);
        if (at == waiters_.end())
            return;
        waiting = std::move(at->second);
        waiters_.erase(at);
    }
    for (const auto& pending : waiting)
        Answer(pending);
}

void ScoresApi::Answer(const std::shared_ptr<PendingAnswer>& pending)
{
    if (pending->answered.exchange(true))
        return;
    {
        // Answered at the end of its wait: no verdict will look for it
        // (one may never come, while no verifier can start).
        std::lock_guard<std::mutex> lock(waitersMutex_);
        if (const auto at = waiters_.find(pending->id); at != waiters_.end()) {
            std::erase(at->second, pending);
            if (at->second.empty())
                waiters_.erase(at);
        }
    }
    OnStorePool(
        [this, pending] {
            const std::optional<RunRecord> run = store_.FindRun(pending->id);
            if (!run)
                return pending->respond(Error(404, "the run was removed"));
            if (run->state == RUN_REFUSED && run->hasError && !run->lapsed) {
                HttpResponse response =
                    Json(400, ScoresErrorJson(400, run->errorReason, run->errorLine, run->id));
                return pending->respond(std::move(response));
            }
            HttpResponse response = Json(pending->created ? 201 : 200, ScoresRunJson(*run));
            response.headers.emplace_back("Location", "/api/runs/" + std::to_string(run->id));
            pending->respond(std::move(response));
        },
        pending->respond);
}

void ScoresApi::AnswerCached(CacheSlot& slot, std::function<std::string()> make,
                             HttpResponse response, HttpRespond respond)
{
    const long long version = store_.ChangeCount();
    {
        std::lock_guard<std::mutex> lock(slot.mutex);
        if (slot.cached.version == version && slot.cached.body) {
            response.body = slot.cached.body;
            return respond(std::move(response));
        }
    }
    // Made afresh off the event loop: the store may be a database across a
    // network, or one that is restarting.
    OnStorePool(
        [this, &slot, version, make = std::move(make), response, respond]() mutable {
            std::lock_guard<std::mutex> lock(slot.mutex);
            if (slot.cached.version != version || !slot.cached.body) {
                slot.cached.body = std::make_shared<const std::string>(make());
                slot.cached.version = version;
            }
            response.body = slot.cached.body;
            respond(std::move(response));
        },
        respond);
}

void ScoresApi::Scores(const std::map<std::string, std::string>& query, HttpRespond respond)
{
    long long speed = 1, limit = BOARD_LIMIT_DEFAULT;
    if (const auto at = query.find("speed"); at != query.end()) {
        const auto value = ScoresParseNumber(at->second, 0, SPEED_COUNT - 1);
        if (!value)
            return respond(Error(400, "speed is 0, 1 or 2"));
        speed = *value;
    }
    if (const auto at = query.find("limit"); at != query.end()) {
        const auto value = ScoresParseNumber(at->second, 1, BOARD_LIMIT_MOST);
        if (!value)
            return respond(Error(400, "limit is 1 to 100"));
        limit = *value;
    }
    const int s = static_cast<int>(speed), n = static_cast<int>(limit);
    HttpResponse response;
    response.headers.emplace_back("Cache-Control", "no-cache");
    AnswerCached(
        boardCache_[s][n], [this, s, n] { return ScoresBoardJson(s, store_.ReadBoard(s, n)); },
        std::move(response), std::move(respond));
}

void ScoresApi::Page(HttpRespond respond)
{
    HttpResponse response;
    response.contentType = "text/html; charset=utf-8";
    response.headers.emplace_back("Content-Security-Policy", BOARD_PAGE_POLICY);
    response.headers.emplace_back("X-Content-Type-Options", "nosniff");
    response.headers.emplace_back("Cache-Control", "no-cache");
    AnswerCached(
        pageCache_,
        [this] {
            std::array<Board, SPEED_COUNT> boards;
            for (int speed = 0; speed < SPEED_COUNT; ++speed)
                boards[speed] = store_.ReadBoard(speed, BOARD_PAGE_ROWS);
            return ScoresBoardPage(boards, web_.has_value());
        },
        std::move(response), std::move(respond));
}

void ScoresApi::Run(long long id, bool recording, HttpRespond respond)
{
    OnStorePool(
        [this, id, recording, respond] {
            if (recording) {
                std::optional<std::string> bytes = store_.FindRecording(id);
                if (!bytes)
                    return respond(Error(404, "no such run"));
                HttpResponse response;
                response.contentType = "text/plain; charset=utf-8";
                response.body = std::make_shared<const std::string>(std::move(*bytes));
                response.headers.emplace_back("Content-Disposition",
                                              "attachment; filename=\"vorlax-run-" +
                                                  std::to_string(id) + ".rec\"");
                response.headers.emplace_back("X-Content-Type-Options", "nosniff");
                return respond(std::move(response));
            }
            const std::optional<RunRecord> run = store_.FindRun(id);
            if (!run)
                return respond(Error(404, "no such run"));
            respond(Json(200, ScoresRunJson(*run)));
        },
        respond);
}
