// The safe opens on POSIX systems (Linux, the browser's file system): the
// path's kind is looked at before the open, every open is non-blocking (a
// FIFO's open would otherwise wait for its other end), and the descriptor's
// kind is looked at again after it, since the path may have changed between.
#include "app/safe_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

std::string Reason(int code)
{
    return std::strerror(code != 0 ? code : EIO);
}

const char* KindOf(mode_t mode)
{
    if (S_ISDIR(mode))
        return "a directory";
    if (S_ISFIFO(mode))
        return "a FIFO";
    if (S_ISSOCK(mode))
        return "a socket";
    if (S_ISBLK(mode))
        return "a block device";
    if (S_ISCHR(mode))
        return "a character device";
    return "something else";
}

std::string NotRegular(mode_t mode)
{
    return std::string(KindOf(mode)) + ", not a regular file";
}

bool Allowed(mode_t mode, bool output)
{
    return S_ISREG(mode) || (output && S_ISCHR(mode));
}

// The descriptor, or -1 with `error` set. Blocking again once open: a
// regular file or a device never waits for anyone.
int OpenWithoutBlocking(const char* path, int flags, bool output, std::string* error, bool* missing)
{
    struct stat before;
    if (stat(path, &before) == 0) {
        if (!Allowed(before.st_mode, output)) {
            *error = NotRegular(before.st_mode);
            return -1;
        }
    } else if (errno != ENOENT || !output) {
        if (missing != nullptr)
            *missing = errno == ENOENT;
        *error = Reason(errno);
        return -1;
    }
    const int fd = open(path, flags | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd < 0) {
        // A FIFO or socket put there since, with nobody at its other end.
        *error = errno == ENXIO ? "a FIFO or socket, not a regular file" : Reason(errno);
        return -1;
    }
    struct stat now;
    if (fstat(fd, &now) != 0) {
        *error = Reason(errno);
        close(fd);
        return -1;
    }
    if (!Allowed(now.st_mode, output)) {
        *error = NotRegular(now.st_mode);
        close(fd);
        return -1;
    }
    const int status = fcntl(fd, F_GETFL);
    if (status != -1)
        fcntl(fd, F_SETFL, status & ~O_NONBLOCK);
    return fd;
}

std::FILE* Stream(int fd, const char* mode, std::string* error)
{
    if (fd < 0)
        return nullptr;
    std::FILE* file = fdopen(fd, mode);
    if (file == nullptr) {
        *error = Reason(errno);
        close(fd);
    }
    return file;
}

bool WriteAll(int fd, const std::string& bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t wrote = write(fd, bytes.data() + done, bytes.size() - done);
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0)
            return false;
        done += static_cast<size_t>(wrote);
    }
    return true;
}

std::string Directory(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// A name beside `path` that nothing else uses: made with O_EXCL, so an
// existing file (or a link planted there) is never written through.
int CreateBeside(const std::string& path, mode_t mode, std::string* made)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        *made = path + ".new-" + std::to_string(getpid()) + "-" + std::to_string(attempt);
        const int fd = open(made->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    errno = EEXIST;
    return -1;
}

} // namespace

std::FILE* OpenInputFile(const char* path, std::string* error, bool* missing)
{
    if (missing != nullptr)
        *missing = false;
    return Stream(OpenWithoutBlocking(path, O_RDONLY, false, error, missing), "rb", error);
}

std::FILE* OpenOutputFile(const char* path, std::string* error)
{
    return Stream(OpenWithoutBlocking(path, O_WRONLY | O_CREAT | O_TRUNC, true, error, nullptr),
                  "wb", error);
}

bool OutputPathUsable(const char* path, std::string* error)
{
    struct stat now;
    if (stat(path, &now) != 0)
        return true; // made when it is written, or refused then with its reason
    if (Allowed(now.st_mode, true))
        return true;
    *error = NotRegular(now.st_mode);
    return false;
}

bool ReplaceFileWhole(const char* path, const std::string& bytes, std::string* error)
{
    struct stat old;
    const bool exists = stat(path, &old) == 0;
    if (!exists && errno != ENOENT) {
        *error = Reason(errno);
        return false;
    }
    if (exists && !S_ISREG(old.st_mode)) {
        *error = NotRegular(old.st_mode);
        return false;
    }
    std::string temporary;
    // A new file gets what the user's mask leaves of rw-rw-rw-, as any file
    // the program creates; a replaced one keeps its own.
    const int fd = CreateBeside(path, exists ? 0600 : 0666, &temporary);
    if (fd < 0) {
        *error = Reason(errno);
        return false;
    }
    bool done = true;
    if (exists) {
        done = fchmod(fd, old.st_mode & 07777) == 0;
        // Another user's file (saved by root) stays theirs; where that is
        // refused the file is still saved.
        if (done && (old.st_uid != geteuid() || old.st_gid != getegid())) {
            [[maybe_unused]] const int owned = fchown(fd, old.st_uid, old.st_gid);
        }
    }
    done = done && WriteAll(fd, bytes) && fsync(fd) == 0;
    int failure = done ? 0 : errno;
    if (close(fd) != 0 && done) {
        done = false;
        failure = errno;
    }
    if (done && rename(temporary.c_str(), path) != 0) {
        done = false;
        failure = errno;
    }
    if (!done) {
        unlink(temporary.c_str());
        *error = Reason(failure);
        return false;
    }
    // The rename itself reaches the disk with its directory.
    const int directory = open(Directory(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (directory >= 0) {
        fsync(directory);
        close(directory);
    }
    return true;
}
