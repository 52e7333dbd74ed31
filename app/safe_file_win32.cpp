// The safe opens on Windows: the path's attributes are looked at first (a
// folder cannot be opened as a file at all), and the open handle's type
// after: a disk file, or a character device (NUL) for an output; never a
// pipe. The texts are the system's own.
#include "app/safe_file.h"

#include <windows.h>

#include <fcntl.h>
#include <io.h>

namespace {

std::string SystemText(DWORD code)
{
    char* text = nullptr;
    const DWORD length = FormatMessageA(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), reinterpret_cast<char*>(&text), 0,
        nullptr);
    std::string reason =
        length > 0 && text != nullptr ? std::string(text, length) : "error " + std::to_string(code);
    if (text != nullptr)
        LocalFree(text);
    // The system's texts end with a full stop and a line end.
    while (!reason.empty() &&
           (reason.back() == '\n' || reason.back() == '\r' || reason.back() == '.'))
        reason.pop_back();
    return reason;
}

const char* KindOf(DWORD type)
{
    switch (type) {
    case FILE_TYPE_CHAR:
        return "a character device, not a regular file";
    case FILE_TYPE_PIPE:
        return "a pipe, not a regular file";
    default:
        return "not a regular file";
    }
}

HANDLE Open(const char* path, DWORD access, DWORD creation, bool output, std::string* error,
            bool* missing)
{
    const DWORD attributes = GetFileAttributesA(path);
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        *error = "a directory, not a regular file";
        return INVALID_HANDLE_VALUE;
    }
    HANDLE handle = CreateFileA(path, access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, creation,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD code = GetLastError();
        if (missing != nullptr)
            *missing = code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND;
        *error = SystemText(code);
        return INVALID_HANDLE_VALUE;
    }
    const DWORD type = GetFileType(handle);
    if (type != FILE_TYPE_DISK && !(output && type == FILE_TYPE_CHAR)) {
        CloseHandle(handle);
        *error = KindOf(type);
        return INVALID_HANDLE_VALUE;
    }
    return handle;
}

std::FILE* Stream(HANDLE handle, int flags, const char* mode, std::string* error)
{
    if (handle == INVALID_HANDLE_VALUE)
        return nullptr;
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), flags | _O_BINARY);
    if (fd < 0) {
        CloseHandle(handle);
        *error = "cannot be opened as a stream";
        return nullptr;
    }
    std::FILE* file = _fdopen(fd, mode);
    if (file == nullptr) {
        _close(fd);
        *error = "cannot be opened as a stream";
    }
    return file;
}

} // namespace

std::FILE* OpenInputFile(const char* path, std::string* error, bool* missing)
{
    if (missing != nullptr)
        *missing = false;
    return Stream(Open(path, GENERIC_READ, OPEN_EXISTING, false, error, missing), _O_RDONLY, "rb",
                  error);
}

std::FILE* OpenOutputFile(const char* path, std::string* error)
{
    // Opened first and truncated after the handle's type was looked at, so
    // that nothing but a disk file is ever cut.
    HANDLE handle = Open(path, GENERIC_WRITE, OPEN_ALWAYS, true, error, nullptr);
    if (handle != INVALID_HANDLE_VALUE && GetFileType(handle) == FILE_TYPE_DISK &&
        !SetEndOfFile(handle)) {
        *error = SystemText(GetLastError());
        CloseHandle(handle);
        return nullptr;
    }
    return Stream(handle, _O_WRONLY, "wb", error);
}

bool OutputPathUsable(const char* path, std::string* error)
{
    const DWORD attributes = GetFileAttributesA(path);
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        *error = "a directory, not a regular file";
        return false;
    }
    return true;
}

bool ReplaceFileWhole(const char* path, const std::string& bytes, std::string* error)
{
    const DWORD attributes = GetFileAttributesA(path);
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        *error = "a directory, not a regular file";
        return false;
    }
    const std::string temporary =
        std::string(path) + ".new-" + std::to_string(GetCurrentProcessId());
    HANDLE handle = CreateFileA(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        *error = SystemText(GetLastError());
        return false;
    }
    DWORD written = 0;
    bool done =
        WriteFile(handle, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
        written == bytes.size() && FlushFileBuffers(handle);
    DWORD failure = done ? 0 : GetLastError();
    CloseHandle(handle);
    if (done &&
        !MoveFileExA(temporary.c_str(), path, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        done = false;
        failure = GetLastError();
    }
    if (!done) {
        DeleteFileA(temporary.c_str());
        *error = SystemText(failure);
    }
    return done;
}
