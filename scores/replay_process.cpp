#include "scores/replay_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <vector>

namespace {

constexpr size_t ERRORS_KEPT = 4096;

struct Pipe {
    int read = -1, write = -1;
    bool Open() { return pipe2(&read, O_CLOEXEC) == 0; }
    void CloseRead()
    {
        if (read >= 0)
            close(read), read = -1;
    }
    void CloseWrite()
    {
        if (write >= 0)
            close(write), write = -1;
    }
};

// In the child between fork and exec: only async-signal-safe calls.
[[noreturn]] void ExecChild(const char* program, char* const argv[], char* const envp[], int nullFd,
                            int outFd, int errFd, int statusFd, const ReplayLimits& limits,
                            pid_t parent)
{
    setpgid(0, 0);
    // A verifier killed outright (kill -9) takes its replay with it: the run
    // passes to another verifier, and nothing is left replaying for no one.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent)
        _exit(127);
    dup2(nullFd, 0);
    dup2(outFd, 1);
    dup2(errFd, 2);
    const auto limit = [](int resource, rlim_t value) {
        const struct rlimit bound = {value, value};
        setrlimit(resource, &bound);
    };
    limit(RLIMIT_CPU, static_cast<rlim_t>(limits.cpuSeconds));
    limit(RLIMIT_AS, static_cast<rlim_t>(limits.addressSpaceBytes));
    limit(RLIMIT_FSIZE, static_cast<rlim_t>(limits.fileSizeBytes));
    limit(RLIMIT_CORE, 0);
    limit(RLIMIT_NOFILE, 64);
    // Every other descriptor of the server (sockets, the database) closed,
    // but the status pipe, which exec closes (close-on-exec) when it succeeds.
    const int statusCopy = 3;
    if (statusFd != statusCopy)
        dup2(statusFd, statusCopy);
    fcntl(statusCopy, F_SETFD, FD_CLOEXEC);
    close_range(statusCopy + 1, ~0U, 0);
    struct sigaction plain {};
    plain.sa_handler = SIG_DFL;
    for (int signal : {SIGPIPE, SIGINT, SIGTERM, SIGXCPU, SIGXFSZ})
        sigaction(signal, &plain, nullptr);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    execve(program, argv, envp);
    const int error = errno;
    [[maybe_unused]] const ssize_t written = write(statusCopy, &error, sizeof error);
    _exit(127);
}

} // namespace

ReplayOutcome ScoresRunReplay(const std::string& simProgram, const std::string& recordingPath,
                              const ReplayLimits& limits)
{
    ReplayOutcome outcome;
    // Everything the child needs is made before the fork.
    std::vector<std::string> args = {simProgram, "--replay", recordingPath, "--summary", "json"};
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    std::string path = "PATH=/usr/bin:/bin";
    char* envp[] = {path.data(), nullptr};

    Pipe out, err, status;
    const int nullFd = open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (nullFd < 0 || !out.Open() || !err.Open() || !status.Open()) {
        outcome.startError = std::string("cannot make pipes: ") + std::strerror(errno);
        for (Pipe* pipe : {&out, &err, &status})
            pipe->CloseRead(), pipe->CloseWrite();
        if (nullFd >= 0)
            close(nullFd);
        return outcome;
    }
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid == 0)
        ExecChild(simProgram.c_str(), argv.data(), envp, nullFd, out.write, err.write, status.write,
                  limits, parent);
    close(nullFd);
    out.CloseWrite();
    err.CloseWrite();
    status.CloseWrite();
    if (pid < 0) {
        outcome.startError = std::string("cannot fork: ") + std::strerror(errno);
        out.CloseRead(), err.CloseRead(), status.CloseRead();
        return outcome;
    }
    setpgid(pid, pid); // the child does it too; whichever comes first

    int execError = 0;
    ssize_t got;
    do {
        got = read(status.read, &execError, sizeof execError);
    } while (got < 0 && errno == EINTR);
    status.CloseRead();
    if (got == sizeof execError) {
        outcome.startError = simProgram + ": " + std::strerror(execError);
        waitpid(pid, nullptr, 0);
        out.CloseRead(), err.CloseRead();
        return outcome;
    }
    outcome.started = true;

    // The child's exit is watched through a pidfd beside its pipes: one poll
    // for all three, under one deadline. Exited, it stays unreaped (a zombie
    // keeps its process group id) until what is left of its group is killed.
    const int pidFd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(limits.wallMs);
    bool exitedSeen = pidFd < 0; // without pidfds, waitpid below waits unbounded
    char buffer[16384];
    while (out.read >= 0 || err.read >= 0 || !exitedSeen) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              deadline - std::chrono::steady_clock::now())
                              .count();
        if (left <= 0) {
            outcome.timedOut = true;
            break;
        }
        struct pollfd fds[3] = {
            {out.read, POLLIN, 0}, {err.read, POLLIN, 0}, {exitedSeen ? -1 : pidFd, POLLIN, 0}};
        // Once the child has exited, only what is already in the pipes is
        // read: a descendant that holds them open is no reason to wait.
        const bool childGone = exitedSeen && pidFd >= 0;
        const int ready = poll(fds, 3, childGone ? 0 : static_cast<int>(left));
        if (ready < 0 && errno != EINTR)
            break;
        if (ready == 0 && childGone)
            break;
        if ((fds[2].revents & POLLIN) != 0)
            exitedSeen = true;
        for (int k = 0; k < 2; ++k) {
            if ((fds[k].revents & (POLLIN | POLLHUP | POLLERR)) == 0)
                continue;
            Pipe& pipe = k == 0 ? out : err;
            const ssize_t count = read(pipe.read, buffer, sizeof buffer);
            if (count <= 0) {
                if (count == 0 || errno != EINTR)
                    pipe.CloseRead();
                continue;
            }
            std::string& kept = k == 0 ? outcome.output : outcome.errors;
            const size_t cap = k == 0 ? limits.outputBytes : ERRORS_KEPT;
            if (kept.size() + static_cast<size_t>(count) > cap) {
                kept.append(buffer, cap - kept.size());
                if (k == 0)
                    outcome.outputTooLong = true;
            } else {
                kept.append(buffer, static_cast<size_t>(count));
            }
        }
        if (outcome.outputTooLong)
            break;
    }
    out.CloseRead();
    err.CloseRead();
    if (pidFd >= 0)
        close(pidFd);
    kill(-pid, SIGKILL);
    int wstatus = 0;
    while (waitpid(pid, &wstatus, 0) < 0 && errno == EINTR) {}
    if (WIFEXITED(wstatus) && !outcome.timedOut && !outcome.outputTooLong) {
        outcome.exited = true;
        outcome.exitStatus = WEXITSTATUS(wstatus);
    } else if (WIFSIGNALED(wstatus)) {
        outcome.signal = WTERMSIG(wstatus);
    }
    return outcome;
}
