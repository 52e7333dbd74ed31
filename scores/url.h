// The target of a request: its path and its query's parameters.
#pragma once

#include <map>
#include <optional>
#include <string>

struct Target {
    std::string path;                         // as sent, not decoded
    std::map<std::string, std::string> query; // decoded; the first of each name
};

Target ScoresSplitTarget(const std::string& target);
// %XX and '+' decoded; nullopt for a broken escape.
std::optional<std::string> ScoresPercentDecode(const std::string& text, bool plusIsSpace);
// A whole decimal number in [low, high], nothing else.
std::optional<long long> ScoresParseNumber(const std::string& text, long long low, long long high);
