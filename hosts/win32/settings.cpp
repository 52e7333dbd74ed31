// The settings store: string values under a key of the current user's
// registry branch. A save is kept value by value and written at its end
// (Win32CommitSettings) in one registry transaction where the system has
// them, so the key holds the old set or the new one. Where it has none (Wine
// answers that it is not implemented) the values go in one pass through one
// open key, the last given first: each value is whole, and since the shell
// gives the best-score table from its best entry down, the table is written
// from its last entry up, so no entry of the new table is written over
// before the entry it pushes down has been written lower. A kill inside that
// pass can still leave one entry's score and level from different saves.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/host.h"

namespace {

struct PendingValue {
    std::string keyPath;
    std::string name;
    std::string data;
};
// The values of the save under way, in the order given. Window thread.
std::vector<PendingValue> pending;

using CreateTransactionCall = HANDLE(WINAPI*)(LPSECURITY_ATTRIBUTES, LPGUID, DWORD, DWORD, DWORD,
                                              DWORD, LPWSTR);
using CommitTransactionCall = BOOL(WINAPI*)(HANDLE);
using CreateKeyTransactedCall = LONG(WINAPI*)(HKEY, LPCSTR, DWORD, LPSTR, DWORD, REGSAM,
                                              const LPSECURITY_ATTRIBUTES, PHKEY, LPDWORD, HANDLE,
                                              PVOID);

// Looked up, not linked: the program still starts where they are missing.
template <typename Call>
Call Lookup(const char* library, const char* name)
{
    HMODULE module = LoadLibraryA(library);
    if (module == nullptr)
        return nullptr;
    return reinterpret_cast<Call>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

LONG SetValue(HKEY key, const PendingValue& value)
{
    return RegSetValueExA(key, value.name.c_str(), 0, REG_SZ,
                          reinterpret_cast<const BYTE*>(value.data.data()),
                          static_cast<DWORD>(value.data.size()));
}

std::vector<std::string> KeyPaths()
{
    std::vector<std::string> paths;
    for (const PendingValue& value : pending) {
        bool known = false;
        for (const std::string& path : paths)
            known = known || path == value.keyPath;
        if (!known)
            paths.push_back(value.keyPath);
    }
    return paths;
}

// Every pending value in one transaction; ERROR_CALL_NOT_IMPLEMENTED when
// the system has no registry transactions.
LONG CommitTransacted()
{
    static const auto createTransaction =
        Lookup<CreateTransactionCall>("ktmw32.dll", "CreateTransaction");
    static const auto commitTransaction =
        Lookup<CommitTransactionCall>("ktmw32.dll", "CommitTransaction");
    static const auto createKey =
        Lookup<CreateKeyTransactedCall>("advapi32.dll", "RegCreateKeyTransactedA");
    if (createTransaction == nullptr || commitTransaction == nullptr || createKey == nullptr)
        return ERROR_CALL_NOT_IMPLEMENTED;
    HANDLE transaction = createTransaction(nullptr, nullptr, 0, 0, 0, 0, nullptr);
    if (transaction == INVALID_HANDLE_VALUE)
        return ERROR_CALL_NOT_IMPLEMENTED;
    LONG result = ERROR_SUCCESS;
    for (const std::string& path : KeyPaths()) {
        HKEY key = nullptr;
        result = createKey(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                           KEY_WRITE, nullptr, &key, nullptr, transaction, nullptr);
        if (result != ERROR_SUCCESS)
            break;
        for (const PendingValue& value : pending) {
            if (value.keyPath == path && result == ERROR_SUCCESS)
                result = SetValue(key, value);
        }
        RegCloseKey(key);
        if (result != ERROR_SUCCESS)
            break;
    }
    // Closed without a commit, a transaction is rolled back.
    if (result == ERROR_SUCCESS && !commitTransaction(transaction))
        result = static_cast<LONG>(GetLastError());
    CloseHandle(transaction);
    return result;
}

// Each key opened once, its values the last given first; the first failure's
// code, the others still tried.
LONG CommitInOrder()
{
    LONG first = ERROR_SUCCESS;
    for (const std::string& path : KeyPaths()) {
        HKEY key = nullptr;
        LONG result = RegCreateKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, nullptr,
                                      REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr, &key, nullptr);
        if (result != ERROR_SUCCESS) {
            if (first == ERROR_SUCCESS)
                first = result;
            continue;
        }
        for (auto value = pending.rbegin(); value != pending.rend(); ++value) {
            if (value->keyPath != path)
                continue;
            result = SetValue(key, *value);
            if (result != ERROR_SUCCESS && first == ERROR_SUCCESS)
                first = result;
        }
        RegFlushKey(key);
        RegCloseKey(key);
    }
    return first;
}

int Win32CommitSettings()
{
    if (pending.empty())
        return HOST_SETTING_OK;
    LONG result = CommitTransacted();
    if (result == ERROR_CALL_NOT_IMPLEMENTED)
        result = CommitInOrder();
    pending.clear();
    if (result != ERROR_SUCCESS) {
        // Registry calls report their error as a result, not as the thread's
        // last error that the error box shows.
        SetLastError(static_cast<DWORD>(result));
        return HOST_SETTING_FAILED;
    }
    return HOST_SETTING_OK;
}

// A number stored in the registry's number types, as its decimal text and
// a NUL; false when it does not fit.
bool NumberText(unsigned long long number, char* buffer, int* size)
{
    char text[24];
    const int length = std::snprintf(text, sizeof text, "%llu", number);
    if (length < 0 || length + 1 > *size)
        return false;
    std::memcpy(buffer, text, static_cast<size_t>(length) + 1);
    *size = length + 1;
    return true;
}

} // namespace

int Host_WriteSetting(const char* keyPath, const char* name, const char* data, int size)
{
    if (keyPath == nullptr || name == nullptr || data == nullptr || size < 0)
        return HOST_SETTING_FAILED;
    const std::string bytes(data, static_cast<size_t>(size));
    bool replaced = false;
    for (PendingValue& value : pending) {
        if (value.keyPath == keyPath && value.name == name) {
            value.data = bytes;
            replaced = true;
        }
    }
    if (!replaced)
        pending.push_back(PendingValue{keyPath, name, bytes});
    Kob_SetSettingsCommit(Win32CommitSettings);
    return HOST_SETTING_OK;
}

int Host_ReadSetting(const char* keyPath, const char* name, char* buffer, int* size)
{
    for (const PendingValue& value : pending) {
        if (value.keyPath != keyPath || value.name != name)
            continue;
        if (*size < 0 || value.data.size() > static_cast<size_t>(*size))
            return HOST_SETTING_FAILED;
        std::memcpy(buffer, value.data.data(), value.data.size());
        *size = static_cast<int>(value.data.size());
        return HOST_SETTING_OK;
    }
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, keyPath, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return HOST_SETTING_NO_KEY;
    DWORD type = REG_NONE;
    DWORD length = 0;
    LONG result = RegQueryValueExA(key, name, nullptr, &type, nullptr, &length);
    bool read = false;
    if (result == ERROR_SUCCESS && (type == REG_DWORD || type == REG_QWORD)) {
        // A number stored as one (by reg.exe /t REG_DWORD, say) reads as
        // its digits, as a string value holding them would.
        unsigned long long number = 0;
        length = type == REG_DWORD ? sizeof(DWORD) : sizeof number;
        result = RegQueryValueExA(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(&number),
                                  &length);
        read = result == ERROR_SUCCESS && NumberText(number, buffer, size);
    } else if (result == ERROR_SUCCESS) {
        // Any other type as its bytes; longer than the buffer is not read.
        length = *size > 0 ? static_cast<DWORD>(*size) : 0;
        result =
            RegQueryValueExA(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(buffer), &length);
        read = result == ERROR_SUCCESS;
        if (read)
            *size = static_cast<int>(length);
    }
    RegCloseKey(key);
    return read ? HOST_SETTING_OK : HOST_SETTING_FAILED;
}
