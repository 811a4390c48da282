// "New folder", "New folder (2)" ...: a new, uniquely named folder, made at once on the calling thread.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace App::Shell {

// Creates parent\baseName, or baseName (2), (3) ... while the name is taken, and returns the name
// made; empty on failure with error set to the Win32 code. Any error but "already exists" stops at
// once: another name would fail the same way.
std::wstring CreateNewFolder(const std::wstring& parent, const std::wstring& baseName, uint32_t& error);

// The same over a folder-making function of the caller's, which returns 0 or a Win32 code.
std::wstring CreateNewFolder(const std::wstring& parent, const std::wstring& baseName, uint32_t& error,
                             const std::function<uint32_t(const std::wstring& path)>& makeFolder);

} // namespace App::Shell
