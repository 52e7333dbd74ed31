// vorlax-sim given files a hostile or unlucky user would give it: endless,
// huge, a directory, a FIFO, a full device, a file size limit. Each is
// refused at once with the file and the reason (exit 2), or reported (exit 1
// for an output), and a settings file that cannot be saved stays as it was.
// The program runs as a child under a memory cap and a guard that ends a run
// that blocks.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <dirent.h>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "tests/scenarios/sim_run.h"

namespace {

using sim_run::ReadFile;
using sim_run::SimBinary;
using sim_run::WriteFile;

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// The sanitizers reserve far more address space than any cap would allow.
constexpr bool CAP_MEMORY = false;
#else
constexpr bool CAP_MEMORY = true;
#endif
constexpr rlim_t MEMORY_CAP_BYTES = rlim_t{1} << 30;
// Not a timing: only what ends a run that blocks for good.
constexpr auto GUARD = std::chrono::seconds(30);

struct ChildResult {
    bool hung = false;
    int status = -1; // the exit status; 128 + the signal for a signal's end
    std::string err;
};

// Runs vorlax-sim with `arguments` in `dir`, standard input from `input`,
// writes limited to `fileSizeLimit` bytes when given.
ChildResult RunSim(const std::string& dir, const std::vector<std::string>& arguments,
                   const std::string& input = "/dev/null", long long fileSizeLimit = -1)
{
    // Standard error through a pipe: a file there would be held to the
    // size limit too.
    int err[2];
    if (pipe(err) != 0)
        return ChildResult{};
    const pid_t child = fork();
    if (child == 0) {
        if (chdir(dir.c_str()) != 0)
            _exit(120);
        const int in = open(input.c_str(), O_RDONLY | O_NONBLOCK);
        const int out = open("/dev/null", O_WRONLY);
        if (in < 0 || out < 0)
            _exit(121);
        fcntl(in, F_SETFL, 0);
        dup2(in, 0);
        dup2(out, 1);
        dup2(err[1], 2);
        close(err[0]);
        if (CAP_MEMORY) {
            const rlimit memory{MEMORY_CAP_BYTES, MEMORY_CAP_BYTES};
            setrlimit(RLIMIT_AS, &memory);
        }
        if (fileSizeLimit >= 0) {
            const rlimit size{static_cast<rlim_t>(fileSizeLimit),
                              static_cast<rlim_t>(fileSizeLimit)};
            setrlimit(RLIMIT_FSIZE, &size);
            // Ignored from the start: a sanitizer's runtime may write before
            // the program's own main ignores it, and the signal would end the
            // run before the save was tried.
            signal(SIGXFSZ, SIG_IGN);
        }
        std::vector<std::string> words = {SimBinary()};
        words.insert(words.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        for (std::string& word : words)
            argv.push_back(word.data());
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(err[1]);
    ChildResult result;
    if (child < 0) {
        close(err[0]);
        return result;
    }
    fcntl(err[0], F_SETFL, O_NONBLOCK);
    const auto drain = [&] {
        char bytes[4096];
        ssize_t got;
        while ((got = read(err[0], bytes, sizeof bytes)) > 0)
            result.err.append(bytes, static_cast<size_t>(got));
    };
    const auto deadline = std::chrono::steady_clock::now() + GUARD;
    int raw = 0;
    while (waitpid(child, &raw, WNOHANG) == 0) {
        drain();
        if (std::chrono::steady_clock::now() > deadline) {
            result.hung = true;
            kill(child, SIGKILL);
            waitpid(child, &raw, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    drain();
    close(err[0]);
    result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
    return result;
}

std::vector<std::string> FilesIn(const std::string& dir)
{
    std::vector<std::string> names;
    if (DIR* listing = opendir(dir.c_str())) {
        while (dirent* entry = readdir(listing)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..")
                names.push_back(name);
        }
        closedir(listing);
    }
    std::sort(names.begin(), names.end());
    return names;
}

class SimFileTest : public ::testing::Test {
public:
    std::string Path(const std::string& name) const { return runner_.Path(name); }
    std::string Dir() const { return runner_.Path(""); }

    // A FIFO in the run's directory.
    std::string Fifo()
    {
        const std::string path = Path("fifo");
        EXPECT_EQ(mkfifo(path.c_str(), 0600), 0);
        return path;
    }
    // A file of `bytes` that takes no room on the disk.
    std::string Sparse(const std::string& name, off_t bytes)
    {
        const std::string path = Path(name);
        const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        EXPECT_GE(fd, 0);
        EXPECT_EQ(ftruncate(fd, bytes), 0);
        close(fd);
        return path;
    }

protected:
    sim_run::SimRunner runner_;
};

// An input that is no regular file, or longer than its limit, is refused
// before anything runs, naming the file and why (the limit too).
struct RefusedInput {
    const char* name;
    const char* option;
    // Where the input is, made in the run's directory; "-" reads `stdinFrom`.
    std::string (*make)(SimFileTest&);
    const char* stdinFrom;
    const char* reason;
};

std::ostream& operator<<(std::ostream& out, const RefusedInput& input)
{
    return out << input.name;
}

class SimFileRefusedInput : public SimFileTest,
                            public ::testing::WithParamInterface<RefusedInput> {};

TEST_P(SimFileRefusedInput, EndsAtOnceWithTheFileAndTheReason)
{
    const RefusedInput& input = GetParam();
    const std::string path = input.make(*this);
    const ChildResult run = RunSim(Dir(), {input.option, path, "--until", "1000"},
                                   input.stdinFrom != nullptr ? input.stdinFrom : "/dev/null");
    ASSERT_FALSE(run.hung) << input.option << " " << path << " blocked";
    EXPECT_EQ(run.status, 2) << run.err;
    EXPECT_NE(run.err.find(path + ": " + input.reason), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << "said more than once: " << run.err;
}

std::string DevZero(SimFileTest&)
{
    return "/dev/zero";
}
std::string DevUrandom(SimFileTest&)
{
    return "/dev/urandom";
}
std::string Directory(SimFileTest& test)
{
    const std::string path = test.Path("folder");
    mkdir(path.c_str(), 0755);
    return path;
}
std::string Fifo(SimFileTest& test)
{
    return test.Fifo();
}
std::string Sparse2G(SimFileTest& test)
{
    return test.Sparse("sparse", off_t{2} << 30);
}
std::string ScriptPastLimit(SimFileTest& test)
{
    // Comments only, so every byte up to the limit would be a good script.
    const std::string path = test.Path("long-script");
    WriteFile(path, std::string((4u << 20) + 1, '#'));
    return path;
}
std::string SettingsPastLimit(SimFileTest& test)
{
    const std::string path = test.Path("long-settings");
    WriteFile(path, "#" + std::string(64u << 10, 'x') + "\n");
    return path;
}
std::string StandardInput(SimFileTest&)
{
    return "-";
}

constexpr const char* NOT_REGULAR_DEVICE = "a character device, not a regular file";
constexpr const char* NOT_REGULAR_DIRECTORY = "a directory, not a regular file";
constexpr const char* NOT_REGULAR_FIFO = "a FIFO, not a regular file";
constexpr const char* PAST_SCRIPT_LIMIT = "larger than the limit of 4 MiB";
constexpr const char* PAST_SETTINGS_LIMIT = "larger than the limit of 64 KiB";

INSTANTIATE_TEST_SUITE_P(
    Cases, SimFileRefusedInput,
    ::testing::Values(
        RefusedInput{"ScriptDevZero", "--script", DevZero, nullptr, NOT_REGULAR_DEVICE},
        RefusedInput{"ScriptDevUrandom", "--script", DevUrandom, nullptr, NOT_REGULAR_DEVICE},
        RefusedInput{"ScriptDirectory", "--script", Directory, nullptr, NOT_REGULAR_DIRECTORY},
        RefusedInput{"ScriptFifo", "--script", Fifo, nullptr, NOT_REGULAR_FIFO},
        RefusedInput{"ScriptSparse2G", "--script", Sparse2G, nullptr, PAST_SCRIPT_LIMIT},
        RefusedInput{"ScriptPastItsLimit", "--script", ScriptPastLimit, nullptr, PAST_SCRIPT_LIMIT},
        RefusedInput{"ScriptStandardInputEndless", "--script", StandardInput, "/dev/zero",
                     PAST_SCRIPT_LIMIT},
        RefusedInput{"SettingsDevZero", "--settings", DevZero, nullptr, NOT_REGULAR_DEVICE},
        RefusedInput{"SettingsDirectory", "--settings", Directory, nullptr, NOT_REGULAR_DIRECTORY},
        RefusedInput{"SettingsFifo", "--settings", Fifo, nullptr, NOT_REGULAR_FIFO},
        RefusedInput{"SettingsSparse2G", "--settings", Sparse2G, nullptr, PAST_SETTINGS_LIMIT},
        RefusedInput{"SettingsPastItsLimit", "--settings", SettingsPastLimit, nullptr,
                     PAST_SETTINGS_LIMIT},
        RefusedInput{"TraceFifo", "--trace", Fifo, nullptr, NOT_REGULAR_FIFO},
        RefusedInput{"TraceDirectory", "--trace", Directory, nullptr, NOT_REGULAR_DIRECTORY},
        RefusedInput{"ScreenshotFifo", "--screenshot", Fifo, nullptr, NOT_REGULAR_FIFO},
        RefusedInput{"ScreenshotDirectory", "--screenshot", Directory, nullptr,
                     NOT_REGULAR_DIRECTORY}),
    [](const ::testing::TestParamInfo<RefusedInput>& test) { return test.param.name; });

// A FIFO that has a reader at its other end is refused as well: once open, a
// write could block for as long as the reader likes.
TEST_F(SimFileTest, TraceFifoWithAReaderIsRefused)
{
    const std::string fifo = Fifo();
    const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    const ChildResult run = RunSim(Dir(), {"--trace", fifo, "--until", "1000"});
    close(reader);
    ASSERT_FALSE(run.hung);
    EXPECT_EQ(run.status, 2) << run.err;
    EXPECT_NE(run.err.find(fifo + ": " + NOT_REGULAR_FIFO), std::string::npos) << run.err;
}

// Inputs at their limit are still read; "-" still reads standard input.
TEST_F(SimFileTest, InputsUpToTheirLimitsAreRead)
{
    const std::string script = Path("script");
    const std::string line = "10 paint\n";
    std::string text(4u << 20, '#');
    text.replace(text.size() - line.size() - 1, line.size() + 1, "\n" + line);
    WriteFile(script, text);
    const std::string settings = Path("settings");
    std::string stored = "SPEED=2\n";
    stored += "#" + std::string((64u << 10) - stored.size() - 2, 'x') + "\n";
    WriteFile(settings, stored);
    ASSERT_EQ(stored.size(), 64u << 10);
    ChildResult run = RunSim(Dir(), {"--script", script, "--settings", settings});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(ReadFile(settings).find("SPEED=2\n"), std::string::npos);

    run = RunSim(Dir(), {"--script", "-", "--until", "100"}, script);
    EXPECT_EQ(run.status, 0) << run.err;
}

// Outputs that cannot take what is written say so with the system's reason,
// once; a character device is a fine output.
TEST_F(SimFileTest, OutputsOntoDevices)
{
    ChildResult run = RunSim(Dir(), {"--trace", "/dev/full", "--until", "1000"});
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_EQ(run.err, "vorlax-sim: cannot write trace /dev/full: No space left on device\n");

    run = RunSim(Dir(), {"--screenshot", "/dev/full", "--until", "100"});
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_EQ(run.err, "vorlax-sim: cannot write screenshot /dev/full: No space left on device\n");

    run = RunSim(Dir(), {"--trace", "/dev/null", "--screenshot", "/dev/null", "--until", "1000"});
    EXPECT_EQ(run.status, 0) << run.err;
}

// A settings save cut short at any point (a file size limit from nothing up
// to one byte short of the new file) leaves the old file byte for byte, and
// nothing beside it; without the limit the new set is written whole.
TEST_F(SimFileTest, AFailedSettingsSaveLeavesTheOldFile)
{
    std::string old = "# the old set\nBSTSCR0=   1200\nBSTLVL0=      2\n";
    // Values the game does not know are kept too: they make the file long
    // enough to be cut at many places.
    for (int i = 0; i < 200; ++i)
        old += "KEEP" + std::to_string(i) + "=" + std::string(60, static_cast<char>('a' + i % 26)) +
               "\n";
    const std::string settings = Path("settings");
    WriteFile(settings, old);
    const std::string script = Path("script");
    WriteFile(script, "0 options 2 1\n100 menu 258\n");

    // The whole new set, to learn its size.
    const std::string copy = Path("copy");
    WriteFile(copy, old);
    ChildResult run = RunSim(Dir(), {"--script", script, "--settings", copy});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string saved = ReadFile(copy);
    ASSERT_NE(saved.find("SPEED=2\n"), std::string::npos);
    ASSERT_NE(saved.find("KEEP199="), std::string::npos);
    unlink(copy.c_str());

    int whole = 0;
    std::vector<long long> limits;
    for (long long limit = 0; limit < static_cast<long long>(saved.size()); limit += 997)
        limits.push_back(limit);
    limits.push_back(static_cast<long long>(saved.size()) - 1);
    for (long long limit : limits) {
        run = RunSim(Dir(), {"--script", script, "--settings", settings}, "/dev/null", limit);
        EXPECT_EQ(run.status, 1) << "limit " << limit << ": " << run.err;
        EXPECT_EQ(run.err, "vorlax-sim: cannot write settings " + settings +
                               ": File too large (the file is as it was)\n")
            << "limit " << limit;
        const bool kept = ReadFile(settings) == old;
        EXPECT_TRUE(kept) << "limit " << limit << ": the old file was changed";
        whole += kept;
        EXPECT_EQ(FilesIn(Dir()), (std::vector<std::string>{"script", "settings"}))
            << "limit " << limit << ": something was left beside the file";
    }
    EXPECT_EQ(whole, static_cast<int>(limits.size()));

    run = RunSim(Dir(), {"--script", script, "--settings", settings});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(ReadFile(settings), saved);
}

// The save keeps the file's permissions; a new file gets the user's mask.
TEST_F(SimFileTest, TheSavedFileKeepsItsMode)
{
    const std::string settings = Path("settings");
    WriteFile(settings, "SPEED=1\n");
    ASSERT_EQ(chmod(settings.c_str(), 0640), 0);
    const ChildResult run = RunSim(Dir(), {"--settings", settings, "--until", "100"});
    EXPECT_EQ(run.status, 0) << run.err;
    struct stat saved;
    ASSERT_EQ(stat(settings.c_str(), &saved), 0);
    EXPECT_EQ(saved.st_mode & 07777, 0640u);
}

} // namespace
