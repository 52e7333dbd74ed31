/*
 * Turns a recording's text into a RecordingFile and names the parts in which two checkpoints
 * differ. ParseRecording cuts the text into lines and words and gives the first seven lines to
 * Reader::Header and later ones to Reader::Entry, which passes check and end lines on to Check.
 * The first refused line stops the reading, its number and reason left in the RecordingError;
 * Finish then catches text that stops too early. Reader carries the last tick, the last checkpoint
 * and the end mark from line to line, so lines must arrive in file order.
 */
#include "app/recording_file.h"

#include <cstdlib>
#include <sstream>

namespace {

// What each input kind carries after its name.
struct InputShape {
    const char* kind;
    int numbers;         // at least
    bool optionsAllowed; // may end with "options S N"
};
const InputShape inputShapes[] = {
    {"keydown", 1, false},     {"keyup", 1, false},       {"paint", 0, false},
    {"menu", 1, false},        {"close", 0, false},       {"dialog-open", 1, false},
    {"dialog-click", 2, true}, {"dialog-close", 1, true}, {"focus-out", 1, false},
};

// Takes plain decimal digits with an optional minus; a plus sign or trailing letters are refused.
// A word in the right form but out of range still overwrites *value.
bool Number(const std::string& word, long long low, long long high, long long* value)
{
    // At most 18 characters, so strtoll cannot overflow a 64-bit result.
    if (word.empty() || word.size() > 18)
        return false;
    size_t at = word[0] == '-' ? 1 : 0;
    if (at == word.size())
        return false;
    for (size_t i = at; i < word.size(); ++i)
        if (word[i] < '0' || word[i] > '9')
            return false;
    *value = std::strtoll(word.c_str(), nullptr, 10);
    return *value >= low && *value <= high;
}

// The length must match exactly and letters must be lower case, so each value has just one
// accepted spelling.
bool Hex(const std::string& word, size_t digits, uint64_t* value)
{
    if (word.size() != digits)
        return false;
    for (char c : word)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    *value = std::strtoull(word.c_str(), nullptr, 16);
    return true;
}

// Any run of white space separates words, so doubled blanks don't matter and a blank line gives an
// empty list.
std::vector<std::string> Words(const std::string& line)
{
    std::vector<std::string> words;
    std::istringstream in(line);
    for (std::string word; in >> word;)
        words.push_back(word);
    return words;
}

class Reader {
public:
    Reader(RecordingFile* file, RecordingError* error) : file_(file), error_(error) {}

    // Chosen by line number, so the header's order is fixed. Accepted values go straight into the
    // file, which therefore stays partly filled when a later line fails.
    bool Header(int line, const std::vector<std::string>& words)
    {
        long long value = 0;
        switch (line) {
        case 1:
            if (words.size() != 2 || words[0] != RECORDING_MAGIC)
                return Fail(line, "not a recording (\"" + std::string(RECORDING_MAGIC) +
                                      " VERSION\" expected)");
            if (words[1] != std::to_string(RECORDING_VERSION))
                return Fail(line,
                            "version " + words[1] + " is not " + std::to_string(RECORDING_VERSION));
            return true;
        // Only the presence of a program name is checked; nothing of it is kept.
        case 2:
            return words.size() >= 2 && words[0] == "program" ? true
                                                              : Fail(line, "no program line");
        case 3:
            if (words.size() != 2 || words[0] != "host")
                return Fail(line, "no host line");
            file_->host = words[1];
            return true;
        case 4:
            if (words.size() != 2 || words[0] != "speed" || !Number(words[1], 0, 2, &value))
                return Fail(line, "\"speed 0..2\" expected");
            file_->speed = static_cast<int16_t>(value);
            return true;
        case 5:
            if (words.size() != 2 || words[0] != "sound" || !Number(words[1], 0, 1, &value))
                return Fail(line, "\"sound 0..1\" expected");
            file_->soundOn = static_cast<int16_t>(value);
            return true;
        case 6:
            if (words.size() != 1 + 2 * BEST_COUNT || words[0] != "best")
                return Fail(line, "\"best\" and three scores with their levels expected");
            // Scores and levels alternate after the word "best": for i = 1 the score is words[3]
            // and its level words[4].
            for (int i = 0; i < BEST_COUNT; ++i) {
                long long score = 0, level = 0;
                if (!Number(words[1 + 2 * i], -32768, 32767, &score) ||
                    !Number(words[2 + 2 * i], -32768, 32767, &level))
                    return Fail(line, "a best score or level out of range");
                file_->bestScore[i] = static_cast<int16_t>(score);
                file_->bestLevel[i] = static_cast<int16_t>(level);
            }
            return true;
        default:
            if (words !=
                std::vector<std::string>{"checks", "every", std::to_string(RECORDING_CHECK_EVERY)})
                return Fail(line, "\"checks every " + std::to_string(RECORDING_CHECK_EVERY) +
                                      "\" expected");
            return true;
        }
    }

    bool Entry(int line, const std::vector<std::string>& words)
    {
        if (ended_)
            return Fail(line, "an entry after the end");
        long long passes = 0;
        if (words.size() < 2 || !Number(words[0], 0, 1LL << 50, &passes))
            return Fail(line, "\"TICKS EVENT ...\" expected");
        // Equal ticks are fine, as several inputs can follow the same pass; going back is not,
        // because the replay runs the inputs in list order by tick.
        if (passes < lastPasses_)
            return Fail(line,
                        "tick " + words[0] + " comes after tick " + std::to_string(lastPasses_));
        lastPasses_ = passes;
        if (words[1] == "check" || words[1] == "end")
            return Check(line, passes, words);
        for (const InputShape& shape : inputShapes) {
            if (words[1] != shape.kind)
                continue;
            RecordedInput input{passes, shape.kind, {}, line};
            size_t at = 2;
            // Stops at the word "options" or at the end of the line, so afterwards `at` tells
            // which of the two it was.
            for (; at < words.size() && words[at] != "options"; ++at) {
                long long value = 0;
                if (!Number(words[at], -2147483648LL, 2147483647LL, &value))
                    return Fail(line, "\"" + words[at] + "\" is not a number");
                input.numbers.push_back(static_cast<int>(value));
            }
            // Counted before the option values are added, so a dialog-click has two numbers here
            // even when options follow.
            if (static_cast<int>(input.numbers.size()) != shape.numbers)
                return Fail(line, shape.kind + std::string(" takes ") +
                                      std::to_string(shape.numbers) + " number(s)");
            // For "90 dialog-click 5 1 options 2 0", `at` is 4 and there are 7 words; the numbers
            // become 5, 1, 2, 0. The replay tells by this longer count that an answer was
            // recorded.
            if (at < words.size()) {
                long long speed = 0, sound = 0;
                if (!shape.optionsAllowed || words.size() != at + 3 ||
                    !Number(words[at + 1], 0, 3, &speed) || !Number(words[at + 2], 0, 2, &sound))
                    return Fail(line, "\"options SPEED SOUND\" expected at the end");
                input.numbers.push_back(static_cast<int>(speed));
                input.numbers.push_back(static_cast<int>(sound));
            }
            file_->inputs.push_back(input);
            return true;
        }
        return Fail(line, "unknown event \"" + words[1] + "\"");
    }

    // The line reported is the one after the last, where the missing text would have begun.
    // Success means checks is not empty and its last entry is the end, which LoadReplay relies on.
    bool Finish(int lines)
    {
        if (lines < 7)
            return Fail(lines + 1, "the header is cut short");
        if (!ended_)
            return Fail(lines + 1, "no end line: the recording is cut short");
        return true;
    }

private:
    // Expects the tick, the kind, a 16-digit hash of the whole, then one NAME=HASH word of 8
    // digits per part in the order of RECORDING_PARTS.
    bool Check(int line, long long passes, const std::vector<std::string>& words)
    {
        RecordedCheck check{passes, {}, words[1] == "end", line};
        if (words.size() != 3 + RECORDING_PART_COUNT || !Hex(words[2], 16, &check.check.whole))
            return Fail(line, "a checkpoint's hash and its " +
                                  std::to_string(RECORDING_PART_COUNT) + " parts expected");
        for (int part = 0; part < RECORDING_PART_COUNT; ++part) {
            const std::string prefix = std::string(RECORDING_PARTS[part]) + "=";
            const std::string& word = words[3 + part];
            uint64_t value = 0;
            // The prefix is compared first: a word shorter than it fails there, so substr never
            // starts beyond the word's end.
            if (word.compare(0, prefix.size(), prefix) != 0 ||
                !Hex(word.substr(prefix.size()), 8, &value))
                return Fail(line, "\"" + prefix + "HASH\" expected, not \"" + word + "\"");
            check.check.parts[part] = static_cast<uint32_t>(value);
        }
        // Ordinary checkpoints must come at one interval, two intervals and so on without a gap,
        // counted from tick 0; the end may fall on any tick not before the last entry.
        if (!check.end &&
            (passes % RECORDING_CHECK_EVERY != 0 || passes != lastCheck_ + RECORDING_CHECK_EVERY))
            return Fail(line, "a checkpoint at tick " + words[0] + " where tick " +
                                  std::to_string(lastCheck_ + RECORDING_CHECK_EVERY) + " was due");
        if (!check.end)
            lastCheck_ = passes;
        ended_ = check.end;
        file_->checks.push_back(check);
        return true;
    }

    bool Fail(int line, const std::string& reason)
    {
        *error_ = RecordingError{line, reason};
        return false;
    }

    RecordingFile* file_;
    RecordingError* error_;
    long long lastPasses_ = 0;
    long long lastCheck_ = 0;
    bool ended_ = false;
};

} // namespace

// On failure the file may hold the lines read so far; on success the error is left untouched.
bool ParseRecording(const std::string& text, RecordingFile* file, RecordingError* error)
{
    *file = RecordingFile();
    Reader reader(file, error);
    std::istringstream in(text);
    int line = 0;
    for (std::string content; std::getline(in, content);) {
        ++line;
        if (!content.empty() && content.back() == '\r')
            content.pop_back();
        const std::vector<std::string> words = Words(content);
        if (line <= 7 ? !reader.Header(line, words) : !reader.Entry(line, words))
            return false;
    }
    return reader.Finish(line);
}

std::string DifferingParts(const RecordingCheck& expected, const RecordingCheck& actual)
{
    std::string parts;
    for (int part = 0; part < RECORDING_PART_COUNT; ++part) {
        if (expected.parts[part] == actual.parts[part])
            continue;
        if (!parts.empty())
            parts += ", ";
        parts += RECORDING_PARTS[part];
    }
    // The part hashes can all agree while the whole hashes do not, and the caller still needs
    // something to show.
    return parts.empty() ? "the whole record" : parts;
}
