/*
 * Writes a script's PNG captures to disk. SaveBitmapFile encodes the bitmap and opens the file
 * only after CreateParentFolders has made every folder on the path, walking up the path
 * recursively and creating the missing folders from the top down.
 */
#include "automation/script_files.h"

#include <windows.h>

namespace App {

bool CreateParentFolders(const std::wstring& path) {
    size_t end = path.size();
    while (end > 0 && (path[end - 1] == L'\\' || path[end - 1] == L'/'))
        --end;
    // Searching from end - 1 skips the trailing separators stripped above, so "C:\a\b\" yields the
    // folder "C:\a" just as "C:\a\b" does.
    const size_t slash = path.find_last_of(L"\\/", end == 0 ? 0 : end - 1);
    if (slash == std::wstring::npos || end == 0) return true;
    const std::wstring folder = path.substr(0, slash);
    if (folder.empty() || (folder.size() == 2 && folder[1] == L':')) return true; // the root or a drive
    const DWORD attributes = GetFileAttributesW(folder.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES) return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    // Ancestors come first: for "C:\a\b\x.png" the recursion stops at "C:", then creates C:\a and
    // C:\a\b on the way back. A folder that appears in the meantime still counts as success.
    if (!CreateParentFolders(folder)) return false;
    return CreateDirectoryW(folder.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS;
}

bool SaveBitmapFile(const Zembra::Widget::BitmapData& bitmap, const std::wstring& path) {
    if (bitmap.width == 0 || bitmap.height == 0 || path.empty()) return false;
    if (!CreateParentFolders(path)) return false;
    const std::vector<uint8_t> png = Zembra::Widget::Bitmap::Encode(bitmap, {0, 90});
    if (png.empty()) return false;
    HANDLE file =
        CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    const bool ok =
        WriteFile(file, png.data(), DWORD(png.size()), &written, nullptr) && written == png.size();
    CloseHandle(file);
    // CREATE_ALWAYS has already truncated any earlier file, so a failed write leaves no file at
    // that path at all.
    if (!ok) DeleteFileW(path.c_str());
    return ok;
}

} // namespace App
