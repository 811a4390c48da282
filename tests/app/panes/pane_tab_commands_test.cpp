// A pane's tab commands without a pane: what the tab strip shows of each tab, and which tab is
// next when the tabs are cycled round their ends.
#include "app/panes/pane_tab_commands.h"

#include "app/panes/pane_tab.h"
#include "explorer/paths.h"
#include "strings/app_strings.h"

#include <gtest/gtest.h>

#include <string>

using namespace App;
using Zembra::Explorer::PaneRecord;
using Zembra::Explorer::SortKey;
using Zembra::Explorer::ViewMode;

// A folder shows its last name and a drive root its letter without the backslash, with the full
// path as tip; This PC shows its own text for both.
TEST(PaneTabCommands, TheStripShowsEachFoldersNameWithItsPathAsTheTip) {
    const std::wstring thisPc(Zembra::Explorer::ThisPcLocation);
    const struct {
        std::wstring location;
        std::wstring title;
        std::wstring toolTip;
        bool isPc;
    } cases[] = {
        {L"C:\\Users\\me\\Documents", L"Documents", L"C:\\Users\\me\\Documents", false},
        {L"D:\\", L"D:", L"D:\\", false},
        {thisPc, Text(Str::ThisPc), Text(Str::ThisPc), true},
    };
    // Every tab gets the same order and view, since only the location decides what the strip
    // shows.
    PaneRecord record;
    for (const auto& c : cases)
        record.tabs.push_back({c.location, SortKey::Name, true, ViewMode::Details});
    PaneTabs tabs;
    tabs.Restore(record);
    // StripItems gives one item per tab, in tab order.
    const std::vector<TabItem> items = PaneTabCommands::StripItems(tabs);
    ASSERT_EQ(items.size(), std::size(cases));
    for (size_t i = 0; i < items.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "tab " << i);
        EXPECT_EQ(items[i].title, cases[i].title);
        EXPECT_EQ(items[i].toolTip, cases[i].toolTip);
        EXPECT_EQ(items[i].isPc, cases[i].isPc);
    }
}

// The next index wraps round both ends however far delta goes: 0 less 4 in three tabs is 2, and 1
// plus 5 is 6, which wraps to 0.
TEST(PaneTabCommands, CyclingGoesRoundTheEndsEitherWay) {
    const struct {
        int active, delta, count, next;
    } cases[] = {
        {0, 1, 3, 1}, {2, 1, 3, 0}, {0, -1, 3, 2}, {1, -1, 3, 0}, {0, -4, 3, 2}, {1, 5, 3, 0}, {1, 1, 2, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PaneTabCommands::CycledIndex(c.active, c.delta, c.count), c.next)
            << c.active << " by " << c.delta << " of " << c.count;
}
