/*
 * Keeps the user's pinned folders as an ordered list of normalized drive or network locations,
 * capped at MaxEntries, and moves it to and from a line-based text file. Add is the only way
 * entries enter, so Parse gets its checks for validity, duplicates and the cap. ReloadFavorites
 * and SaveFavorites share FavoritesState: fileText lets them skip work that changes nothing, and
 * readFailed blocks saves.
 */
#include "explorer/favorites.h"

#include "explorer/paths.h"
#include "explorer/text_file.h"

#include <windows.h>

#include <algorithm>

namespace Zembra::Explorer {

namespace {

constexpr std::wstring_view EntryPrefix = L"favorite=";

// A size above 2 keeps n[1] and n[2] in range. "C:\" passes as a drive path and "\\server" as a
// network one, while "C:" and relative names fail.
bool IsAccepted(const std::wstring& n) {
    if (n.empty() || n == ThisPcLocation || n.size() <= 2) return false;
    bool drivePath = n[1] == L':' && n[2] == L'\\';
    bool networkPath = n[0] == L'\\' && n[1] == L'\\';
    return drivePath || networkPath;
}

} // namespace

// A favorite is a folder's exact location: "notes " and "notes" are two folders.
bool FavoriteList::CanAdd(std::wstring_view path) {
    return IsAccepted(NormalizeExactLocation(path));
}

bool FavoriteList::Add(std::wstring_view path) {
    std::wstring n = NormalizeExactLocation(path);
    // Duplicates are found through IndexOf, so SameLocation decides what counts as the same
    // folder.
    if (!IsAccepted(n) || entries_.size() >= MaxEntries || IndexOf(n) >= 0) return false;
    entries_.push_back(std::move(n));
    return true;
}

int FavoriteList::IndexOf(std::wstring_view path) const {
    for (size_t i = 0; i < entries_.size(); ++i)
        if (SameLocation(entries_[i], path)) return static_cast<int>(i);
    return -1;
}

bool FavoriteList::Remove(std::wstring_view path) {
    int i = IndexOf(path);
    if (i < 0) return false;
    entries_.erase(entries_.begin() + i);
    return true;
}

bool FavoriteList::MoveBy(std::wstring_view path, int delta) {
    int i = IndexOf(path);
    if (i < 0 || delta == 0) return false;
    // Only the sign of delta counts and the entry moves one place, so delta 5 at index 2 swaps it
    // with index 3. At either end it returns false.
    int target = delta < 0 ? i - 1 : i + 1;
    if (target < 0 || target >= static_cast<int>(entries_.size())) return false;
    std::swap(entries_[i], entries_[target]);
    return true;
}

bool FavoriteList::MoveTo(std::wstring_view path, int index) {
    int i = IndexOf(path);
    if (i < 0) return false;
    // An index past either end lands on the first or last place: in a list of three, 10 becomes 2.
    // After the erase, inserting at index leaves the entry exactly there.
    index = std::clamp(index, 0, static_cast<int>(entries_.size()) - 1);
    if (index == i) return false;
    std::wstring entry = std::move(entries_[i]);
    entries_.erase(entries_.begin() + i);
    entries_.insert(entries_.begin() + index, std::move(entry));
    return true;
}

void FavoriteList::Parse(std::wstring_view text) {
    entries_.clear();
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find(L'\n', start);
        if (end == std::wstring_view::npos) end = text.size();
        std::wstring_view line = text.substr(start, end - start);
        // A CRLF line loses its '\r' so the stored path does not keep it.
        if (!line.empty() && line.back() == L'\r') line.remove_suffix(1);
        if (line.starts_with(EntryPrefix)) Add(line.substr(EntryPrefix.size()));
        start = end + 1;
    }
}

std::wstring FavoriteList::Serialize() const {
    std::wstring out = L"zuvirovodazezu-favorites=1\n";
    for (const std::wstring& entry : entries_)
        if (!HasLineBreak(entry)) out += std::wstring(EntryPrefix) + entry + L"\n";
    return out;
}

std::vector<std::wstring> FavoriteLabels(const FavoriteList& list) {
    const auto& entries = list.Entries();
    std::vector<std::wstring> labels;
    for (const std::wstring& p : entries) labels.push_back(IsRoot(p) ? p : LeafName(p));

    // Marks each label that another label equals, as SameLocation compares them. It runs again
    // after the first rewrite because the longer labels can still collide.
    auto markDuplicates = [&] {
        std::vector<bool> marked(labels.size(), false);
        for (size_t i = 0; i < labels.size(); ++i)
            for (size_t j = 0; j < labels.size(); ++j)
                if (i != j && SameLocation(labels[i], labels[j])) marked[i] = true;
        return marked;
    };
    std::vector<bool> marked = markDuplicates();
    for (size_t i = 0; i < entries.size(); ++i) {
        if (!marked[i] || IsRoot(entries[i])) continue;
        std::wstring parent = ParentLocation(entries[i]);
        // C:\a\x\notes and D:\b\x\notes both become "notes (x)" here, and the next pass makes them
        // "notes (C:\a\x)" and "notes (D:\b\x)". Roots are never rewritten.
        labels[i] = LeafName(entries[i]) + L" (" + (IsRoot(parent) ? parent : LeafName(parent)) + L")";
    }
    marked = markDuplicates();
    for (size_t i = 0; i < entries.size(); ++i) {
        if (!marked[i] || IsRoot(entries[i])) continue;
        labels[i] = LeafName(entries[i]) + L" (" + ParentLocation(entries[i]) + L")";
    }
    return labels;
}

bool ReloadFavorites(FavoritesState& state, const std::wstring& path) {
    std::wstring text;
    if (!path.empty()) {
        TextFileRead file = ReadTextFile(path);
        if (file.ok) {
            text = std::move(file.text);
        } else if (!IsMissingFileError(file.error)) {
            // A passing sharing violation or a damaged disk must not empty the list.
            state.readFailed = true;
            return false;
        }
    }
    state.readFailed = false;
    // Comparing the raw text first skips the parse when the file is unchanged. The parsed list is
    // compared too, since different text can yield the same list.
    if (text == state.fileText) return false;
    state.fileText = text;
    FavoriteList parsed;
    parsed.Parse(text);
    if (parsed == state.list) return false;
    state.list = std::move(parsed);
    return true;
}

void SaveFavorites(FavoritesState& state, const std::wstring& path) {
    if (state.readFailed || path.empty()) return;
    std::wstring text = state.list.Serialize();
    if (text == state.fileText) return;
    // fileText changes only after a successful write, so after a failure the texts still differ
    // and the next save tries again.
    if (WriteTextFileAtomic(path, text)) state.fileText = std::move(text);
}

} // namespace Zembra::Explorer
