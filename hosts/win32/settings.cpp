// The settings store: string values under a key of the current user's
// registry branch.
#include <windows.h>

#include "platform/host.h"

int Host_WriteSetting(const char* keyPath, const char* name, const char* data, int size)
{
    HKEY key = nullptr;
    LONG result = RegCreateKeyExA(HKEY_CURRENT_USER, keyPath, 0, nullptr, REG_OPTION_NON_VOLATILE,
                                  KEY_WRITE, nullptr, &key, nullptr);
    if (result != ERROR_SUCCESS) {
        // Registry calls report their error as a result, not as the thread's
        // last error that the error box shows.
        SetLastError(static_cast<DWORD>(result));
        return HOST_SETTING_NO_KEY;
    }
    result = RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(data),
                            size > 0 ? static_cast<DWORD>(size) : 0);
    RegCloseKey(key);
    if (result != ERROR_SUCCESS) {
        SetLastError(static_cast<DWORD>(result));
        return HOST_SETTING_FAILED;
    }
    return HOST_SETTING_OK;
}

int Host_ReadSetting(const char* keyPath, const char* name, char* buffer, int* size)
{
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, keyPath, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return HOST_SETTING_NO_KEY;
    DWORD length = *size > 0 ? static_cast<DWORD>(*size) : 0;
    // The value's type is neither asked for nor checked.
    const LONG result =
        RegQueryValueExA(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(buffer), &length);
    RegCloseKey(key);
    if (result != ERROR_SUCCESS) // missing, or longer than the buffer
        return HOST_SETTING_FAILED;
    *size = static_cast<int>(length);
    return HOST_SETTING_OK;
}
