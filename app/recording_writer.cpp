#include "app/recording_writer.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

bool RecordingWriter::Open(const std::string& path, std::string* reason)
{
    failed_ = told_ = false;
    std::error_code code;
    const std::filesystem::file_status status = std::filesystem::status(path, code);
    if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
        *reason = std::filesystem::is_directory(status) ? "a directory" : "not a regular file";
        return false;
    }
    file_ = std::fopen(path.c_str(), "wb");
    if (file_ == nullptr) {
        *reason = std::strerror(errno);
        return false;
    }
    path_ = path;
    return true;
}

std::string RecordingWriter::ReadBack()
{
    Flush();
    std::string text;
    std::FILE* in = file_ != nullptr ? std::fopen(path_.c_str(), "rb") : nullptr;
    if (in == nullptr)
        return text;
    char chunk[1 << 16];
    for (size_t got; (got = std::fread(chunk, 1, sizeof chunk, in)) > 0;)
        text.append(chunk, got);
    const bool read = std::ferror(in) == 0;
    std::fclose(in);
    return read ? text : std::string();
}

void RecordingWriter::Line(const std::string& line)
{
    if (file_ == nullptr)
        return;
    if (std::fputs(line.c_str(), file_) < 0 || std::fputc('\n', file_) < 0)
        failed_ = true;
}

void RecordingWriter::Flush()
{
    if (file_ != nullptr && std::fflush(file_) != 0)
        failed_ = true;
}

bool RecordingWriter::FailureToTell()
{
    if (!failed_ || told_)
        return false;
    told_ = true;
    return true;
}

void RecordingWriter::Close()
{
    if (file_ == nullptr)
        return;
    if (std::fclose(file_) != 0)
        failed_ = true;
    file_ = nullptr;
}
