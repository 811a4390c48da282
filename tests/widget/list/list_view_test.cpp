// Lists on bare widget trees: scrolling on a test clock, the overlay scroll bar, and the list view's
// selection, type-ahead, renaming, header and snapshots, driven with synthetic input.
#include "../core/test_widgets.h"
#include "widget/list/list_view.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cwctype>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace TestWidgets;
using namespace Zembra::Widget::List;
using Zembra::Widget::Models::SortState;

namespace {

// Rows "name i" with a second column of sizes; the texts can be replaced.
class Rows : public IListDataSource {
public:
    explicit Rows(size_t count = 0) {
        for (size_t i = 0; i < count; ++i)
            names.push_back(L"row " + std::to_wstring(i));
    }
    std::vector<std::wstring> names;
    std::wstring scratch;
    size_t RowCount() override { return names.size(); }
    std::wstring_view CellText(int64_t row, int32_t column) override {
        if (column == 1) return names[size_t(row)];
        scratch = std::to_wstring(row * 10) + L" KB";
        return scratch;
    }
    Bitmap CellIcon(int64_t, int32_t, int32_t) override { return {}; }
};

// A host on a clock the test moves; timers and animations both follow it.
struct Fixture {
    double now = 100;
    std::unique_ptr<Host> host = std::make_unique<Host>();
    Fixture() {
        host->SetClock([this] { return now; });
    }

    template <class T> T* Root(std::unique_ptr<T> widget, float width = 400, float height = 332) {
        T* root = host->SetRoot(std::move(widget));
        host->Resize({width, height});
        host->UpdateLayout();
        return root;
    }
    // Moves the clock on, firing timers and stepping animations frame by frame.
    void Run(double seconds, double frame = 0.016) {
        const double end = now + seconds;
        while (now < end) {
            now = std::min(end, now + frame);
            host->RunTimers();
            host->UpdateLayout();
        }
    }
    void Press(float x, float y, uint8_t modifiers = 0, int clicks = 1, uint8_t button = 1) {
        host->PointerDown(PointerEvent{{x, y}, button, modifiers, clicks});
    }
    void Release(float x, float y, uint8_t button = 1) {
        host->PointerUp(PointerEvent{{x, y}, button, 0, 0});
    }
    void Move(float x, float y) { host->PointerMove(PointerEvent{{x, y}, 0, 0, 0}); }
    void Click(float x, float y, uint8_t modifiers = 0) {
        Press(x, y, modifiers);
        Release(x, y);
    }
    bool Key(uint32_t key, uint8_t modifiers = 0) { return host->KeyDown(KeyEvent{key, 0, modifiers}); }
    bool Char(uint32_t c, uint8_t modifiers = 0) {
        CharEvent e;
        e.codePoint = c;
        e.modifiers = modifiers;
        return host->Char(e);
    }
};

// A list of 32-DIP rows under a 32-DIP header in a 400 x 332 view: rows 0 .. 9 show at first.
std::unique_ptr<ListView> MakeList(Rows& rows) {
    auto list = std::make_unique<ListView>();
    list->SetRowHeight(32);
    ListColumn name;
    name.id = 1;
    name.title = L"Name";
    name.width = 250;
    list->AddColumn(name);
    ListColumn size;
    size.id = 2;
    size.title = L"Size";
    size.width = 100;
    list->AddColumn(size);
    list->SetSource(&rows);
    return list;
}

float RowY(int64_t row) {
    return 32 + 32 * float(row) + 16;
}

} // namespace

TEST(VirtualRows, WheelNotchesGlideAndAccumulate) {
    Fixture f;
    Rows rows(1000);
    ListView* list = f.Root(MakeList(rows));
    ASSERT_EQ(list->Rows().Viewport(), 300);
    WheelEvent notch;
    notch.position = {100, 100};
    notch.deltaY = -1;
    f.host->PointerWheel(notch);
    f.Run(0.016);
    f.host->PointerWheel(notch);
    f.Run(0.016);
    f.host->PointerWheel(notch);
    EXPECT_EQ(list->Scroller().Target(), 9 * 32);
    EXPECT_LT(list->ScrollOffset(), 3 * 32);
    EXPECT_TRUE(list->ScrollAnimationRunning());
    f.Run(1.0);
    EXPECT_EQ(list->ScrollOffset(), 9 * 32);
    EXPECT_FALSE(list->ScrollAnimationRunning());
    EXPECT_FALSE(f.host->Animator().IsRunning()) << "the frame callback ends with the glide";

    // A touchpad's precise delta moves at once and stops a glide under way.
    f.host->PointerWheel(notch);
    f.Run(0.016);
    WheelEvent precise = notch;
    precise.deltaY = 0.5f;
    precise.precise = true;
    const double from = list->Scroller().Position();
    f.host->PointerWheel(precise);
    EXPECT_EQ(list->ScrollOffset(), from - 0.5 * 3 * 32);
    EXPECT_FALSE(list->ScrollAnimationRunning());
}

TEST(VirtualRows, EnsureRowVisibleAndAutoScroll) {
    Fixture f;
    Rows rows(100);
    ListView* list = f.Root(MakeList(rows));
    list->EnsureRowVisible(50, ScrollAlign::Top, false);
    EXPECT_EQ(list->ScrollOffset(), 50 * 32);
    list->EnsureRowVisible(40, ScrollAlign::Nearest, true); // glides, then ends where asked
    EXPECT_EQ(list->ScrollOffset(), 50 * 32);
    list->EnsureRowVisible(41, ScrollAlign::Nearest, true); // targets from where the glide is going
    EXPECT_EQ(list->Scroller().Target(), 40 * 32);
    f.Run(1);
    EXPECT_EQ(list->ScrollOffset(), 40 * 32);
    list->EnsureRowVisible(-1, ScrollAlign::Top, false);
    list->EnsureRowVisible(100, ScrollAlign::Top, false);
    EXPECT_EQ(list->ScrollOffset(), 40 * 32);

    // Dragging near the bottom edge scrolls down, faster closer to the edge; the middle is still.
    EXPECT_FALSE(list->AutoScrollAt({100, 150}, 16));
    EXPECT_TRUE(list->AutoScrollAt({100, 331}, 16));
    EXPECT_NEAR(list->ScrollOffset(), 40 * 32 + 1.5 * (23.0 / 24) * 16, 1e-3);
    EXPECT_TRUE(list->AutoScrollAt({100, 32}, 1000)); // at most 100 ms counts
    EXPECT_NEAR(list->ScrollOffset(), 40 * 32 + 1.5 * (23.0 / 24) * 16 - 150, 1e-3);

    // Rows that no longer exist forget their hover and drop marks.
    list->SetHoverRow(90);
    list->SetDropTargetRow(95);
    list->SetDropTargetRow(500);
    EXPECT_EQ(list->DropTargetRow(), -1);
    list->SetDropTargetRow(95);
    rows.names.resize(20);
    list->Reload();
    EXPECT_EQ(list->HoverRow(), -1);
    EXPECT_EQ(list->DropTargetRow(), -1);
    EXPECT_EQ(list->ScrollOffset(), 20 * 32 - 300);
}

TEST(VirtualRows, RowRectsStayExactAtAMillionRows) {
    Fixture f;
    Rows rows;
    ListView* list = f.Root(MakeList(rows));
    list->SetRowCount(1'000'000);
    list->ScrollTo(999'000.0 * 32 + 0.25, false);
    for (int64_t row = 999'000; row < 999'010; ++row)
        EXPECT_EQ(list->RowRect(row).y, 32 + float(row - 999'000) * 32 - 0.25f) << row;
}

TEST(ScrollBar, WheelAndKeysOnTheBarMoveTheView) {
    Fixture f;
    Rows rows(100);
    ListView* list = f.Root(MakeList(rows));
    ScrollBar* bar = list->VerticalBar();
    ASSERT_TRUE(bar->Scrollable());
    WheelEvent notch;
    notch.position = bar->PointToHost({6, 150});
    notch.deltaY = -1;
    EXPECT_TRUE(f.host->PointerWheel(notch));
    EXPECT_EQ(list->ScrollOffset(), 3 * 32);

    // A click on the thumb gives the bar the focus; the host's keyboard routing then brings it the
    // keys it knows.
    list->Focus(FocusReason::Programmatic);
    const Rect thumb = bar->Geometry().ThumbRect();
    const Point onThumb = bar->PointToHost({thumb.x + thumb.width / 2, thumb.y + thumb.height / 2});
    f.Click(onThumb.x, onThumb.y);
    ASSERT_EQ(f.host->Focused(), bar);
    EXPECT_EQ(list->ScrollOffset(), 3 * 32) << "a click that does not drag moves nothing";
    const int64_t focusRow = list->Selection().Focus();
    struct Step {
        uint32_t key;
        double offset;
    } steps[] = {{VK_NEXT, 3 * 32 + 300},         {VK_END, 100 * 32 - 300},
                 {VK_UP, 100 * 32 - 300 - 32},    {VK_PRIOR, 100 * 32 - 300 - 32 - 300},
                 {VK_DOWN, 100 * 32 - 300 - 300}, {VK_HOME, 0}};
    for (const Step& s : steps) {
        EXPECT_TRUE(f.Key(s.key)) << s.key;
        EXPECT_EQ(list->ScrollOffset(), s.offset) << s.key;
    }
    EXPECT_EQ(list->Selection().Focus(), focusRow) << "the keys moved the view, not the list's focus";
    EXPECT_EQ(f.host->Focused(), bar);
}

TEST(ScrollBar, TrackRepeatsAfterADelayUntilTheThumbReachesThePointer) {
    Fixture f;
    auto owned = std::make_unique<ScrollBar>(1);
    ScrollBar* bar = owned.get();
    std::vector<double> values;
    bar->valueChanged = [&](double v) { values.push_back(v); };
    bar->SetRange(1000, 100); // a 20-DIP thumb on a 200-DIP track
    f.Root(std::move(owned), 12, 200);
    // Pressing the track at y 150 pages once at once, then again only from 0.36 s on.
    f.Press(6, 150);
    EXPECT_EQ(values, (std::vector<double>{100}));
    f.Run(0.35, 0.01);
    EXPECT_EQ(values.size(), 1u);
    f.Run(0.02, 0.01);
    EXPECT_EQ(values.size(), 2u);
    f.Run(2, 0.01);
    // The thumb (start = 180 x value / 900) stops under the pointer: at most 900 x 150 / 180.
    EXPECT_EQ(values.back(), 700);
    ASSERT_GE(values.size(), 4u);
    f.Release(6, 150);
    EXPECT_EQ(bar->CurrentValue(), 700);

    // A 10-DIP track has a 10-DIP thumb that cannot be dragged.
    bar->SetRange(1000, 100);
    f.host->Resize({12, 10});
    f.host->UpdateLayout();
    float start = 0, length = 0;
    ASSERT_TRUE(bar->Geometry().Thumb(start, length));
    EXPECT_EQ(length, 10);
}

TEST(ScrollBar, AnAutoHidingBarFadesInOnActivityAndOutAfterASecond) {
    Fixture f;
    Rows rows(100);
    ListView* list = f.Root(MakeList(rows));
    ScrollBar* bar = list->VerticalBar();
    EXPECT_EQ(bar->VisibilityAmount(), 0);
    list->ScrollTo(100, false);
    f.Run(0.08);
    EXPECT_EQ(bar->VisibilityAmount(), 1);
    f.Run(0.9);
    EXPECT_EQ(bar->VisibilityAmount(), 1);
    f.Run(0.2); // the second is over: the fade of 0.35 s is under way
    EXPECT_LT(bar->VisibilityAmount(), 1);
    EXPECT_GT(bar->VisibilityAmount(), 0);
    f.Run(0.3);
    EXPECT_EQ(bar->VisibilityAmount(), 0);

    // A reload that scrolls to where the view already is shows nothing.
    list->Reload();
    list->ScrollTo(100, false);
    f.Run(0.08);
    EXPECT_EQ(bar->VisibilityAmount(), 0);

    // Never while the pointer rests on it.
    f.Move(395, 100);
    ASSERT_EQ(f.host->Hovered(), bar);
    f.Run(3);
    EXPECT_EQ(bar->VisibilityAmount(), 1);
    EXPECT_EQ(bar->ExpandAmount(), 1);
    f.Move(100, 100);
    f.Run(1.5);
    EXPECT_EQ(bar->VisibilityAmount(), 0);
    EXPECT_EQ(bar->ExpandAmount(), 0);
}

TEST(ListView, ClickingOneRowOfASelectionAndDraggingIt) {
    Fixture f;
    Rows rows(20);
    ListView* list = f.Root(MakeList(rows));
    std::vector<ListDragRequest> drags;
    list->events.dragRequest = [&](const ListDragRequest& r) { drags.push_back(r); };
    list->Selection().SetRanges({{2, 7}});

    // A press inside a five-row selection keeps it until the release, which selects the one row.
    f.Press(50, RowY(4));
    EXPECT_EQ(list->Selection().SelectedCount(), 5);
    f.Release(50, RowY(4));
    EXPECT_EQ(list->Selection().Ranges(), (std::vector<RowRange>{{4, 5}}));

    // Dragging it instead carries all five.
    list->Selection().SetRanges({{2, 7}});
    f.Press(50, RowY(4));
    f.Move(52, RowY(4) + 3);
    EXPECT_TRUE(drags.empty()) << "within 4 DIP it is still a click";
    f.Move(52, RowY(4) + 6);
    ASSERT_EQ(drags.size(), 1u);
    EXPECT_EQ(drags[0].ranges, (std::vector<RowRange>{{2, 7}}));
    EXPECT_EQ(drags[0].row, 4);
    EXPECT_EQ(f.host->Captured(), nullptr);
    f.Release(52, RowY(4) + 6);
    EXPECT_EQ(list->Selection().SelectedCount(), 5);

    // Shift-click without an anchor selects only that row, which becomes the anchor; then Shift
    // and Ctrl+Shift extend from it.
    Rows fresh(20);
    Fixture g;
    ListView* other = g.Root(MakeList(fresh));
    g.Click(50, RowY(3), Modifiers::Shift);
    EXPECT_EQ(other->Selection().Ranges(), (std::vector<RowRange>{{3, 4}}));
    EXPECT_EQ(other->Selection().Anchor(), 3);
    g.Click(50, RowY(5), Modifiers::Shift);
    EXPECT_EQ(other->Selection().Ranges(), (std::vector<RowRange>{{3, 6}}));
    g.Click(50, RowY(8), Modifiers::Ctrl);
    EXPECT_EQ(other->Selection().Ranges(), (std::vector<RowRange>{{3, 6}, {8, 9}}));
    // A press right of the columns is on the background: it clears, and a band selects the rows it
    // spans.
    g.Press(370, RowY(2));
    EXPECT_EQ(other->Selection().SelectedCount(), 0);
    g.Move(60, RowY(4));
    g.Run(0.02);
    EXPECT_EQ(other->Selection().Ranges(), (std::vector<RowRange>{{2, 5}}));
    g.Release(60, RowY(4));
    EXPECT_EQ(other->Selection().Ranges(), (std::vector<RowRange>{{2, 5}}));
}

TEST(ListView, ARenameEditsTheFirstVisibleColumnsCell) {
    Fixture f;
    Rows rows(20);
    ListView* list = f.Root(MakeList(rows));
    std::vector<ListRenameRequest> renames;
    list->events.renameRequest = [&](const ListRenameRequest& r) {
        renames.push_back(r);
        return true;
    };
    f.Click(50, RowY(2));
    EXPECT_TRUE(f.Key(VK_F2));
    ASSERT_EQ(renames.size(), 1u);
    EXPECT_EQ(renames[0].row, 2);
    EXPECT_EQ(renames[0].columnId, 1);
    EXPECT_EQ(renames[0].text, L"row 2");
    EXPECT_EQ(renames[0].cell.y, 32 + 2 * 32);
    EXPECT_EQ(renames[0].textRect.x, 12);
    list->CancelRename();
    // With "Size" moved first, it is the first visible column; a hidden column is never edited.
    list->MoveColumn(1, 0);
    ASSERT_TRUE(list->BeginRename(2));
    EXPECT_EQ(renames.back().columnId, 2);
    EXPECT_EQ(renames.back().text, L"20 KB");
    EXPECT_EQ(renames.back().cell.x, 0);
    list->CancelRename();
    list->SetColumnVisible(1, false);
    EXPECT_FALSE(list->BeginRename(2, 2));
    EXPECT_FALSE(list->RenameOpen());
}

TEST(ListView, TypeAheadThroughTheKeyboard) {
    Fixture f;
    Rows rows;
    rows.names = {L"alpha", L"b1", L"b2", L"b3", L"ba", L"\xD55C\xAE00", L"zed"};
    ListView* list = f.Root(MakeList(rows));
    list->Focus(FocusReason::Keyboard);
    list->SelectRow(1, ScrollAlign::Nearest);
    EXPECT_TRUE(f.Char('b'));
    EXPECT_EQ(list->Selection().Focus(), 2);
    f.now += 0.2;
    EXPECT_TRUE(f.Char('b'));
    EXPECT_EQ(list->Selection().Focus(), 3);
    f.now += 1.5;
    EXPECT_TRUE(f.Char(0x314E)); // ㅎ
    EXPECT_EQ(list->Selection().Focus(), 5);

    // A lone Space selects; it never starts a search, so the next letter searches afresh.
    f.now += 1.5;
    list->Selection().SetFocusRow(0);
    EXPECT_TRUE(f.Key(VK_SPACE));
    EXPECT_FALSE(f.Char(' '));
    EXPECT_TRUE(f.Char('z'));
    EXPECT_EQ(list->Selection().Focus(), 6);
    // Inside a search Space is text.
    f.now += 1.5;
    rows.names[4] = L"b x";
    EXPECT_TRUE(f.Char('b'));
    EXPECT_FALSE(f.Key(VK_SPACE));
    EXPECT_TRUE(f.Char(' '));
    EXPECT_TRUE(f.Char('x'));
    EXPECT_EQ(list->Selection().Focus(), 4);

    // AltGr (Ctrl+Alt) types letters; Ctrl alone does not.
    f.now += 1.5;
    rows.names[0] = L"\x0142\x00F3"
                    "dka";
    list->Reload(); // the list reads the texts afresh
    EXPECT_TRUE(f.Char(0x142, Modifiers::Ctrl | Modifiers::Alt));
    EXPECT_EQ(list->Selection().Focus(), 0);
    f.now += 1.5;
    EXPECT_FALSE(f.Char('z', Modifiers::Ctrl));
    EXPECT_EQ(list->Selection().Focus(), 0);
}

TEST(ListView, KeyboardNavigationAndRequests) {
    Fixture f;
    Rows rows(100);
    ListView* list = f.Root(MakeList(rows));
    list->Focus(FocusReason::Keyboard);
    EXPECT_TRUE(f.Key(VK_DOWN));
    EXPECT_EQ(list->Selection().Focus(), 0) << "without a focus Down goes to the first row";
    list->SelectRow(3, ScrollAlign::Nearest);
    f.Key(VK_NEXT);
    EXPECT_EQ(list->Selection().Focus(), 8); // the last whole row shown (nine fit in 300 DIPs)
    f.Key(VK_NEXT);
    f.Run(1);
    EXPECT_EQ(list->Selection().Focus(), 16); // a page less one row further
    EXPECT_EQ(list->ScrollOffset(), 17 * 32 - 300);
    f.Key(VK_DOWN, Modifiers::Shift);
    EXPECT_EQ(list->Selection().Ranges(), (std::vector<RowRange>{{16, 18}}));
    f.Key('A', Modifiers::Ctrl);
    EXPECT_EQ(list->Selection().SelectedCount(), 100);

    std::vector<ListContextRequest> menus;
    list->events.contextRequest = [&](const ListContextRequest& r) { menus.push_back(r); };
    f.Key(VK_APPS);
    f.Key(VK_F10, Modifiers::Shift);
    ASSERT_EQ(menus.size(), 2u);
    EXPECT_TRUE(menus[0].fromKeyboard);
    EXPECT_EQ(menus[0].row, 17);
    EXPECT_EQ(menus[0].point.x, 24);
    // A right click on a selected row keeps the selection and asks at the release, for the row
    // under the pointer (y 100 is 68 into the rows, scrolled by 244: row 9).
    f.Press(50, 100, 0, 1, 2);
    EXPECT_TRUE(menus.size() == 2u) << "nothing before the release";
    f.Release(50, 100, 2);
    ASSERT_EQ(menus.size(), 3u);
    EXPECT_FALSE(menus[2].fromKeyboard);
    EXPECT_EQ(menus[2].row, 9);
    EXPECT_EQ(list->Selection().SelectedCount(), 100);
    // On an unselected row it selects that row alone.
    list->Selection().SelectOnly(0);
    f.Press(50, 100, 0, 1, 2);
    f.Release(50, 100, 2);
    EXPECT_EQ(list->Selection().Ranges(), (std::vector<RowRange>{{9, 10}}));
}

TEST(ListView, HeaderSortsResizesAndMovesColumns) {
    Fixture f;
    Rows rows(10);
    ListView* list = f.Root(MakeList(rows));
    std::vector<SortState> sorts;
    int columnChanges = 0;
    list->onSortChanged = [&](const SortState& s) { sorts.push_back(s); };
    list->onColumnsChanged = [&] { ++columnChanges; };
    list->SetSortState({1, false});

    f.Click(100, 16); // "Name" ascending becomes descending
    f.Click(300, 16); // another column starts ascending
    f.Click(300, 16);
    f.Click(300, 16);
    ASSERT_EQ(sorts.size(), 4u);
    EXPECT_EQ(sorts[0], (SortState{1, true}));
    EXPECT_EQ(sorts[1], (SortState{2, false}));
    EXPECT_EQ(sorts[2], (SortState{2, true}));
    EXPECT_EQ(sorts[3], (SortState{2, false})) << "there is no unsorted third state";
    EXPECT_EQ(columnChanges, 0);

    // Dragging the right edge of "Name" (at 250) resizes it; the user changed the columns.
    f.Press(252, 16);
    f.Move(300, 16);
    f.Release(300, 16);
    EXPECT_EQ(list->Columns()[0].width, 298);
    EXPECT_EQ(columnChanges, 1);
    // Dragging "Size" to the left of "Name" reorders them.
    f.Press(330, 16);
    f.Move(20, 16);
    f.Release(20, 16);
    EXPECT_EQ(list->Layout().DisplayOrder(), (std::vector<int>{1, 0}));
    EXPECT_EQ(columnChanges, 2);
    EXPECT_EQ(sorts.size(), 4u) << "a drag is not a click";

    // Showing and hiding by the program is not the user's doing; the last column stays.
    list->SetColumnVisible(0, false);
    EXPECT_FALSE(list->Columns()[0].visible);
    list->SetColumnVisible(1, false);
    EXPECT_TRUE(list->Columns()[1].visible);
    EXPECT_EQ(columnChanges, 2);
}

TEST(ListView, PaintsTheEmptyTextAndOnlyVisibleRows) {
    Fixture f;
    Rows rows;
    ListView* list = f.Root(MakeList(rows));
    RecordingCanvas empty;
    f.host->Render(empty);
    // The empty text and the two titles.
    EXPECT_EQ(std::count(empty.calls.begin(), empty.calls.end(), "DrawTextLayout"), 3);

    rows.names.resize(100000, L"x");
    list->Reload();
    list->Selection().SelectAll();
    RecordingCanvas full;
    f.host->Render(full);
    // Ten rows show, two columns each, and a header of two titles.
    EXPECT_EQ(std::count(full.calls.begin(), full.calls.end(), "DrawTextLayout"), 22);
    EXPECT_LE(list->CachedLayoutCount(), 20u);
}

TEST(ListView, TextsChangedInPlaceAreLaidOutAgainWithTheSelectionKept) {
    Fixture f;
    Rows rows(50);
    ListView* list = f.Root(MakeList(rows));
    list->Selection().SelectOnly(3);
    RecordingCanvas first;
    f.host->Render(first);
    ASSERT_GT(list->CachedLayoutCount(), 0u);
    rows.names[3] = L"renamed";
    list->TextsChanged();
    EXPECT_EQ(list->CachedLayoutCount(), 0u);
    EXPECT_TRUE(list->Selection().IsSelected(3));
    EXPECT_EQ(list->Selection().SelectedCount(), 1);
}

TEST(ListView, SnapshotsFollowRowsThatMoved) {
    Fixture f;
    Rows rows(50);
    ListView* list = f.Root(MakeList(rows));
    std::vector<uint64_t> keys(50);
    for (size_t i = 0; i < keys.size(); ++i)
        keys[i] = 1000 + i;
    auto keyOf = [&](int64_t row) { return keys[size_t(row)]; };
    list->Selection().SetRanges({{10, 13}});
    list->Selection().SetFocusRow(12);
    list->ScrollTo(10 * 32 + 5, false);
    ListSelectionSnapshot snapshot = list->CaptureSnapshot(keyOf);
    EXPECT_EQ(snapshot.selectedKeys, (std::vector<uint64_t>{1010, 1011, 1012}));
    EXPECT_EQ(snapshot.topKey, 1010u);
    EXPECT_EQ(snapshot.topDelta, 5);

    // The rows are reversed and one selected row is gone.
    std::reverse(keys.begin(), keys.end());
    keys[38] = 1;
    list->RestoreSnapshot(snapshot, keyOf);
    EXPECT_EQ(list->Selection().Ranges(), (std::vector<RowRange>{{37, 38}, {39, 40}}));
    EXPECT_EQ(list->Selection().Focus(), 37);
    EXPECT_EQ(list->ScrollOffset(), 39 * 32 + 5);

    // Every row selected comes back with one key lookup per row when none moved.
    Rows many(5000);
    ListView* big = f.Root(MakeList(many));
    big->Selection().SelectAll();
    auto identity = [](int64_t row) { return uint64_t(row) * 7 + 3; };
    ListSelectionSnapshot all = big->CaptureSnapshot(identity);
    int64_t lookups = 0;
    big->RestoreSnapshot(all, [&](int64_t row) {
        ++lookups;
        return identity(row);
    });
    EXPECT_EQ(big->Selection().SelectedCount(), 5000);
    EXPECT_EQ(big->Selection().Ranges().size(), 1u);
    // One lookup per remembered key: every row, the top row and the focus when there is one.
    EXPECT_EQ(lookups, 5000 + int64_t(all.hasTop) + int64_t(all.hasFocus));

    // A few rows selected among many that did not move cost a lookup each, not a pass.
    big->Selection().SetRanges({{40, 42}});
    big->Selection().SetFocusRow(41);
    big->ScrollTo(30 * 32 + 7, false);
    ListSelectionSnapshot few = big->CaptureSnapshot(identity);
    lookups = 0;
    big->RestoreSnapshot(few, [&](int64_t row) {
        ++lookups;
        return identity(row);
    });
    EXPECT_EQ(big->Selection().Ranges(), (std::vector<RowRange>{{40, 42}}));
    EXPECT_EQ(big->Selection().Focus(), 41);
    EXPECT_EQ(big->ScrollOffset(), 30 * 32 + 7);
    EXPECT_EQ(lookups, 4); // two selected, the focus and the top row
}

TEST(ListView, AutoSizedColumnsAndCheckBoxes) {
    Fixture f;
    Rows rows;
    auto owned = std::make_unique<ListView>();
    ListView* list = owned.get();
    list->SetRowHeight(32);
    ListColumn name;
    name.id = 1;
    name.title = L"Name";
    name.width = 60;
    name.autoSize = true;
    list->AddColumn(name);
    list->SetCheckBoxColumn(1);
    list->SetSource(&rows);
    f.Root(std::move(owned));
    EXPECT_EQ(list->Columns()[0].width, 60) << "nothing to fit yet";
    // Rows appearing widen the column to its widest text, within 420 DIPs; it never shrinks.
    rows.names = {L"short", std::wstring(30, L'W')};
    list->Reload();
    f.host->UpdateLayout();
    const float fitted = list->Columns()[0].width;
    EXPECT_GT(fitted, 200);
    EXPECT_LE(fitted, 420);
    rows.names = {std::wstring(400, L'W')};
    list->Reload();
    f.host->UpdateLayout();
    EXPECT_EQ(list->Columns()[0].width, fitted) << "only a list that had no rows fits again";

    // The header's box selects every row, then none.
    rows.names = {L"a", L"b", L"c"};
    list->Reload();
    f.Click(20, 16);
    EXPECT_EQ(list->Selection().SelectedCount(), 3);
    f.Click(20, 16);
    EXPECT_EQ(list->Selection().SelectedCount(), 0);
    // A row's box toggles it alone, leaving the others.
    f.Click(20, RowY(0));
    f.Click(20, RowY(2));
    EXPECT_EQ(list->Selection().Ranges(), (std::vector<RowRange>{{0, 1}, {2, 3}}));
}
