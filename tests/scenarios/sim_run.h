// Runs the vorlax-sim program as a child process on a script written to a
// temporary directory, and reads back its trace, output and settings file.
#pragma once

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace sim_run {

inline std::string SimBinary()
{
    return VORLAX_SIM_PROGRAM;
}

inline std::string ReadFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

inline bool FileExists(const std::string& path)
{
    return access(path.c_str(), F_OK) == 0;
}

// The text's lines, without their line ends.
inline std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

inline void WriteFile(const std::string& path, const std::string& text)
{
    std::ofstream file(path, std::ios::binary);
    file << text;
}

// One trace object, read field by field. The record's field names are
// unique, and only `bombs` holds nested names, so a search finds the field.
class TraceLine {
public:
    explicit TraceLine(std::string text) : text_(std::move(text)) {}

    bool Has(const std::string& name) const { return Find(name) != std::string::npos; }
    bool IsTick() const { return Has("tick"); }
    bool IsEvent() const { return Has("event"); }

    long long Int(const std::string& name) const
    {
        const size_t at = Find(name);
        if (at == std::string::npos) {
            ADD_FAILURE() << "no field " << name << " in " << text_;
            return 0;
        }
        return std::strtoll(text_.c_str() + at, nullptr, 10);
    }

    std::string String(const std::string& name) const
    {
        const size_t at = Find(name);
        if (at == std::string::npos || text_[at] != '"')
            return "";
        return text_.substr(at + 1, text_.find('"', at + 1) - at - 1);
    }

    // The numbers of an array field, nested arrays and objects flattened.
    std::vector<long long> Ints(const std::string& name) const
    {
        std::vector<long long> values;
        size_t at = Find(name);
        if (at == std::string::npos)
            return values;
        int depth = 0;
        for (; at < text_.size(); ++at) {
            const char c = text_[at];
            if (c == '[' || c == '{') {
                ++depth;
            } else if (c == ']' || c == '}') {
                if (--depth == 0)
                    break;
            } else if (c == '-' || (c >= '0' && c <= '9')) {
                char* end = nullptr;
                values.push_back(std::strtoll(text_.c_str() + at, &end, 10));
                at = static_cast<size_t>(end - text_.c_str()) - 1;
            }
        }
        return values;
    }

    long long Ms() const { return Int("ms"); }
    long long BombY(int i) const { return Ints("bombs")[3 * i + 1]; }
    long long BombCountdown(int i) const { return Ints("bombs")[3 * i + 2]; }
    const std::string& Text() const { return text_; }

private:
    size_t Find(const std::string& name) const
    {
        const std::string key = "\"" + name + "\":";
        const size_t at = text_.find(key);
        return at == std::string::npos ? at : at + key.size();
    }

    std::string text_;
};

// A recording's entry line: "TICKS check ...", or "TICKS SLEEPS+MS EVENT ..."
// with the place in the tick's sleeps; `what` is the rest from the event on.
struct RecordingEntry {
    long long passes = -1;
    std::string place; // "SLEEPS+MS", empty for a checkpoint
    std::string what;

    explicit RecordingEntry(const std::string& line)
    {
        const size_t first = line.find(' ');
        if (first == std::string::npos)
            return;
        passes = std::strtoll(line.c_str(), nullptr, 10);
        what = line.substr(first + 1);
        if (what.rfind("check ", 0) == 0)
            return;
        const size_t second = what.find(' ');
        place = what.substr(0, second);
        what = second == std::string::npos ? "" : what.substr(second + 1);
    }
    std::string Line() const
    {
        return std::to_string(passes) + (place.empty() ? "" : " " + place) + " " + what;
    }
};

struct SimResult {
    int status = -1;
    std::string out;
    std::string err;
    bool traceWritten = false;
    std::vector<TraceLine> lines;
    std::string settings; // the settings file after the run

    // True when the settings file holds this whole line.
    bool SettingsLine(const std::string& line) const
    {
        return ("\n" + settings + "\n").find("\n" + line + "\n") != std::string::npos;
    }

    std::vector<TraceLine> Ticks() const
    {
        std::vector<TraceLine> ticks;
        for (const TraceLine& line : lines)
            if (line.IsTick())
                ticks.push_back(line);
        return ticks;
    }
    std::vector<TraceLine> Events() const
    {
        std::vector<TraceLine> events;
        for (const TraceLine& line : lines)
            if (line.IsEvent())
                events.push_back(line);
        return events;
    }
};

struct SimRequest {
    std::string script; // written to a file and given with --script
    bool withScript = true;
    std::string settings; // written to a file and given with --settings
    bool withSettings = false;
    bool trace = true;
    std::vector<std::string> arguments; // further arguments, as they are
};

// A fresh directory per run, removed with its files at the end of the test.
class SimRunner {
public:
    SimRunner()
    {
        char pattern[] = "/tmp/vorlax-sim-test-XXXXXX";
        const char* made = mkdtemp(pattern);
        dir_ = made != nullptr ? made : "/tmp";
    }
    ~SimRunner() { std::system(("rm -rf '" + dir_ + "'").c_str()); }

    std::string Path(const std::string& name) const { return dir_ + "/" + name; }

    SimResult Run(const SimRequest& request)
    {
        const std::string run = std::to_string(++runs_);
        const std::string script = Path("script" + run + ".txt");
        const std::string trace = Path("trace" + run + ".jsonl");
        const std::string out = Path("out" + run + ".txt");
        const std::string err = Path("err" + run + ".txt");
        std::string command = "'" + SimBinary() + "'";
        if (request.withScript) {
            WriteFile(script, request.script);
            command += " --script '" + script + "'";
        }
        if (request.withSettings) {
            if (!settingsWritten_) {
                WriteFile(Path("settings.txt"), request.settings);
                settingsWritten_ = true;
            }
            command += " --settings '" + Path("settings.txt") + "'";
        }
        if (request.trace)
            command += " --trace '" + trace + "'";
        for (const std::string& argument : request.arguments)
            command += " " + argument;
        command += " >'" + out + "' 2>'" + err + "' </dev/null";

        SimResult result;
        const int raw = std::system(command.c_str());
        result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        result.out = ReadFile(out);
        result.err = ReadFile(err);
        result.traceWritten = FileExists(trace);
        std::istringstream lines(ReadFile(trace));
        for (std::string line; std::getline(lines, line);)
            result.lines.emplace_back(line);
        if (request.withSettings)
            result.settings = ReadFile(Path("settings.txt"));
        return result;
    }

    // The next run with settings starts from this text instead of the file
    // the last run left.
    void ResetSettings() { settingsWritten_ = false; }

private:
    std::string dir_;
    int runs_ = 0;
    bool settingsWritten_ = false;
};

} // namespace sim_run
