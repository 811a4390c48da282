/*
 * Finds the folder that holds the per-user session and favorites files and, once per user, carries
 * an earlier product's registry key and those two files over to the current names. DataDirectory
 * reads the environment on every call, falls back to a subfolder of the local application-data
 * folder (a separate one in test mode) and creates only its last component. SessionFilePath and
 * FavoritesFilePath append a file name and are empty whenever the folder is. PrepareDataDirectory
 * must run before anything calls DataDirectory, because once the new folder exists MigrateOldData
 * no longer copies the files.
 */
#include "settings/data_directory.h"

#include "platform/shell_items.h"
#include "settings/test_mode.h"

#include <knownfolders.h>
#include <shlobj.h>

namespace App {

namespace {

constexpr wchar_t DataDirVariable[] = L"ZEMBRA_EXPLORER_DATA_DIR";
constexpr wchar_t NewKey[] = L"Software\\ZuviroVodazezu";
constexpr wchar_t OldKey[] = L"Software\\Qorix";

bool IsDirectory(const std::wstring& path) {
    DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Creates the last component; a file of that name does not count as the folder.
bool EnsureDirectory(const std::wstring& path) {
    // CreateDirectoryW makes only the last component, so the parent must already exist; for the
    // default location KF_FLAG_CREATE in DataDirectory provides it.
    if (CreateDirectoryW(path.c_str(), nullptr)) return true;
    return GetLastError() == ERROR_ALREADY_EXISTS && IsDirectory(path);
}

std::wstring LocalAppData(DWORD flags) {
    PWSTR raw = nullptr;
    HRESULT hr = SHGetKnownFolderPath(FOLDERID_LocalAppData, flags, nullptr, &raw);
    Zembra::CoTaskMemPtr<wchar_t> path(raw);
    return SUCCEEDED(hr) && path ? std::wstring(path.get()) : std::wstring();
}

std::wstring FileInDataDirectory(const wchar_t* name) {
    std::wstring dir = DataDirectory();
    return dir.empty() ? dir : dir + L"\\" + name;
}

} // namespace

std::wstring DataDirectoryFromEnvironment() {
    wchar_t buffer[260] = {};
    // On success n is the length without the terminator. A value too long for the 260-character
    // buffer makes n the size it would need, at least 261, so a 300-character value gives 301 and
    // an empty result.
    const DWORD n = GetEnvironmentVariableW(DataDirVariable, buffer, 260);
    return n >= 1 && n <= 259 ? std::wstring(buffer, n) : std::wstring();
}

std::wstring MigrationBase() {
    // A data folder named by the environment is the user's own choice: no files are carried there.
    return DataDirectoryFromEnvironment().empty() ? LocalAppData(0) : std::wstring();
}

std::wstring DataDirectory() {
    std::wstring candidate = DataDirectoryFromEnvironment();
    if (candidate.empty()) {
        std::wstring base = LocalAppData(KF_FLAG_CREATE);
        if (!base.empty()) candidate = base + (IsTestMode() ? L"\\ZuviroVodazezu.Test" : L"\\ZuviroVodazezu");
    }
    if (candidate.empty() || !EnsureDirectory(candidate)) return {};
    return candidate;
}

std::wstring SessionFilePath() {
    return FileInDataDirectory(L"session.ini");
}
std::wstring FavoritesFilePath() {
    return FileInDataDirectory(L"favorites.ini");
}

void PrepareDataDirectory() {
    if (IsTestMode()) return;
    MigrateOldData(HKEY_CURRENT_USER, MigrationBase());
}

void MigrateOldData(HKEY root, const std::wstring& base) {
    HKEY existing = nullptr;
    // An existing new key, even an empty one, stops the registry part; the file part below still
    // runs.
    if (RegOpenKeyExW(root, NewKey, 0, KEY_READ, &existing) == ERROR_SUCCESS) {
        RegCloseKey(existing);
    } else {
        HKEY oldKey = nullptr;
        if (RegOpenKeyExW(root, OldKey, 0, KEY_READ, &oldKey) == ERROR_SUCCESS) {
            HKEY newKey = nullptr;
            DWORD disposition = 0;
            if (RegCreateKeyExW(root, NewKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &newKey,
                                &disposition) == ERROR_SUCCESS) {
                // Made by someone else in the meantime: leave it as it is.
                if (disposition == REG_CREATED_NEW_KEY) RegCopyTreeW(oldKey, nullptr, newKey);
                RegCloseKey(newKey);
            }
            RegCloseKey(oldKey);
        }
    }

    if (base.empty()) return;
    std::wstring newDir = base + L"\\ZuviroVodazezu";
    std::wstring oldDir = base + L"\\Qorix";
    // Anything at the new path, file or folder, stops the file copy, and so does an old path that
    // is missing or not a folder.
    if (GetFileAttributesW(newDir.c_str()) != INVALID_FILE_ATTRIBUTES || !IsDirectory(oldDir)) return;
    if (!EnsureDirectory(newDir)) return;
    // With TRUE, CopyFileW never overwrites. Each file is tried on its own, so a missing session
    // file does not keep the favorites file from being copied.
    for (const wchar_t* name : {L"\\session.ini", L"\\favorites.ini"})
        CopyFileW((oldDir + name).c_str(), (newDir + name).c_str(), TRUE);
}

} // namespace App
