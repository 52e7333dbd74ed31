// The recording reader on arbitrary bytes: it accepts a whole recording or
// names one line (at most one past the last; 0 only for a file too large)
// and a reason; what it accepts has its inputs and checkpoints in order,
// ends with its end, and holds only what a host writes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <tuple>

#include "app/recording_file.h"
#include "tests/fuzz/fuzz_check.h"

namespace {

using Place = std::tuple<long long, int, long long>;

Place PlaceOf(const RecordedStamp& at)
{
    return {at.passes, at.sleeps, at.ms};
}

} // namespace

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
    FUZZ_CHECK(!text.empty() && text.back() == '\n', "accepted a last line with no line end");
    FUZZ_CHECK(file.bytes == static_cast<long long>(size), "%lld bytes of %zu", file.bytes, size);
    Place last{0, 0, 0};
    int lastLine = 0;
    for (const RecordedInput& input : file.inputs) {
        const Place at = PlaceOf(input.at);
        FUZZ_CHECK(at >= last && input.line > lastLine, "input on line %d out of order",
                   input.line);
        FUZZ_CHECK(input.at.sleeps > 0 || input.at.ms == 0, "ms into no sleep on line %d",
                   input.line);
        if (input.kind == "keydown" || input.kind == "keyup")
            FUZZ_CHECK(input.numbers.size() == 1 && input.numbers[0] >= 0 &&
                           input.numbers[0] <= 255,
                       "a key code out of range on line %d", input.line);
        last = at;
        lastLine = input.line;
    }
    for (size_t i = 0; i + 1 < file.checks.size(); ++i) {
        const RecordedCheck& check = file.checks[i];
        FUZZ_CHECK(!check.end && check.at.passes == static_cast<long long>(i + 1) * 100,
                   "checkpoint %zu at tick %lld", i, check.at.passes);
    }
    const RecordedCheck& end = file.checks.back();
    const Place endAt = PlaceOf(end.at);
    FUZZ_CHECK(endAt >= last, "the end before an input");
    FUZZ_CHECK(end.at.passes < static_cast<long long>(file.checks.size()) * 100,
               "the end at tick %lld past a missing checkpoint", end.at.passes);
    FUZZ_CHECK(file.speed >= 0 && file.speed <= 2 && file.soundOn >= 0 && file.soundOn <= 1,
               "speed %d, sound %d", file.speed, file.soundOn);
    for (int i = 0; i < BEST_COUNT; ++i)
        FUZZ_CHECK(file.bestScore[i] >= 0 && file.bestLevel[i] >= 0, "a best entry below 0");
    return 0;
}
