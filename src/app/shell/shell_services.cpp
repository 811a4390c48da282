#include "app/shell/shell_services.h"

#include "app/shell/shell_item_set.h"
#include "explorer/paths.h"
#include "platform/com.h"

#include <shellapi.h>
#include <shlobj.h>

namespace App::Shell {

using Zembra::ComPtr;

bool Execute(HWND owner, const std::wstring& path, const std::wstring& directory) {
    SHELLEXECUTEINFOW info = {};
    info.cbSize = sizeof(info);
    info.fMask = SEE_MASK_ASYNCOK;
    info.hwnd = owner;
    info.lpFile = path.c_str();
    info.lpDirectory = directory.empty() ? nullptr : directory.c_str();
    info.nShow = SW_SHOWNORMAL;
    return ShellExecuteExW(&info) != FALSE;
}

void ShowProperties(HWND owner, const std::vector<std::wstring>& paths) {
    if (paths.empty()) return;
    if (paths.size() == 1) {
        SHObjectProperties(owner, SHOP_FILEPATH, paths.front().c_str(), nullptr);
        return;
    }
    ShellItemSet set(paths);
    if (ComPtr<IDataObject> object = set.DataObject(owner)) SHMultiFileProperties(object.Get(), 0);
}

std::wstring ShortcutFolder(const std::wstring& linkPath) {
    ComPtr<IShellLinkW> link;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW, link.PutVoid())))
        return {};
    ComPtr<IPersistFile> file;
    if (FAILED(link.As(file)) || FAILED(file->Load(linkPath.c_str(), STGM_READ | STGM_SHARE_DENY_NONE))) return {};
    wchar_t target[MAX_PATH + 1] = {};
    if (FAILED(link->GetPath(target, MAX_PATH, nullptr, 0)) || !target[0]) return {};
    DWORD attributes = GetFileAttributesW(Zembra::Explorer::ExtendedPath(target).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) return {};
    return target;
}

} // namespace App::Shell
