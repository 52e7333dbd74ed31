// Forged create and destroy messages, dropped in every loop of the window
// thread through a hook on the messages it retrieves.
#include "hosts/win32/forged_messages.h"

namespace {

HHOOK retrievalHook = nullptr;

// Called for each message a loop of this thread takes from the queue, before
// the loop sees it: a forged one becomes the empty message, which every
// procedure ignores.
LRESULT CALLBACK OnRetrieved(int code, WPARAM removal, LPARAM argument)
{
    if (code == HC_ACTION) {
        MSG* message = reinterpret_cast<MSG*>(argument);
        if (message != nullptr && Win32IsForgedMessage(*message))
            message->message = WM_NULL;
    }
    return CallNextHookEx(retrievalHook, code, removal, argument);
}

} // namespace

bool Win32IsForgedMessage(const MSG& message)
{
    if (message.hwnd == nullptr)
        return false; // a thread message reaches no window procedure
    switch (message.message) {
    case WM_NCCREATE:
    case WM_CREATE:
    case WM_DESTROY:
    case WM_NCDESTROY:
        return true;
    default:
        return false;
    }
}

void Win32StartDroppingForgedMessages()
{
    if (retrievalHook == nullptr)
        retrievalHook =
            SetWindowsHookExA(WH_GETMESSAGE, OnRetrieved, nullptr, GetCurrentThreadId());
}

void Win32StopDroppingForgedMessages()
{
    if (retrievalHook != nullptr)
        UnhookWindowsHookEx(retrievalHook);
    retrievalHook = nullptr;
}
