// A pane over a scratch folder in a real window: the capture shows the active pane's accent border,
// the divider line above the list, and nothing drawn at the list's right edge.
#include "app/panes/pane_view.h"
#include "app/views/file_list_view.h"
#include "support/png_file.h"
#include "support/temp_dir.h"
#include "support/ui_loop.h"
#include "widget/core/window.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>

using namespace App;
using namespace Zembra::Widget;

namespace {

class QuietHost : public PaneHost {
public:
    void PaneFocused(PaneView&) override {}
    void PaneChanged(PaneView&) override {}
    void PaneLocationChanged(PaneView&) override { ++located; }
    void PaneContextMenu(PaneView&, long long, Point) override {}
    void PaneTabMenu(PaneView&, int, Point) override {}
    void PaneDragItems(PaneView&) override {}
    void PaneOpenFile(PaneView&, const std::wstring&) override {}
    void PaneRename(PaneView&, const std::wstring&, const std::wstring&) override {}
    bool PaneFocusNext(bool) override { return false; }
    void PaneMessage(PaneView&, const std::wstring&) override {}
    bool ShowHiddenFiles() override { return false; }
    int located = 0;
};

// A frame around the pane so that its border meets the window's background.
class Frame : public Widget {
public:
    void OnArrange(Size s) override { Children()[0]->Arrange({10, 10, s.width - 20, s.height - 20}); }
};

uint32_t PixelAt(const BitmapData& shot, int x, int y) {
    return *reinterpret_cast<const uint32_t*>(&shot.pixels[(size_t(y) * shot.width + size_t(x)) * 4]) &
           0xFFFFFF;
}

uint32_t Bgr(Color c) {
    auto byte = [](float v) { return uint32_t(v * 255.0f + 0.5f); };
    return byte(c.b) | byte(c.g) << 8 | byte(c.r) << 16;
}

// A translucent colour over an opaque one.
Color Over(Color top, Color below) {
    auto mix = [&](float t, float b) { return t * top.a + b * (1 - top.a); };
    return {mix(top.r, below.r), mix(top.g, below.g), mix(top.b, below.b), 1};
}

bool Near(uint32_t a, uint32_t b) {
    for (int shift : {0, 8, 16}) {
        const int d = int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF);
        if (d < -8 || d > 8) return false;
    }
    return true;
}

} // namespace

TEST(PaneWindow, ActivePaneShowsItsAccentBorderAndTheDividerAboveTheList) {
    ASSERT_TRUE(TestSupport::InitTestApplication());
    TestSupport::TempDir dir;
    dir.MakeFile(L"notes.txt", "text");
    dir.MakeFolder(L"photos");
    QuietHost quiet;
    Window window;
    Frame* frame = window.SetRoot(std::make_unique<Frame>());
    PaneView* pane = frame->AddChild(std::make_unique<PaneView>(quiet));
    const WindowOptions options = TestSupport::TestWindowOptions(640, 400);
    ASSERT_TRUE(window.Create(options));
    window.Show(false);
    pane->SetActive(true);
    pane->Navigate(dir.Path(), L"");
    ASSERT_TRUE(TestSupport::PumpUntil([&] { return !pane->ActiveTab().loading && quiet.located > 0; }));
    ASSERT_EQ(pane->Source().RowCount(), 2u);
    window.Paint();
    BitmapData shot = window.Capture();
    ASSERT_GT(shot.width, 300u);
    const Theme& theme = pane->GetTheme();
    const float scale = float(shot.width) / 640.0f;
    auto at = [&](float x, float y) { return PixelAt(shot, int(x * scale), int(y * scale)); };
    // The left edge of the pane (x 10) in the middle of its height, away from the corners.
    EXPECT_TRUE(Near(at(10.5f, 200), Bgr(theme.accent))) << std::hex << at(10.5f, 200);
    // The divider's device pixel ends at y 72 in the pane: window y 81, between buttons and list.
    const uint32_t divider = at(300, 81.5f);
    EXPECT_TRUE(Near(divider, Bgr(Over(theme.dividerStroke, theme.layerBackground)))) << std::hex << divider;
    EXPECT_NE(divider, at(300, 79.5f));
    TestSupport::SavePng(shot, ZV_PANE_PNG);
}

// The strip between the last column and the list's right edge shows the list's background on every
// row and on the header: nothing that belongs to a column (an icon, a title) reaches into it.
TEST(PaneWindow, TheListsRightEdgeShowsOnlyItsBackground) {
    ASSERT_TRUE(TestSupport::InitTestApplication());
    TestSupport::TempDir dir;
    dir.MakeFile(L"notes.txt", "text");
    dir.MakeFile(L"report.docx", "report");
    dir.MakeFolder(L"photos");
    QuietHost quiet;
    Window window;
    Frame* frame = window.SetRoot(std::make_unique<Frame>());
    PaneView* pane = frame->AddChild(std::make_unique<PaneView>(quiet));
    ASSERT_TRUE(window.Create(TestSupport::TestWindowOptions(640, 400)));
    window.Show(false);
    pane->SetActive(true);
    pane->Navigate(dir.Path(), L"");
    ASSERT_TRUE(TestSupport::PumpUntil([&] { return !pane->ActiveTab().loading && quiet.located > 0; }));
    FileListView* list = pane->List();
    ASSERT_EQ(list->RowCount(), 3);
    // Neither a selected nor a hovered row: each row's fill would reach near the edge.
    list->Selection().Clear();
    ASSERT_EQ(list->HoverRow(), -1);
    window.Paint();
    BitmapData shot = window.Capture();
    ASSERT_GT(shot.width, 300u);
    const float scale = float(shot.width) / 640.0f;
    const Point origin = list->PointToHost({0, 0});
    const float width = list->Bounds().width;
    // The last column's text ends its padding before the pane's margin: 12 DIPs stay blank. The
    // list's own last pixel column is left out, as it meets the pane's border.
    const float stripLeft = width - 12;
    const int left = int(std::ceil((origin.x + stripLeft) * scale));
    const int right = int(std::floor((origin.x + width - 1) * scale));
    ASSERT_LT(left, right);
    auto check = [&](float top, float bottom) {
        for (int y = int(std::ceil((origin.y + top) * scale)); y < int((origin.y + bottom) * scale); ++y) {
            const uint32_t background = PixelAt(shot, left, y);
            for (int x = left + 1; x < right; ++x)
                if (!Near(PixelAt(shot, x, y), background)) {
                    ADD_FAILURE() << "at " << x << "," << y << ": " << std::hex << PixelAt(shot, x, y)
                                  << " beside " << background;
                    return;
                }
        }
    };
    {
        SCOPED_TRACE("header");
        check(0, list->ContentTop());
    }
    for (int64_t row = 0; row < list->RowCount(); ++row) {
        SCOPED_TRACE(row);
        const Rect r = list->RowRect(row);
        check(r.y, r.y + r.height);
    }
}
