#include "app/shell/new_folder.h"

#include "explorer/paths.h"
#include "platform/shell_items.h"

#include <windows.h>
#include <shlobj.h>

namespace App::Shell {

namespace {
// The 1000th name is not tried: a folder with that many "New folder"s needs no more.
constexpr int LastAttempt = 999;
} // namespace

std::wstring CreateNewFolder(const std::wstring& parent, const std::wstring& baseName, uint32_t& error,
                             const std::function<uint32_t(const std::wstring& path)>& makeFolder) {
    error = 0;
    for (int n = 1; n <= LastAttempt; ++n) {
        std::wstring name = n == 1 ? baseName : baseName + L" (" + std::to_wstring(n) + L")";
        std::wstring path = Zembra::Explorer::ExtendedPath(Zembra::Explorer::JoinPath(parent, name));
        error = makeFolder(path);
        if (error == 0) return name;
        if (error != ERROR_ALREADY_EXISTS) return {};
    }
    return {};
}

std::wstring CreateNewFolder(const std::wstring& parent, const std::wstring& baseName, uint32_t& error) {
    return CreateNewFolder(parent, baseName, error, [](const std::wstring& path) -> uint32_t {
        if (!CreateDirectoryW(path.c_str(), nullptr)) return GetLastError();
        // Other shell views learn of the folder only when told. A name ending in a dot or a space is
        // told by its identifier: the shell would take its path for the look-alike's.
        if (!Zembra::HasTrimmedComponent(path))
            SHChangeNotify(SHCNE_MKDIR, SHCNF_PATHW, path.c_str(), nullptr);
        else if (Zembra::ItemIdList list = Zembra::ParseDisplayName(path))
            SHChangeNotify(SHCNE_MKDIR, SHCNF_IDLIST, list.get(), nullptr);
        return 0;
    });
}

} // namespace App::Shell
