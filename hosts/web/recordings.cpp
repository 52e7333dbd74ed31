// Recordings in the page: the shell's --record and --replay on files in
// emscripten's in-memory file system. page/recordings.js says what the start asks for
// (?record, or a recording kept in sessionStorage for a replay; ?help the
// shell's usage), hands in the recording to replay, and offers the one made
// as a download at the end. While the game goes on, the recording so far can
// be saved too: the shell flushes its file at every checkpoint, so the file
// holds every entry up to the last one, which the copy ends on with an end
// line of the same hashes (the game's record after that pass), placed right
// after that pass, as a quit then would have ended it. A replay's file keeps
// the name the player chose (in a folder of its own, the working one), so
// the shell's errors name it.
#include <emscripten.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "hosts/web/page.h"

namespace {

constexpr const char* RECORDING_PATH = "/vorlax-recording.txt";
constexpr const char* REPLAY_FOLDER = "/replays";
constexpr const char* REPLAY_FALLBACK_NAME = "recording.txt";
constexpr int MOST_NAME_BYTES = 256;
enum StartMode { START_PLAY = 0, START_RECORD = 1, START_REPLAY = 2, START_HELP = 3 };

StartMode mode = START_PLAY;

std::vector<unsigned char> ReadRecording()
{
    std::vector<unsigned char> bytes;
    FILE* file = std::fopen(RECORDING_PATH, "rb");
    if (file == nullptr)
        return bytes;
    unsigned char chunk[4096];
    for (size_t got; (got = std::fread(chunk, 1, sizeof chunk, file)) > 0;)
        bytes.insert(bytes.end(), chunk, chunk + got);
    std::fclose(file);
    return bytes;
}

// "TICKS check HASH PARTS...": the ticks, then the word.
bool IsCheckpoint(const std::string& line)
{
    const size_t space = line.find(' ');
    return space != std::string::npos && space > 0 &&
           line.find_first_not_of("0123456789") == space && line.compare(space, 7, " check ") == 0;
}

// The recording up to its last checkpoint, ended there; empty before the first.
std::vector<unsigned char> EndedAtLastCheckpoint(const std::vector<unsigned char>& bytes)
{
    size_t end = 0;
    std::string last;
    for (size_t at = 0; at < bytes.size();) {
        const auto newline = std::find(bytes.begin() + static_cast<long>(at), bytes.end(), '\n');
        if (newline == bytes.end())
            break; // a line the buffer flushed in part
        const size_t next = static_cast<size_t>(newline - bytes.begin()) + 1;
        std::string line(bytes.begin() + static_cast<long>(at), newline);
        if (IsCheckpoint(line)) {
            end = next;
            last = std::move(line);
        }
        at = next;
    }
    if (end == 0)
        return {};
    std::vector<unsigned char> out(bytes.begin(), bytes.begin() + static_cast<long>(end));
    // "TICKS check" becomes "TICKS 0+0 end": before any sleep after the pass.
    last.replace(last.find(" check "), 7, " 0+0 end ");
    out.insert(out.end(), last.begin(), last.end());
    out.push_back('\n');
    return out;
}

// The chosen file's own name, as a name in the replay folder: no folder
// part, no control characters; none left, a name of the page's.
std::string ReplayName(const char* chosen)
{
    std::string name(chosen);
    const size_t slash = name.find_last_of("/\\");
    if (slash != std::string::npos)
        name.erase(0, slash + 1);
    std::erase_if(name, [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; });
    if (name.empty() || name == "." || name == "..")
        name = REPLAY_FALLBACK_NAME;
    return name;
}

bool WriteReplayFile(const std::string& name, const std::vector<unsigned char>& bytes)
{
    mkdir(REPLAY_FOLDER, 0700);
    if (chdir(REPLAY_FOLDER) != 0)
        return false;
    FILE* file = std::fopen(name.c_str(), "wb");
    if (file == nullptr)
        return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && written;
}

} // namespace

EM_JS(int, WebPage_StartMode, (), { return Module.vorlaxRecordings.startMode(); });
EM_JS(int, WebPage_ReplayLength, (), { return Module.vorlaxRecordings.replayLength(); });
EM_JS(void, WebPage_ReplayCopy, (unsigned char* to), { Module.vorlaxRecordings.replayCopy(to); });
EM_JS(void, WebPage_ReplayName, (char* to, int size),
      { stringToUTF8(Module.vorlaxRecordings.replayName(), to, size); });
EM_JS(void, WebPage_OfferRecording, (const unsigned char* bytes, int size),
      { Module.vorlaxRecordings.offer(HEAPU8.slice(bytes, bytes + size)); });
EM_JS(void, WebPage_SaveRecording, (const unsigned char* bytes, int size),
      { Module.vorlaxRecordings.save(HEAPU8.slice(bytes, bytes + size)); });

void WebRecordings_Arguments(std::vector<const char*>* arguments)
{
    mode = static_cast<StartMode>(WebPage_StartMode());
    if (mode == START_HELP) {
        arguments->push_back("--help");
    } else if (mode == START_RECORD) {
        arguments->push_back("--record");
        arguments->push_back(RECORDING_PATH);
    } else if (mode == START_REPLAY) {
        const int length = WebPage_ReplayLength();
        std::vector<unsigned char> bytes(static_cast<size_t>(length > 0 ? length : 0));
        if (!bytes.empty())
            WebPage_ReplayCopy(bytes.data());
        char chosen[MOST_NAME_BYTES] = "";
        WebPage_ReplayName(chosen, sizeof chosen);
        static std::string argument;
        const std::string name = ReplayName(chosen);
        // A file that cannot be written is replayed all the same: the shell
        // then says it cannot read it. The name is given whole, whatever it
        // starts with.
        WriteReplayFile(name, bytes);
        argument = "--replay=" + name;
        arguments->push_back(argument.c_str());
    }
}

void WebRecordings_ProgramEnded()
{
    if (mode != START_RECORD)
        return;
    const std::vector<unsigned char> bytes = ReadRecording();
    WebPage_OfferRecording(bytes.data(), static_cast<int>(bytes.size()));
}

int WebRecordings_SaveSoFar()
{
    if (mode != START_RECORD)
        return 0;
    const std::vector<unsigned char> bytes = EndedAtLastCheckpoint(ReadRecording());
    if (bytes.empty())
        return 0;
    WebPage_SaveRecording(bytes.data(), static_cast<int>(bytes.size()));
    return 1;
}
