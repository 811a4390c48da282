#include "platform/shell_items.h"

#include <shlobj.h>

#include <vector>

namespace Zembra {

std::wstring KnownFolderPath(REFKNOWNFOLDERID id) {
    PWSTR raw = nullptr;
    HRESULT hr = SHGetKnownFolderPath(id, 0, nullptr, &raw);
    CoTaskMemPtr<wchar_t> path(raw);
    if (FAILED(hr) || !path) return {};
    return path.get();
}

std::wstring KnownFolderPathByName(const std::wstring& canonicalName) {
    ComPtr<IKnownFolderManager> manager;
    if (canonicalName.empty() || FAILED(CoCreateInstance(CLSID_KnownFolderManager, nullptr, CLSCTX_INPROC_SERVER,
                                                         IID_IKnownFolderManager, manager.PutVoid())))
        return {};
    ComPtr<IKnownFolder> folder;
    if (FAILED(manager->GetFolderByName(canonicalName.c_str(), folder.Put()))) return {};
    PWSTR raw = nullptr;
    HRESULT hr = folder->GetPath(0, &raw);
    CoTaskMemPtr<wchar_t> path(raw);
    if (FAILED(hr) || !path) return {};
    return path.get();
}

ItemIdList ParseDisplayName(const std::wstring& name) {
    PIDLIST_ABSOLUTE raw = nullptr;
    HRESULT hr = SHParseDisplayName(name.c_str(), nullptr, &raw, 0, nullptr);
    ItemIdList list(raw);
    if (FAILED(hr)) return nullptr;
    return list;
}

std::wstring PathFromIdList(PCIDLIST_ABSOLUTE idList, DWORD maxChars) {
    if (!idList || maxChars == 0) return {};
    std::vector<wchar_t> buffer(maxChars, L'\0');
    BOOL ok = maxChars <= MAX_PATH ? SHGetPathFromIDListW(idList, buffer.data())
                                   : SHGetPathFromIDListEx(idList, buffer.data(), maxChars, GPFIDL_DEFAULT);
    if (!ok) return {};
    return buffer.data();
}

ComPtr<IShellItem> ShellItemFromPath(const std::wstring& path) {
    ComPtr<IShellItem> item;
    if (path.empty() ||
        FAILED(SHCreateItemFromParsingName(path.c_str(), nullptr, IID_IShellItem, item.PutVoid())))
        return nullptr;
    return item;
}

ComPtr<IShellItem> ShellItemFromIdList(PCIDLIST_ABSOLUTE idList) {
    ComPtr<IShellItem> item;
    if (!idList || FAILED(SHCreateItemFromIDList(idList, IID_IShellItem, item.PutVoid()))) return nullptr;
    return item;
}

std::wstring ShellItemPath(IShellItem* item) {
    if (!item) return {};
    PWSTR raw = nullptr;
    HRESULT hr = item->GetDisplayName(SIGDN_FILESYSPATH, &raw);
    CoTaskMemPtr<wchar_t> path(raw);
    if (FAILED(hr) || !path) return {};
    return path.get();
}

} // namespace Zembra
