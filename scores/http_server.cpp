#include "scores/http_server.h"

#include <boost/asio/dispatch.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <ctime>
#include <list>
#include <mutex>
#include <optional>

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = net::ip::tcp;

namespace {
class Connection;

// One event loop per thread: a connection lives on one of them from its
// accept to its end, so its handlers never contend with another thread's.
struct Worker {
    explicit Worker(net::io_context& loop) : context(loop), sweep(loop) {}
    net::io_context& context;
    // Every open connection of this loop, for the sweep of deadlines.
    std::mutex mutex;
    std::list<std::weak_ptr<Connection>> connections;
    net::steady_timer sweep;
};
} // namespace

struct HttpServer::Shared {
    Shared(std::vector<net::io_context*> contexts, HttpLimits givenLimits, HttpRoutes givenRoutes)
        : acceptor(*contexts.front()), retry(*contexts.front()), limits(givenLimits),
          routes(std::move(givenRoutes))
    {
        for (net::io_context* context : contexts)
            workers.push_back(std::make_unique<Worker>(*context));
    }
    tcp::acceptor acceptor;
    net::steady_timer retry;
    HttpLimits limits;
    HttpRoutes routes;
    std::vector<std::unique_ptr<Worker>> workers;
    size_t nextWorker = 0;
    std::atomic<int> open{0};
    std::atomic<int> uploads{0}; // large bodies being read
    std::atomic<bool> stopped{false};
};

namespace {

// After an answer that closes the connection, what the client still sends
// is read and dropped for a moment, so that the answer is not lost to a
// reset while the client is still sending its body.
constexpr size_t LINGER_BYTES = 1 << 20;
constexpr std::chrono::milliseconds LINGER_TIME{2000};
constexpr std::chrono::milliseconds ACCEPT_RETRY{100};
// Deadlines are kept as a time per connection, and each loop looks them over
// this often: no timer is set or cancelled per request.
constexpr std::chrono::milliseconds SWEEP_PERIOD{100};

const auto EMPTY_BODY = std::make_shared<const std::string>();

// The Date header every answer carries (the server's clock, as a client may
// read it), made once a second per thread.
const std::string& HttpDate()
{
    thread_local std::time_t madeFor = -1;
    thread_local std::string text;
    const std::time_t now = std::time(nullptr);
    if (now != madeFor) {
        std::tm parts{};
        gmtime_r(&now, &parts);
        char buffer[64];
        std::strftime(buffer, sizeof buffer, "%a, %d %b %Y %H:%M:%S GMT", &parts);
        text = buffer;
        madeFor = now;
    }
    return text;
}

class Connection : public std::enable_shared_from_this<Connection> {
public:
    Connection(tcp::socket socket, std::shared_ptr<HttpServer::Shared> shared, Worker& worker)
        : stream_(std::move(socket)), shared_(std::move(shared)), worker_(worker)
    {
        ++shared_->open;
        beast::error_code error;
        const tcp::endpoint peer = stream_.socket().remote_endpoint(error);
        if (!error)
            address_ = peer.address().to_string();
        stream_.socket().set_option(tcp::no_delay(true), error);
    }
    ~Connection()
    {
        if (registered_) {
            std::lock_guard<std::mutex> lock(worker_.mutex);
            worker_.connections.erase(entry_);
        }
        GiveUploadSlot();
        --shared_->open;
    }

    // On the connection's loop, past its deadline: a request being read
    // ends with 408, anything else is closed.
    void OnDeadline()
    {
        if (phase_ == PHASE_HANDLING || std::chrono::steady_clock::now() < deadline_)
            return;
        if (phase_ == PHASE_READING) {
            timedOut_ = true;
            phase_ = PHASE_HANDLING; // until the read's end answers
            beast::error_code ignored;
            stream_.socket().cancel(ignored);
        } else {
            Close();
        }
    }
    std::chrono::steady_clock::time_point Deadline() const { return deadline_; }
    // The server stops: whatever the connection was doing ends now.
    void Shutdown() { Close(); }

    void Start(bool overLimit)
    {
        if (shared_->stopped)
            return Close();
        {
            std::lock_guard<std::mutex> lock(worker_.mutex);
            entry_ = worker_.connections.insert(worker_.connections.end(), weak_from_this());
            registered_ = true;
        }
        if (overLimit)
            Fail(503, "the server has too many connections open");
        else
            WaitForRequest();
    }

private:
    enum Phase { PHASE_IDLE, PHASE_READING, PHASE_HANDLING, PHASE_WRITING, PHASE_LINGERING };

    const HttpLimits& Limits() const { return shared_->limits; }

    void Arm(std::chrono::steady_clock::duration after, Phase phase)
    {
        phase_ = phase;
        deadline_ = std::chrono::steady_clock::now() + after;
    }
    void Disarm(Phase phase) { phase_ = phase; }

    void WaitForRequest()
    {
        if (buffer_.size() > 0)
            return ReadHeader();
        Arm(Limits().idleTimeout, PHASE_IDLE);
        stream_.async_read_some(buffer_.prepare(4096),
                                [self = shared_from_this()](beast::error_code error, size_t bytes) {
                                    self->buffer_.commit(bytes);
                                    if (error)
                                        return self->Close();
                                    self->ReadHeader();
                                });
    }

    void ReadHeader()
    {
        parser_.emplace();
        parser_->header_limit(static_cast<std::uint32_t>(Limits().headerBytes));
        parser_->body_limit(Limits().largestBody);
        requestStart_ = std::chrono::steady_clock::now();
        Arm(Limits().requestTimeout, PHASE_READING);
        http::async_read_header(stream_, buffer_, *parser_,
                                [self = shared_from_this()](beast::error_code error, size_t) {
                                    self->OnHeader(error);
                                });
    }

    void OnHeader(beast::error_code error)
    {
        if (error)
            return OnReadError(error);
        const auto& request = parser_->get();
        keepAlive_ = request.keep_alive();
        version_ = request.version();
        head_ = request.method() == http::verb::head;
        const size_t limit = shared_->routes.bodyLimit(request.method_string(), request.target());
        if (parser_->content_length() && *parser_->content_length() > limit)
            return Fail(413, "the body is larger than " + std::to_string(limit) + " bytes");
        parser_->body_limit(limit);
        if (parser_->is_done())
            return Dispatch();
        // Large bodies are read a few at a time, so that a crowd of slow
        // uploads cannot hold the memory of all of them at once.
        if (limit > Limits().smallBody && !TakeUploadSlot())
            return Fail(503, "too many uploads at once; try again in a moment");
        phase_ = PHASE_READING;
        deadline_ = requestStart_ + Limits().bodyTimeout;
        if (beast::iequals(request[http::field::expect], "100-continue")) {
            continue_.emplace(http::status::continue_, version_);
            return http::async_write(
                stream_, *continue_,
                [self = shared_from_this()](beast::error_code written, size_t) {
                    if (written)
                        return self->Close();
                    self->ReadBody();
                });
        }
        ReadBody();
    }

    void ReadBody()
    {
        http::async_read(stream_, buffer_, *parser_,
                         [self = shared_from_this()](beast::error_code error, size_t) {
                             if (error)
                                 return self->OnReadError(error);
                             self->Dispatch();
                         });
    }

    void OnReadError(beast::error_code error)
    {
        GiveUploadSlot();
        if (timedOut_)
            return Fail(408, "the request did not arrive in time");
        if (error == http::error::body_limit)
            return Fail(413, "the body is too large");
        if (error == http::error::header_limit)
            return Fail(431, "the request's header is too large");
        if (error == http::error::end_of_stream || error == http::error::partial_message ||
            error.category() != http::make_error_code(http::error::body_limit).category())
            return Close(); // the client went away
        Fail(400, "malformed HTTP request");
    }

    bool TakeUploadSlot()
    {
        if (shared_->uploads.fetch_add(1) >= Limits().maxUploads) {
            --shared_->uploads;
            return false;
        }
        uploading_ = true;
        return true;
    }
    void GiveUploadSlot()
    {
        if (uploading_)
            --shared_->uploads, uploading_ = false;
    }

    void Dispatch()
    {
        GiveUploadSlot();
        Disarm(PHASE_HANDLING);
        // The answer may come from another thread: the loop waits for it.
        handling_.emplace(worker_.context.get_executor());
        auto& message = parser_->get();
        HttpRequest request;
        request.method = std::string(message.method_string());
        request.target = std::string(message.target());
        request.body = std::move(message.body());
        request.address = address_;
        shared_->routes.handle(std::move(request),
                               [self = shared_from_this()](HttpResponse answer) {
                                   net::dispatch(self->stream_.get_executor(),
                                                 [self, answer = std::move(answer)]() mutable {
                                                     self->Write(std::move(answer));
                                                 });
                               });
    }

    void Fail(unsigned status, const std::string& reason)
    {
        HttpResponse answer = shared_->routes.error(status, reason);
        answer.close = true;
        if (status == 408)
            head_ = false;
        Write(std::move(answer));
    }

    void Write(HttpResponse answer)
    {
        handling_.reset();
        body_ = answer.body ? answer.body : EMPTY_BODY;
        response_.emplace(static_cast<http::status>(answer.status), version_ == 0 ? 11 : version_);
        response_->set(http::field::server, "vorlax-scores");
        response_->set(http::field::date, HttpDate());
        response_->set(http::field::content_type, answer.contentType);
        for (const auto& [name, value] : answer.headers)
            response_->set(name, value);
        closeAfter_ = answer.close || !keepAlive_ || shared_->stopped;
        response_->keep_alive(!closeAfter_);
        if (head_) {
            response_->content_length(body_->size());
        } else {
            response_->body() =
                http::span_body<const char>::value_type(body_->data(), body_->size());
            response_->prepare_payload();
        }
        Arm(Limits().writeTimeout, PHASE_WRITING);
        http::async_write(stream_, *response_,
                          [self = shared_from_this()](beast::error_code error, size_t) {
                              if (error)
                                  return self->Close();
                              self->response_.reset();
                              self->body_.reset();
                              if (self->closeAfter_)
                                  return self->Linger();
                              self->WaitForRequest();
                          });
    }

    void Linger()
    {
        if (shared_->stopped)
            return Close(); // no sweep is left to end the lingering
        beast::error_code ignored;
        stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
        Arm(LINGER_TIME, PHASE_LINGERING);
        scratch_ = std::make_unique<char[]>(SCRATCH_BYTES);
        lingered_ = 0;
        DropSome();
    }
    void DropSome()
    {
        stream_.async_read_some(net::buffer(scratch_.get(), SCRATCH_BYTES),
                                [self = shared_from_this()](beast::error_code error, size_t bytes) {
                                    self->lingered_ += bytes;
                                    if (error || self->lingered_ > LINGER_BYTES)
                                        return self->Close();
                                    self->DropSome();
                                });
    }

    void Close()
    {
        Disarm(PHASE_IDLE);
        deadline_ = std::chrono::steady_clock::time_point::max();
        beast::error_code ignored;
        stream_.socket().shutdown(tcp::socket::shutdown_both, ignored);
        stream_.socket().close(ignored);
    }

    static constexpr size_t SCRATCH_BYTES = 16384;

    beast::tcp_stream stream_;
    std::shared_ptr<HttpServer::Shared> shared_;
    Worker& worker_;
    std::list<std::weak_ptr<Connection>>::iterator entry_;
    bool registered_ = false;
    std::chrono::steady_clock::time_point deadline_ = std::chrono::steady_clock::time_point::max();
    std::string address_;
    beast::flat_buffer buffer_;
    std::optional<http::request_parser<http::string_body>> parser_;
    std::optional<http::response<http::empty_body>> continue_;
    std::optional<http::response<http::span_body<const char>>> response_;
    std::shared_ptr<const std::string> body_;
    std::unique_ptr<char[]> scratch_;
    std::chrono::steady_clock::time_point requestStart_;
    Phase phase_ = PHASE_IDLE;
    bool timedOut_ = false;
    bool uploading_ = false;
    std::optional<net::executor_work_guard<net::io_context::executor_type>> handling_;
    bool keepAlive_ = true;
    bool closeAfter_ = false;
    bool head_ = false;
    unsigned version_ = 11;
    size_t lingered_ = 0;
};

void Sweep(const std::shared_ptr<HttpServer::Shared>& shared, Worker& worker)
{
    worker.sweep.expires_after(SWEEP_PERIOD);
    worker.sweep.async_wait([shared, &worker](beast::error_code error) {
        if (error || shared->stopped)
            return;
        const auto now = std::chrono::steady_clock::now();
        std::vector<std::shared_ptr<Connection>> late;
        {
            std::lock_guard<std::mutex> lock(worker.mutex);
            for (const auto& weak : worker.connections)
                if (auto connection = weak.lock(); connection && connection->Deadline() <= now)
                    late.push_back(std::move(connection));
        }
        for (const auto& connection : late)
            connection->OnDeadline();
        Sweep(shared, worker);
    });
}

void Accept(const std::shared_ptr<HttpServer::Shared>& shared)
{
    Worker& worker = *shared->workers[shared->nextWorker++ % shared->workers.size()];
    shared->acceptor.async_accept(
        worker.context, [shared, &worker](beast::error_code error, tcp::socket socket) {
            if (shared->stopped)
                return;
            if (error) {
                // Out of descriptors, most likely: try again in a moment
                // instead of spinning.
                shared->retry.expires_after(ACCEPT_RETRY);
                shared->retry.async_wait([shared](beast::error_code waited) {
                    if (!waited)
                        Accept(shared);
                });
                return;
            }
            const bool overLimit = shared->open.load() >= shared->limits.maxConnections;
            net::post(worker.context, [shared, &worker, overLimit,
                                       socket = std::move(socket)]() mutable {
                std::make_shared<Connection>(std::move(socket), shared, worker)->Start(overLimit);
            });
            Accept(shared);
        });
}

} // namespace

HttpServer::HttpServer(std::vector<net::io_context*> contexts, const tcp::endpoint& endpoint,
                       HttpLimits limits, HttpRoutes routes)
    : shared_(std::make_shared<Shared>(std::move(contexts), limits, std::move(routes)))
{
    tcp::acceptor& acceptor = shared_->acceptor;
    acceptor.open(endpoint.protocol());
    acceptor.set_option(net::socket_base::reuse_address(true));
    acceptor.bind(endpoint);
    acceptor.listen(net::socket_base::max_listen_connections);
    for (const auto& worker : shared_->workers)
        Sweep(shared_, *worker);
    Accept(shared_);
}

HttpServer::~HttpServer()
{
    Stop();
}

tcp::endpoint HttpServer::LocalEndpoint() const
{
    return shared_->acceptor.local_endpoint();
}

void HttpServer::Stop()
{
    if (shared_->stopped.exchange(true))
        return;
    net::dispatch(shared_->acceptor.get_executor(), [shared = shared_] {
        beast::error_code ignored;
        shared->acceptor.close(ignored);
        shared->retry.cancel();
        for (const auto& worker : shared->workers)
            net::dispatch(worker->context, [shared, &worker = *worker] {
                worker.sweep.cancel();
                std::vector<std::shared_ptr<Connection>> open;
                {
                    std::lock_guard<std::mutex> lock(worker.mutex);
                    for (const auto& weak : worker.connections)
                        if (auto connection = weak.lock())
                            open.push_back(std::move(connection));
                }
                for (const auto& connection : open)
                    connection->Shutdown();
            });
    });
}

int HttpServer::OpenConnections() const
{
    return shared_->open.load();
}
