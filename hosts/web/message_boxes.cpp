// Message boxes as the browser's own alert, the string table from the
// shared resources.
#include <emscripten.h>

#include <cstring>

#include "platform/host.h"
#include "resources/ui_resources.h"

namespace {

// Copies a text into a caller's buffer, cut to fit, always terminated.
int CopyText(const char* text, char* buffer, int size)
{
    if (buffer == nullptr || size <= 0)
        return 0;
    size_t length = std::strlen(text);
    if (length > static_cast<size_t>(size) - 1)
        length = static_cast<size_t>(size) - 1;
    std::memcpy(buffer, text, length);
    buffer[length] = '\0';
    return static_cast<int>(length);
}

} // namespace

EM_JS(void, WebPage_Alert, (const char* caption, const char* text), {
    try {
        window.alert(UTF8ToString(caption) + '\n\n' + UTF8ToString(text));
    } catch (e) {
    }
});

// The alert has one button: every box is answered OK.
int Host_MessageBox(HostWindow, const char* text, const char* caption, unsigned)
{
    WebPage_Alert(caption != nullptr ? caption : "", text != nullptr ? text : "");
    return HOST_IDOK;
}

void Host_MessageBeep(unsigned) {}

void Host_LastErrorText(char* buffer, int size)
{
    CopyText("The browser refused.", buffer, size);
}

int Host_LoadString(int id, char* buffer, int size)
{
    const char* text = FindString(id);
    if (text == nullptr) {
        CopyText("", buffer, size);
        return 0;
    }
    return CopyText(text, buffer, size);
}
