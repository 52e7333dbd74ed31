// The in-memory settings store behind Host_WriteSetting and Host_ReadSetting
// in the virtual-time host, and its file format.
#include "hosts/virtual/settings.h"

#include <cstring>
#include <mutex>

#include "platform/host.h"
#include "resources/ids.h"

namespace {

// At most one entry exists for a pair of keyPath and name, which PutValue keeps true by looking
// before it appends.
struct StoredValue {
    std::string keyPath;
    std::string name;
    std::string bytes;
};

struct SettingsStore {
    // Held apart from the values because a key can exist with none, and a read tells a missing key
    // from a missing value.
    std::vector<std::string> keys;
    std::vector<StoredValue> values; // in the order first stored
};

// Guards the store, the write log and the failure setting. The helpers in this namespace take no
// lock themselves: their callers hold it, or pass a store of their own. It is not recursive, so a
// function that locks it must not be called with it held.
std::mutex storeMutex;
SettingsStore store;
std::vector<VirtualSettingWrite> writes;
int writeFailure = HOST_SETTING_OK;

bool HasKey(const SettingsStore& from, const std::string& keyPath)
{
    for (const std::string& key : from.keys) {
        if (key == keyPath)
            return true;
    }
    return false;
}

// Names are compared byte for byte, case included. The pointer leads into the vector, so it is
// good only until a value is appended.
StoredValue* FindValue(SettingsStore& in, const std::string& keyPath, const std::string& name)
{
    for (StoredValue& value : in.values) {
        if (value.keyPath == keyPath && value.name == name)
            return &value;
    }
    return nullptr;
}

// A value stored again keeps its place, so rewriting a setting does not reorder the saved file.
void PutValue(SettingsStore& into, const std::string& keyPath, const std::string& name,
              const std::string& bytes)
{
    if (!HasKey(into, keyPath))
        into.keys.push_back(keyPath);
    if (StoredValue* existing = FindValue(into, keyPath, name))
        existing->bytes = bytes;
    else
        into.values.push_back(StoredValue{keyPath, name, bytes});
}

// Why a line of a settings file is refused, or null when it is sound.
const char* LineFault(const std::string& line, size_t* equals)
{
    // Where char is signed, bytes from 0x80 up are negative and would pass for control characters;
    // the cast lets non-ASCII text through. A tab is refused.
    for (char c : line) {
        const unsigned char byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F)
            return "control character";
    }
    *equals = line.find('=');
    if (*equals == std::string::npos)
        return "no '=' in the line";
    if (*equals == 0)
        return "empty value name";
    return nullptr;
}

} // namespace

// A size of zero or less stores an empty value. With HOST_SETTING_NO_KEY set as the failure, the
// store stays untouched.
int Host_WriteSetting(const char* keyPath, const char* name, const char* data, int size)
{
    std::lock_guard<std::mutex> lock(storeMutex);
    const std::string bytes(data, size > 0 ? static_cast<size_t>(size) : 0);
    int result = writeFailure;
    if (result == HOST_SETTING_OK)
        PutValue(store, keyPath, name, bytes);
    else if (result == HOST_SETTING_FAILED && !HasKey(store, keyPath))
        store.keys.push_back(keyPath); // the key opened; only the value was refused
    // Refused writes are logged too, with the bytes they tried to store.
    writes.push_back(VirtualSettingWrite{keyPath, name, bytes, result});
    return result;
}

// On entry `size` holds the buffer's capacity, on success the length copied; a failure changes
// neither it nor the buffer. A stored "2" with its NUL is two bytes: a capacity of 1 fails, a
// capacity of 8 succeeds and becomes 2.
int Host_ReadSetting(const char* keyPath, const char* name, char* buffer, int* size)
{
    std::lock_guard<std::mutex> lock(storeMutex);
    if (!HasKey(store, keyPath))
        return HOST_SETTING_NO_KEY;
    const StoredValue* value = FindValue(store, keyPath, name);
    if (value == nullptr)
        return HOST_SETTING_FAILED;
    // Like the registry: data longer than the buffer is not read at all.
    if (*size < 0 || value->bytes.size() > static_cast<size_t>(*size))
        return HOST_SETTING_FAILED;
    std::memcpy(buffer, value->bytes.data(), value->bytes.size());
    *size = static_cast<int>(value->bytes.size());
    return HOST_SETTING_OK;
}

void VirtualSettings_Reset()
{
    std::lock_guard<std::mutex> lock(storeMutex);
    store = SettingsStore{};
    writes.clear();
    writeFailure = HOST_SETTING_OK;
}

void VirtualSettings_Empty()
{
    std::lock_guard<std::mutex> lock(storeMutex);
    store = SettingsStore{};
}

// Only Host_WriteSetting heeds this; VirtualSettings_Put still stores.
void VirtualSettings_FailWrites(int failure)
{
    std::lock_guard<std::mutex> lock(storeMutex);
    writeFailure = failure;
}

void VirtualSettings_Put(const char* keyPath, const char* name, const std::string& bytes)
{
    std::lock_guard<std::mutex> lock(storeMutex);
    PutValue(store, keyPath, name, bytes);
}

bool VirtualSettings_Get(const char* keyPath, const char* name, std::string* bytes)
{
    std::lock_guard<std::mutex> lock(storeMutex);
    const StoredValue* value = FindValue(store, keyPath, name);
    if (value == nullptr)
        return false;
    *bytes = value->bytes;
    return true;
}

std::vector<VirtualSettingWrite> VirtualSettings_Writes()
{
    std::lock_guard<std::mutex> lock(storeMutex);
    return writes;
}

// Fills a local store and puts it in place only after the last line has passed, which is why a bad
// line costs nothing already held. A name given twice keeps its first position and its last value.
// The write log and the failure setting are not touched.
bool VirtualSettings_ParseText(const std::string& text, VirtualSettingsError* error)
{
    SettingsStore parsed;
    // The key exists even when the text holds no values, so a read then reports a missing value,
    // not a missing key.
    parsed.keys.push_back(SETTINGS_KEY_PATH);
    size_t start = 0;
    int lineNumber = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        // A file saved by a Windows editor ends its lines with CR LF.
        const size_t length = end > start && text[end - 1] == '\r' ? end - start - 1 : end - start;
        const std::string line = text.substr(start, length);
        // Without a final newline `end` is the text's size, so this steps past it and ends the
        // loop.
        start = end + 1;
        // Counted before blank lines and comments are skipped, so that an error names the line an
        // editor shows.
        ++lineNumber;
        if (line.empty() || line[0] == '#')
            continue;
        // For "A=1=2" this becomes 1: the name is "A" and the value "1=2", stored as four bytes
        // with its NUL.
        size_t equals = 0;
        if (const char* fault = LineFault(line, &equals)) {
            if (error)
                *error = VirtualSettingsError{lineNumber, fault};
            return false;
        }
        // Stored as a string value: the text after the first '=' and its NUL.
        std::string bytes = line.substr(equals + 1);
        bytes.push_back('\0');
        PutValue(parsed, SETTINGS_KEY_PATH, line.substr(0, equals), bytes);
    }
    std::lock_guard<std::mutex> lock(storeMutex);
    store = parsed;
    return true;
}

std::string VirtualSettings_FormatText()
{
    std::lock_guard<std::mutex> lock(storeMutex);
    std::string text;
    for (const StoredValue& value : store.values) {
        if (value.keyPath != SETTINGS_KEY_PATH)
            continue;
        std::string bytes = value.bytes;
        // Takes off the one NUL that parsing adds back. Values stored without one are written
        // whole.
        if (!bytes.empty() && bytes.back() == '\0')
            bytes.pop_back();
        text += value.name + "=" + bytes + "\n";
    }
    return text;
}
