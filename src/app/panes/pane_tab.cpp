#include "app/panes/pane_tab.h"

#include "explorer/paths.h"

namespace App {

void TabHistory::Push(const std::wstring& location) {
    if (!entries.empty() && Zembra::Explorer::SameLocation(entries[index].location, location)) return;
    if (!entries.empty()) entries.resize(index + 1);
    entries.push_back({location, L""});
    if (entries.size() > MaxEntries) entries.erase(entries.begin());
    index = entries.size() - 1;
}

const HistoryEntry* TabHistory::Back() {
    if (!CanGoBack()) return nullptr;
    --index;
    return &entries[index];
}

const HistoryEntry* TabHistory::Forward() {
    if (!CanGoForward()) return nullptr;
    ++index;
    return &entries[index];
}

void TabHistory::SetFocusName(std::wstring name) {
    if (!entries.empty()) entries[index].focusName = std::move(name);
}

void ClosedTabs::Push(ClosedTab tab) {
    entries.push_back(std::move(tab));
    if (entries.size() > MaxEntries) entries.erase(entries.begin(), entries.end() - MaxEntries);
}

bool ClosedTabs::Pop(ClosedTab& tab) {
    if (entries.empty()) return false;
    tab = std::move(entries.back());
    entries.pop_back();
    return true;
}

} // namespace App
