// The layout picker's panel on a bare tree, as a screen reader reaches it: the fifteen layouts as
// list items that pick a layout as a click does.
#include "app/panes/layout_picker.h"
#include "app/panes/pane_layouts.h"
#include "support/access_walk.h"
#include "widget/core/events.h"
#include "widget/core/host.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace App;
using namespace Zembra::Widget;
using Panel = LayoutPicker::Panel;

namespace {

struct Picker {
    Host host;
    Panel* panel = nullptr;
    std::vector<int> picks;

    explicit Picker(int current) {
        panel = host.SetRoot(std::make_unique<Panel>());
        panel->current = current;
        panel->onPick = [this](int index) { picks.push_back(index); };
        host.Resize(panel->OnMeasure({}));
        host.UpdateLayout();
    }
};

TEST(LayoutPickerPanel, ReadersSeeEveryLayoutAsANamedItemWithTheOneInUseSelected) {
    Picker p(7);
    const auto nodes = TestSupport::WalkAccessible(*p.panel);
    SCOPED_TRACE(TestSupport::DescribeAccessible(nodes));
    ASSERT_EQ(nodes.size(), 16u);
    EXPECT_EQ(nodes[0].role, Role::List);
    EXPECT_EQ(nodes[0].name, L"Layout");
    EXPECT_EQ(nodes[1].name, L"Single pane");
    EXPECT_EQ(nodes[8].name, L"4 panes (2 x 2)");
    EXPECT_EQ(nodes[15].name, L"12 panes (4 x 3)");
    for (int i = 0; i < 15; ++i) {
        SCOPED_TRACE(i);
        const auto& node = nodes[size_t(i) + 1];
        EXPECT_EQ(node.role, Role::ListItem);
        EXPECT_EQ(node.name, LayoutName(i));
        AccessItemInfo info;
        ASSERT_TRUE(p.panel->GetItemInfo(node.item, info));
        EXPECT_EQ(info.isSelected, i == 7);
        // The item's bounds are the cell a click picks it in.
        const Point centre{info.bounds.x + info.bounds.width / 2, info.bounds.y + info.bounds.height / 2};
        EXPECT_EQ(p.panel->CellAt(centre), i);
        EXPECT_EQ(p.panel->ItemAtPoint(centre), node.item);
    }
}

// Selecting an item picks its layout, the same one a click on its cell picks; adding to or removing
// from the choice is refused and picks nothing.
TEST(LayoutPickerPanel, SelectingAnItemPicksItsLayoutAsAClickDoes) {
    for (const int index : {0, 6, 14}) {
        SCOPED_TRACE(index);
        Picker p(1);
        const ItemId item = p.panel->ItemAt(0, size_t(index));
        EXPECT_FALSE(p.panel->SelectItem(item, 1));
        EXPECT_FALSE(p.panel->SelectItem(item, 2));
        EXPECT_TRUE(p.picks.empty());
        EXPECT_TRUE(p.panel->SelectItem(item, 0));
        AccessItemInfo info;
        ASSERT_TRUE(p.panel->GetItemInfo(item, info));
        const Point centre{info.bounds.x + info.bounds.width / 2, info.bounds.y + info.bounds.height / 2};
        p.host.PointerDown(PointerEvent{centre, 1, 0, 1});
        p.host.PointerUp(PointerEvent{centre, 1, 0, 0});
        EXPECT_EQ(p.picks, (std::vector<int>{index, index}));
    }
}

} // namespace
