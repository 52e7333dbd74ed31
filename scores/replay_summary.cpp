#include "scores/replay_summary.h"

#include <signal.h>

#include <cctype>
#include <stdexcept>

#include <nlohmann/json.hpp>

namespace {

using nlohmann::json;

constexpr int EXIT_VERIFIED = 0;
constexpr int EXIT_DIFFERS = 1;
constexpr int EXIT_REFUSED = 2;

Verdict Refused(long long line, const std::string& reason)
{
    Verdict verdict;
    verdict.state = RUN_REFUSED;
    verdict.errorLine = line;
    verdict.errorReason = reason;
    return verdict;
}

// [A-Za-z0-9_-]{1,longest}
bool Word(const std::string& text, size_t longest)
{
    if (text.empty() || text.size() > longest)
        return false;
    for (const char c : text)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-'))
            return false;
    return true;
}

// The summary's fields, each read strictly; a missing or mistyped one
// throws, and the run is refused as unreadable.
long long Int(const json& object, const char* key)
{
    const json& value = object.at(key);
    if (!value.is_number_integer())
        throw std::invalid_argument(std::string(key) + " is not an integer");
    return value.get<long long>();
}

Verdict ReadVerified(const json& summary)
{
    Verdict verdict;
    verdict.state = RUN_VERIFIED;
    verdict.score = Int(summary, "score");
    verdict.level = Int(summary, "level");
    verdict.ticks = Int(summary, "ticks");
    verdict.ms = Int(summary, "ms");
    // The host comes from the recording's own header: kept only as a word.
    verdict.host = summary.at("host").get<std::string>();
    if (!Word(verdict.host, 16))
        verdict.host = "other";
    verdict.over = summary.at("over").get<bool>();
    for (const json& speed : summary.at("speeds")) {
        const long long value = speed.get<long long>();
        if (value < 0 || value > 2)
            throw std::out_of_range("speed out of range");
        verdict.speeds.push_back(static_cast<int>(value));
    }
    if (verdict.speeds.empty())
        verdict.speeds.push_back(static_cast<int>(Int(summary, "speed")));
    verdict.gameMs = Int(summary.at("game"), "ms");
    const json& session = summary.at("session");
    if (!session.is_null()) {
        const std::string id = session.at("id").get<std::string>();
        if (Word(id, 64))
            verdict.session = SessionMark{id, Int(session, "tick"), Int(session, "ms")};
    }
    return verdict;
}

Verdict ReadDiffers(const json& summary)
{
    Verdict verdict;
    verdict.state = RUN_DIVERGED;
    const json& differs = summary.at("differs");
    verdict.differsTick = Int(differs, "tick");
    verdict.differsLine = Int(differs, "line");
    verdict.differsParts = differs.at("parts").get<std::vector<std::string>>();
    if (differs.contains("reason") && differs["reason"].is_string())
        verdict.differsReason = differs["reason"].get<std::string>();
    return verdict;
}

} // namespace

Verdict ScoresVerdictFromSummary(const std::string& text, int exitStatus)
{
    const json summary = json::parse(text, nullptr, false);
    if (!summary.is_object())
        return Refused(0, "the replay printed no summary");
    try {
        const std::string verdict = summary.at("verdict").get<std::string>();
        if (verdict == "verified" && exitStatus == EXIT_VERIFIED)
            return ReadVerified(summary);
        if (verdict == "differs" && exitStatus == EXIT_DIFFERS)
            return ReadDiffers(summary);
        if (verdict == "refused" && exitStatus == EXIT_REFUSED) {
            const json& error = summary.at("error");
            return Refused(Int(error, "line"), error.at("reason").get<std::string>());
        }
    } catch (const std::exception&) {
        return Refused(0, "the replay's summary could not be read");
    }
    return Refused(0, "the replay's summary disagrees with its exit status");
}

std::optional<Verdict> ScoresVerdictFromReplay(const ReplayOutcome& outcome, std::string* problem)
{
    if (!outcome.started) {
        *problem = outcome.startError;
        return std::nullopt;
    }
    if (outcome.timedOut)
        return Refused(0, "the replay ran past its time limit");
    if (outcome.outputTooLong)
        return Refused(0, "the replay printed past its output limit");
    if (outcome.signal == SIGXCPU || outcome.signal == SIGKILL)
        return Refused(0, "the replay ran past its processor time limit");
    if (outcome.signal == SIGXFSZ)
        return Refused(0, "the replay wrote past its file size limit");
    if (outcome.signal != 0)
        return Refused(0, "the replay ended by signal " + std::to_string(outcome.signal) +
                              " (out of memory, or a fault)");
    if (outcome.exitStatus > EXIT_REFUSED)
        return Refused(0, "the replay failed with exit status " +
                              std::to_string(outcome.exitStatus) + " (out of memory, or a fault)");
    return ScoresVerdictFromSummary(outcome.output, outcome.exitStatus);
}
