// The recording reader on arbitrary text: it accepts a whole recording or
// names one line (at most one past the last) and a reason; what it accepts
// has its inputs and checkpoints in order and ends with its end.
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/recording_file.h"
#include "tests/fuzz/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    int lines = 0;
    for (size_t at = 0; at < text.size(); ++lines) {
        const size_t end = text.find('\n', at);
        at = end == std::string::npos ? text.size() : end + 1;
    }
    RecordingFile file;
    RecordingError error;
    if (!ParseRecording(text, &file, &error)) {
        FUZZ_CHECK(error.line >= 1 && error.line <= lines + 1, "error on line %d of %d", error.line,
                   lines);
        FUZZ_CHECK(!error.reason.empty(), "an error on line %d with no reason", error.line);
        return 0;
    }
    FUZZ_CHECK(!file.checks.empty() && file.checks.back().end, "accepted without an end");
    long long last = 0;
    int lastLine = 0;
    for (const RecordedInput& input : file.inputs) {
        FUZZ_CHECK(input.passes >= last && input.line > lastLine, "input on line %d out of order",
                   input.line);
        last = input.passes;
        lastLine = input.line;
    }
    for (size_t i = 0; i + 1 < file.checks.size(); ++i) {
        const RecordedCheck& check = file.checks[i];
        FUZZ_CHECK(!check.end && check.passes == static_cast<long long>(i + 1) * 100,
                   "checkpoint %zu at tick %lld", i, check.passes);
    }
    FUZZ_CHECK(file.checks.back().passes >= last, "the end before an input");
    FUZZ_CHECK(file.speed >= 0 && file.speed <= 2 && file.soundOn >= 0 && file.soundOn <= 1,
               "speed %d, sound %d", file.speed, file.soundOn);
    return 0;
}
