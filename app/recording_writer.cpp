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
    return true;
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
