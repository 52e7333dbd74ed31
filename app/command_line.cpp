// The shell's options: `--tick-log FILE` (or `--tick-log=FILE`), `--help`. Every other
// argument is an error, so a mistyped diagnostic never runs the game without it.
#include "app/command_line.h"

#include <cstdio>
#include <string_view>

#include "platform/kob_settings.h"

namespace {

constexpr std::string_view TICK_LOG = "--tick-log";
constexpr std::string_view HELP = "--help";
constexpr const char* USAGE = "usage: vorlax [--tick-log FILE] [--help]";

bool Fail(std::string* error, const std::string& reason)
{
    *error = reason + "\n" + USAGE;
    return false;
}

} // namespace

bool ParseCommandLine(std::span<const char* const> arguments, AppOptions* options,
                      std::string* error)
{
    *options = AppOptions();
    bool tickLogGiven = false;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string_view argument = arguments[i];
        std::string_view value;
        if (argument == HELP) {
            options->help = true;
            continue;
        }
        if (argument == TICK_LOG) {
            // A following option is not taken for the file's name.
            if (i + 1 < arguments.size() && arguments[i + 1][0] != '-')
                value = arguments[++i];
        } else if (argument.starts_with(TICK_LOG) && argument[TICK_LOG.size()] == '=') {
            value = argument.substr(TICK_LOG.size() + 1);
        } else if (argument.starts_with("-")) {
            return Fail(error, "unknown option \"" + std::string(argument) + "\"");
        } else {
            return Fail(error, "unexpected argument \"" + std::string(argument) + "\"");
        }
        if (value.empty())
            return Fail(error, "option --tick-log needs a FILE");
        if (tickLogGiven)
            return Fail(error, "option --tick-log given twice");
        tickLogGiven = true;
        options->tickLog = value;
    }
    return true;
}

void ShowUsage()
{
    std::printf("%s\n", USAGE);
    std::fflush(stdout);
    Kob_TextBox(-1, USAGE, 'I');
}

int ReportCommandLineError(const std::string& error)
{
    std::fprintf(stderr, "vorlax: %s\n", error.c_str());
    std::fflush(stderr);
    Kob_TextBox(-1, error.c_str(), 'E');
    return EXIT_BAD_COMMAND_LINE;
}
