#include "scores/submit_client.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = net::ip::tcp;
using nlohmann::json;

namespace {

constexpr auto REQUEST_TIME = std::chrono::seconds(30);
constexpr auto POLL_PERIOD = std::chrono::seconds(1);
constexpr int POLLS_MOST = 120;
constexpr size_t LARGEST_ANSWER = 1 << 20;

struct Server {
    std::string host, port, prefix;
};

bool ParseUrl(const std::string& url, Server* server)
{
    const std::string scheme = "http://";
    if (url.rfind(scheme, 0) != 0)
        return false;
    std::string rest = url.substr(scheme.size());
    const size_t slash = rest.find('/');
    std::string authority = rest.substr(0, slash);
    server->prefix = slash == std::string::npos ? "" : rest.substr(slash);
    while (!server->prefix.empty() && server->prefix.back() == '/')
        server->prefix.pop_back();
    server->port = "80";
    if (!authority.empty() && authority[0] == '[') {
        const size_t close = authority.find(']');
        if (close == std::string::npos)
            return false;
        server->host = authority.substr(1, close - 1);
        if (close + 1 < authority.size()) {
            if (authority[close + 1] != ':')
                return false;
            server->port = authority.substr(close + 2);
        }
    } else {
        const size_t colon = authority.rfind(':');
        server->host = authority.substr(0, colon);
        if (colon != std::string::npos)
            server->port = authority.substr(colon + 1);
    }
    return !server->host.empty() && !server->port.empty();
}

std::string Encode(const std::string& text)
{
    static const char HEX[] = "0123456789ABCDEF";
    std::string out;
    for (const unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += HEX[c >> 4];
            out += HEX[c & 15];
        }
    }
    return out;
}

struct Answer {
    unsigned status = 0;
    json body;
};

Answer Request(const Server& server, http::verb method, const std::string& target,
               const std::string& body)
{
    net::io_context context;
    tcp::resolver resolver(context);
    beast::tcp_stream stream(context);
    stream.expires_after(REQUEST_TIME);
    stream.connect(resolver.resolve(server.host, server.port));
    http::request<http::string_body> request(method, server.prefix + target, 11);
    request.set(http::field::host, server.host);
    request.set(http::field::user_agent, "vorlax-scores");
    if (method == http::verb::post) {
        request.set(http::field::content_type, "text/plain; charset=utf-8");
        request.body() = body;
        request.prepare_payload();
    }
    stream.expires_after(REQUEST_TIME);
    http::write(stream, request);
    beast::flat_buffer buffer;
    http::response_parser<http::string_body> parser;
    parser.body_limit(LARGEST_ANSWER);
    http::read(stream, buffer, parser);
    Answer answer;
    answer.status = parser.get().result_int();
    answer.body = json::parse(parser.get().body(), nullptr, false);
    beast::error_code ignored;
    stream.socket().shutdown(tcp::socket::shutdown_both, ignored);
    return answer;
}

std::string Reason(const json& body)
{
    if (body.is_object() && body.contains("error") && body["error"].is_object()) {
        const json& error = body["error"];
        std::string text = error.value("reason", std::string("no reason given"));
        if (error.contains("line"))
            text = "line " + std::to_string(error.value("line", 0LL)) + ": " + text;
        return text;
    }
    return "no reason given";
}

// Prints the verdict; the exit status it gives.
int Report(const json& run)
{
    const long long id = run.value("id", 0LL);
    const std::string state = run.value("state", std::string());
    if (state == "verified") {
        std::printf("run %lld verified: score %lld, level %lld, %s", id, run.value("score", 0LL),
                    run.value("level", 0LL), run.value("board", std::string()).c_str());
        if (run["offline_reason"].is_string())
            std::printf(" (%s)", run["offline_reason"].get<std::string>().c_str());
        std::printf("\n");
        return 0;
    }
    if (state == "diverged" && run["differs"].is_object()) {
        const json& differs = run["differs"];
        std::string parts;
        for (const json& part : differs.value("parts", json::array()))
            parts += (parts.empty() ? "" : ", ") + part.get<std::string>();
        std::printf("run %lld diverged at tick %lld (line %lld): %s\n", id,
                    differs.value("tick", 0LL), differs.value("line", 0LL), parts.c_str());
        return 1;
    }
    if (state == "refused" && run["error"].is_object()) {
        std::printf("run %lld refused: line %lld: %s\n", id, run["error"].value("line", 0LL),
                    run["error"].value("reason", std::string()).c_str());
        return 1;
    }
    std::printf("run %lld: %s\n", id, state.c_str());
    return 1;
}

} // namespace

int ScoresSubmit(const std::string& file, const std::string& name, const std::string& serverUrl)
{
    Server server;
    if (!ParseUrl(serverUrl, &server)) {
        std::fprintf(stderr, "vorlax-scores: %s is not an http://HOST[:PORT] address\n",
                     serverUrl.c_str());
        return 2;
    }
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    if (!in) {
        std::fprintf(stderr, "vorlax-scores: cannot read %s\n", file.c_str());
        return 2;
    }
    try {
        Answer answer =
            Request(server, http::verb::post, "/api/runs?name=" + Encode(name), bytes.str());
        if (answer.status == 400 && answer.body.is_object() && answer.body.contains("id")) {
            std::printf("run %lld refused: %s\n", answer.body.value("id", 0LL),
                        Reason(answer.body).c_str());
            return 1;
        }
        if (answer.status != 200 && answer.status != 201) {
            std::fprintf(stderr, "vorlax-scores: the server answered %u: %s\n", answer.status,
                         Reason(answer.body).c_str());
            return 2;
        }
        const std::string target = "/api/runs/" + std::to_string(answer.body.value("id", 0LL));
        for (int poll = 0; answer.body.value("state", std::string()) == "queued"; ++poll) {
            if (poll == POLLS_MOST) {
                std::printf("run %lld still queued\n", answer.body.value("id", 0LL));
                return 1;
            }
            std::this_thread::sleep_for(POLL_PERIOD);
            answer = Request(server, http::verb::get, target, "");
            if (answer.status != 200) {
                std::fprintf(stderr, "vorlax-scores: the server answered %u: %s\n", answer.status,
                             Reason(answer.body).c_str());
                return 2;
            }
        }
        return Report(answer.body);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "vorlax-scores: %s: %s\n", serverUrl.c_str(), error.what());
        return 2;
    }
}
