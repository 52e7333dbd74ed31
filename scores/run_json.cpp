#include "scores/run_json.h"

#include <nlohmann/json.hpp>

#include "scores/clock.h"

namespace {

using nlohmann::json;

// Text from outside (a reader's reason quoting the file) may not be UTF-8:
// such bytes go out as U+FFFD rather than failing the answer.
std::string Dump(const json& value)
{
    return value.dump(-1, ' ', false, json::error_handler_t::replace);
}

json EntryJson(int rank, const BoardEntry& entry)
{
    return {{"rank", rank},
            {"id", entry.id},
            {"name", entry.name},
            {"score", entry.score},
            {"level", entry.level},
            {"host", entry.host},
            {"date", ScoresIsoDate(entry.receivedMs)},
            {"recording", ScoresRecordingPath(entry.id)},
            {"watch", ScoresWatchPath(entry.id)}};
}

json EntriesJson(const std::vector<BoardEntry>& entries)
{
    json list = json::array();
    int rank = 0;
    for (const BoardEntry& entry : entries)
        list.push_back(EntryJson(++rank, entry));
    return list;
}

} // namespace

std::string ScoresRecordingPath(long long id)
{
    return "/api/runs/" + std::to_string(id) + "/recording";
}

std::string ScoresWatchPath(long long id)
{
    return "/vorlax.html?replay=" + ScoresRecordingPath(id);
}

std::string ScoresRunJson(const RunRecord& run)
{
    json out = {{"id", run.id},
                {"name", run.name},
                {"state", ScoresRunStateName(run.state)},
                {"submitted", ScoresIsoDate(run.receivedMs)},
                {"bytes", run.bytes},
                {"sha256", run.sha256}};
    const char* scored[] = {"score", "level", "ticks", "ms", "speed", "speeds", "host", "over"};
    if (run.hasScore) {
        out["score"] = run.score;
        out["level"] = run.level;
        out["ticks"] = run.ticks;
        out["ms"] = run.ms;
        out["speed"] = run.speed;
        out["speeds"] = run.speeds;
        out["host"] = run.host;
        out["over"] = run.over;
    } else {
        for (const char* key : scored)
            out[key] = nullptr;
    }
    out["board"] = run.board.empty() ? json(nullptr) : json(run.board);
    out["offline_reason"] = run.offlineReason.empty() ? json(nullptr) : json(run.offlineReason);
    out["differs"] = nullptr;
    if (run.hasDiffers) {
        out["differs"] = {
            {"tick", run.differsTick}, {"line", run.differsLine}, {"parts", run.differsParts}};
        if (!run.differsReason.empty())
            out["differs"]["reason"] = run.differsReason;
    }
    out["error"] =
        run.hasError ? json{{"line", run.errorLine}, {"reason", run.errorReason}} : json(nullptr);
    out["lapsed"] = run.lapsed;
    out["recording"] = ScoresRecordingPath(run.id);
    out["watch"] = ScoresWatchPath(run.id);
    return Dump(out);
}

std::string ScoresBoardJson(int speed, const Board& board)
{
    return Dump({{"speed", speed},
                 {"live", EntriesJson(board.live)},
                 {"offline", EntriesJson(board.offline)},
                 {"lapsed", EntriesJson(board.lapsed)}});
}

std::string ScoresSessionJson(const std::string& id, long long ms)
{
    return Dump({{"id", id}, {"ms", ms}});
}

std::string ScoresErrorJson(unsigned status, const std::string& reason,
                            std::optional<long long> line, std::optional<long long> id)
{
    json error = {{"status", status}, {"reason", reason}};
    if (line)
        error["line"] = *line;
    json out = {{"error", error}};
    if (id)
        out["id"] = *id;
    return Dump(out);
}
