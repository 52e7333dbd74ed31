#include "app/recording_writer.h"

#include "app/safe_file.h"

bool RecordingWriter::Open(const std::string& path, std::string* reason)
{
    failed_ = told_ = false;
    file_ = OpenOutputFile(path.c_str(), reason);
    if (file_ == nullptr)
        return false;
    path_ = path;
    return true;
}

std::string RecordingWriter::ReadBack()
{
    Flush();
    std::string text;
    std::string error;
    std::FILE* in = file_ != nullptr ? OpenInputFile(path_.c_str(), &error) : nullptr;
    if (in == nullptr)
        return text; // a device such as /dev/null has nothing to give back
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
