// The shell's options: `--tick-log FILE`, `--record FILE`, `--replay FILE`
// (or with `=`), `--help`, `--version`. Every other argument is an error, so a mistyped diagnostic
// never runs the game without it.
#include "app/command_line.h"

#include <cstdio>
#include <string_view>

#include "platform/kob_settings.h"

namespace {

constexpr std::string_view TICK_LOG = "--tick-log";
constexpr std::string_view HELP = "--help";
constexpr std::string_view VERSION = "--version";
constexpr std::string_view RECORD = "--record";
constexpr std::string_view REPLAY = "--replay";
constexpr const char* USAGE =
    "usage: vorlax [--tick-log FILE] [--record FILE | --replay FILE] [--help] [--version]";
// VORLAX_VERSION comes from the project's version in CMakeLists.txt.
constexpr const char* VERSION_LINE = "vorlax " VORLAX_VERSION;

// Always returns false, so a failing check can set the message and leave the parser in one return
// statement.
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
    // The options that name a file, each given once at most.
    struct FileOption {
        std::string_view name;
        std::string* value;
        bool given = false;
    } fileOptions[] = {
        {TICK_LOG, &options->tickLog}, {RECORD, &options->record}, {REPLAY, &options->replay}};
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string_view argument = arguments[i];
        if (argument == HELP) {
            options->help = true;
            continue;
        }
        if (argument == VERSION) {
            options->version = true;
            continue;
        }
        FileOption* option = nullptr;
        std::string_view value;
        for (FileOption& candidate : fileOptions) {
            if (argument == candidate.name) {
                option = &candidate;
                // A following option is not taken for the file's name.
                if (i + 1 < arguments.size() && arguments[i + 1][0] != '-')
                    value = arguments[++i];
            } else if (argument.starts_with(candidate.name) &&
                       argument[candidate.name.size()] == '=') {
                option = &candidate;
                value = argument.substr(candidate.name.size() + 1);
            }
        }
        if (option == nullptr && argument.starts_with("-"))
            return Fail(error, "unknown option \"" + std::string(argument) + "\"");
        if (option == nullptr)
            return Fail(error, "unexpected argument \"" + std::string(argument) + "\"");
        const std::string name(option->name);
        if (value.empty())
            return Fail(error, "option " + name + " needs a FILE");
        if (option->given)
            return Fail(error, "option " + name + " given twice");
        option->given = true;
        *option->value = value;
    }
    if (!options->record.empty() && !options->replay.empty())
        return Fail(error, "a replay is not recorded: --record and --replay together");
    return true;
}

namespace {

void ShowInformation(const char* text)
{
    std::printf("%s\n", text);
    std::fflush(stdout);
    Kob_TextBox(-1, text, 'I');
}

} // namespace

void ShowUsage()
{
    ShowInformation(USAGE);
}

void ShowVersion()
{
    ShowInformation(VERSION_LINE);
}

void ReportProblem(const std::string& text)
{
    std::fprintf(stderr, "vorlax: %s\n", text.c_str());
    std::fflush(stderr);
    Kob_TextBox(-1, text.c_str(), 'E');
}

int ReportCommandLineError(const std::string& error)
{
    ReportProblem(error);
    return EXIT_BAD_COMMAND_LINE;
}
