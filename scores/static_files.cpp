#include "scores/static_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <stdexcept>

#include "scores/url.h"

namespace {

constexpr long long LARGEST_FILE = 64LL * 1024 * 1024;

const char* ContentType(const std::string& path)
{
    const size_t dot = path.rfind('.');
    const std::string ext = dot == std::string::npos ? "" : path.substr(dot + 1);
    if (ext == "html")
        return "text/html; charset=utf-8";
    if (ext == "js")
        return "text/javascript; charset=utf-8";
    if (ext == "wasm")
        return "application/wasm";
    if (ext == "css")
        return "text/css; charset=utf-8";
    if (ext == "png")
        return "image/png";
    if (ext == "ico")
        return "image/x-icon";
    if (ext == "json")
        return "application/json; charset=utf-8";
    if (ext == "txt" || ext == "rec")
        return "text/plain; charset=utf-8";
    return "application/octet-stream";
}

std::optional<std::string> RealPath(const std::string& path)
{
    char resolved[PATH_MAX];
    if (realpath(path.c_str(), resolved) == nullptr)
        return std::nullopt;
    return std::string(resolved);
}

} // namespace

StaticFiles::StaticFiles(const std::string& dir)
{
    const auto real = RealPath(dir);
    struct stat info {};
    if (!real || stat(real->c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
        throw std::runtime_error("--web " + dir + " is not a folder");
    root_ = *real == "/" ? "" : *real;
}

StaticFile StaticFiles::Get(const std::string& rawPath) const
{
    StaticFile file;
    const auto decoded = ScoresPercentDecode(rawPath, false);
    if (!decoded || decoded->empty() || (*decoded)[0] != '/' ||
        decoded->find('\0') != std::string::npos || decoded->find('\\') != std::string::npos) {
        file.status = 400;
        return file;
    }
    // No segment may climb or be empty ("..", ".", "//").
    size_t start = 1;
    while (start <= decoded->size()) {
        size_t end = decoded->find('/', start);
        if (end == std::string::npos)
            end = decoded->size();
        const std::string segment = decoded->substr(start, end - start);
        if (segment == ".." || segment == "." || (segment.empty() && end != decoded->size())) {
            file.status = 404;
            return file;
        }
        start = end + 1;
    }
    const auto real = RealPath(root_ + *decoded);
    if (!real || real->compare(0, root_.size() + 1, root_ + "/") != 0) {
        file.status = 404;
        return file;
    }
    const int fd = open(real->c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    struct stat info {};
    if (fd < 0 || fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size > LARGEST_FILE) {
        if (fd >= 0)
            close(fd);
        file.status = 404;
        return file;
    }
    file.contents.resize(static_cast<size_t>(info.st_size));
    size_t done = 0;
    while (done < file.contents.size()) {
        const ssize_t got = read(fd, file.contents.data() + done, file.contents.size() - done);
        if (got <= 0)
            break;
        done += static_cast<size_t>(got);
    }
    close(fd);
    file.contents.resize(done);
    file.contentType = ContentType(*real);
    return file;
}
