// What a location contains: the files and folders of a folder, or the drives of This PC. Listing
// runs on worker threads and touches no UI.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Zembra::Explorer {

enum class EntryKind : uint8_t { File = 0, Folder = 1, Drive = 2 };

struct FileEntry {
    std::wstring name;   // as the file system reports it; a drive's root (C:\)
    std::wstring label;  // shown instead of name when not empty (drives)
    std::wstring folder; // search results only: the holding folder relative to the search root
    uint64_t size = 0;   // files: bytes; folders 0; drives: the volume's total bytes
    uint64_t freeBytes = 0;
    int64_t modified = 0; // FILETIME ticks; 0 for drives
    uint32_t attributes = 0;
    uint32_t driveType = 0;
    EntryKind kind = EntryKind::File;
    uint64_t key = 0; // row identity, never 0
};

struct Listing {
    std::wstring location;
    std::vector<FileEntry> entries; // in the order the system returned them
    int32_t error = 0;              // Win32 error code, 0 = success
};

struct FolderChild {
    std::wstring name;
    uint32_t attributes = 0;
    bool hasChildren = true;
};

struct SubfolderListing {
    std::wstring location;
    std::vector<FolderChild> children;
    int32_t error = 0;
};

// "::pc" lists the drives; anything else the folder.
Listing ListLocation(std::wstring_view location);
Listing ListFolder(std::wstring_view path);
Listing ListDrives();
// Gives every drive its display name: "Windows (C:)", "Local Disk (D:)".
void LabelDrives(std::vector<FileEntry>& entries);

// The subfolders of a folder, sorted by name; the first probeCount are checked for subfolders of
// their own, the rest are assumed to have some.
SubfolderListing ListSubfolders(std::wstring_view path, size_t probeCount);
// Stops at the first subfolder; a folder with more than 2,000 items and none among them counts as
// having subfolders. Errors count as none.
bool HasSubfolders(std::wstring_view path);

// The Type column's text of a file extension (".txt"); "File" when the system has none.
std::wstring TypeName(const std::wstring& extension);
std::wstring DriveTypeName(uint32_t driveType);

} // namespace Zembra::Explorer
