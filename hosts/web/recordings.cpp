// Recordings in the page: the shell's --record and --replay on files in
// emscripten's in-memory file system. page.js says what the start asks for
// (?record, or a recording kept in sessionStorage for a replay; ?help the
// shell's usage), hands in the
// recording to replay, and offers the one made as a download at the end.
#include <emscripten.h>

#include <cstdio>
#include <vector>

#include "hosts/web/page.h"

namespace {

constexpr const char* RECORDING_PATH = "/vorlax-recording.txt";
constexpr const char* REPLAY_PATH = "/vorlax-replay.txt";
enum StartMode { START_PLAY = 0, START_RECORD = 1, START_REPLAY = 2, START_HELP = 3 };

StartMode mode = START_PLAY;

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
    FILE* file = std::fopen(RECORDING_PATH, "rb");
    if (file == nullptr)
        return;
    std::vector<unsigned char> bytes;
    unsigned char chunk[4096];
    for (size_t got; (got = std::fread(chunk, 1, sizeof chunk, file)) > 0;)
        bytes.insert(bytes.end(), chunk, chunk + got);
    std::fclose(file);
    WebPage_OfferRecording(bytes.data(), static_cast<int>(bytes.size()));
}
