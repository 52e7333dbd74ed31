#include "scores/url.h"

namespace {

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

std::optional<std::string> ScoresPercentDecode(const std::string& text, bool plusIsSpace)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '%') {
            if (i + 2 >= text.size())
                return std::nullopt;
            const int high = HexDigit(text[i + 1]), low = HexDigit(text[i + 2]);
            if (high < 0 || low < 0)
                return std::nullopt;
            out += static_cast<char>(high * 16 + low);
            i += 2;
        } else if (c == '+' && plusIsSpace) {
            out += ' ';
        } else {
            out += c;
        }
    }
    return out;
}

Target ScoresSplitTarget(const std::string& target)
{
    Target split;
    const size_t mark = target.find('?');
    split.path = target.substr(0, mark);
    if (mark == std::string::npos)
        return split;
    const std::string query = target.substr(mark + 1);
    size_t start = 0;
    while (start <= query.size()) {
        size_t end = query.find('&', start);
        if (end == std::string::npos)
            end = query.size();
        const std::string pair = query.substr(start, end - start);
        const size_t equals = pair.find('=');
        const auto name = ScoresPercentDecode(pair.substr(0, equals), true);
        const auto value = ScoresPercentDecode(
            equals == std::string::npos ? std::string() : pair.substr(equals + 1), true);
        // A parameter with a broken escape is as good as absent; its
        // absence is what the route then says is wrong.
        if (name && value && !name->empty())
            split.query.try_emplace(*name, *value);
        start = end + 1;
    }
    return split;
}

std::optional<long long> ScoresParseNumber(const std::string& text, long long low, long long high)
{
    if (text.empty() || text.size() > 18)
        return std::nullopt;
    long long value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    if (value < low || value > high)
        return std::nullopt;
    return value;
}
