#include "scores/database_url.h"

#include <cstring>
#include <utility>
#include <vector>

namespace {

constexpr const char* REDACTED = "***";

// Where the password of a URL stands: [begin, end) spans, as libpq reads
// them (the user part runs to the first '@' before any '/'; parameters
// after '?', separated by '&').
std::vector<std::pair<size_t, size_t>> PasswordSpans(const std::string& db)
{
    std::vector<std::pair<size_t, size_t>> spans;
    if (!ScoresIsPostgresUrl(db))
        return spans;
    const size_t start = db.find("://") + 3;
    size_t at = start;
    while (at < db.size() && db[at] != '@' && db[at] != '/')
        ++at;
    if (at < db.size() && db[at] == '@') {
        const size_t colon = db.find(':', start);
        if (colon < at)
            spans.emplace_back(colon + 1, at);
    }
    const size_t query = db.find('?', start);
    if (query == std::string::npos)
        return spans;
    size_t key = query + 1;
    while (key < db.size()) {
        size_t end = db.find('&', key);
        if (end == std::string::npos)
            end = db.size();
        const size_t equals = db.find('=', key);
        if (equals < end) {
            const std::string name = db.substr(key, equals - key);
            if (name == "password" || name == "sslpassword")
                spans.emplace_back(equals + 1, end);
        }
        key = end + 1;
    }
    return spans;
}

} // namespace

bool ScoresIsPostgresUrl(const std::string& db)
{
    return db.rfind("postgresql://", 0) == 0 || db.rfind("postgres://", 0) == 0;
}

std::string ScoresRedactDatabase(const std::string& db)
{
    std::string shown = db;
    const auto spans = PasswordSpans(db);
    for (auto span = spans.rbegin(); span != spans.rend(); ++span)
        shown.replace(span->first, span->second - span->first, REDACTED);
    return shown;
}

std::string ScoresDatabasePassword(const std::string& db)
{
    const auto spans = PasswordSpans(db);
    return spans.empty() ? std::string()
                         : db.substr(spans[0].first, spans[0].second - spans[0].first);
}

void ScoresHidePasswordInArgument(char* argument)
{
    const std::string db = argument;
    for (const auto& [begin, end] : PasswordSpans(db))
        std::memset(argument + begin, 'x', end - begin);
}

std::string ScoresRedactText(const std::string& text, const std::string& db)
{
    std::string shown = text;
    for (const auto& [begin, end] : PasswordSpans(db)) {
        const std::string password = db.substr(begin, end - begin);
        // A password of one or two characters would take every such
        // letter out of the message; libpq never quotes one anyway.
        if (password.size() < 3)
            continue;
        for (size_t at = shown.find(password); at != std::string::npos;
             at = shown.find(password, at + std::strlen(REDACTED)))
            shown.replace(at, password.size(), REDACTED);
    }
    return shown;
}
