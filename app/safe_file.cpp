// What every system shares of the safe opens: the limit's text, bounded
// reading and the output's close.
#include "app/safe_file.h"

#include <cerrno>
#include <cstring>

namespace {

constexpr size_t CHUNK_BYTES = 64u << 10;

std::string Reason(int code)
{
    return std::strerror(code != 0 ? code : EIO);
}

// Reads at most `limit` bytes and tells whether the stream had more.
bool ReadBounded(std::FILE* stream, size_t limit, std::string* text, std::string* error)
{
    text->clear();
    char chunk[CHUNK_BYTES];
    for (;;) {
        errno = 0;
        const size_t got = std::fread(chunk, 1, sizeof chunk, stream);
        if (got > limit - text->size()) {
            text->clear();
            *error = "larger than the limit of " + LimitText(limit);
            return false;
        }
        text->append(chunk, got);
        if (got < sizeof chunk) {
            if (std::ferror(stream)) {
                *error = Reason(errno);
                text->clear();
                return false;
            }
            return true;
        }
    }
}

} // namespace

std::string LimitText(size_t bytes)
{
    constexpr size_t KIB = 1024;
    constexpr size_t MIB = KIB * KIB;
    if (bytes >= MIB && bytes % MIB == 0)
        return std::to_string(bytes / MIB) + " MiB";
    if (bytes >= KIB && bytes % KIB == 0)
        return std::to_string(bytes / KIB) + " KiB";
    return std::to_string(bytes) + " bytes";
}

bool CloseOutputFile(std::FILE* file, std::string* error)
{
    if (file == nullptr)
        return true;
    const bool failedBefore = std::ferror(file) != 0;
    errno = 0;
    const bool flushed = std::fflush(file) == 0;
    const int flushError = errno;
    errno = 0;
    const bool closed = std::fclose(file) == 0;
    const int closeError = errno;
    if (flushed && closed && !failedBefore)
        return true;
    if (!flushed)
        *error = Reason(flushError);
    else if (!closed)
        *error = Reason(closeError);
    else
        *error = "a write failed"; // the writer kept no reason of its own
    return false;
}

bool ReadInputFile(const char* path, size_t limit, bool allowStandardInput, std::string* text,
                   std::string* error)
{
    if (allowStandardInput && std::strcmp(path, "-") == 0)
        return ReadBounded(stdin, limit, text, error);
    std::FILE* file = OpenInputFile(path, error);
    if (file == nullptr)
        return false;
    const bool read = ReadBounded(file, limit, text, error);
    std::fclose(file);
    return read;
}

bool ReadInputFileIfAny(const char* path, size_t limit, std::string* text, bool* missing,
                        std::string* error)
{
    *missing = false;
    text->clear();
    std::FILE* file = OpenInputFile(path, error, missing);
    if (file == nullptr)
        return *missing;
    const bool read = ReadBounded(file, limit, text, error);
    std::fclose(file);
    return read;
}
