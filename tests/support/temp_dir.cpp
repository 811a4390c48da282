/*
 * Gives each test its own scratch folder under the system temp path, removed with all its contents
 * when the TempDir is destroyed. Folders and files are created through the extended path form, so
 * long names and names ending in a dot or space work. MakeFile and MakeFolder create missing
 * parent folders first. RemoveTree deletes depth first without following reparse points, and
 * NamesIn lists a folder's entries.
 */
#include "support/temp_dir.h"

#include "platform/path_forms.h"

#include <windows.h>

#include <atomic>
#include <string>

namespace TestSupport {

namespace {

// Long names, and names ending in a dot or a space, reach exactly their own file only so.
std::wstring Long(const std::wstring& path) { return Zembra::ExtendedPath(path); }

void MakeFolders(const std::wstring& path) {
    // Starts at 3 to skip the drive root, so for C:\a\b it creates C:\a and then C:\a\b; a folder
    // that already exists just fails to be created and is passed over.
    for (size_t i = 3; i <= path.size(); ++i) {
        if (i == path.size() || path[i] == L'\\') CreateDirectoryW(Long(path.substr(0, i)).c_str(), nullptr);
    }
}

} // namespace

TempDir::TempDir() {
    // Shared by all TempDirs of the process, so together with the process id each name is unique
    // within a run.
    static std::atomic<unsigned> counter{0};
    wchar_t base[MAX_PATH + 1] = {};
    GetTempPathW(MAX_PATH + 1, base);
    std::wstring root = base;
    // GetTempPathW ends in a backslash; dropping it avoids a doubled separator.
    if (!root.empty() && root.back() == L'\\') root.pop_back();
    for (;;) {
        path_ = root + L"\\zv-test-" + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(counter++);
        if (CreateDirectoryW(path_.c_str(), nullptr)) break;
        // Only a name clash moves on to the next number; any other error ends the loop, keeping
        // the last name tried.
        if (GetLastError() != ERROR_ALREADY_EXISTS) break;
    }
}

TempDir::~TempDir() { RemoveTree(path_); }

std::wstring TempDir::PathOf(std::wstring_view relative) const {
    std::wstring out = path_;
    // An empty relative path gives the root folder itself.
    if (!relative.empty()) out += L"\\" + std::wstring(relative);
    return out;
}

std::wstring TempDir::MakeFolder(std::wstring_view relative) const {
    std::wstring full = PathOf(relative);
    MakeFolders(full);
    return full;
}

std::wstring TempDir::MakeFile(std::wstring_view relative, std::string_view content) const {
    std::wstring full = PathOf(relative);
    size_t slash = full.rfind(L'\\');
    MakeFolders(full.substr(0, slash));
    // CREATE_ALWAYS replaces an existing file, and empty content leaves a zero-length file. The
    // path is returned even when creation failed.
    HANDLE file = CreateFileW(Long(full).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                              nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        DWORD written = 0;
        if (!content.empty()) WriteFile(file, content.data(), DWORD(content.size()), &written, nullptr);
        CloseHandle(file);
    }
    return full;
}

bool RemoveTree(const std::wstring& path) {
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW(Long(path + L"\\*").c_str(), &data);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            std::wstring name = data.cFileName;
            if (name == L"." || name == L"..") continue;
            std::wstring child = path + L"\\" + name;
            // Reparse-point folders are removed as entries, not walked, so a link's target keeps
            // its contents.
            if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
                !(data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
                RemoveTree(child);
            } else {
                // Clearing read-only and other attributes first lets the delete go through.
                SetFileAttributesW(Long(child).c_str(), FILE_ATTRIBUTE_NORMAL);
                if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                    RemoveDirectoryW(Long(child).c_str());
                else
                    DeleteFileW(Long(child).c_str());
            }
        } while (FindNextFileW(find, &data));
        FindClose(find);
    }
    // True when the folder is gone, whether it was removed now or was already missing.
    return RemoveDirectoryW(Long(path).c_str()) || GetFileAttributesW(Long(path).c_str()) == INVALID_FILE_ATTRIBUTES;
}

std::vector<std::wstring> NamesIn(const std::wstring& folder) {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW data;
    // Uses the plain path and skips . and .., returning entries in the order the find gives them;
    // a missing folder gives an empty list.
    HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return names;
    do {
        std::wstring name = data.cFileName;
        if (name != L"." && name != L"..") names.push_back(name);
    } while (FindNextFileW(find, &data));
    FindClose(find);
    return names;
}

} // namespace TestSupport
