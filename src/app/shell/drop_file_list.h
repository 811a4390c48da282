// A list of files as another program hands it over, on the clipboard or in a drag: a DROPFILES
// header, then the names, each ended by a null, the list by one more. Its maker may have written
// anything into the block, so it is read only within the block's bounds.
#pragma once

#include <objidl.h>
#include <windows.h>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace App::Shell {

// The names of the list (narrow names in the system's code page), or nothing when the block is
// smaller than its header, its offset points outside it, or its names do not end inside it.
std::optional<std::vector<std::wstring>> ParseDropFileList(const void* bytes, size_t size);

// The same for a memory block (its size from GlobalSize).
std::optional<std::vector<std::wstring>> ReadDropFileList(HGLOBAL block);

// True when the data object offers a file list that cannot be read safely. Such data must not
// reach the shell either, which reads the list without checking it.
bool HasUnreadableFileList(IDataObject* object);

} // namespace App::Shell
