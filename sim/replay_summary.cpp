#include "sim/replay_summary.h"

#include "app/xxh3.h"

#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <system_error>

#include "game/game_state.h"

namespace {

using nlohmann::json;

std::string Hex64(uint64_t value)
{
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
    return text;
}

json Parts(const std::string& names)
{
    json parts = json::array();
    if (names == "the whole record")
        return parts; // the parts agree, their sum does not
    for (size_t at = 0; at < names.size();) {
        size_t comma = names.find(", ", at);
        if (comma == std::string::npos)
            comma = names.size();
        parts.push_back(names.substr(at, comma - at));
        at = comma + 2;
    }
    return parts;
}

// The file's bytes and hash, for a refusal: only a regular file no larger
// than a recording may be is read.
json FileOf(const std::string& path)
{
    std::error_code code;
    if (!std::filesystem::is_regular_file(path, code))
        return nullptr;
    const uintmax_t size = std::filesystem::file_size(path, code);
    if (code || size > static_cast<uintmax_t>(RECORDING_MAX_BYTES))
        return nullptr;
    std::FILE* in = std::fopen(path.c_str(), "rb");
    if (in == nullptr)
        return nullptr;
    XXH3_state_t* state = XXH3_createState();
    XXH3_64bits_reset(state);
    char chunk[1 << 16];
    long long bytes = 0;
    for (size_t got; (got = std::fread(chunk, 1, sizeof chunk, in)) > 0;) {
        XXH3_64bits_update(state, chunk, got);
        bytes += static_cast<long long>(got);
    }
    const bool read = std::ferror(in) == 0;
    std::fclose(in);
    const uint64_t hash = XXH3_64bits_digest(state);
    XXH3_freeState(state);
    if (!read)
        return nullptr;
    return {{"bytes", bytes}, {"xxh3", Hex64(hash)}};
}

void Print(const json& summary)
{
    std::printf("%s\n", summary.dump().c_str());
}

} // namespace

void SimReplaySummary::Take(long long passes, long long nowMs)
{
    ticks = passes;
    ms = nowMs;
    score = game.score;
    level = game.level;
    lives = game.lives;
    over = game.playState == PLAY_OVER;
    for (int i = 0; i < BEST_COUNT; ++i) {
        bestScore[i] = game.bestScore[i];
        bestLevel[i] = game.bestLevel[i];
    }
}

void SimReplaySummary_Print(const SimReplaySummary& summary)
{
    const RecordingFile& file = *summary.file;
    json speeds = json::array();
    for (int speed = 0; speed < 3; ++speed)
        if ((summary.speedsPlayed & (1u << speed)) != 0)
            speeds.push_back(speed);
    json best = json::array();
    for (int i = 0; i < BEST_COUNT; ++i)
        best.push_back({{"score", summary.bestScore[i]}, {"level", summary.bestLevel[i]}});
    json out = {
        {"verdict", summary.verdict == SIM_REPLAY_VERIFIED ? "verified" : "differs"},
        {"file", {{"bytes", file.bytes}, {"xxh3", Hex64(file.hash)}}},
        {"version", file.version},
        {"host", file.host},
        {"speed", file.speed},
        {"sound", file.soundOn},
        {"ticks", summary.ticks},
        {"ms", summary.ms},
        {"score", summary.score},
        {"level", summary.level},
        {"lives", summary.lives},
        {"over", summary.over},
        {"speeds", speeds},
        {"best", best},
        {"game", {{"tick", summary.gameTick}, {"ms", summary.gameMs}}},
        {"session", nullptr},
        {"differs", nullptr},
        {"error", nullptr},
    };
    if (!summary.session.empty())
        out["session"] = {
            {"id", summary.session}, {"tick", summary.sessionTick}, {"ms", summary.sessionMs}};
    if (summary.verdict == SIM_REPLAY_DIFFERS) {
        if (!summary.shortOfTheEnd.empty())
            out["differs"] = {{"tick", summary.ticks},
                              {"line", 0},
                              {"parts", json::array()},
                              {"reason", summary.shortOfTheEnd}};
        else
            out["differs"] = {{"tick", summary.differsTick},
                              {"line", summary.differsLine},
                              {"parts", Parts(summary.differsParts)}};
    }
    Print(out);
}

void SimReplaySummary_PrintRefusal(const std::string& path, const RecordingError& error)
{
    json out = {
        {"verdict", "refused"}, {"file", FileOf(path)},
        {"version", nullptr},   {"host", nullptr},
        {"speed", nullptr},     {"sound", nullptr},
        {"ticks", nullptr},     {"ms", nullptr},
        {"score", nullptr},     {"level", nullptr},
        {"lives", nullptr},     {"over", nullptr},
        {"speeds", nullptr},    {"best", nullptr},
        {"game", nullptr},      {"session", nullptr},
        {"differs", nullptr},   {"error", {{"line", error.line}, {"reason", error.reason}}}};
    Print(out);
}
