// Message boxes made from a string resource, two numbers and a kind letter,
// or from a text of the program's own.
#include <cctype>
#include <cstdio>
#include <cstring>

#include "platform/kob_command_line.h"
#include "platform/kob_settings.h"
#include "platform/kob_window.h"

namespace {

constexpr int CAPTION_SIZE = 20;
constexpr int TEXT_SIZE = 150;
constexpr int FORMAT_SIZE = 100;
constexpr int MESSAGE_SIZE = 150;

struct MessageKind {
    char letter;
    const char* caption;
    unsigned beep;  // warning sound played first
    unsigned style; // buttons and icon
};

const MessageKind messageKinds[] = {
    {'C', "Attention", 0x20, 0x11},
    {'E', "Erreur", 0x30, 0x10},
    {'I', "Information", 0x10, 0x40},
    {'W', "Attention", 0x30, 0x10},
};
// Any other letter: no caption of its own.
const MessageKind otherKind = {'\0', "", 0x30, 0x10};

const MessageKind& FindMessageKind(char letter)
{
    const char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
    for (const MessageKind& kind : messageKinds) {
        if (kind.letter == upper)
            return kind;
    }
    return otherKind;
}

// Copies as much of a text as fits, always terminated.
void CopyCut(char* buffer, size_t size, const char* text)
{
    size_t length = std::strlen(text);
    if (length > size - 1)
        length = size - 1;
    std::memcpy(buffer, text, length);
    buffer[length] = '\0';
}

// The layer's own boxes say their text on the standard error stream too: a
// program started from a terminal, or one whose boxes nobody can see (no
// display), still tells what went wrong. (The shell's boxes say theirs
// themselves.)
void SayOnStandardError(const char* text)
{
    std::fprintf(stderr, "%s: %s\n", Kob_ProgramName(), text);
    std::fflush(stderr);
}

HostWindow OwnerWindow(int window)
{
    if (window < 0 || window >= KOB_WINDOW_COUNT)
        return nullptr;
    return kobWindows[window].window;
}

} // namespace

int Kob_MessageBox(int window, int stringId, int argument1, int argument2, char kind)
{
    // A string the resources lack shows an empty text.
    char text[TEXT_SIZE];
    if (Kob_LoadText(stringId, text, sizeof text) != 0)
        text[0] = '\0';
    char format[FORMAT_SIZE];
    CopyCut(format, sizeof format, text);
    // The format is the program's own string resource, never stored data.
    char message[MESSAGE_SIZE];
    std::snprintf(message, sizeof message, format, argument1, argument2);
    SayOnStandardError(message);
    return Kob_TextBox(window, message, kind);
}

int Kob_TextBox(int window, const char* text, char kind)
{
    const MessageKind& chosen = FindMessageKind(kind);
    char caption[CAPTION_SIZE];
    CopyCut(caption, sizeof caption, chosen.caption);
    Host_MessageBeep(chosen.beep);
    return Host_MessageBox(OwnerWindow(window), text, caption, chosen.style) == HOST_IDOK ? 1 : 0;
}

void Kob_ShowSystemError()
{
    char text[256];
    text[0] = '\0';
    Host_LastErrorText(text, sizeof text);
    text[sizeof text - 1] = '\0';
    SayOnStandardError(text);
    Host_MessageBox(nullptr, text, "GetLastError", 0x40);
}

int Kob_LoadText(int stringId, char* buffer, int size)
{
    if (buffer == nullptr || size <= 0)
        return 2;
    buffer[0] = '\0';
    const int length = Host_LoadString(stringId, buffer, size);
    if (length < 1) {
        buffer[0] = '\0';
        return 2;
    }
    buffer[size - 1] = '\0';
    return 0;
}
