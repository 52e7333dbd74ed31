// String values under the program's key of the per-user settings store, with
// the registry's meaning on every host: data is the text and its NUL, a read
// offers the buffer's size, and anything unreadable gives the default.
#include "platform/kob_settings.h"

#include <cstdio>
#include <cstring>

#include "resources/ids.h"

namespace {

constexpr int KEY_PATH_SIZE = 80;

// Set and used on the window thread only, where the settings are written.
HostSettingsCommit settingsCommit = nullptr;

void BuildKeyPath(const char* subkey, char (&path)[KEY_PATH_SIZE])
{
    std::snprintf(path, sizeof path, "%s%s", SETTINGS_MAKER_KEY, subkey);
}

// The default with its NUL, cut to the buffer if it must be.
void CopyDefault(const char* defaultText, char* buffer, int size)
{
    const size_t length = std::strlen(defaultText);
    const size_t room = static_cast<size_t>(size) - 1;
    const size_t copied = length < room ? length : room;
    std::memcpy(buffer, defaultText, copied);
    buffer[copied] = '\0';
}

} // namespace

int Kob_WriteSetting(const char* subkey, const char* name, const char* value)
{
    char path[KEY_PATH_SIZE];
    BuildKeyPath(subkey, path);
    const int size = static_cast<int>(std::strlen(value)) + 1;
    const int result = Host_WriteSetting(path, name, value, size);
    if (result == HOST_SETTING_NO_KEY) {
        Kob_ShowSystemError();
        return 2;
    }
    // A value that could not be set is shown, and the call still succeeds.
    if (result != HOST_SETTING_OK)
        Kob_ShowSystemError();
    return 0;
}

int Kob_ReadSetting(const char* subkey, const char* name, const char* defaultText, char* buffer,
                    int size)
{
    if (buffer == nullptr || size <= 0)
        return 2;
    char path[KEY_PATH_SIZE];
    BuildKeyPath(subkey, path);
    int length = size;
    if (Host_ReadSetting(path, name, buffer, &length) == HOST_SETTING_OK && length >= 0 &&
        length <= size) {
        // The caller gets a terminated string: data stored without its NUL
        // is terminated here if there is room, otherwise the default is used.
        if (std::memchr(buffer, '\0', static_cast<size_t>(length)) != nullptr)
            return 0;
        if (length < size) {
            buffer[length] = '\0';
            return 0;
        }
    }
    CopyDefault(defaultText, buffer, size);
    return 2;
}

void Kob_SetSettingsCommit(HostSettingsCommit commit)
{
    settingsCommit = commit;
}

int Kob_CommitSettings()
{
    if (settingsCommit == nullptr)
        return 0;
    if (settingsCommit() == HOST_SETTING_OK)
        return 0;
    Kob_ShowSystemError();
    return 2;
}
