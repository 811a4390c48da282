// Small UTF-8 text files read whole and replaced atomically: the session and favorites files.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace Zembra::Explorer {

inline constexpr uint64_t MaxTextFileBytes = 16ull * 1024 * 1024;

struct TextFileRead {
    bool ok = false;
    std::wstring text;
    uint32_t error = 0; // the Win32 code when ok is false (ERROR_FILE_TOO_LARGE for oversized files)
};

// Reads a UTF-8 file of at most 16 MiB; a byte-order mark is skipped, invalid sequences become
// U+FFFD. Another process may write, replace or delete the file meanwhile; a file held without
// sharing is tried again for a moment. Only IsMissingFileError(error) means there is no file: any
// other failure (a busy or damaged file) must never be taken for an empty one and saved over.
TextFileRead ReadTextFile(const std::wstring& path);
bool IsMissingFileError(uint32_t error);

// Writes the text as UTF-8 to a temporary file beside path (TemporaryFileName, unique to the call),
// forces it to the disk, then replaces path with it, so the file on disk is always the old text or
// the new text, never an empty or partial one. A target held open for a moment is tried again.
// Fails, keeping the old file, for a text larger than ReadTextFile accepts. On failure the old file
// stays and the temporary file is removed. A save reads no folder: the window saves on its own
// thread, and a folder read can wait behind another thread's read of a slow share.
bool WriteTextFileAtomic(const std::wstring& path, const std::wstring& text);

// A process that ends mid-save leaves its temporary file behind, and nothing else would ever remove
// it: this removes those of path whose writers ended; those of a process still running are never
// touched. It reads the folder, so it belongs on a worker.
void RemoveLeftTemporaries(const std::wstring& path);

// The process that writes a temporary file, told apart from a later process that gets the same id
// by the moment it started (FILETIME ticks).
struct TemporaryWriter {
    uint32_t process = 0;
    uint64_t started = 0;
};

TemporaryWriter CurrentTemporaryWriter();

// The temporary file of a save of path: path + ".<process>-<started>-<sequence>.tmp", the process id
// and the sequence in decimal, the start in 16 hexadecimal digits.
std::wstring TemporaryFileName(const std::wstring& path, const TemporaryWriter& writer, uint32_t sequence);

// True when the text holds a line break: such a value would break a line-based file apart.
bool HasLineBreak(std::wstring_view value);

} // namespace Zembra::Explorer
