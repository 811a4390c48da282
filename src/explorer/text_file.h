// Small UTF-8 text files read whole and replaced atomically: the session and favorites files.
#pragma once

#include <cstdint>
#include <string>

namespace Zembra::Explorer {

inline constexpr uint64_t MaxTextFileBytes = 16ull * 1024 * 1024;

struct TextFileRead {
    bool ok = false;
    std::wstring text;
    uint32_t error = 0; // the Win32 code when ok is false (ERROR_FILE_TOO_LARGE for oversized files)
};

// Reads a UTF-8 file of at most 16 MiB; a byte-order mark is skipped, invalid sequences become
// U+FFFD.
TextFileRead ReadTextFile(const std::wstring& path);

// Writes the text as UTF-8 to path + ".tmp", forces it to the disk, then replaces path with it, so
// the file on disk is always the old text or the new text, never an empty or partial one. On
// failure the old file stays and the temporary file is removed.
bool WriteTextFileAtomic(const std::wstring& path, const std::wstring& text);

// True when the text holds a line break: such a value would break a line-based file apart.
bool HasLineBreak(const std::wstring& value);

} // namespace Zembra::Explorer
