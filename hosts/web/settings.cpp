// The settings store in the page's localStorage: one item a value, named by
// the key path's last part and the value's name ("VRX/SPEED"), holding the
// value's bytes one character each, the terminating NUL included as the
// registry keeps it. A browser that refuses storage (private modes, a full
// quota) makes every read miss and every write fail: the game plays on with
// its defaults.
#include <emscripten.h>

#include <cstring>
#include <string>

#include "platform/host.h"

namespace {

// Large enough for any value the game stores.
constexpr int MOST_VALUE_BYTES = 4096;

std::string ItemName(const char* keyPath, const char* name)
{
    const char* last = std::strrchr(keyPath, '\\');
    return std::string(last != nullptr ? last + 1 : keyPath) + "/" + name;
}

} // namespace

// 0 stored, 1 no storage, 2 refused.
EM_JS(int, WebStorage_Write, (const char* item, const unsigned char* bytes, int size), {
    try {
        const storage = window.localStorage;
        if (!storage)
            return 1;
        let text = "";
        for (let i = 0; i < size; ++i)
            text += String.fromCharCode(HEAPU8[bytes + i]);
        storage.setItem(UTF8ToString(item), text);
        return 0;
    } catch (e) {
        return 2;
    }
});

// The value's length, -1 when absent or unreadable, -2 when longer than
// `size`.
EM_JS(int, WebStorage_Read, (const char* item, unsigned char* bytes, int size), {
    try {
        const text = window.localStorage ? window.localStorage.getItem(UTF8ToString(item)) : null;
        if (text == null)
            return -1;
        if (text.length > size)
            return -2;
        for (let i = 0; i < text.length; ++i)
            HEAPU8[bytes + i] = text.charCodeAt(i) & 0xFF;
        return text.length;
    } catch (e) {
        return -1;
    }
});

int Host_WriteSetting(const char* keyPath, const char* name, const char* data, int size)
{
    if (keyPath == nullptr || name == nullptr || size < 0 || size > MOST_VALUE_BYTES)
        return HOST_SETTING_FAILED;
    const int result = WebStorage_Write(ItemName(keyPath, name).c_str(),
                                        reinterpret_cast<const unsigned char*>(data), size);
    if (result == 1)
        return HOST_SETTING_NO_KEY;
    return result == 0 ? HOST_SETTING_OK : HOST_SETTING_FAILED;
}

// Like the registry: a value longer than the buffer is not read at all.
int Host_ReadSetting(const char* keyPath, const char* name, char* buffer, int* size)
{
    if (keyPath == nullptr || name == nullptr || *size < 0)
        return HOST_SETTING_FAILED;
    const int length = WebStorage_Read(ItemName(keyPath, name).c_str(),
                                       reinterpret_cast<unsigned char*>(buffer), *size);
    if (length < 0)
        return HOST_SETTING_FAILED;
    *size = length;
    return HOST_SETTING_OK;
}
