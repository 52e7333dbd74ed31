// The HTTP side of the server, on Boost.Beast: connections on an Asio event
// loop, each request under a header and body limit and a whole-request
// deadline, a cap on open connections. What a request means is the routes'.
#pragma once

#include <atomic>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct HttpRequest {
    std::string method; // "GET", "POST", ...
    std::string target; // as sent: path and query, not decoded
    std::string body;
    std::string address; // the peer's
};

struct HttpResponse {
    unsigned status = 200;
    std::string contentType = "application/json; charset=utf-8";
    // Shared, so that a cached body goes out without a copy.
    std::shared_ptr<const std::string> body;
    std::vector<std::pair<std::string, std::string>> headers;
    bool close = false; // close the connection after this answer
};

using HttpRespond = std::function<void(HttpResponse)>;

struct HttpRoutes {
    // The largest body a request may carry, from its method and target.
    std::function<size_t(std::string_view method, std::string_view target)> bodyLimit;
    // Answers a request, now or later, from any thread, exactly once.
    std::function<void(HttpRequest, HttpRespond)> handle;
    // The body of an error answer the server gives on its own (408, 413,
    // 431, 503): a JSON error.
    std::function<HttpResponse(unsigned status, const std::string& reason)> error;
};

struct HttpLimits {
    size_t headerBytes = 16 * 1024;
    size_t largestBody = 4 * 1024 * 1024;            // no route takes more
    std::chrono::milliseconds requestTimeout{10000}; // the header, from its first byte
    std::chrono::milliseconds bodyTimeout{30000};    // the whole request
    std::chrono::milliseconds idleTimeout{60000};    // a kept-alive connection between requests
    std::chrono::milliseconds writeTimeout{60000};
    int maxConnections = 4096;
    size_t smallBody = 4096; // a body past this is an upload
    int maxUploads = 64;     // uploads read at once
};

class HttpServer {
public:
    // Listens at once, on the first loop; connections are spread over all
    // of them, each run by a thread of its own. Throws
    // boost::system::system_error when it cannot listen.
    HttpServer(std::vector<boost::asio::io_context*> contexts,
               const boost::asio::ip::tcp::endpoint& endpoint, HttpLimits limits,
               HttpRoutes routes);
    ~HttpServer();
    boost::asio::ip::tcp::endpoint LocalEndpoint() const;
    // Stops accepting; open connections end with the event loop.
    void Stop();
    int OpenConnections() const;

    struct Shared;

private:
    std::shared_ptr<Shared> shared_;
};
