#include "scores/run_columns.h"

#include <nlohmann/json.hpp>

using nlohmann::json;

RunState ScoresStateFromName(const std::string& name)
{
    if (name == "verified")
        return RUN_VERIFIED;
    if (name == "diverged")
        return RUN_DIVERGED;
    if (name == "refused")
        return RUN_REFUSED;
    return RUN_QUEUED;
}

void ScoresReadSpeeds(const std::string& text, RunRecord* run)
{
    const json speeds = json::parse(text, nullptr, false);
    if (speeds.is_array())
        for (const auto& speed : speeds)
            if (speed.is_number_integer())
                run->speeds.push_back(speed.get<int>());
}

void ScoresReadDiffers(const std::string& text, RunRecord* run)
{
    const json differs = json::parse(text, nullptr, false);
    if (!differs.is_object())
        return;
    run->hasDiffers = true;
    run->differsTick = differs.value("tick", 0LL);
    run->differsLine = differs.value("line", 0LL);
    run->differsParts = differs.value("parts", std::vector<std::string>());
    run->differsReason = differs.value("reason", std::string());
}

void ScoresReadError(const std::string& text, RunRecord* run)
{
    const json error = json::parse(text, nullptr, false);
    if (!error.is_object())
        return;
    run->hasError = true;
    run->errorLine = error.value("line", 0LL);
    run->errorReason = error.value("reason", std::string());
}

std::string ScoresSpeedsColumn(const Verdict& verdict)
{
    return json(verdict.speeds).dump();
}

// The reasons quote the file, which may not be UTF-8: such bytes are kept
// as U+FFFD rather than failing the verdict.
std::string ScoresDiffersColumn(const Verdict& verdict)
{
    if (verdict.state != RUN_DIVERGED)
        return std::string();
    const json differs = {{"tick", verdict.differsTick},
                          {"line", verdict.differsLine},
                          {"parts", verdict.differsParts},
                          {"reason", verdict.differsReason}};
    return differs.dump(-1, ' ', false, json::error_handler_t::replace);
}

std::string ScoresErrorColumn(const Verdict& verdict)
{
    if (verdict.state != RUN_REFUSED)
        return std::string();
    const json error = {{"line", verdict.errorLine}, {"reason", verdict.errorReason}};
    return error.dump(-1, ' ', false, json::error_handler_t::replace);
}
