/*
 * Lists folders, drives and subfolders through the Win32 find and volume calls, turning each item
 * into a listing.h entry whose key comes from its name. Every folder search goes through
 * FindFirst, and FirstError and EndError turn the normal endings of a search into 0, so an empty
 * folder is no error. ListSubfolders sorts before probing, so the probes go to the first names in
 * name order, and HasSubfolders caps how far it reads. TypeName keeps one process-wide cache under
 * a mutex, and asks the system outside the lock.
 */
#include "explorer/listing.h"

#include "explorer/name_order.h"
#include "explorer/paths.h"
#include "strings/app_strings.h"

#include <shellapi.h>
#include <windows.h>

#include <algorithm>
#include <mutex>
#include <unordered_map>

namespace Zembra::Explorer {

namespace {

constexpr size_t SubfolderProbeLimit = 2000;

// The name ends in a NUL, so name[1] is read only when name[0] is '.', and name[2] only when
// name[1] is '.' as well.
bool IsDotOrDotDot(const wchar_t* name) {
    return name[0] == L'.' && (name[1] == L'\0' || (name[1] == L'.' && name[2] == L'\0'));
}

// FindExInfoBasic leaves out the short 8.3 name. Large fetch is asked for by the full listings but
// not by HasSubfolders, which usually stops after a few items.
HANDLE FindFirst(std::wstring_view path, WIN32_FIND_DATAW& data, bool directoriesOnly, bool largeFetch) {
    std::wstring pattern = ExtendedPath(JoinPath(path, L"*"));
    return FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &data,
                            directoriesOnly ? FindExSearchLimitToDirectories : FindExSearchNameMatch, nullptr,
                            largeFetch ? FIND_FIRST_EX_LARGE_FETCH : 0);
}

// A search that finds nothing fails with ERROR_FILE_NOT_FOUND, which is read as an empty folder.
int32_t FirstError() {
    DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND ? 0 : static_cast<int32_t>(error);
}

// ERROR_NO_MORE_FILES is the normal end of FindNextFileW. Any other code means the search stopped
// early; the entries read before it are kept with the error.
int32_t EndError() {
    DWORD error = GetLastError();
    return error == ERROR_NO_MORE_FILES ? 0 : static_cast<int32_t>(error);
}

} // namespace

Listing ListLocation(std::wstring_view location) {
    return location == ThisPcLocation ? ListDrives() : ListFolder(location);
}

Listing ListFolder(std::wstring_view path) {
    Listing listing;
    listing.location = path;
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirst(path, data, false, true);
    if (find == INVALID_HANDLE_VALUE) {
        listing.error = FirstError();
        return listing;
    }
    do {
        if (IsDotOrDotDot(data.cFileName)) continue;
        FileEntry& e = listing.entries.emplace_back();
        e.name = data.cFileName;
        e.attributes = data.dwFileAttributes;
        bool folder = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        e.kind = folder ? EntryKind::Folder : EntryKind::File;
        // The two 32-bit halves join into one value: high 1 and low 0 give 4294967296 bytes.
        e.size = folder ? 0 : (uint64_t(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
        e.modified = (int64_t(data.ftLastWriteTime.dwHighDateTime) << 32) | data.ftLastWriteTime.dwLowDateTime;
        e.key = NameKey(e.name);
    } while (FindNextFileW(find, &data));
    listing.error = EndError();
    FindClose(find);
    // The listing is kept as long as a pane shows it: the growth's spare room (up to half again of
    // a large folder's entries) is given back.
    listing.entries.shrink_to_fit();
    return listing;
}

Listing ListDrives() {
    Listing listing;
    listing.location = ThisPcLocation;
    DWORD mask = GetLogicalDrives();
    // Empty card readers and optical drives must not raise system dialogs. The mode is this
    // thread's own: drives are listed from several threads at once.
    DWORD previous = 0;
    SetThreadErrorMode(SEM_FAILCRITICALERRORS, &previous);
    // Bit i of the mask is drive letter 'A' + i: a mask of 0b101 gives A: and C:.
    for (int i = 0; i < 26; ++i) {
        if (!(mask & (1u << i))) continue;
        FileEntry& e = listing.entries.emplace_back();
        e.name = std::wstring{wchar_t(L'A' + i), L':', L'\\'};
        e.attributes = FILE_ATTRIBUTE_DIRECTORY;
        e.kind = EntryKind::Drive;
        e.driveType = GetDriveTypeW(e.name.c_str());
        // Key and type are set before the network check, so a network drive still gets a row and a
        // type name, but no label and no sizes.
        e.key = NameKey(e.name);
        // A disconnected share would stall the listing: network drives are never asked.
        if (e.driveType == DRIVE_REMOTE) continue;
        wchar_t label[MAX_PATH + 1] = {};
        if (GetVolumeInformationW(e.name.c_str(), label, MAX_PATH + 1, nullptr, nullptr, nullptr, nullptr, 0))
            e.label = label;
        ULARGE_INTEGER freeToCaller, total, totalFree;
        if (GetDiskFreeSpaceExW(e.name.c_str(), &freeToCaller, &total, &totalFree)) {
            e.size = total.QuadPart;
            // The free space is the caller's share, which quotas can make smaller than the
            // volume's free space.
            e.freeBytes = freeToCaller.QuadPart;
        }
    }
    SetThreadErrorMode(previous, nullptr);
    return listing;
}

void LabelDrives(std::vector<FileEntry>& entries) {
    for (FileEntry& e : entries) {
        if (e.kind != EntryKind::Drive) continue;
        std::wstring base = !e.label.empty() ? e.label : DriveTypeName(e.driveType);
        e.label = base + L" (" + e.name.substr(0, 2) + L")";
    }
}

SubfolderListing ListSubfolders(std::wstring_view path, size_t probeCount) {
    SubfolderListing result;
    result.location = path;
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirst(path, data, true, true);
    if (find == INVALID_HANDLE_VALUE) {
        result.error = FirstError();
        return result;
    }
    do {
        // Limiting the search to directories is only a hint to the file system.
        if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || IsDotOrDotDot(data.cFileName)) continue;
        result.children.push_back({data.cFileName, data.dwFileAttributes, true});
    } while (FindNextFileW(find, &data));
    result.error = EndError();
    FindClose(find);

    std::sort(result.children.begin(), result.children.end(),
              [](const FolderChild& a, const FolderChild& b) { return CompareNames(a.name, b.name) < 0; });
    // A probeCount larger than the list probes every child. Children past it keep hasChildren
    // true.
    size_t probes = std::min(probeCount, result.children.size());
    for (size_t i = 0; i < probes; ++i)
        result.children[i].hasChildren = HasSubfolders(JoinPath(path, result.children[i].name));
    return result;
}

bool HasSubfolders(std::wstring_view path) {
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirst(path, data, true, false);
    if (find == INVALID_HANDLE_VALUE) return false;
    bool found = false;
    size_t seen = 0;
    do {
        if (IsDotOrDotDot(data.cFileName)) continue;
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            found = true;
            break;
        }
        if (++seen >= SubfolderProbeLimit) {
            // The loop counts every item that is not a folder, so a limit of 2000 stops on the
            // 2000th such item.
            found = true; // a folder this large is assumed to have subfolders
            break;
        }
    } while (FindNextFileW(find, &data));
    FindClose(find);
    return found;
}

std::wstring TypeName(const std::wstring& extension) {
    // Filled on first use of each extension and kept for the process.
    static std::mutex mutex;
    static auto* cache = new std::unordered_map<std::wstring, std::wstring>;
    {
        std::lock_guard lock(mutex);
        auto it = cache->find(extension);
        if (it != cache->end()) return it->second;
    }
    // Two threads missing the same extension may both ask the system. emplace keeps whichever name
    // is stored first, and both callers return that one.
    std::wstring name;
    if (!extension.empty()) {
        SHFILEINFOW info = {};
        if (SHGetFileInfoW(extension.c_str(), FILE_ATTRIBUTE_NORMAL, &info, sizeof(info),
                           SHGFI_TYPENAME | SHGFI_USEFILEATTRIBUTES))
            name = info.szTypeName;
    }
    // An empty extension or a failed call both give the generic file text, and that result is
    // cached too.
    if (name.empty()) name = App::Text(App::Str::GenericFile);
    std::lock_guard lock(mutex);
    return cache->emplace(extension, std::move(name)).first->second;
}

std::wstring DriveTypeName(uint32_t driveType) {
    switch (driveType) {
    case DRIVE_REMOVABLE: return App::Text(App::Str::RemovableDisk);
    case DRIVE_REMOTE: return App::Text(App::Str::NetworkDrive);
    case DRIVE_CDROM: return App::Text(App::Str::CdDrive);
    case DRIVE_RAMDISK: return App::Text(App::Str::RamDisk);
    // Fixed disks and any drive type not named above read as a local disk.
    default: return App::Text(App::Str::LocalDisk);
    }
}

} // namespace Zembra::Explorer
