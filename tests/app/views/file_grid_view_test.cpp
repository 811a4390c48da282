// The icon grid on a bare widget tree: hit tests far down a long grid, keys, clicks, the rubber band,
// zooming, changing the icon size, renaming, snapshots and painting.
#include "../../widget/core/test_widgets.h"
#include "app/icons/file_icons.h"
#include "app/views/file_grid_view.h"
#include "explorer/paths.h"

#include <gtest/gtest.h>

#include <windows.h>

using namespace App;
using namespace TestWidgets;
using Zembra::Explorer::EntryKind;
using Zembra::Explorer::FileEntry;
using Zembra::Widget::List::ListRenameRequest;
using Zembra::Widget::List::ListSelectionSnapshot;
using Zembra::Widget::List::RowRange;
using Zembra::Widget::List::ScrollAlign;

namespace {

class NoIcons : public Zembra::Widget::List::IIconProvider {
public:
    Bitmap IconForName(std::wstring_view, int32_t size) override {
        return Bitmap::FromPixels(size, size, std::vector<uint8_t>(size_t(size) * size * 4, 0xFF));
    }
    Bitmap FolderIcon(int32_t size) override { return IconForName(L"", size); }
};

// A grid of count files named "file N.txt" on a test clock, with icons that never load.
struct Grid {
    NoIcons defaults;
    std::unique_ptr<FileIcons> icons;
    ListingState state;
    FileListSource source;
    std::unique_ptr<Host> host = std::make_unique<Host>();
    double now = 10;
    FileGridView* grid = nullptr;

    explicit Grid(int64_t count, float width = 400, float height = 300, float iconSize = 48)
        : icons(MakeIcons()), source(icons.get()) {
        state.location = L"C:\\data";
        for (int64_t i = 0; i < count; ++i) {
            FileEntry e;
            e.name = L"file " + std::to_wstring(i) + L".txt";
            e.key = uint64_t(i + 1);
            state.entries.push_back(std::move(e));
            state.rows.push_back(uint32_t(i));
        }
        source.SetState(&state);
        host->SetClock([this] { return now; });
        grid = host->SetRoot(std::make_unique<FileGridView>());
        grid->SetIconSize(iconSize);
        grid->SetSource(&source);
        host->Resize({width, height});
        host->UpdateLayout();
    }
    std::unique_ptr<FileIcons> MakeIcons() {
        IconLoading loading;
        loading.defaults = &defaults;
        loading.startThreads = false;
        return std::make_unique<FileIcons>(loading);
    }
    void Run(double seconds) {
        const double end = now + seconds;
        while (now < end) {
            now = std::min(end, now + 0.016);
            host->RunTimers();
            host->UpdateLayout();
        }
    }
    // The middle of an item's tile.
    Point IconOf(int64_t index) const {
        const Rect box = grid->ItemRect(index);
        return {box.x + box.width / 2, box.y + box.height / 2};
    }
    void Click(Point p, uint8_t modifiers = 0, uint8_t button = 1, int clicks = 1) {
        host->PointerDown(PointerEvent{p, button, modifiers, clicks});
        host->PointerUp(PointerEvent{p, button, modifiers, 0});
    }
    bool Key(uint32_t key, uint8_t modifiers = 0) { return host->KeyDown(KeyEvent{key, 0, modifiers}); }
};

} // namespace

TEST(FileGridView, HitTestsFarDownALongGrid) {
    // 400 DIP wide, medium icons: three tiles of 128 per row, 108 DIP rows; 9,000 items in 3,000 rows.
    Grid g(9000);
    ASSERT_EQ(g.grid->Metrics().columns, 3);
    ASSERT_EQ(g.grid->RowCount(), 3000);
    g.grid->ScrollTo(108.0 * 2500 + 30, false);
    // Tile row 2500 starts 30 DIP above the view.
    EXPECT_EQ(g.grid->ItemAt({70, 20}), 7500);
    EXPECT_EQ(g.grid->ItemAt({128 + 70, 108 + 20}), 7504);
    EXPECT_EQ(g.grid->ItemAt({2, 20}), -1) << "the left margin";
    EXPECT_EQ(g.grid->ItemAt({128 + 4 + 2, 20}), -1) << "between two tiles";
    EXPECT_EQ(g.grid->ItemAt({70, 108 - 30 + 1}), -1) << "between two rows";
    EXPECT_EQ(g.grid->ItemAt({390, 20}), -1) << "right of the last column";
    const Rect r = g.grid->ItemRect(7504);
    EXPECT_EQ(r.y, 108 - 30 + 2);
    EXPECT_EQ(g.grid->ItemAt({r.x + r.width - 1, r.y + r.height - 1}), 7504);
    // The last, shorter row.
    g.grid->ScrollTo(1e9, false);
    EXPECT_EQ(g.grid->ItemAt(g.IconOf(8999)), 8999);
}

TEST(FileGridView, SmallTilesAreAsWideAsTheirLabels) {
    Grid g(30, 800, 300, 16);
    ASSERT_EQ(g.grid->Metrics().columns, 3);
    const Rect box = g.grid->ItemRect(0);
    EXPECT_LT(box.width, 200) << "a short name leaves the rest of the cell empty";
    EXPECT_EQ(g.grid->ItemAt({box.x + box.width - 1, box.y + 5}), 0);
    EXPECT_EQ(g.grid->ItemAt({box.x + box.width + 5, box.y + 5}), -1);
}

TEST(FileGridView, KeysMoveAcrossTiles) {
    Grid g(10, 4 * 102 + 16 + 4, 300); // four tiles a row
    ASSERT_EQ(g.grid->Metrics().columns, 4);
    g.grid->Focus(FocusReason::Keyboard);
    EXPECT_TRUE(g.Key(VK_RIGHT));
    EXPECT_EQ(g.grid->Selection().Focus(), 0);
    struct Step {
        uint32_t key;
        uint8_t modifiers;
        int64_t focus, selected;
    };
    const Step steps[] = {
        {VK_DOWN, 0, 4, 1},
        {VK_RIGHT, 0, 5, 1},
        {VK_DOWN, 0, 9, 1},
        {VK_DOWN, 0, 9, 1},
        {VK_UP, 0, 5, 1},
        {VK_RIGHT, Modifiers::Shift, 6, 2},
        {VK_DOWN, Modifiers::Shift, 9, 5},
        {VK_HOME, Modifiers::Ctrl, 0, 5},
        {VK_END, 0, 9, 1},
        {VK_LEFT, 0, 8, 1},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.key);
        EXPECT_TRUE(g.Key(s.key, s.modifiers));
        EXPECT_EQ(g.grid->Selection().Focus(), s.focus);
        EXPECT_EQ(g.grid->Selection().SelectedCount(), s.selected);
    }
    std::vector<int64_t> invoked;
    g.grid->events.invoke = [&](int64_t i) { invoked.push_back(i); };
    g.Key(VK_RETURN);
    EXPECT_EQ(invoked, (std::vector<int64_t>{8}));
    // The preview may keep a key; Alt combinations are left alone.
    g.grid->events.keyPreview = [](const KeyEvent& e) { return e.key == VK_LEFT; };
    EXPECT_TRUE(g.Key(VK_LEFT));
    EXPECT_EQ(g.grid->Selection().Focus(), 8);
    EXPECT_FALSE(g.Key(VK_RIGHT, Modifiers::Alt));
    // Type-ahead over the names.
    g.host->Char(CharEvent{L'f', 0, false});
    EXPECT_EQ(g.grid->Selection().Focus(), 9);
}

TEST(FileGridView, ClicksBandAndMiddleButton) {
    Grid g(100);
    std::vector<int64_t> invoked, middle;
    g.grid->events.invoke = [&](int64_t i) { invoked.push_back(i); };
    g.grid->events.middleClick = [&](int64_t i) { middle.push_back(i); };
    g.Click(g.IconOf(4));
    EXPECT_TRUE(g.grid->Selection().IsSelected(4));
    g.Click(g.IconOf(7), Modifiers::Shift);
    EXPECT_EQ(g.grid->Selection().SelectedCount(), 4);
    g.Click(g.IconOf(5), 0, 1, 2);
    EXPECT_EQ(invoked, (std::vector<int64_t>{5}));
    g.Click(g.IconOf(2), 0, 3);
    EXPECT_EQ(middle, (std::vector<int64_t>{2}));
    // A press on empty space clears the selection and starts a band: from the left margin of row 0
    // down into row 1 across the first two columns.
    g.host->PointerDown(PointerEvent{{2, 50}, 1, 0, 1});
    EXPECT_EQ(g.grid->Selection().SelectedCount(), 0);
    g.host->PointerMove(PointerEvent{{200, 150}, 0, 0, 0});
    EXPECT_EQ(g.grid->Selection().Ranges(), (std::vector<RowRange>{{0, 2}, {3, 5}}));
    g.host->PointerUp(PointerEvent{{200, 150}, 1, 0, 0});
    // With Ctrl the band adds to what was selected.
    g.Click(g.IconOf(8), Modifiers::Ctrl);
    // (Selecting item 7 scrolled its row fully into view, 24 DIP down; the band over the first
    // column of the third row now lies at 230.)
    ASSERT_EQ(g.grid->ScrollOffset(), 24);
    g.host->PointerDown(PointerEvent{{2, 230}, 1, Modifiers::Ctrl, 1});
    g.host->PointerMove(PointerEvent{{60, 240}, 0, Modifiers::Ctrl, 0});
    EXPECT_EQ(g.grid->Selection().Ranges(), (std::vector<RowRange>{{0, 2}, {3, 5}, {6, 7}, {8, 9}}));
    g.host->PointerUp(PointerEvent{{60, 240}, 1, 0, 0});
}

TEST(FileGridView, ZoomAndIconSizeKeepTheFocusInView) {
    Grid g(3000);
    std::vector<int> zooms;
    g.grid->events.zoom = [&](int steps) { zooms.push_back(steps); };
    WheelEvent half;
    half.position = {50, 50};
    half.deltaY = -0.5f;
    half.modifiers = Modifiers::Ctrl;
    for (int i = 0; i < 3; ++i)
        g.host->PointerWheel(half);
    EXPECT_EQ(zooms, (std::vector<int>{-1}));

    // Medium to small: the first visible item and the focused one stay in view.
    g.grid->ScrollTo(108.0 * 300, false);
    g.grid->SelectItem(905, ScrollAlign::Nearest);
    EXPECT_EQ(g.grid->Rows().FirstVisibleRow(), 300);
    g.grid->SetIconSize(16);
    ASSERT_EQ(g.grid->Metrics().columns, 1);
    const auto visible = g.grid->Rows().VisibleRange();
    EXPECT_LE(visible.begin, 900);
    EXPECT_GT(visible.end, 905);
    EXPECT_EQ(g.grid->Rows().RowHeight(), 27);
    // Sizes outside 16 .. 512 are clamped.
    g.grid->SetIconSize(4000);
    EXPECT_EQ(g.grid->IconSize(), 512);
}

TEST(FileGridView, RenameInAViewNarrowerThanTheEditor) {
    Grid g(50, 30, 300); // narrower than one tile
    ListRenameRequest asked;
    g.grid->events.renameRequest = [&](const ListRenameRequest& r) {
        asked = r;
        return true;
    };
    ASSERT_TRUE(g.grid->BeginRename(3));
    EXPECT_EQ(asked.row, 3);
    EXPECT_EQ(asked.columnId, NameColumn);
    EXPECT_EQ(asked.text, L"file 3.txt");
    EXPECT_EQ(asked.textRect.x, 4) << "the editor starts at the margin of a view too narrow for it";
    EXPECT_EQ(asked.textRect.width, 40);
    std::wstring committed;
    g.grid->events.renameCommitted = [&](int64_t, int, std::wstring_view text) { committed = text; };
    g.grid->CommitRename(L"new.txt");
    EXPECT_EQ(committed, L"new.txt");
    EXPECT_FALSE(g.grid->RenameOpen());
}

TEST(FileGridView, SnapshotsFollowKeysThroughAReorder) {
    Grid g(3000);
    g.grid->ScrollTo(108.0 * 100 + 40, false);
    g.grid->Selection().SetRanges({{10, 20}, {2990, 3000}});
    g.grid->Selection().SetFocusRow(15);
    int keyCalls = 0;
    auto key = [&](int64_t index) {
        ++keyCalls;
        return g.source.KeyOfRow(index);
    };
    const ListSelectionSnapshot snapshot = g.grid->CaptureSnapshot(key);
    EXPECT_EQ(snapshot.topKey, 301u);
    EXPECT_EQ(snapshot.topDelta, 40);
    // The rows come back reversed.
    std::reverse(g.state.rows.begin(), g.state.rows.end());
    g.source.RowsChanged();
    keyCalls = 0;
    g.grid->RestoreSnapshot(snapshot, key);
    // Each remembered key is tried on its old item, then one pass over the items finds those
    // that moved: not one pass per key.
    EXPECT_LE(keyCalls, 3000 + int(snapshot.selectedKeys.size()) + 2);
    EXPECT_EQ(g.grid->Selection().Ranges(), (std::vector<RowRange>{{0, 10}, {2980, 2990}}));
    EXPECT_EQ(g.grid->Selection().Focus(), 2999 - 15);
    // Item 300 is now 2699, in tile row 899; the view was 40 DIP into its row.
    EXPECT_EQ(g.grid->ScrollOffset(), 108.0 * 899 + 40);
}

TEST(FileGridView, PaintsTheVisibleTilesAndNotAnEditedLabel) {
    Grid g(100);
    RecordingCanvas canvas;
    g.grid->OnPaint(canvas);
    auto count = [&](const std::string& call) {
        return std::count(canvas.calls.begin(), canvas.calls.end(), call);
    };
    // 300 DIP of 108 DIP rows: three rows of three tiles.
    EXPECT_EQ(count("DrawBitmap"), 9);
    EXPECT_EQ(count("DrawTextLayout"), 9);
    g.grid->events.renameRequest = [](const ListRenameRequest&) { return true; };
    g.grid->BeginRename(1);
    canvas.calls.clear();
    g.grid->OnPaint(canvas);
    EXPECT_EQ(count("DrawTextLayout"), 8);
    // An empty grid shows its text.
    g.state.rows.clear();
    g.grid->Reload();
    EXPECT_FALSE(g.grid->RenameOpen());
    canvas.calls.clear();
    g.grid->OnPaint(canvas);
    EXPECT_EQ(count("DrawTextLayout"), 1);
    EXPECT_EQ(count("DrawBitmap"), 0);
}
