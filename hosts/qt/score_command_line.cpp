#include "hosts/qt/score_command_line.h"

#include <string_view>

namespace {

constexpr std::string_view SCORES = "--scores";

bool Is(std::string_view argument, std::string_view option)
{
    return argument == option || (argument.starts_with(option) && argument.size() > option.size() &&
                                  argument[option.size()] == '=');
}

} // namespace

bool QtTakeScoreOptions(int argc, const char* const* argv, QtScoreCommandLine* line,
                        std::string* error)
{
    *line = QtScoreCommandLine();
    if (argc > 0 && argv != nullptr && argv[0] != nullptr)
        line->passedOn.emplace_back(argv[0]);
    else
        line->passedOn.emplace_back("vorlax");
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (!Is(argument, SCORES)) {
            line->shellRecords = line->shellRecords || Is(argument, "--record");
            line->noGame = line->noGame || Is(argument, "--replay") || argument == "--help" ||
                           argument == "--version";
            line->passedOn.emplace_back(argument);
            continue;
        }
        std::string_view value;
        if (argument.size() > SCORES.size())
            value = argument.substr(SCORES.size() + 1);
        else if (i + 1 < argc && argv[i + 1][0] != '-') // as the shell's options take a value
            value = argv[++i];
        if (value.empty()) {
            *error = "option --scores needs a URL (http://HOST[:PORT])";
            return false;
        }
        if (line->scoresGiven) {
            *error = "option --scores given twice";
            return false;
        }
        line->scoresGiven = true;
        line->scores = value;
    }
    return true;
}
