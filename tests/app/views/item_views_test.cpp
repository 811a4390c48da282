// What the details list and the icon grid share, run over both views on the same source: the
// rubber band and a press across a reload, snapshots of names that differ only in case, the middle
// click, the key preview, Ctrl+wheel zoom, click-to-rename and the hover of moving items.
#include "../../widget/core/test_widgets.h"
#include "app/views/file_grid_view.h"
#include "app/views/file_list_view.h"
#include "explorer/paths.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using namespace App;
using namespace TestWidgets;
using Zembra::Explorer::FileEntry;
using Zembra::Widget::List::ListContextRequest;
using Zembra::Widget::List::ListDragRequest;
using Zembra::Widget::List::ListRenameRequest;
using Zembra::Widget::List::ListSelectionSnapshot;
using Zembra::Widget::List::RowRange;

namespace {

// The view over the top 600 DIPs of a 400 x 700 window and, over the view's lowest 100, a cover
// as an editor or a pop-up lies over a view; below the view the window goes on.
class Stage : public Widget {
public:
    void OnArrange(Size) override {
        Children()[0]->Arrange({0, 0, 400, 600});
        Children()[1]->Arrange({0, 500, 400, 100});
    }
};

// Files "file N.txt" (or given names) in one folder on a test clock, shown by the view under test.
template <class View> class ItemViews : public ::testing::Test {
protected:
    ListingState state;
    FileListSource source;
    std::unique_ptr<Host> host = std::make_unique<Host>();
    double now = 10;
    View* view = nullptr;
    Probe* cover = nullptr;

    // Past the last of ten items: empty space in either view, above the cover.
    static constexpr Point Background{50, 470};
    static constexpr Point OnCover{50, 550};

    void Build(const std::vector<std::wstring>& names) {
        Show(names);
        source.SetState(&state);
        host->SetClock([this] { return now; });
        Widget* root = host->SetRoot(std::make_unique<Stage>());
        view = Add<View>(*root);
        cover = Add<Probe>(*root);
        view->SetSource(&source);
        host->Resize({400, 700});
        host->UpdateLayout();
    }
    void Build(int count) { Build(Names(L"file ", count)); }
    static std::vector<std::wstring> Names(const std::wstring& stem, int count) {
        std::vector<std::wstring> names;
        for (int i = 0; i < count; ++i)
            names.push_back(stem + std::to_wstring(i) + L".txt");
        return names;
    }
    // New listing contents; the view sees them at its next reload.
    void Show(const std::vector<std::wstring>& names) {
        state.location = L"C:\\data";
        state.entries.clear();
        state.rows.clear();
        for (const std::wstring& name : names) {
            FileEntry e;
            e.name = name;
            e.key = Zembra::Explorer::NameKey(name);
            state.rows.push_back(uint32_t(state.entries.size()));
            state.entries.push_back(std::move(e));
        }
        source.RowsChanged();
    }
    // A point inside the item, near its left where the list's first column and a tile both are.
    Point At(int64_t item) const {
        const Rect box = view->ItemRect(item);
        return {box.x + std::min(40.0f, box.width / 2), box.y + box.height / 2};
    }
    void Run(double seconds) {
        const double end = now + seconds;
        while (now < end) {
            now = std::min(end, now + 0.016);
            host->RunTimers();
            host->UpdateLayout();
        }
    }
    void Press(Point p, uint8_t modifiers = 0, uint8_t button = 1, int clicks = 1) {
        host->PointerDown(PointerEvent{p, button, modifiers, clicks});
    }
    void Release(Point p, uint8_t modifiers = 0, uint8_t button = 1) {
        host->PointerUp(PointerEvent{p, button, modifiers, 0});
    }
    void Move(Point p, uint8_t modifiers = 0) { host->PointerMove(PointerEvent{p, 0, modifiers, 0}); }
    void Click(Point p, uint8_t modifiers = 0, uint8_t button = 1, int clicks = 1) {
        Press(p, modifiers, button, clicks);
        Release(p, modifiers, button);
    }
    bool Key(uint32_t key, uint8_t modifiers = 0) { return host->KeyDown(KeyEvent{key, 0, modifiers}); }
};

using Views = ::testing::Types<FileListView, FileGridView>;
TYPED_TEST_SUITE(ItemViews, Views);

} // namespace

TYPED_TEST(ItemViews, AReloadEndsARubberBand) {
    for (uint8_t modifiers : {uint8_t(Modifiers::Ctrl), uint8_t(Modifiers::Shift), uint8_t(0)}) {
        SCOPED_TRACE(int(modifiers));
        this->Build(10);
        auto& selection = this->view->Selection();
        this->Click(this->At(1), Modifiers::Ctrl);
        // A band from the empty space below the items up into item 3 (the list's fourth row, the
        // grid's first column), added to item 1 with a key.
        this->Press(this->Background, modifiers);
        this->Move(this->At(3), modifiers);
        ASSERT_TRUE(selection.IsSelected(3));
        ASSERT_EQ(selection.IsSelected(1), modifiers != 0);

        // The folder changed under the band: other files stand where it was.
        this->Show(this->Names(L"new ", 12));
        this->view->Reload();
        const std::vector<RowRange> reloaded = selection.Ranges();
        this->Move(this->At(6), modifiers);
        this->Run(0.1);
        EXPECT_EQ(selection.Ranges(), reloaded) << "the band went on over the new files";
        this->Release(this->At(6), modifiers);
        EXPECT_EQ(selection.Ranges(), reloaded);
    }
}

TYPED_TEST(ItemViews, AReloadEndsAPress) {
    this->Build(10);
    auto& selection = this->view->Selection();
    std::vector<ListDragRequest> drags;
    this->view->events.dragRequest = [&](const ListDragRequest& r) { drags.push_back(r); };
    // A press inside a selection of four would select its item alone at the release, or drag all four.
    selection.SetRanges({{2, 6}});
    this->Press(this->At(3));
    this->Show(this->Names(L"new ", 10));
    this->view->Reload();
    const std::vector<RowRange> reloaded = selection.Ranges();
    const Point at = this->At(3);
    this->Move({at.x, at.y + 6});
    EXPECT_TRUE(drags.empty()) << "the drag would carry the new files";
    this->Release(at);
    EXPECT_EQ(selection.Ranges(), reloaded) << "the release selected a new file";
}

TYPED_TEST(ItemViews, SnapshotsTellNamesThatDifferOnlyInCaseApart) {
    struct Case {
        const char* what;
        std::vector<std::wstring> before, after;
        int64_t selected;
        int64_t expected; // the item selected and focused afterwards
    };
    const Case cases[] = {
        {"a file inserted before the twins", {L"A.txt", L"a.txt"}, {L"0.txt", L"A.txt", L"a.txt"}, 1, 2},
        {"the twins swapped places", {L"A.txt", L"a.txt"}, {L"a.txt", L"A.txt"}, 0, 1},
        {"a name whose case changed, without a twin, is still found",
         {L"A.txt", L"b.txt"},
         {L"0.txt", L"a.txt", L"b.txt"},
         0,
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        this->Build(c.before);
        auto& selection = this->view->Selection();
        auto key = [&](int64_t item) { return this->source.KeyOfRow(item); };
        auto exact = [&](int64_t item) { return this->source.ExactKeyOfRow(item); };
        this->Click(this->At(c.selected));
        ASSERT_EQ(selection.Ranges(), (std::vector<RowRange>{{c.selected, c.selected + 1}}));
        const ListSelectionSnapshot snapshot = this->view->CaptureSnapshot(key, exact);
        this->Show(c.after);
        this->view->RestoreSnapshot(snapshot, key, exact);
        EXPECT_EQ(selection.Ranges(), (std::vector<RowRange>{{c.expected, c.expected + 1}}));
        EXPECT_EQ(selection.Focus(), c.expected);
        EXPECT_EQ(selection.Anchor(), c.expected);
        if (c.before[size_t(c.selected)] != c.after[size_t(c.expected)])
            continue; // the name's case changed: the same file under its new name
        const FileEntry* focused = this->source.EntryAt(selection.Focus());
        ASSERT_NE(focused, nullptr);
        EXPECT_EQ(focused->name, c.before[size_t(c.selected)]);
    }
}

TYPED_TEST(ItemViews, MiddleClickKeyPreviewAndZoom) {
    this->Build(10);
    TypeParam* view = this->view;
    std::vector<int64_t> middle;
    view->events.middleClick = [&](int64_t item) { middle.push_back(item); };
    const Point first = this->At(0);
    this->Press(first, 0, 3);
    this->Release({first.x, first.y + 4}, 0, 3);
    this->Press(first, 0, 3);
    this->Release(this->At(2), 0, 3); // released over another item
    EXPECT_EQ(middle, (std::vector<int64_t>{0}));
    EXPECT_EQ(view->Selection().SelectedCount(), 0) << "the middle button does not select";

    // The preview sees keys first and may keep them; Alt combinations are left alone.
    view->Focus(FocusReason::Keyboard);
    std::vector<uint32_t> previewed;
    view->events.keyPreview = [&](const KeyEvent& e) {
        previewed.push_back(e.key);
        return e.key == VK_DOWN;
    };
    this->Key(VK_DOWN);
    EXPECT_EQ(view->Selection().Focus(), -1);
    this->Key(VK_END);
    EXPECT_EQ(view->Selection().Focus(), 9);
    EXPECT_FALSE(this->Key(VK_HOME, Modifiers::Alt));
    EXPECT_EQ(previewed, (std::vector<uint32_t>{VK_DOWN, VK_END}));

    // Ctrl+wheel: half notches add up; a plain wheel forgets the half left over.
    std::vector<int> zooms;
    view->events.zoom = [&](int steps) { zooms.push_back(steps); };
    WheelEvent half;
    half.position = this->At(1);
    half.deltaY = 0.5f;
    half.modifiers = Modifiers::Ctrl;
    for (int i = 0; i < 3; ++i)
        this->host->PointerWheel(half);
    EXPECT_EQ(zooms, (std::vector<int>{1}));
    EXPECT_EQ(view->ZoomRemainder(), 0.5f);
    WheelEvent plain = half;
    plain.modifiers = 0;
    this->host->PointerWheel(plain);
    EXPECT_EQ(view->ZoomRemainder(), 0);
    this->host->PointerWheel(half);
    EXPECT_EQ(zooms.size(), 1u);
    // Towards the user the steps are negative, and the half left over counts.
    half.deltaY = -1.5f;
    this->host->PointerWheel(half);
    EXPECT_EQ(zooms, (std::vector<int>{1, -1}));
}

TYPED_TEST(ItemViews, ASecondClickRenamesButADoubleClickOpens) {
    this->Build(10);
    TypeParam* view = this->view;
    view->SetRenameDelaySeconds(0.5);
    std::vector<ListRenameRequest> renames;
    std::vector<int64_t> opened;
    view->events.renameRequest = [&](const ListRenameRequest& r) {
        renames.push_back(r);
        return true;
    };
    view->events.invoke = [&](int64_t item) { opened.push_back(item); };

    this->Click(this->At(2));
    this->Run(1);
    this->Click(this->At(2));
    this->Run(0.4);
    EXPECT_TRUE(renames.empty()) << "the double-click time has not passed";
    this->Run(0.2);
    ASSERT_EQ(renames.size(), 1u);
    EXPECT_EQ(renames[0].row, 2);
    EXPECT_EQ(renames[0].columnId, NameColumn);
    EXPECT_EQ(renames[0].text, L"file 2.txt");
    EXPECT_TRUE(view->RenameOpen());
    std::wstring committed;
    view->events.renameCommitted = [&](int64_t, int32_t, std::wstring_view text) { committed = text; };
    view->CommitRename(L"new name");
    EXPECT_EQ(committed, L"new name");
    EXPECT_FALSE(view->RenameOpen());

    // A double click opens and never renames; neither does a second click with a modifier.
    this->Click(this->At(5));
    this->Run(1);
    this->Click(this->At(5));
    this->Press(this->At(5), 0, 1, 2);
    this->Release(this->At(5));
    this->Run(1);
    EXPECT_EQ(opened, (std::vector<int64_t>{5}));
    this->Click(this->At(5), Modifiers::Shift);
    this->Run(1);
    EXPECT_EQ(renames.size(), 1u);

    // F2 renames the focused item; Escape cancels; a refusal leaves nothing open.
    int cancelled = 0;
    view->events.renameCancelled = [&] { ++cancelled; };
    EXPECT_TRUE(this->Key(VK_F2));
    EXPECT_TRUE(view->RenameOpen());
    EXPECT_EQ(renames.back().row, 5);
    EXPECT_TRUE(this->Key(VK_ESCAPE));
    EXPECT_FALSE(view->RenameOpen());
    EXPECT_EQ(cancelled, 1);
    view->events.renameRequest = [](const ListRenameRequest&) { return false; };
    EXPECT_FALSE(view->BeginRename(3));
    EXPECT_FALSE(view->RenameOpen());
}

TYPED_TEST(ItemViews, TheHoverFollowsMovingItemsOnlyWhileThePointerIsOverTheView) {
    enum class Away { LeavesTheWindow, MovesOntoACover, MovesOntoACoverWhileCaptured };
    for (Away away : {Away::LeavesTheWindow, Away::MovesOntoACover, Away::MovesOntoACoverWhileCaptured}) {
        SCOPED_TRACE(int(away));
        this->Build(300);
        TypeParam* view = this->view;
        const double row = view->Rows().RowHeight();
        const Point p = this->At(1);
        this->Move(p);
        EXPECT_EQ(view->HoverItem(), 1);
        view->ScrollTo(2 * row, false); // the items move under the resting pointer
        EXPECT_GT(view->HoverItem(), 1);
        EXPECT_EQ(view->HoverItem(), view->ItemAt(p));

        switch (away) {
        case Away::LeavesTheWindow:
            this->host->PointerLeave();
            break;
        case Away::MovesOntoACover:
            this->Move(this->OnCover);
            break;
        case Away::MovesOntoACoverWhileCaptured:
            // A right press captures the pointer: its moves come to the view wherever it goes.
            this->Press(p, 0, 2);
            this->Move(this->OnCover);
            ASSERT_GE(view->ItemAt(this->OnCover), 0) << "the cover lies over items";
            EXPECT_EQ(view->HoverItem(), -1) << "an item under the cover lit up";
            this->Release(this->OnCover, 0, 2);
            break;
        }
        EXPECT_EQ(view->HoverItem(), -1);
        view->ScrollTo(4 * row, false);
        EXPECT_EQ(view->HoverItem(), -1) << "no item lights up where the pointer was";
        // Back over the view, the hover follows the items again.
        this->Move(p);
        view->ScrollTo(6 * row, false);
        EXPECT_EQ(view->HoverItem(), view->ItemAt(p));
        EXPECT_GE(view->HoverItem(), 0);
    }
}

TYPED_TEST(ItemViews, KeysAndTheRightButtonAskForWhatTheUserChose) {
    this->Build(10);
    TypeParam* view = this->view;
    auto& selection = view->Selection();
    std::vector<int64_t> opened;
    std::vector<ListContextRequest> menus;
    view->events.invoke = [&](int64_t item) { opened.push_back(item); };
    view->events.contextRequest = [&](const ListContextRequest& r) { menus.push_back(r); };
    this->Click(this->At(2));
    EXPECT_TRUE(this->Key(VK_RETURN));
    EXPECT_EQ(opened, (std::vector<int64_t>{2}));

    // The menu key and Shift+F10 ask for the focused item, just below it; other F10s are not theirs.
    EXPECT_TRUE(this->Key(VK_APPS));
    EXPECT_TRUE(this->Key(VK_F10, Modifiers::Shift));
    EXPECT_FALSE(this->Key(VK_F10));
    EXPECT_FALSE(this->Key(VK_F10, Modifiers::Ctrl | Modifiers::Shift));
    ASSERT_EQ(menus.size(), 2u);
    const Rect box = view->ItemRect(2);
    for (const ListContextRequest& menu : menus) {
        EXPECT_EQ(menu.row, 2);
        EXPECT_TRUE(menu.fromKeyboard);
        EXPECT_EQ(menu.point.x, box.x + 24);
        EXPECT_EQ(menu.point.y, box.y + box.height);
    }

    // Ctrl+Page Up and Down are the window's (it switches tabs), not a page.
    EXPECT_FALSE(this->Key(VK_NEXT, Modifiers::Ctrl));
    EXPECT_FALSE(this->Key(VK_PRIOR, Modifiers::Ctrl));
    EXPECT_EQ(selection.Focus(), 2);
    // Space toggles with Ctrl and selects alone without; Ctrl+A selects everything.
    EXPECT_TRUE(this->Key(VK_SPACE, Modifiers::Ctrl));
    EXPECT_EQ(selection.SelectedCount(), 0);
    EXPECT_TRUE(this->Key(VK_SPACE));
    EXPECT_EQ(selection.Ranges(), (std::vector<RowRange>{{2, 3}}));
    EXPECT_TRUE(this->Key('A', Modifiers::Ctrl));
    EXPECT_EQ(selection.SelectedCount(), 10);

    // A right press on a selected item keeps the selection and asks at the release, for the item
    // under the pointer; on the background it asks for the folder.
    this->Press(this->At(5), 0, 2);
    EXPECT_EQ(menus.size(), 2u) << "nothing before the release";
    this->Release(this->At(5), 0, 2);
    ASSERT_EQ(menus.size(), 3u);
    EXPECT_EQ(menus[2].row, 5);
    EXPECT_FALSE(menus[2].fromKeyboard);
    EXPECT_EQ(selection.SelectedCount(), 10);
    this->Click(this->Background, 0, 2);
    ASSERT_EQ(menus.size(), 4u);
    EXPECT_EQ(menus[3].row, -1);
    EXPECT_EQ(selection.SelectedCount(), 10);
    // On an unselected item it selects that item alone.
    selection.SelectOnly(0);
    this->Click(this->At(7), 0, 2);
    EXPECT_EQ(selection.Ranges(), (std::vector<RowRange>{{7, 8}}));
    EXPECT_EQ(menus.back().row, 7);
}
