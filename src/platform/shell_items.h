// Known folders, shell item ID lists and shell items: the shell's names for places.
#pragma once

#include "platform/com.h"

#include <shobjidl.h>
#include <shtypes.h>

#include <string>

namespace Zembra {

using ItemIdList = CoTaskMemPtr<ITEMIDLIST>;

// The folder's file-system path, or empty when the system has none for it.
std::wstring KnownFolderPath(REFKNOWNFOLDERID id);

// The path of a known folder by its canonical name ("Downloads", "Personal" ...), as a "shell:" name
// uses it; empty when there is no such folder or it has no path.
std::wstring KnownFolderPathByName(const std::wstring& canonicalName);

// The shell's ID list for a path or a "shell:" / "::{...}" name; null when it cannot be parsed.
ItemIdList ParseDisplayName(const std::wstring& name);

// The file-system path of an ID list; empty for virtual items (This PC, Control Panel ...).
// maxChars bounds the path as the caller's buffer would.
std::wstring PathFromIdList(PCIDLIST_ABSOLUTE idList, DWORD maxChars = MAX_PATH);

// A shell item for a file-system path; null when the path does not exist or cannot be parsed.
ComPtr<IShellItem> ShellItemFromPath(const std::wstring& path);

ComPtr<IShellItem> ShellItemFromIdList(PCIDLIST_ABSOLUTE idList);

// The item's file-system path, or empty for a virtual item.
std::wstring ShellItemPath(IShellItem* item);

} // namespace Zembra
