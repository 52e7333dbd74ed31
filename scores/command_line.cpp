#include "scores/command_line.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <set>

#include "scores/database_url.h"
#include "scores/url.h"

const char* const SCORES_USAGE =
    "usage: vorlax-scores serve [--db FILE|URL] [--listen HOST:PORT] [--web DIR] [--sim PROGRAM]\n"
    "                           [--verifiers N] [--threads N] [--max-connections N]\n"
    "                           [--submit-rate N] [--request-timeout MS] [--max-recording BYTES]\n"
    "                           [--replay-seconds N] [--replay-memory MB] [--max-uploads N]\n"
    "                           [--lease-seconds N]\n"
    "       vorlax-scores worker --db URL [--sim PROGRAM] [--verifiers N] [--replay-seconds N]\n"
    "                            [--replay-memory MB] [--lease-seconds N]\n"
    "       vorlax-scores submit FILE --name NAME --server URL\n"
    "       vorlax-scores remove ID [--db FILE|URL]\n"
    "       vorlax-scores reverify [--db FILE|URL] [--sim PROGRAM] [--verifiers N]\n"
    "                              [--replay-seconds N] [--replay-memory MB] [--lease-seconds N]\n"
    "       vorlax-scores --help | --version\n"
    "A URL (postgresql://[USER@]HOST[:PORT]/DBNAME) names a PostgreSQL database that servers\n"
    "and workers on any machines share; anything else names a SQLite file.";

namespace {

bool Number(const std::string& text, long long low, long long high, long long* value)
{
    const auto parsed = ScoresParseNumber(text, low, high);
    if (parsed)
        *value = *parsed;
    return parsed.has_value();
}

} // namespace

bool ScoresParseCommandLine(int argc, char** argv, ScoresOptions* options, std::string* error)
{
    if (argc < 2) {
        *error = "a command is needed";
        return false;
    }
    options->command = argv[1];
    static const std::set<std::string> COMMANDS = {"serve", "worker", "submit", "remove",
                                                   "reverify"};
    if (COMMANDS.count(options->command) == 0) {
        *error = "unknown command \"" + ScoresRedactDatabase(options->command) + "\"";
        return false;
    }
    // Which options each command takes.
    static const std::set<std::string> SERVE = {"--db",
                                                "--listen",
                                                "--web",
                                                "--sim",
                                                "--verifiers",
                                                "--threads",
                                                "--max-connections",
                                                "--submit-rate",
                                                "--request-timeout",
                                                "--max-recording",
                                                "--replay-seconds",
                                                "--replay-memory",
                                                "--max-uploads",
                                                "--lease-seconds"};
    static const std::set<std::string> WORKER = {
        "--db", "--sim", "--verifiers", "--replay-seconds", "--replay-memory", "--lease-seconds"};
    static const std::set<std::string> SUBMIT = {"--name", "--server"};
    static const std::set<std::string> REMOVE = {"--db"};
    static const std::set<std::string> REVERIFY = {
        "--db", "--sim", "--verifiers", "--replay-seconds", "--replay-memory", "--lease-seconds"};
    const std::set<std::string>& allowed = options->command == "serve"    ? SERVE
                                           : options->command == "worker" ? WORKER
                                           : options->command == "submit" ? SUBMIT
                                           : options->command == "remove" ? REMOVE
                                                                          : REVERIFY;
    std::string positional;
    int positionals = 0;
    for (int i = 2; i < argc; ++i) {
        const std::string option = argv[i];
        if (option.rfind("--", 0) != 0) {
            positional = option;
            ++positionals;
            continue;
        }
        if (allowed.count(option) == 0) {
            *error = "unknown option \"" + option + "\" for " + options->command;
            return false;
        }
        if (i + 1 >= argc) {
            *error = "option " + option + " needs a value";
            return false;
        }
        const std::string value = argv[++i];
        long long number = 0;
        bool good = true;
        if (option == "--db")
            options->db = value;
        else if (option == "--listen")
            options->listen = value;
        else if (option == "--web")
            options->web = value;
        else if (option == "--sim")
            options->sim = value;
        else if (option == "--name")
            options->name = value;
        else if (option == "--server")
            options->server = value;
        else if (option == "--verifiers")
            good = Number(value, 1, 1024, &number), options->verifiers = static_cast<int>(number);
        else if (option == "--threads")
            good = Number(value, 1, 1024, &number), options->threads = static_cast<int>(number);
        else if (option == "--max-connections")
            good = Number(value, 1, 1000000, &number),
            options->maxConnections = static_cast<int>(number);
        else if (option == "--max-uploads")
            good = Number(value, 1, 100000, &number),
            options->maxUploads = static_cast<int>(number);
        else if (option == "--submit-rate")
            good = Number(value, 1, 1000000, &number),
            options->submitRate = static_cast<int>(number);
        else if (option == "--request-timeout")
            good = Number(value, 100, 3600000, &number), options->requestTimeoutMs = number;
        else if (option == "--replay-seconds")
            good = Number(value, 1, 3600, &number),
            options->replaySeconds = static_cast<int>(number);
        else if (option == "--replay-memory")
            good = Number(value, 64, 1 << 20, &number),
            options->replayMemoryMb = static_cast<int>(number);
        else if (option == "--lease-seconds")
            good = Number(value, 1, 86400, &number),
            options->leaseSeconds = static_cast<int>(number);
        else if (option == "--max-recording")
            good = Number(value, 1024, 1LL << 30, &number), options->largestRecording = number;
        if (!good) {
            *error = "bad value \"" + value + "\" for " + option;
            return false;
        }
    }
    const bool wantsPositional = options->command == "submit" || options->command == "remove";
    if (positionals != (wantsPositional ? 1 : 0)) {
        *error = wantsPositional ? options->command + " takes one " +
                                       (options->command == "submit" ? "FILE" : "ID")
                                 : options->command + " takes no argument";
        return false;
    }
    if (options->command == "submit") {
        options->file = positional;
        if (options->name.empty() || options->server.empty()) {
            *error = "submit needs --name NAME and --server URL";
            return false;
        }
    }
    if (options->command == "worker" && !ScoresIsPostgresUrl(options->db)) {
        *error = "worker takes its runs from a PostgreSQL database (--db postgresql://...); a "
                 "server on a SQLite file verifies its own";
        return false;
    }
    if (options->command == "remove" &&
        !Number(positional, 1, 999'999'999'999'999LL, &options->runId)) {
        *error = "\"" + ScoresRedactDatabase(positional) + "\" is not a run's id";
        return false;
    }
    return true;
}

std::string ScoresDefaultDatabase()
{
    const char* data = std::getenv("XDG_DATA_HOME");
    if (data != nullptr && data[0] == '/')
        return std::string(data) + "/vorlax/scores.db";
    const char* home = std::getenv("HOME");
    std::string base;
    if (home != nullptr && home[0] != '\0') {
        base = home;
    } else if (const passwd* user = getpwuid(getuid()); user != nullptr) {
        base = user->pw_dir;
    }
    return base + "/.local/share/vorlax/scores.db";
}

std::string ScoresDefaultSim()
{
    std::error_code error;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error) {
        const auto beside = self.parent_path() / "vorlax-sim";
        if (access(beside.c_str(), X_OK) == 0)
            return beside.string();
    }
    const char* path = std::getenv("PATH");
    std::string dirs = path != nullptr ? path : "/usr/bin:/bin";
    size_t start = 0;
    while (start <= dirs.size()) {
        size_t end = dirs.find(':', start);
        if (end == std::string::npos)
            end = dirs.size();
        const std::string candidate = dirs.substr(start, end - start) + "/vorlax-sim";
        if (end > start && access(candidate.c_str(), X_OK) == 0)
            return candidate;
        start = end + 1;
    }
    return "vorlax-sim";
}
