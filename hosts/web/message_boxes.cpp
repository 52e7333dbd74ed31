// Message boxes as modal HTML dialogs (text, caption, OK or OK and Cancel)
// and the last error's text.
#include <emscripten.h>

#include <cstdio>

#include "hosts/common/message_box_style.h"
#include "hosts/web/page.h"
#include "hosts/web/scheduler.h"
#include "platform/host.h"

namespace {

// Boxes open at once at most this many (every thread may show one).
constexpr int BOX_COUNT = 8;
// How often a thread other than the window's looks for its box's answer.
constexpr int ANSWER_POLL_MS = 20;

struct WebBox {
    bool inUse = false;
    bool answered = false;
    int answer = HOST_IDCANCEL;
};

WebBox boxes[BOX_COUNT];

// The box's buttons answer it straight from the page; the loop needs no
// delivery of its own.
void DeliverNothing(void*, WebModalEvent, int) {}

} // namespace

EM_JS(void, WebPage_BoxOpen, (int number, const char* caption, const char* text, int withCancel), {
    Module.vorlaxBoxes.open(number, UTF8ToString(caption), UTF8ToString(text), withCancel != 0);
});

EM_JS(void, WebPage_BoxRemove, (int number), { Module.vorlaxBoxes.remove(number); });

// The page's answer to box `number` (a button, or Escape as its last one).
extern "C" EMSCRIPTEN_KEEPALIVE void WebHost_BoxAnswer(int number, int answer)
{
    if (number < 0 || number >= BOX_COUNT || !boxes[number].inUse || boxes[number].answered)
        return;
    boxes[number].answered = true;
    boxes[number].answer = answer;
    WebScheduler_WakeWindow();
}

// The window fiber waits in the box's own loop, as a modal box's; another
// fiber sleeps until it is answered. Outside every fiber nothing can wait:
// the box stays up and counts as answered OK.
int Host_MessageBox(HostWindow, const char* text, const char* caption, unsigned style)
{
    int number = 0;
    while (number < BOX_COUNT && boxes[number].inUse)
        ++number;
    if (number == BOX_COUNT)
        return HOST_IDCANCEL;
    WebBox& box = boxes[number];
    box = WebBox{true, false, HOST_IDCANCEL};
    const bool withCancel = DecodeBoxStyle(style).buttons == BOX_BUTTONS_OK_CANCEL;
    WebPage_BoxOpen(number, caption != nullptr ? caption : "", text != nullptr ? text : "",
                    withCancel ? 1 : 0);
    if (!WebScheduler_InFiber()) {
        box.inUse = false;
        return HOST_IDOK;
    }
    if (WebScheduler_OnWindowFiber()) {
        WebWindows_LoseKeyboard();
        WebWindows_RunModal(WebModal{DeliverNothing, nullptr}, &box.answered);
    } else {
        while (!box.answered && !WebScheduler_WindowEnded())
            Host_Sleep(ANSWER_POLL_MS);
    }
    WebPage_BoxRemove(number);
    box.inUse = false;
    return box.answered ? box.answer : HOST_IDCANCEL;
}

void Host_MessageBeep(unsigned) {}

void Host_LastErrorText(char* buffer, int size)
{
    if (buffer != nullptr && size > 0)
        std::snprintf(buffer, static_cast<size_t>(size), "%s", "The browser refused.");
}
