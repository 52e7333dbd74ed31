// The simulator's script reader on arbitrary text. It accepts the script or
// rejects it with one error naming one of its lines, leaving the events as
// they were; what it accepts must read back the same when written out again.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "sim/script.h"
#include "tests/fuzz/fuzz_check.h"

namespace {

int LineCount(const std::string& text)
{
    int lines = 0;
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find('\n', start);
        ++lines;
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return lines;
}

// The range each event kind's arguments must lie in once accepted.
void CheckArguments(const VirtualEvent& event)
{
    switch (event.kind) {
    case VIRTUAL_EVENT_KEYDOWN:
    case VIRTUAL_EVENT_KEYUP:
        FUZZ_CHECK(event.first >= 0 && event.first <= 255, "key %d", event.first);
        break;
    case VIRTUAL_EVENT_MENU:
    case VIRTUAL_EVENT_OPEN:
        FUZZ_CHECK(event.first >= 0 && event.first <= 0xFFFF, "menu id %d", event.first);
        break;
    case VIRTUAL_EVENT_DIALOG_OK:
    case VIRTUAL_EVENT_DIALOG_CLOSE:
        // Both choices, or neither (-1: as they are).
        FUZZ_CHECK(
            (event.first == -1 && event.second == -1) ||
                (event.first >= 0 && event.first <= 2 && event.second >= 0 && event.second <= 1),
            "dialog answer %d %d", event.first, event.second);
        break;
    case VIRTUAL_EVENT_OPTIONS:
        FUZZ_CHECK(event.first >= 0 && event.first <= 2 && event.second >= 0 && event.second <= 1,
                   "options %d %d", event.first, event.second);
        break;
    case VIRTUAL_EVENT_SESSION: {
        const std::string& id = event.argument;
        FUZZ_CHECK(!id.empty() && id.size() <= 64 &&
                       id.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                            "0123456789-_") == std::string::npos,
                   "session id \"%s\"", id.c_str());
        break;
    }
    case VIRTUAL_EVENT_PAINT:
    case VIRTUAL_EVENT_CLOSE:
    case VIRTUAL_EVENT_FOCUS_OUT:
        break;
    default:
        FUZZ_CHECK(false, "unknown kind %d", static_cast<int>(event.kind));
    }
}

// An event's text is the line's words joined by single blanks: no blank at
// either end, no doubled blank, no tab, no comment.
void CheckText(const std::string& text)
{
    FUZZ_CHECK(!text.empty(), "empty event text");
    FUZZ_CHECK(text.front() != ' ' && text.back() != ' ', "\"%s\" has an outer blank",
               text.c_str());
    FUZZ_CHECK(text.find("  ") == std::string::npos, "\"%s\" has a doubled blank", text.c_str());
    FUZZ_CHECK(text.find_first_of("\t\r\n#") == std::string::npos,
               "\"%s\" has a tab, line end or comment", text.c_str());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const int lines = LineCount(text);

    VirtualEvent sentinel;
    sentinel.ms = 424242;
    sentinel.text = "sentinel";
    std::vector<VirtualEvent> events{sentinel};
    SimScriptError error;
    if (!SimScript_Parse(text, &events, &error)) {
        FUZZ_CHECK(error.line >= 1 && error.line <= lines, "error on line %d of %d", error.line,
                   lines);
        FUZZ_CHECK(!error.reason.empty(), "an error on line %d with no reason", error.line);
        FUZZ_CHECK(events.size() == 1 && events[0].ms == 424242 && events[0].text == "sentinel",
                   "a rejected script changed the events");
        return 0;
    }

    long long lastMs = 0;
    int lastLine = 0;
    std::string written;
    for (const VirtualEvent& event : events) {
        FUZZ_CHECK(event.ms >= lastMs, "time %lld after %lld", event.ms, lastMs);
        FUZZ_CHECK(event.line > lastLine && event.line <= lines, "line %d after %d of %d",
                   event.line, lastLine, lines);
        CheckArguments(event);
        CheckText(event.text);
        lastMs = event.ms;
        lastLine = event.line;
        written += std::to_string(event.ms) + " " + event.text + "\n";
    }

    // Written out one event a line, the script reads back as the same events.
    std::vector<VirtualEvent> again;
    SimScriptError againError;
    FUZZ_CHECK(SimScript_Parse(written, &again, &againError),
               "its own events rejected on line %d: %s", againError.line,
               againError.reason.c_str());
    FUZZ_CHECK(again.size() == events.size(), "%zu events read back as %zu", events.size(),
               again.size());
    for (size_t i = 0; i < events.size(); ++i) {
        const VirtualEvent& a = events[i];
        const VirtualEvent& b = again[i];
        FUZZ_CHECK(a.ms == b.ms && a.kind == b.kind && a.first == b.first && a.second == b.second &&
                       a.text == b.text && a.argument == b.argument &&
                       b.line == static_cast<int>(i) + 1,
                   "event %zu \"%s\" read back as \"%s\"", i, a.text.c_str(), b.text.c_str());
    }
    return 0;
}
