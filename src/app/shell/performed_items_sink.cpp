#include "app/shell/performed_items_sink.h"

#include "explorer/paths.h"
#include "platform/shell_items.h"

#include <algorithm>

namespace App::Shell {

PerformedItemsSink::PerformedItemsSink(std::vector<std::wstring> requested)
    : requested_(std::move(requested)) {}

void PerformedItemsSink::Keep(IShellItem* item, HRESULT result, IShellItem* created) {
    if (FAILED(result) || !item) return;
    const std::wstring source = Zembra::ShellItemPath(item);
    // Identity is the exact name: a requested item and one below it differ in their path.
    const auto found = std::find_if(requested_.begin(), requested_.end(), [&](const std::wstring& r) {
        return Zembra::Explorer::SameLocation(r, source);
    });
    if (found == requested_.end()) return;
    PerformedItem done;
    done.source = *found;
    if (created) {
        // A recycled item has no file-system path of its own to the user: the bin's parsing name
        // finds it again.
        done.result = Zembra::ShellItemPath(created);
        if (done.result.empty()) {
            wchar_t* name = nullptr;
            if (SUCCEEDED(created->GetDisplayName(SIGDN_DESKTOPABSOLUTEPARSING, &name)) && name) {
                done.result = name;
                CoTaskMemFree(name);
            }
        }
    }
    performed_.push_back(std::move(done));
}

HRESULT PerformedItemsSink::PostRenameItem(DWORD, IShellItem* item, LPCWSTR, HRESULT result,
                                           IShellItem* created) {
    Keep(item, result, created);
    return S_OK;
}

HRESULT PerformedItemsSink::PostMoveItem(DWORD, IShellItem* item, IShellItem*, LPCWSTR, HRESULT result,
                                         IShellItem* created) {
    Keep(item, result, created);
    return S_OK;
}

HRESULT PerformedItemsSink::PostCopyItem(DWORD, IShellItem* item, IShellItem*, LPCWSTR, HRESULT result,
                                         IShellItem* created) {
    Keep(item, result, created);
    return S_OK;
}

HRESULT PerformedItemsSink::PostDeleteItem(DWORD, IShellItem* item, HRESULT result, IShellItem* created) {
    Keep(item, result, created);
    return S_OK;
}

} // namespace App::Shell
