#include "app/recording_file.h"

#include "app/xxh3.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <tuple>

#include "app/safe_file.h"
#include "resources/ui_resources.h"

namespace {

constexpr int HEADER_LINES = 7;

// A decimal number as a host writes it: no sign but '-', no leading zero.
bool Number(const std::string& word, long long low, long long high, long long* value)
{
    if (word.empty() || word.size() > 18)
        return false;
    const size_t at = word[0] == '-' ? 1 : 0;
    if (at == word.size() || (word[at] == '0' && word.size() > at + 1) || word == "-0")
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

// The words of a line a host wrote: one space between them, none around.
bool Words(const std::string& line, std::vector<std::string>* words)
{
    words->clear();
    size_t at = 0;
    while (at <= line.size()) {
        const size_t space = line.find(' ', at);
        const size_t end = space == std::string::npos ? line.size() : space;
        if (end == at)
            return false;
        words->push_back(line.substr(at, end - at));
        if (space == std::string::npos)
            break;
        at = space + 1;
    }
    return true;
}

bool IsMenuCommand(long long id)
{
    for (int i = 0; i < mainMenuCount; ++i)
        if (mainMenu[i].kind == MENU_ITEM && mainMenu[i].command == id)
            return true;
    return false;
}

bool IsDialogItem(const DialogTemplate& dialog, long long item)
{
    for (int i = 0; i < dialog.itemCount; ++i)
        if (dialog.items[i].id != ITEM_NO_ID && dialog.items[i].id == item)
            return true;
    return false;
}

bool IsHost(const std::string& name)
{
    for (const char* host : RECORDING_HOSTS)
        if (name == host)
            return true;
    return false;
}

std::string TooLarge()
{
    // Appended: GCC 12 takes a literal put before a temporary string for an
    // overlapping copy (-Wrestrict).
    std::string text = "larger than ";
    text += std::to_string(RECORDING_MAX_BYTES >> 20);
    text += " MiB, the most a recording may be";
    return text;
}

// An entry's place for the order check: a checkpoint comes before every
// input of its own pass, which took the lock after the pass had.
using Order = std::tuple<long long, int, long long>;

class Reader {
public:
    Reader(RecordingFile* file, RecordingError* error) : file_(file), error_(error)
    {
        *file_ = RecordingFile();
        XXH3_64bits_reset(&hash_);
    }

    // The next bytes of the file; false once something is wrong.
    bool Feed(const char* data, size_t size)
    {
        if (failed_)
            return false;
        XXH3_64bits_update(&hash_, data, size);
        file_->bytes += static_cast<long long>(size);
        if (file_->bytes > RECORDING_MAX_BYTES)
            return Fail(0, TooLarge());
        for (size_t i = 0; i < size; ++i) {
            if (data[i] != '\n') {
                if (partial_.size() == RECORDING_MAX_LINE)
                    return Fail(line_ + 1, "a line longer than " +
                                               std::to_string(RECORDING_MAX_LINE) + " characters");
                partial_ += data[i];
                continue;
            }
            ++line_;
            if (!partial_.empty() && partial_.back() == '\r')
                partial_.pop_back(); // a copy that went through a Windows tool
            const bool good = Line(partial_);
            partial_.clear();
            if (!good)
                return false;
        }
        return true;
    }

    bool Finish()
    {
        if (failed_)
            return false;
        if (!partial_.empty())
            return Fail(line_ + 1, "the last line has no line end: the recording is cut short");
        if (line_ < HEADER_LINES)
            return Fail(line_ + 1, "the header is cut short");
        if (!ended_)
            return Fail(line_ + 1, "no end line: the recording is cut short");
        file_->hash = XXH3_64bits_digest(&hash_);
        return true;
    }

private:
    bool Line(const std::string& text)
    {
        std::vector<std::string> words;
        if (!Words(text, &words))
            return Fail(line_, text.empty() ? "an empty line"
                                            : "words not one space apart, as no host writes them");
        return line_ <= HEADER_LINES ? Header(words) : Entry(words);
    }

    bool Header(const std::vector<std::string>& words)
    {
        long long value = 0;
        switch (line_) {
        case 1: {
            if (words.size() != 2 || words[0] != RECORDING_MAGIC)
                return Fail(line_, "not a recording (\"" + std::string(RECORDING_MAGIC) +
                                       " VERSION\" expected)");
            if (!Number(words[1], RECORDING_OLDEST_VERSION, RECORDING_VERSION, &value))
                return Fail(line_, "version " + words[1] + " is not one this program reads (" +
                                       std::to_string(RECORDING_OLDEST_VERSION) + " to " +
                                       std::to_string(RECORDING_VERSION) + ")");
            file_->version = static_cast<int>(value);
            return true;
        }
        case 2:
            if (words != std::vector<std::string>{"program", "Vorlax", "2.0"})
                return Fail(line_, "\"program " + std::string(RECORDING_PROGRAM) + "\" expected");
            return true;
        case 3:
            if (words.size() != 2 || words[0] != "host" || !IsHost(words[1]))
                return Fail(line_, "\"host win32|qt|virtual|web\" expected");
            file_->host = words[1];
            return true;
        case 4:
            if (words.size() != 2 || words[0] != "speed" || !Number(words[1], 0, 2, &value))
                return Fail(line_, "\"speed 0..2\" expected");
            file_->speed = static_cast<int16_t>(value);
            return true;
        case 5:
            if (words.size() != 2 || words[0] != "sound" || !Number(words[1], 0, 1, &value))
                return Fail(line_, "\"sound 0..1\" expected");
            file_->soundOn = static_cast<int16_t>(value);
            return true;
        case 6:
            if (words.size() != 1 + 2 * BEST_COUNT || words[0] != "best")
                return Fail(line_, "\"best\" and three scores with their levels expected");
            for (int i = 0; i < BEST_COUNT; ++i) {
                long long score = 0, level = 0;
                // What the game can make: the score stops at 32767.
                if (!Number(words[1 + 2 * i], 0, 32767, &score) ||
                    !Number(words[2 + 2 * i], 0, 32767, &level))
                    return Fail(line_, "a best score or level outside 0..32767");
                file_->bestScore[i] = static_cast<int16_t>(score);
                file_->bestLevel[i] = static_cast<int16_t>(level);
            }
            return true;
        default:
            if (words !=
                std::vector<std::string>{"checks", "every", std::to_string(RECORDING_CHECK_EVERY)})
                return Fail(line_, "\"checks every " + std::to_string(RECORDING_CHECK_EVERY) +
                                       "\" expected");
            return true;
        }
    }

    bool Entry(const std::vector<std::string>& words)
    {
        if (ended_)
            return Fail(line_, "an entry after the end");
        RecordedStamp at;
        if (words.size() < 2 || !Number(words[0], 0, 1LL << 50, &at.passes))
            return Fail(line_, "\"TICKS ...\" expected");
        if (words[1] == "check")
            return Check(at, words, 2, false);
        size_t kind = 1;
        if (file_->version >= 2) {
            if (!Stamp(words[1], &at))
                return Fail(line_, "\"TICKS SLEEPS+MS EVENT ...\" expected");
            kind = 2;
            if (words.size() < 3)
                return Fail(line_, "an event expected after the stamp");
        }
        if (!InOrder(Order{at.passes, at.sleeps, at.ms}))
            return false;
        if (words[kind] == "end")
            return Check(at, words, kind + 1, true);
        return Input(at, words, kind);
    }

    // "SLEEPS+MS"; no ms into a sleep before the first has begun.
    bool Stamp(const std::string& word, RecordedStamp* at)
    {
        const size_t plus = word.find('+');
        long long sleeps = 0, ms = 0;
        if (plus == std::string::npos || !Number(word.substr(0, plus), 0, 2147483647, &sleeps) ||
            !Number(word.substr(plus + 1), 0, 1LL << 40, &ms) || (sleeps == 0 && ms != 0))
            return false;
        at->sleeps = static_cast<int>(sleeps);
        at->ms = ms;
        return true;
    }

    bool InOrder(const Order& order)
    {
        if (order < last_)
            return Fail(
                line_,
                "tick " + std::to_string(std::get<0>(order)) + " comes after tick " +
                    std::to_string(std::get<0>(last_)) +
                    (std::get<0>(order) == std::get<0>(last_) ? " and the place in it above" : ""));
        last_ = order;
        return true;
    }

    bool Input(const RecordedStamp& at, const std::vector<std::string>& words, size_t kind)
    {
        RecordedInput input;
        input.at = at;
        input.kind = words[kind];
        input.line = line_;
        const std::vector<std::string> args(words.begin() + static_cast<long>(kind) + 1,
                                            words.end());
        if (input.kind == "session" && file_->version >= 2) {
            if (args.size() != 1 || !ValidRecordingSession(args[0]))
                return Fail(line_, "\"session ID\" expected, the id 1.." +
                                       std::to_string(RECORDING_MAX_SESSION) +
                                       " letters, digits, '-' or '_'");
            input.session = args[0];
            file_->inputs.push_back(input);
            return true;
        }
        long long value = 0;
        auto numberAt = [&](size_t i, long long low, long long high) {
            if (i >= args.size() || !Number(args[i], low, high, &value))
                return false;
            input.numbers.push_back(static_cast<int>(value));
            return true;
        };
        size_t used = 0; // the arguments the kind takes
        if (input.kind == "keydown" || input.kind == "keyup") {
            if (!numberAt(0, 0, 255))
                return Fail(line_, input.kind + " takes a key code 0..255");
            used = 1;
        } else if (input.kind == "focus-out") {
            if (!numberAt(0, 0, 1))
                return Fail(line_, "focus-out takes 0 or 1");
            used = 1;
        } else if (input.kind == "menu") {
            if (!numberAt(0, 0, 65535) || !IsMenuCommand(value))
                return Fail(line_, "menu takes a command of the menu");
            used = 1;
        } else if (input.kind == "dialog-open" || input.kind == "dialog-click" ||
                   input.kind == "dialog-close") {
            const DialogTemplate* dialog =
                numberAt(0, 0, 65535) ? FindDialogTemplate(static_cast<int>(value)) : nullptr;
            if (dialog == nullptr)
                return Fail(line_, input.kind + " takes the number of one of the dialogs");
            used = 1;
            if (input.kind == "dialog-click") {
                if (!numberAt(1, 0, 65535) || !IsDialogItem(*dialog, value))
                    return Fail(line_, "dialog-click takes an item of dialog " +
                                           std::to_string(dialog->id));
                used = 2;
            }
            // The Options dialog's answers carry its choices as its handler
            // took them (a group with none checked: its count).
            if (input.kind != "dialog-open" && dialog->id == DLG_OPTIONS) {
                if (args.size() != used + 3 || args[used] != "options" ||
                    !numberAt(used + 1, 0, SPEED_CHOICES) || !numberAt(used + 2, 0, SOUND_CHOICES))
                    return Fail(line_, "\"options SPEED SOUND\" expected at the end");
                used += 3;
            }
        } else if (input.kind != "paint" && input.kind != "close") {
            return Fail(line_, "unknown event \"" + input.kind + "\"");
        }
        if (args.size() != used)
            return Fail(line_, input.kind + " takes " + std::to_string(used) + " argument(s)");
        file_->inputs.push_back(input);
        return true;
    }

    bool Check(const RecordedStamp& at, const std::vector<std::string>& words, size_t hashAt,
               bool end)
    {
        RecordedCheck check;
        check.at = at;
        check.end = end;
        check.line = line_;
        if (words.size() != hashAt + 1 + RECORDING_PART_COUNT ||
            !Hex(words[hashAt], 16, &check.check.whole))
            return Fail(line_, "a checkpoint's hash and its " +
                                   std::to_string(RECORDING_PART_COUNT) + " parts expected");
        for (int part = 0; part < RECORDING_PART_COUNT; ++part) {
            const std::string prefix = std::string(RECORDING_PARTS[part]) + "=";
            const std::string& word = words[hashAt + 1 + static_cast<size_t>(part)];
            uint64_t value = 0;
            if (word.compare(0, prefix.size(), prefix) != 0 ||
                !Hex(word.substr(prefix.size()), 8, &value))
                return Fail(line_, "\"" + prefix + "HASH\" expected, not \"" + word + "\"");
            check.check.parts[part] = static_cast<uint32_t>(value);
        }
        const long long due = lastCheck_ + RECORDING_CHECK_EVERY;
        if (end) {
            // Every checkpoint up to the end is there.
            if (at.passes >= due)
                return Fail(line_, "the end at tick " + std::to_string(at.passes) +
                                       " with no checkpoint at tick " + std::to_string(due));
        } else {
            if (at.passes != due)
                return Fail(line_, "a checkpoint at tick " + words[0] + " where tick " +
                                       std::to_string(due) + " was due");
            if (!InOrder(Order{at.passes, -1, 0}))
                return false;
            lastCheck_ = at.passes;
        }
        ended_ = end;
        file_->checks.push_back(check);
        return true;
    }

    bool Fail(int line, const std::string& reason)
    {
        failed_ = true;
        *error_ = RecordingError{line, reason};
        return false;
    }

    RecordingFile* file_;
    RecordingError* error_;
    XXH3_state_t hash_;
    std::string partial_;
    int line_ = 0;
    Order last_{0, 0, 0};
    long long lastCheck_ = 0;
    bool ended_ = false;
    bool failed_ = false;
};

std::string SystemReason(int number)
{
    return std::generic_category().message(number);
}

} // namespace

bool ParseRecording(const std::string& text, RecordingFile* file, RecordingError* error)
{
    Reader reader(file, error);
    return reader.Feed(text.data(), text.size()) && reader.Finish();
}

bool ReadRecording(const std::string& path, RecordingFile* file, RecordingError* error)
{
    Reader reader(file, error);
    // Never more than the limit, and never an open that blocks (a FIFO) or a
    // directory read as nothing.
    std::string reason;
    std::FILE* in = OpenInputFile(path.c_str(), &reason);
    if (in == nullptr) {
        *error = RecordingError{0, reason};
        return false;
    }
    std::error_code code;
    const uintmax_t size = std::filesystem::file_size(path, code);
    if (!code && size > static_cast<uintmax_t>(RECORDING_MAX_BYTES)) {
        std::fclose(in);
        *error = RecordingError{0, TooLarge()};
        return false;
    }
    char chunk[1 << 16];
    bool good = true;
    for (size_t got; good && (got = std::fread(chunk, 1, sizeof chunk, in)) > 0;)
        good = reader.Feed(chunk, got);
    if (good && std::ferror(in)) {
        *error = RecordingError{0, "cannot read the recording: " + SystemReason(errno)};
        good = false;
    }
    std::fclose(in);
    return good && reader.Finish();
}

std::string DescribeRecordingError(const std::string& path, const RecordingError& error)
{
    if (error.line == 0)
        return path + ": " + error.reason;
    return path + ":" + std::to_string(error.line) + ": " + error.reason;
}
