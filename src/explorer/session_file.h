// The panes and tabs the main window restores at every start, and their file "session.ini".
#pragma once

#include "explorer/name_order.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Zembra::Explorer {

enum class ViewMode : uint8_t { ExtraLarge = 0, Large = 1, Medium = 2, Small = 3, Details = 4 };

// The name in the file ("xlarge" ... "details"); anything above Small is "details".
const wchar_t* ViewModeName(ViewMode mode);
// Exact, case-sensitive; anything unknown is Details.
ViewMode ParseViewMode(std::wstring_view text);
// The icon size in pixels a view mode stands for.
int ViewModeIconSize(ViewMode mode);

struct TabRecord {
    std::wstring location;
    SortKey sortKey = SortKey::Name;
    bool ascending = true;
    ViewMode viewMode = ViewMode::Details;
};

struct PaneRecord {
    std::vector<TabRecord> tabs;
    int32_t activeTab = 0;
};

struct SessionRecord {
    std::wstring layout = L"2h";
    std::vector<float> cols;
    std::vector<float> rows;
    std::vector<PaneRecord> panes;
    int32_t activePane = 0;
    bool showHidden = false;
    bool showTree = false;
    float treeWidth = 240;
    bool favoritesBar = true;
    // Folders show the total size of what they hold; off for files written before the switch existed.
    bool folderSizes = false;
};

// The file's text. A tab whose location holds a line break is left out (it would break the file
// into lines of its own); the pane's active tab still points at the same tab where it is kept.
std::wstring SessionText(const SessionRecord& record);

struct SessionParse {
    bool ok = false;
    SessionRecord record;
    // The file exists but could not be read (another process held it, a damaged disk): the caller
    // starts with its defaults but must not save them over the file, or the session is lost.
    bool readFailed = false;
};

// Malformed lines are skipped one by one, and so are tabs whose location holds a line break, as
// writing leaves them out; fails without a pane that has a tab.
SessionParse ParseSession(std::wstring_view text);
SessionParse LoadSession(const std::wstring& path);
// False, keeping the old file, when the text would be larger than a load reads.
bool SaveSession(const std::wstring& path, const SessionRecord& record);

std::wstring FormatFloats(const std::vector<float>& values);
std::vector<float> ParseFloats(std::wstring_view text);
int32_t ParseInt(std::wstring_view text, int32_t fallback);

} // namespace Zembra::Explorer
