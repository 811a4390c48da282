// Panes for the benchmarks: a pane host that does nothing, a root that lays panes out in a grid,
// and whether a pane has finished loading and searching.
#pragma once

#include "app/panes/pane_host.h"
#include "app/panes/pane_view.h"
#include "app/views/file_list_source.h"
#include "app/views/file_list_view.h"
#include "widget/core/widget.h"

namespace Bench {

using App::PaneView;
using Zembra::Widget::Point;
using Zembra::Widget::Size;
using Zembra::Widget::Widget;

class BenchHost : public App::PaneHost {
public:
    void PaneFocused(PaneView&) override {}
    void PaneChanged(PaneView&) override {}
    void PaneLocationChanged(PaneView&) override {}
    void PaneContextMenu(PaneView&, long long, Point) override {}
    void PaneTabMenu(PaneView&, int, Point) override {}
    void PaneDragItems(PaneView&) override {}
    void PaneOpenFile(PaneView&, const std::wstring&) override {}
    void PaneRename(PaneView&, const std::wstring&, const std::wstring&) override {}
    bool PaneFocusNext(bool) override { return false; }
    void PaneMessage(PaneView&, const std::wstring&) override {}
    bool ShowHiddenFiles() override { return false; }
    bool FolderSizes() override { return folderSizes; }
    bool folderSizes = false;
};

// The panes in a grid of up to 4 x 3.
class Panes : public Widget {
public:
    void OnArrange(Size s) override {
        const size_t n = Children().size();
        const size_t columns = n > 6 ? 4 : (n > 1 ? 2 : 1), rows = (n + columns - 1) / columns;
        for (size_t i = 0; i < n; ++i)
            Children()[i]->Arrange({float(i % columns) * s.width / float(columns),
                                    float(i / columns) * s.height / float(rows), s.width / float(columns),
                                    s.height / float(rows)});
    }
};

inline bool Settled(PaneView& pane) {
    return !pane.ActiveTab().loading && !pane.ActiveTab().rows.SearchRunning();
}

} // namespace Bench
