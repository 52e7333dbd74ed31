// The file a recording is written into: whole lines, flushed at each
// checkpoint, and the first failure kept to be told once.
#pragma once

#include <cstdio>
#include <string>

class RecordingWriter {
public:
    // Creates or empties the file, a regular one or a character device (a
    // FIFO would wait for a reader for good); false with the reason.
    bool Open(const std::string& path, std::string* reason);
    // Everything written so far, read back from the file after a flush; empty
    // when it cannot be read.
    std::string ReadBack();
    bool IsOpen() const { return file_ != nullptr; }
    void Line(const std::string& line);
    // At most what came since the last flush is lost to a crash.
    void Flush();
    // True once, the first time after a write failed.
    bool FailureToTell();
    void Close();

private:
    std::FILE* file_ = nullptr;
    std::string path_;
    bool failed_ = false;
    bool told_ = false;
};
