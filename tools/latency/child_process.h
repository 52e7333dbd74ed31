// The program under measurement: started from the tool, so that the start
// is timed from its exec, and ended by it.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

class ChildProcess {
public:
    ~ChildProcess() { Stop(); }
    // Forks and execs `command`; false when it cannot be started.
    bool Start(const std::vector<std::string>& command);
    bool Running();
    // SIGTERM, then SIGKILL if it has not ended after a while; waits for it.
    void Stop();
    pid_t Pid() const { return pid_; }
    // The process's user and system processor time so far, in seconds.
    double CpuSeconds() const;

private:
    pid_t pid_ = -1;
};

// The monotonic clock, in milliseconds.
double NowMs();
void SleepMs(double ms);
