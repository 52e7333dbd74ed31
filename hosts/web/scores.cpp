// The score server's client, when the page is served by one (page/scores.js
// finds out): every game begins with a session asked of the server and
// noted in the recording, and a game over offers the recording, ended then,
// for the board.
#include <emscripten.h>

#include "hosts/web/page.h"
#include "platform/host.h"

namespace {

// A session's id: [A-Za-z0-9_-]{1,64}, and its terminator.
char sessionId[65];

} // namespace

EM_JS(void, WebPage_GameBegins, (), {
    if (Module.vorlaxScores)
        Module.vorlaxScores.gameBegins();
});

EM_JS(void, WebPage_GameOver, (const char* bytes, int size), {
    if (Module.vorlaxScores)
        Module.vorlaxScores.gameOver(HEAPU8.slice(bytes, bytes + size));
});

void Host_GameBegins(HostWindow window)
{
    if (window == WebWindows_Main())
        WebPage_GameBegins();
}

void Host_GameOver(HostWindow window, const char* recording, size_t size)
{
    if (window == WebWindows_Main() && size > 0)
        WebPage_GameOver(recording, static_cast<int>(size));
}

extern "C" {

// Where the page writes the session's id before it notes it.
EMSCRIPTEN_KEEPALIVE char* WebHost_SessionBuffer()
{
    return sessionId;
}

// The server gave the game a session: it goes into the recording now.
EMSCRIPTEN_KEEPALIVE void WebHost_NoteSession()
{
    sessionId[sizeof sessionId - 1] = '\0';
    Kob_NoteSession(sessionId);
}

} // extern "C"
