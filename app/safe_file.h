// Opening the files a user names (on a command line, as a store) without
// ever blocking, and reading them within a limit. Every program uses these
// for its inputs and outputs, so that a FIFO, a device or a directory given
// where a file is wanted is refused at once with the true reason, and an
// endless or huge input is refused before it is read into memory.
//
// Inputs are regular files only. Outputs are regular files or character
// devices (/dev/null, /dev/full: writing one makes sense, and /dev/full's
// failure is reported as any other). Never a FIFO, a socket, a block device
// or a directory: a FIFO without its other end would block the open, and with
// it a write could block forever. Standard input ("-") is read as it is,
// where a caller offers it.
//
// Every error text is the reason alone ("a directory, not a regular file",
// "No space left on device", "larger than the limit of 4 MiB"); the caller
// names the file and what it is for.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

// The limits of the inputs read whole (each stated in the README).
constexpr size_t SCRIPT_LIMIT_BYTES = 4u << 20;    // a simulator script: 4 MiB
constexpr size_t SETTINGS_LIMIT_BYTES = 64u << 10; // a settings file: 64 KiB

// The limit as the error texts give it: "4 MiB", "64 KiB", "100 bytes".
std::string LimitText(size_t bytes);

// Opens a regular file for reading, binary. Null, and `error` set, when it
// cannot be opened or is not a regular file; the open never blocks. When
// `missing` is given it tells whether nothing is at the path.
std::FILE* OpenInputFile(const char* path, std::string* error, bool* missing = nullptr);
// Creates or truncates a regular file for writing, binary, or opens a
// character device. Null, and `error` set, otherwise; the open never blocks.
// A FIFO, socket or block device is refused before anything is written.
std::FILE* OpenOutputFile(const char* path, std::string* error);
// Whether an output may be written at `path` later: true when nothing is
// there or a regular file or character device is; otherwise false with
// `error` set. For outputs written at a program's end, so that a path that
// cannot be one is refused before anything runs.
bool OutputPathUsable(const char* path, std::string* error);
// Closes a file from OpenOutputFile, its data flushed to the file: false, and
// `error` set, when any write, the flush or the close failed (ferror counts,
// so a failed write earlier is not lost; a writer that wants that write's
// own reason keeps strerror(errno) when it fails).
bool CloseOutputFile(std::FILE* file, std::string* error);

// Reads a whole input of at most `limit` bytes into `text`, streamed in
// chunks (never more than the limit and one chunk in memory). "-" reads
// standard input when `allowStandardInput`. False, and `error` set, when it
// cannot be read, is not a regular file, or is longer than the limit.
bool ReadInputFile(const char* path, size_t limit, bool allowStandardInput, std::string* text,
                   std::string* error);
// The same for a file that may be missing: true and `*missing` when there is
// nothing at the path (an empty store, say).
bool ReadInputFileIfAny(const char* path, size_t limit, std::string* text, bool* missing,
                        std::string* error);

// Replaces the regular file at `path` (or creates it) with `bytes` as one
// whole: a new file beside it is written, flushed to the disk and renamed
// over the old one, so that whatever happens the path holds the old bytes or
// the new ones. An existing file's permissions are kept. False, and `error`
// set, when anything fails; the old file is then as it was and the new one
// is removed. Something other than a regular file at the path is refused.
bool ReplaceFileWhole(const char* path, const std::string& bytes, std::string* error);
