// Putting items the program sent to the recycle bin back where they came from.
#pragma once

#include "platform/com.h"

#include <shobjidl.h>
#include <windows.h>

#include <string>

namespace App::Shell {

// Finds the item in the recycle bin by the bin's own name for it, recycled, and lets the bin restore
// it with its own command. True when original exists afterwards; false without a bin name. Runs on
// a thread with OLE initialised.
bool RestoreFromRecycleBin(HWND owner, const std::wstring& original, const std::wstring& recycled);

// The recycle bin's folder; null where there is none.
Zembra::ComPtr<IShellFolder2> RecycleBinFolder();

// The bin's detail columns: an item's name, and the folder it was deleted from.
inline constexpr UINT RecycledNameColumn = 0;
inline constexpr UINT RecycledFolderColumn = 1;

// A detail column of an item in the bin as text; empty when the bin has none.
std::wstring RecycledDetail(IShellFolder2* bin, PCUITEMID_CHILD child, UINT column);

} // namespace App::Shell
