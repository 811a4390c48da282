/*
 * Converts a SessionRecord to and from the text of the session file. SessionText writes a header,
 * then the global "key=value" settings, then one "[pane]" section per pane holding activeTab and
 * that pane's tab lines, each optionally followed by a view line. ParseSession reads the lines
 * back, treating every line before the first "[pane]" as global, and then repairs indexes that
 * point outside what was read. Tabs whose location holds a line break are dropped on both sides,
 * and each pane's active index is shifted so it keeps naming the same tab. LoadSession and
 * SaveSession join these to ReadTextFile and WriteTextFileAtomic.
 */
#include "explorer/session_file.h"

#include "explorer/text_file.h"

#include <charconv>
#include <cwchar>

namespace Zembra::Explorer {

namespace {

// Indexed by the numeric SortKey value; SessionText writes "name" for any value of 4 or above.
constexpr const wchar_t* SortNames[] = {L"name", L"modified", L"type", L"size"};

// Always five decimals through std::to_chars, so the output does not depend on the locale; for
// example, 240 becomes "240.00000".
std::wstring Fixed5(float value) {
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof(buffer), static_cast<double>(value),
                                std::chars_format::fixed, 5);
    return std::wstring(buffer, result.ptr);
}

// Calls line(text) for every line, without its "\n" and one "\r" before it.
template <class F>
void ForEachLine(std::wstring_view text, F&& line) {
    size_t start = 0;
    // The `<=` makes text that ends in "\n" yield a final empty line, and empty text yield one
    // empty call; callers must tolerate empty lines.
    while (start <= text.size()) {
        size_t end = text.find(L'\n', start);
        if (end == std::wstring_view::npos) end = text.size();
        std::wstring_view l = text.substr(start, end - start);
        if (!l.empty() && l.back() == L'\r') l.remove_suffix(1);
        line(l);
        start = end + 1;
    }
}

// Any unknown or empty name gives Name, which is also what SessionText writes for an out-of-range
// key.
SortKey ParseSortKey(std::wstring_view name) {
    if (name == L"modified") return SortKey::Modified;
    if (name == L"type") return SortKey::Type;
    if (name == L"size") return SortKey::Size;
    return SortKey::Name;
}

} // namespace

const wchar_t* ViewModeName(ViewMode mode) {
    switch (mode) {
    case ViewMode::ExtraLarge: return L"xlarge";
    case ViewMode::Large: return L"large";
    case ViewMode::Medium: return L"medium";
    case ViewMode::Small: return L"small";
    default: return L"details";
    }
}

ViewMode ParseViewMode(std::wstring_view text) {
    // Details is left out of the loop because it is the result when nothing matches.
    for (ViewMode mode : {ViewMode::ExtraLarge, ViewMode::Large, ViewMode::Medium, ViewMode::Small})
        if (text == ViewModeName(mode)) return mode;
    return ViewMode::Details;
}

int ViewModeIconSize(ViewMode mode) {
    switch (mode) {
    case ViewMode::ExtraLarge: return 256;
    case ViewMode::Large: return 96;
    case ViewMode::Medium: return 48;
    default: return 16;
    }
}

std::wstring FormatFloats(const std::vector<float>& values) {
    std::wstring out;
    for (size_t i = 0; i < values.size(); ++i) {
        if (i) out += L',';
        out += Fixed5(values[i]);
    }
    return out;
}

// Empty pieces and pieces without a leading number are dropped, and wcstod ignores trailing text,
// so "1,,x,2.5y" gives {1, 2.5}; the copy gives wcstod a null-terminated buffer.
std::vector<float> ParseFloats(std::wstring_view text) {
    std::vector<float> values;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find(L',', start);
        if (end == std::wstring_view::npos) end = text.size();
        std::wstring piece(text.substr(start, end - start));
        if (!piece.empty()) {
            wchar_t* stop = nullptr;
            double value = std::wcstod(piece.c_str(), &stop);
            if (stop != piece.c_str()) values.push_back(static_cast<float>(value));
        }
        start = end + 1;
    }
    return values;
}

int32_t ParseInt(std::wstring_view text, int32_t fallback) {
    std::wstring copy(text);
    wchar_t* stop = nullptr;
    long value = std::wcstol(copy.c_str(), &stop, 10);
    // Only text with no digits gives fallback; leading spaces and trailing text pass, so "7x"
    // gives 7.
    return stop == copy.c_str() ? fallback : static_cast<int32_t>(value);
}

std::wstring SessionText(const SessionRecord& r) {
    std::wstring layout = r.layout;
    // Line breaks are removed from layout so it cannot spill into following lines and be read as
    // other keys.
    std::erase_if(layout, [](wchar_t c) { return c == L'\r' || c == L'\n'; });
    std::wstring out = L"zuvirovodazezu-session=1\n";
    out += L"layout=" + layout + L"\n";
    out += L"cols=" + FormatFloats(r.cols) + L"\n";
    out += L"rows=" + FormatFloats(r.rows) + L"\n";
    out += L"activePane=" + std::to_wstring(r.activePane) + L"\n";
    out += L"showHidden=" + std::wstring(r.showHidden ? L"1" : L"0") + L"\n";
    out += L"showTree=" + std::wstring(r.showTree ? L"1" : L"0") + L"\n";
    out += L"treeWidth=" + Fixed5(r.treeWidth) + L"\n";
    out += L"favoritesBar=" + std::wstring(r.favoritesBar ? L"1" : L"0") + L"\n";
    out += L"folderSizes=" + std::wstring(r.folderSizes ? L"1" : L"0") + L"\n";
    for (const PaneRecord& pane : r.panes) {
        // Tabs left out shift the ones after them: the active tab is counted among those written.
        int32_t activeTab = pane.activeTab, written = 0;
        std::wstring tabs;
        for (size_t i = 0; i < pane.tabs.size(); ++i) {
            const TabRecord& tab = pane.tabs[i];
            if (HasLineBreak(tab.location)) {
                // Example: tabs A, B, C, D, where B holds a line break and activeTab is 2 (C).
                // Only A, C and D are written, so the index becomes 1, which is C's place among
                // the written tabs.
                if (int32_t(i) < pane.activeTab) --activeTab;
                if (int32_t(i) == pane.activeTab) activeTab = 0;
                continue;
            }
            ++written;
            auto key = static_cast<size_t>(tab.sortKey);
            tabs += L"tab=" + std::wstring(SortNames[key < 4 ? key : 0]) + L"," + (tab.ascending ? L"asc" : L"desc") +
                    L"," + tab.location + L"\n";
            if (tab.viewMode != ViewMode::Details) tabs += L"view=" + std::wstring(ViewModeName(tab.viewMode)) + L"\n";
        }
        // Also catches the case where every tab was left out (written 0).
        if (activeTab >= written) activeTab = 0;
        out += L"[pane]\n";
        out += L"activeTab=" + std::to_wstring(activeTab) + L"\n";
        out += tabs;
    }
    return out;
}

SessionParse ParseSession(std::wstring_view text) {
    SessionParse result;
    SessionRecord& r = result.record;
    // Cleared so that a file with no layout line is noticed and given "1" at the end, instead of
    // keeping the record's "2h" default.
    r.layout.clear();
    PaneRecord* pane = nullptr;
    // Per pane, the places among its tab lines of the tabs left out, so the active tab stays the same.
    std::vector<std::vector<int32_t>> skipped;
    int32_t tabLines = 0;
    ForEachLine(text, [&](std::wstring_view line) {
        if (line.empty()) return;
        if (line == L"[pane]") {
            pane = &r.panes.emplace_back();
            skipped.emplace_back();
            tabLines = 0;
            return;
        }
        size_t eq = line.find(L'=');
        if (eq == std::wstring_view::npos) return;
        std::wstring_view key = line.substr(0, eq), value = line.substr(eq + 1);
        if (!pane) {
            if (key == L"layout") r.layout = value;
            else if (key == L"cols") r.cols = ParseFloats(value);
            else if (key == L"rows") r.rows = ParseFloats(value);
            else if (key == L"activePane") r.activePane = ParseInt(value, 0);
            else if (key == L"showHidden") r.showHidden = value == L"1";
            else if (key == L"showTree") r.showTree = value == L"1";
            else if (key == L"favoritesBar") r.favoritesBar = value != L"0";
            else if (key == L"folderSizes") r.folderSizes = value == L"1";
            else if (key == L"treeWidth") {
                std::vector<float> width = ParseFloats(value);
                // Only a single value within 80..4000 is taken; anything else keeps the default of
                // 240.
                if (width.size() == 1 && width[0] >= 80 && width[0] <= 4000) r.treeWidth = width[0];
            }
            return;
        }
        if (key == L"activeTab") {
            pane->activeTab = ParseInt(value, 0);
        } else if (key == L"tab") {
            size_t first = value.find(L',');
            if (first == std::wstring_view::npos) return;
            size_t second = value.find(L',', first + 1);
            if (second == std::wstring_view::npos) return;
            std::wstring_view location = value.substr(second + 1);
            if (location.empty()) return;
            // Every well-formed tab line is counted, kept or not, so the positions in skipped
            // match the indexes activeTab was written against.
            const int32_t line = tabLines++;
            if (HasLineBreak(location)) {
                skipped.back().push_back(line);
                return;
            }
            TabRecord tab;
            tab.sortKey = ParseSortKey(value.substr(0, first));
            tab.ascending = value.substr(first + 1, second - first - 1) != L"desc";
            tab.location = location;
            pane->tabs.push_back(std::move(tab));
        } else if (key == L"view") {
            // Applies to the most recent kept tab of the pane; ignored when the pane has none yet.
            if (!pane->tabs.empty()) pane->tabs.back().viewMode = ParseViewMode(value);
        }
    });

    // ok stays false: a file with no pane counts as no session.
    if (r.panes.empty()) return result;
    bool anyTab = false;
    for (size_t i = 0; i < r.panes.size(); ++i) {
        PaneRecord& p = r.panes[i];
        // Each skipped position is compared with the index as read, using the same rule
        // SessionText uses when it writes.
        const int32_t active = p.activeTab;
        for (int32_t line : skipped[i]) {
            if (line < active) --p.activeTab;
            if (line == active) p.activeTab = 0;
        }
        if (p.activeTab < 0 || p.activeTab >= int32_t(p.tabs.size())) p.activeTab = 0;
        anyTab = anyTab || !p.tabs.empty();
    }
    // Fails when no pane has a tab, though result.record still carries what was read.
    if (!anyTab) return result;
    if (r.layout.empty()) r.layout = L"1";
    if (r.activePane < 0 || r.activePane >= int32_t(r.panes.size())) r.activePane = 0;
    result.ok = true;
    return result;
}

SessionParse LoadSession(const std::wstring& path) {
    if (path.empty()) return {};
    TextFileRead file = ReadTextFile(path);
    if (!file.ok) {
        SessionParse failed;
        // A missing file leaves readFailed false, so the caller may save its defaults; any other
        // read error sets it.
        failed.readFailed = !IsMissingFileError(file.error);
        return failed;
    }
    return ParseSession(file.text);
}

bool SaveSession(const std::wstring& path, const SessionRecord& record) {
    // An empty path fails without writing anything.
    return !path.empty() && WriteTextFileAtomic(path, SessionText(record));
}

} // namespace Zembra::Explorer
