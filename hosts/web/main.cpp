// The browser program: main makes the window fiber and returns; the page
// (the scripts in hosts/web/page/) calls the functions below from its frame callback and
// its event handlers, outside every fiber.
#include <emscripten.h>

#include <vector>

#include "hosts/web/page.h"
#include "hosts/web/scheduler.h"
#include "platform/host.h"

namespace {

int exitCode = 0;

void RunProgram()
{
    std::vector<const char*> arguments{"vorlax"};
    WebRecordings_Arguments(&arguments);
    exitCode = Kob_RunProgram(nullptr, static_cast<int>(arguments.size()), arguments.data());
    WebRecordings_ProgramEnded();
}

} // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE void WebHost_Frame(double realMs)
{
    WebScheduler_Frame(realMs);
    WebPage_Present();
}

// A key of the keyboard went down (auto-repeat included) or up: its
// virtual-key code.
EMSCRIPTEN_KEEPALIVE void WebHost_Key(int virtualKey, int down)
{
    WebKeys_Key(WEB_KEYS_KEYBOARD, virtualKey, down != 0);
}

// The page lost the keyboard (another window, a hidden tab, the menu bar).
EMSCRIPTEN_KEEPALIVE void WebHost_FocusLost()
{
    WebKeys_LoseKeyboard();
}

// A command of the page's menu bar, as the desktop's menu sends it.
EMSCRIPTEN_KEEPALIVE void WebHost_Command(int command)
{
    WebWindows_QueueMessage(MSG_COMMAND, static_cast<uintptr_t>(command));
}

// A click on an item of the modal dialog on top; its close request.
EMSCRIPTEN_KEEPALIVE void WebHost_ModalItem(int item)
{
    WebWindows_QueueModal(WEB_MODAL_ITEM, item);
}

EMSCRIPTEN_KEEPALIVE void WebHost_ModalClose()
{
    WebWindows_QueueModal(WEB_MODAL_CLOSE, 0);
}

// The page is going away: the exit hook runs now, as at a quit, so the
// settings are saved before it does.
EMSCRIPTEN_KEEPALIVE void WebHost_EndSession()
{
    if (WebScheduler_WindowEnded())
        return;
    WebWindows_QueueEndSession();
    WebScheduler_RunWindowToIdle();
}

// The "Save recording" button: 1 when the recording so far was offered.
EMSCRIPTEN_KEEPALIVE int WebHost_SaveRecording()
{
    return WebRecordings_SaveSoFar();
}

// When the page is to run the next frame (page clock, ms), -1: at an event.
EMSCRIPTEN_KEEPALIVE double WebHost_NextDueMs()
{
    return WebScheduler_NextDueMs();
}

EMSCRIPTEN_KEEPALIVE int WebHost_Ended()
{
    return WebScheduler_WindowEnded() ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE int WebHost_ExitCode()
{
    return exitCode;
}

} // extern "C"

int main()
{
    WebWindows_Start();
    WebScheduler_Start(RunProgram);
    return 0;
}
