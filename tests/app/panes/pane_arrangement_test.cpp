// Where a pane's parts go as it narrows and shortens: which of the navigation row's parts stay,
// in order and without overlapping, and when the status line gives its room to the view.
#include "app/panes/pane_arrangement.h"

#include <gtest/gtest.h>

#include <vector>

using namespace App;
using Zembra::Widget::Rect;

TEST(PaneArrangement, TheNavigationRowGivesWayAsThePaneNarrows) {
    // Each case fixes a pane width and whether the filter box is wanted, and gives which of the
    // four optional parts must remain; back and up must stay at every width.
    struct Case {
        const char* what;
        float width;
        bool filter;
        bool forward, refresh, address, filterBox;
    };
    const Case cases[] = {
        {"wide, no filter", 800, false, true, true, true, false},
        {"wide, with the filter", 800, true, true, true, true, true},
        {"middling, no filter", 350, false, true, true, true, false},
        {"middling, with the filter: the filter takes the address bar's place", 350, true, true, false, false,
         true},
        {"narrow, no filter", 250, false, false, false, true, false},
        {"narrow, with the filter", 250, true, false, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const PaneArrangement a = ArrangePane({c.width, 600}, c.filter, false);
        EXPECT_TRUE(a.back.visible);
        EXPECT_TRUE(a.up.visible);
        EXPECT_EQ(a.forward.visible, c.forward);
        EXPECT_EQ(a.refresh.visible, c.refresh);
        EXPECT_EQ(a.address.visible, c.address);
        EXPECT_EQ(a.filter.visible, c.filterBox);
        // Left to right, apart, and inside the pane: back, forward, up, address, filter, refresh.
        std::vector<Rect> row;
        // The parts are taken in their expected left-to-right order with hidden ones skipped, so
        // the check below fails if any visible part starts before the previous visible one ends.
        for (const PaneArrangement::Part* part :
             {&a.back, &a.forward, &a.up, &a.address, &a.filter, &a.refresh})
            if (part->visible) row.push_back(part->rect);
        for (size_t k = 0; k < row.size(); ++k) {
            EXPECT_GE(row[k].x, 0.0f);
            EXPECT_LE(row[k].x + row[k].width, c.width);
            if (k > 0) {
                EXPECT_LE(row[k - 1].x + row[k - 1].width, row[k].x) << "part " << k;
            }
        }
        EXPECT_EQ(a.tabStrip.width, c.width);
        // The view is expected two narrower than the pane, for example 798 at 800, while the tab
        // strip takes the full width.
        EXPECT_EQ(a.view.width, c.width - 2);
    }
}

TEST(PaneArrangement, AShortPaneGivesTheStatusLineToTheViewUnlessANoticeShows) {
    struct Case {
        float height;
        bool notice;
        float statusHeight;
    };
    // The status line keeps its 24 down to a height of 250 and drops to 0 at 249; a notice keeps
    // it even at 200.
    const Case cases[] = {{600, false, 24}, {250, false, 24}, {249, false, 0}, {200, true, 24}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.height);
        const PaneArrangement a = ArrangePane({500, c.height}, false, c.notice);
        EXPECT_EQ(a.status.height, c.statusHeight);
        // The status line stays pinned to the bottom even at zero height, so at 249 its y is 249
        // and the view may run down to it.
        EXPECT_EQ(a.status.y + a.status.height, c.height);
        EXPECT_EQ(a.view.y, 72);
        // At 600 the status line starts at 576, so the view, starting at 72, must end between 574
        // and 576.
        EXPECT_LE(a.view.y + a.view.height, a.status.y);
        EXPECT_GE(a.view.y + a.view.height, a.status.y - 2) << "the view reaches the status line";
    }
}
