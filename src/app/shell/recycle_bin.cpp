#include "app/shell/recycle_bin.h"

#include "app/shell/menu_verb.h"
#include "explorer/paths.h"

#include <shlobj.h>
#include <shlwapi.h>

namespace App::Shell {

using Zembra::ComPtr;
namespace Ex = Zembra::Explorer;

namespace {

// The text a folder handed back, freed here; empty when it gave none.
std::wstring TextOf(STRRET& returned, PCUITEMID_CHILD child) {
    wchar_t* text = nullptr;
    if (FAILED(StrRetToStrW(&returned, child, &text)) || !text) return std::wstring();
    std::wstring out = text;
    CoTaskMemFree(text);
    return out;
}

} // namespace

ComPtr<IShellFolder2> RecycleBinFolder() {
    ComPtr<IShellFolder2> bin;
    PIDLIST_ABSOLUTE list = nullptr;
    if (FAILED(SHGetKnownFolderIDList(FOLDERID_RecycleBinFolder, 0, nullptr, &list))) return bin;
    ComPtr<IShellFolder> desktop;
    if (SUCCEEDED(SHGetDesktopFolder(desktop.Put())))
        desktop->BindToObject(list, nullptr, IID_IShellFolder2, bin.PutVoid());
    CoTaskMemFree(list);
    return bin;
}

std::wstring RecycledDetail(IShellFolder2* bin, PCUITEMID_CHILD child, UINT column) {
    SHELLDETAILS details = {};
    if (FAILED(bin->GetDetailsOf(child, column, &details))) return std::wstring();
    return TextOf(details.str, child);
}

namespace {

std::wstring ParsingName(IShellFolder2* bin, PCUITEMID_CHILD child) {
    STRRET name = {};
    if (FAILED(bin->GetDisplayNameOf(child, SHGDN_FORPARSING, &name))) return std::wstring();
    return TextOf(name, child);
}

// Only the bin's own name for the item finds it: a name and a folder would also find another or
// an older item deleted from the same place.
bool Matches(IShellFolder2* bin, PCUITEMID_CHILD child, const std::wstring& recycled) {
    return ParsingName(bin, child) == recycled;
}

// The bin's own restore: it also forgets its record of the item.
bool InvokeRestore(IShellFolder2* bin, HWND owner, PCUITEMID_CHILD child) {
    ComPtr<IContextMenu> menu;
    if (FAILED(bin->GetUIObjectOf(owner, 1, &child, IID_IContextMenu, nullptr, menu.PutVoid()))) return false;
    return InvokeMenuVerb(menu.Get(), owner, "undelete", CMIC_MASK_FLAG_NO_UI);
}

} // namespace

bool RestoreFromRecycleBin(HWND owner, const std::wstring& original, const std::wstring& recycled) {
    if (recycled.empty()) return false;
    ComPtr<IShellFolder2> bin = RecycleBinFolder();
    if (!bin) return false;
    ComPtr<IEnumIDList> items;
    if (bin->EnumObjects(owner, SHCONTF_FOLDERS | SHCONTF_NONFOLDERS | SHCONTF_INCLUDEHIDDEN, items.Put()) !=
        S_OK)
        return false;
    PITEMID_CHILD child = nullptr;
    bool restored = false;
    while (!restored && items->Next(1, &child, nullptr) == S_OK) {
        if (Matches(bin.Get(), child, recycled)) {
            restored = InvokeRestore(bin.Get(), owner, child) &&
                       GetFileAttributesW(Ex::ExtendedPath(original).c_str()) != INVALID_FILE_ATTRIBUTES;
            CoTaskMemFree(child);
            break;
        }
        CoTaskMemFree(child);
    }
    return restored;
}

} // namespace App::Shell
