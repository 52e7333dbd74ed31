// Recordings named by whatever a user or a stranger gives: a FIFO, a
// directory, a device, an endless or huge file. Each is refused at once,
// named with what is wrong, and nothing waits for a writer or reads it whole.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "tests/scenarios/sim_run.h"

using sim_run::SimRunner;

namespace {

struct HostileFile {
    const char* name;
    const char* option; // --replay or --record
    // Makes the file in the run's directory; gives its path.
    std::string (*make)(SimRunner& runner);
    int status;
    const char* said; // the start of standard error's first line, after the path
};

void PrintTo(const HostileFile& file, std::ostream* out)
{
    *out << file.option << " " << file.name << ": status " << file.status << ", "
         << ::testing::PrintToString(file.said);
}

std::string Fifo(SimRunner& runner)
{
    const std::string path = runner.Path("fifo");
    mkfifo(path.c_str(), 0600);
    return path;
}

std::string Directory(SimRunner& runner)
{
    return runner.Path("");
}

std::string Zeros(SimRunner&)
{
    return "/dev/zero";
}

// 2 GB that take no room on the disk: no line end anywhere.
std::string Sparse(SimRunner& runner)
{
    const std::string path = runner.Path("sparse.rec");
    sim_run::WriteFile(path, "");
    EXPECT_EQ(truncate(path.c_str(), 2LL << 30), 0);
    return path;
}

// Just past the 16 MiB a recording may be, after a good header.
std::string Oversized(SimRunner& runner)
{
    const std::string path = runner.Path("big.rec");
    sim_run::WriteFile(path, "vorlax-recording 2\nprogram Vorlax 2.0\nhost virtual\n");
    EXPECT_EQ(truncate(path.c_str(), (16LL << 20) + 1), 0);
    return path;
}

// Under the limit, but one line of 8 MB: the reader stops at its 1024th byte.
std::string LongLine(SimRunner& runner)
{
    const std::string path = runner.Path("line.rec");
    sim_run::WriteFile(path, "vorlax-recording 2\n" + std::string(8 << 20, '7') + "\n");
    return path;
}

class SimHostileRecordingFile : public ::testing::TestWithParam<HostileFile> {};

TEST_P(SimHostileRecordingFile, IsRefusedAtOnceSayingWhy)
{
    const HostileFile& file = GetParam();
    SimRunner runner;
    const std::string path = file.make(runner);
    const std::string err = runner.Path("err.txt");
    std::string command =
        "timeout 20 '" + sim_run::SimBinary() + "' " + file.option + " '" + path + "'";
    if (std::string(file.option) == "--record")
        command += " --until 100";
    command += " >/dev/null 2>'" + err + "' </dev/null";
    const auto started = std::chrono::steady_clock::now();
    const int raw = std::system(command.c_str());
    const auto took = std::chrono::steady_clock::now() - started;
    ASSERT_TRUE(WIFEXITED(raw));
    EXPECT_EQ(WEXITSTATUS(raw), file.status) << "124: it waited until the timeout";
    const std::string said = sim_run::ReadFile(err);
    EXPECT_NE(said.find(path + file.said), std::string::npos) << said;
    // A bound that only a read of the whole file or a wait could pass.
    EXPECT_LT(took, std::chrono::seconds(10));
}

INSTANTIATE_TEST_SUITE_P(
    Files, SimHostileRecordingFile,
    ::testing::Values(
        HostileFile{"ReplayOfAFifo", "--replay", Fifo, 2, ": a FIFO, not a regular file"},
        HostileFile{"ReplayOfADirectory", "--replay", Directory, 2,
                    ": a directory, not a regular file"},
        HostileFile{"ReplayOfADevice", "--replay", Zeros, 2,
                    ": a character device, not a regular file"},
        HostileFile{"ReplayOfASparse2GbFile", "--replay", Sparse, 2,
                    ": larger than 16 MiB, the most a recording may be"},
        HostileFile{"ReplayOfAnEndlessLine", "--replay", LongLine, 2,
                    ":2: a line longer than 1024 characters"},
        HostileFile{"ReplayOfMoreThan16MiB", "--replay", Oversized, 2,
                    ": larger than 16 MiB, the most a recording may be"},
        HostileFile{"RecordIntoAFifo", "--record", Fifo, 0, "\" (a FIFO, not a regular file)"},
        HostileFile{"RecordIntoADirectory", "--record", Directory, 0,
                    "\" (a directory, not a regular file)"}),
    [](const ::testing::TestParamInfo<HostileFile>& test) { return test.param.name; });

} // namespace
