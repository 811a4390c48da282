#include "app/shell/performed_items_sink.h"

#include "explorer/paths.h"
#include "platform/shell_items.h"

#include <sherrors.h>

#include <unordered_set>

namespace App::Shell {

PerformedItemsSink::PerformedItemsSink(std::vector<std::wstring> requested)
    : requested_(std::move(requested)) {}

void PerformedItemsSink::Keep(IShellItem* item, HRESULT result, IShellItem* created) {
    // Only a plain success made something, and a merge tells where the items made inside it are.
    if ((result != S_OK && result != COPYENGINE_S_MERGE) || !item) return;
    Report report;
    report.source = Zembra::ShellItemPath(item);
    report.code = result;
    if (report.source.empty()) return;
    if (created && result == S_OK) {
        // A recycled item has no file-system path of its own to the user: the bin's parsing name
        // finds it again.
        report.result = Zembra::ShellItemPath(created);
        if (report.result.empty()) {
            wchar_t* name = nullptr;
            if (SUCCEEDED(created->GetDisplayName(SIGDN_DESKTOPABSOLUTEPARSING, &name)) && name) {
                report.result = name;
                CoTaskMemFree(name);
            }
        }
    }
    reports_.push_back(std::move(report));
}

std::vector<PerformedItem> PerformedItemsSink::Performed() const {
    // Identity is the exact name: of two names that differ only in case, each is its own item.
    const std::unordered_set<std::wstring> asked(requested_.begin(), requested_.end());
    const auto requested = [&](const std::wstring& path) { return asked.count(path) != 0; };
    // The folders merged: requested ones, and folders merged inside a merged one, whatever order the
    // engine reported them in.
    std::unordered_set<std::wstring> merged;
    for (bool grew = true; grew;) {
        grew = false;
        for (const Report& report : reports_)
            if (report.code == COPYENGINE_S_MERGE && !merged.count(report.source) &&
                (requested(report.source) || merged.count(Zembra::Explorer::ParentLocation(report.source))))
                grew = merged.insert(report.source).second || grew;
    }
    std::vector<PerformedItem> performed;
    for (const Report& report : reports_)
        if (report.code == S_OK &&
            (requested(report.source) || merged.count(Zembra::Explorer::ParentLocation(report.source))))
            performed.push_back({report.source, report.result});
    return performed;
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
    // An item deleted for good (the user said yes where the bin could not take it) has no bin item:
    // nothing can bring it back, so nothing is kept.
    if (!created) return S_OK;
    Keep(item, result, created);
    return S_OK;
}

} // namespace App::Shell
