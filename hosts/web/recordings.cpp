// Recordings in the page: the shell's --record and --replay on files in
// emscripten's in-memory file system. page/recordings.js says what the start asks for
// (?record, or a recording kept in sessionStorage for a replay; ?help the
// shell's usage), hands in the recording to replay, and offers the one made
// as a download at the end. While the game goes on, the recording so far can
// be saved too: the shell flushes its file at every checkpoint, so the file
// holds every entry up to the last one, which the copy ends on with an end
// line of the same hashes (the game's record after that pass), as a quit
// then would have ended it.
#include <emscripten.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "hosts/web/page.h"

namespace {

constexpr const char* RECORDING_PATH = "/vorlax-recording.txt";
constexpr const char* REPLAY_PATH = "/vorlax-replay.txt";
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
    last.replace(last.find(" check "), 7, " end ");
    out.insert(out.end(), last.begin(), last.end());
    out.push_back('\n');
    return out;
}

bool WriteReplayFile(const std::vector<unsigned char>& bytes)
{
    FILE* file = std::fopen(REPLAY_PATH, "wb");
    if (file == nullptr)
        return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && written;
}

} // namespace

EM_JS(int, WebPage_StartMode, (), { return Module.vorlaxRecordings.startMode(); });
EM_JS(int, WebPage_ReplayLength, (), { return Module.vorlaxRecordings.replayLength(); });
EM_JS(void, WebPage_ReplayCopy, (unsigned char* to), { Module.vorlaxRecordings.replayCopy(to); });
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
        // A file that cannot be written is replayed all the same: the shell
        // then says it cannot read it.
        WriteReplayFile(bytes);
        arguments->push_back("--replay");
        arguments->push_back(REPLAY_PATH);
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
