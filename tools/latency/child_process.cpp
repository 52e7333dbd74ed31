/*
 * Runs one child program at a time, ends it and reads its processor time. `pid_` ties the methods
 * together: Start sets it, and Running or Stop puts it back to -1 once the child has been waited
 * for. Call Stop before another Start, which overwrites it.
 */
#include "tools/latency/child_process.h"

#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>

double NowMs()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

void SleepMs(double ms)
{
    if (ms <= 0)
        return;
    // Whole seconds and the rest in nanoseconds, which must stay below 1e9: 1500.5 ms gives 1 s
    // and 500500000 ns.
    timespec span{
        static_cast<time_t>(ms / 1e3),
        static_cast<long>((ms - static_cast<double>(static_cast<time_t>(ms / 1e3)) * 1e3) * 1e6)};
    nanosleep(&span, nullptr);
}

bool ChildProcess::Start(const std::vector<std::string>& command)
{
    if (command.empty())
        return false;
    std::vector<char*> argv;
    for (const std::string& word : command)
        argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    pid_ = fork();
    if (pid_ < 0)
        return false;
    if (pid_ == 0) {
        // Returns only on failure. The parent's Start has returned true by then or will, so a
        // failed exec shows as a child that ended.
        execvp(argv[0], argv.data());
        std::perror(argv[0]);
        _exit(127);
    }
    return true;
}

bool ChildProcess::Running()
{
    // Keeps -1 from waitpid, where it would mean any child.
    if (pid_ <= 0)
        return false;
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return false;
    }
    return true;
}

void ChildProcess::Stop()
{
    if (!Running())
        return;
    kill(pid_, SIGTERM);
    const double end = NowMs() + 10000;
    while (Running() && NowMs() < end)
        SleepMs(5);
    if (Running()) {
        kill(pid_, SIGKILL);
        // Waits without a limit, as SIGKILL cannot be ignored, and leaves no zombie.
        waitpid(pid_, nullptr, 0);
    }
    pid_ = -1;
}

double ChildProcess::CpuSeconds() const
{
    std::ifstream file("/proc/" + std::to_string(pid_) + "/stat");
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // The name in parentheses may hold blanks: the fields are counted from
    // after its closing parenthesis, where field 3 begins.
    const size_t close = text.rfind(')');
    if (close == std::string::npos)
        return -1;
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    long long utime = 0, stime = 0;
    for (int number = 3; fields >> field; ++number) {
        if (number == 14)
            utime = std::stoll(field);
        if (number == 15) {
            stime = std::stoll(field);
            break;
        }
    }
    // Clock ticks to seconds: 250 ticks at 100 a second are 2.5.
    return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}
