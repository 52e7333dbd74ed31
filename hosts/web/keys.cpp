// The one way keys reach the game, whatever pressed them: the keyboard, a
// gamepad or the touch controls. Each source holds keys of its own; a key-up
// reaches the game only when no other source still holds that key, so a
// finger lifted from the touch control does not stop a cannon the arrow key
// still drives.
#include <bitset>

#include "hosts/web/page.h"
#include "platform/host.h"

namespace {

constexpr int KEY_CODES = 256;

std::bitset<KEY_CODES> held[WEB_KEY_SOURCES];

} // namespace

void WebKeys_Key(WebKeySource source, int virtualKey, bool down)
{
    if (virtualKey <= 0 || virtualKey >= KEY_CODES)
        return;
    const size_t key = static_cast<size_t>(virtualKey);
    if (down) {
        held[source].set(key);
        WebWindows_QueueMessage(MSG_KEYDOWN, key);
        return;
    }
    held[source].reset(key);
    for (const std::bitset<KEY_CODES>& other : held) {
        if (other.test(key))
            return;
    }
    WebWindows_QueueMessage(MSG_KEYUP, key);
}

void WebKeys_LoseKeyboard()
{
    for (std::bitset<KEY_CODES>& keys : held)
        keys.reset();
    WebWindows_QueueMessage(MSG_KILLFOCUS, 0);
}
