// Reading the script's lines into events.
#include "sim/script.h"

#include <cstring>

#include "app/recording_format.h"
#include "resources/ids.h"

namespace {

// Inclusive upper bounds for Number. The lower bound is 0 for them all, as a minus sign is no
// digit.
constexpr int MAX_KEY = 255;
constexpr int MAX_COMMAND = 65535;
// Choices count from 0, so the highest is one below the count. The messages in ParseEvent spell
// out the ranges, 0..2 and 0..1, as plain text and have to be changed along with these.
constexpr int MAX_SPEED = SPEED_CHOICES - 1;
constexpr int MAX_SOUND = SOUND_CHOICES - 1;
// Far beyond any run, and small enough that no sum of times overflows.
constexpr long long MAX_TIME_MS = 999999999999999LL;
// As many digits as MAX_TIME_MS has. Leading zeros count too: a zero written with sixteen digits
// is refused.
constexpr size_t MAX_TIME_DIGITS = 15;

struct NamedKey {
    const char* name;
    int code;
};

constexpr NamedKey namedKeys[] = {
    {"left", KEY_CODE_LEFT}, {"right", KEY_CODE_RIGHT}, {"up", KEY_CODE_UP},
    {"down", KEY_CODE_DOWN}, {"space", KEY_CODE_SPACE},
};

// Splits at spaces, tabs and carriage returns, so a line ending in CR LF gives the same words as
// one ending in LF. A blank line gives no words.
std::vector<std::string> Words(const std::string& line)
{
    std::vector<std::string> words;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r'))
            ++i;
        size_t end = i;
        while (end < line.size() && line[end] != ' ' && line[end] != '\t' && line[end] != '\r')
            ++end;
        // Blanks at the end of the line leave nothing between i and end; without this test they
        // would add an empty word.
        if (end > i)
            words.push_back(line.substr(i, end - i));
        i = end;
    }
    return words;
}

// A decimal number of digits only, at most `limit`.
bool Number(const std::string& word, long long limit, long long* value)
{
    // The length is checked before any arithmetic, so the sum below cannot overflow. An empty word
    // would otherwise pass as 0.
    if (word.empty() || word.size() > MAX_TIME_DIGITS)
        return false;
    long long result = 0;
    for (char c : word) {
        if (c < '0' || c > '9')
            return false;
        result = result * 10 + (c - '0');
    }
    if (result > limit)
        return false;
    *value = result;
    return true;
}

// Tries the names first, case-sensitively, then a decimal code up to MAX_KEY. The code is written
// only on success.
bool Key(const std::string& word, int* code)
{
    for (const NamedKey& key : namedKeys) {
        if (word == key.name) {
            *code = key.code;
            return true;
        }
    }
    long long value = 0;
    if (!Number(word, MAX_KEY, &value))
        return false;
    *code = static_cast<int>(value);
    return true;
}

// An event's argument count must equal one of the two counts, not lie between them: "dialog-ok"
// takes 0 or 2, not 1. An event with a single form repeats its count.
struct EventShape {
    const char* name;
    VirtualEventKind kind;
    size_t arguments;
    size_t otherArguments; // another count it may take
};

constexpr EventShape eventShapes[] = {
    {"keydown", VIRTUAL_EVENT_KEYDOWN, 1, 1},
    {"keyup", VIRTUAL_EVENT_KEYUP, 1, 1},
    {"paint", VIRTUAL_EVENT_PAINT, 0, 0},
    {"menu", VIRTUAL_EVENT_MENU, 1, 1},
    {"options", VIRTUAL_EVENT_OPTIONS, 2, 2},
    {"close", VIRTUAL_EVENT_CLOSE, 0, 0},
    {"focus-out", VIRTUAL_EVENT_FOCUS_OUT, 0, 0},
    // A dialog kept up by "open" until one of these answers it, the Options
    // dialog's speed and sound checked first when they are given.
    {"open", VIRTUAL_EVENT_OPEN, 1, 1},
    {"dialog-ok", VIRTUAL_EVENT_DIALOG_OK, 0, 2},
    {"dialog-close", VIRTUAL_EVENT_DIALOG_CLOSE, 0, 2},
    // What a host that talks to a score server notes when it is given one.
    {"session", VIRTUAL_EVENT_SESSION, 1, 1},
};

// One line's event; false with the reason when it is not one.
bool ParseEvent(const std::vector<std::string>& words, VirtualEvent* event, std::string* reason)
{
    long long ms = 0;
    if (!Number(words[0], MAX_TIME_MS, &ms)) {
        *reason = "bad time \"" + words[0] + "\" (a number of ms expected)";
        return false;
    }
    if (words.size() < 2) {
        *reason = "missing event after the time";
        return false;
    }
    const EventShape* shape = nullptr;
    for (const EventShape& candidate : eventShapes) {
        if (words[1] == candidate.name)
            shape = &candidate;
    }
    if (shape == nullptr) {
        *reason = "unknown event \"" + words[1] + "\"";
        return false;
    }
    const size_t given = words.size() - 2;
    if (given != shape->arguments && given != shape->otherArguments) {
        *reason = std::string(given < shape->arguments ? "missing" : "extra") + " argument for \"" +
                  shape->name + "\"";
        return false;
    }
    event->ms = ms;
    event->kind = shape->kind;
    long long value = 0;
    switch (shape->kind) {
    case VIRTUAL_EVENT_KEYDOWN:
    case VIRTUAL_EVENT_KEYUP:
        if (!Key(words[2], &event->first)) {
            *reason = "bad key \"" + words[2] + "\" (left, right, up, down, space or 0..255)";
            return false;
        }
        break;
    case VIRTUAL_EVENT_MENU:
    case VIRTUAL_EVENT_OPEN:
        if (!Number(words[2], MAX_COMMAND, &value)) {
            *reason = "bad menu id \"" + words[2] + "\" (0..65535)";
            return false;
        }
        event->first = static_cast<int>(value);
        break;
    case VIRTUAL_EVENT_DIALOG_OK:
    case VIRTUAL_EVENT_DIALOG_CLOSE:
        event->first = event->second = -1; // as they are
        if (given == 0)
            break;
        [[fallthrough]];
    case VIRTUAL_EVENT_OPTIONS:
        if (!Number(words[2], MAX_SPEED, &value)) {
            *reason = "bad speed \"" + words[2] + "\" (0..2)";
            return false;
        }
        event->first = static_cast<int>(value);
        if (!Number(words[3], MAX_SOUND, &value)) {
            *reason = "bad sound \"" + words[3] + "\" (0..1)";
            return false;
        }
        event->second = static_cast<int>(value);
        break;
    case VIRTUAL_EVENT_SESSION:
        if (!ValidRecordingSession(words[2])) {
            *reason = "bad session id \"" + words[2] + "\" (1.." +
                      std::to_string(RECORDING_MAX_SESSION) + " letters, digits, '-' or '_')";
            return false;
        }
        event->argument = words[2];
        break;
    default:
        break;
    }
    event->text = words[1];
    for (size_t i = 2; i < words.size(); ++i)
        event->text += " " + words[i];
    return true;
}

} // namespace

bool SimScript_Parse(const std::string& text, std::vector<VirtualEvent>* events,
                     SimScriptError* error)
{
    // Collected apart and handed over only at the end, which keeps the caller's events untouched
    // when a later line is bad.
    std::vector<VirtualEvent> parsed;
    long long lastMs = 0;
    int lineNumber = 0;
    size_t start = 0;
    while (start < text.size()) {
        // A last line without a newline runs to the end of the text; start then lands past the end
        // and the loop stops.
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        ++lineNumber;
        // The comment is cut first, so a NUL byte inside it is not reported.
        const size_t comment = line.find('#');
        if (comment != std::string::npos)
            line.erase(comment);
        if (std::memchr(line.data(), '\0', line.size()) != nullptr) {
            *error = SimScriptError{lineNumber, "NUL byte in the line"};
            return false;
        }
        const std::vector<std::string> words = Words(line);
        // Blank and comment-only lines are skipped after being counted, so reported line numbers
        // match the script.
        if (words.empty())
            continue;
        VirtualEvent event;
        std::string reason;
        if (!ParseEvent(words, &event, &reason)) {
            *error = SimScriptError{lineNumber, reason};
            return false;
        }
        // Equal times are allowed and keep their order in the script. No time is below 0, so the
        // first event passes.
        if (event.ms < lastMs) {
            *error = SimScriptError{lineNumber, "time " + std::to_string(event.ms) +
                                                    " is before the line before (" +
                                                    std::to_string(lastMs) + ")"};
            return false;
        }
        lastMs = event.ms;
        event.line = lineNumber;
        parsed.push_back(event);
    }
    *events = parsed;
    return true;
}
