// The folder tree beside the panes of a real main window: F8 and Ctrl+0, the keys back to the files,
// the splitter's width, and the tree's folder menu as a user and a script reach it.
#include "app/commands/command_ids.h"
#include "app/panes/pane_grid.h"
#include "app/panes/pane_layouts.h"
#include "app/panes/pane_view.h"
#include "app/shell/fake_shell_actions.h"
#include "app/tree/folder_tree.h"
#include "app/window/folder_tree_splitter.h"
#include "app/window/main_window.h"
#include "app/window/main_window_fixture.h"
#include "explorer/favorites.h"
#include "explorer/paths.h"
#include "explorer/text_file.h"
#include "startup/startup.h"
#include "support/png_file.h"
#include "support/temp_dir.h"
#include "support/ui_loop.h"
#include "widget/core/kit.h"
#include "widget/graphics/bitmap.h"
#include "widget/input/context_menu.h"

#include <gtest/gtest.h>

#include <ole2.h>
#include <shlobj.h>

#include <algorithm>
#include <tuple>

using namespace App;
using Zembra::Explorer::SameLocation;
using Zembra::Widget::KeyEvent;
using Zembra::Widget::PointerEvent;

namespace {

template <class T> T* FindWidget(Zembra::Widget::Widget* widget) {
    if (!widget) return nullptr;
    if (auto* found = dynamic_cast<T*>(widget)) return found;
    for (const auto& child : widget->Children())
        if (T* found = FindWidget<T>(child.get())) return found;
    return nullptr;
}

KeyEvent Key(uint32_t key, uint8_t modifiers = 0) {
    KeyEvent e;
    e.key = key;
    e.modifiers = modifiers;
    return e;
}

bool HasId(const std::vector<Zembra::Widget::Input::MenuItem>& items, int32_t id) {
    for (const auto& item : items)
        if (item.id == id && item.kind != Zembra::Widget::Input::MenuItemKind::Separator) return true;
    return false;
}

class FolderTreeWindowTest : public TestSupport::MainWindowFixture {
protected:
    void SetUp() override {
        MainWindowFixture::SetUp();
        outer = dir.MakeFolder(L"outer");
        inner = dir.MakeFolder(L"outer\\inner");
    }
    // The window on the inner folder with the tree shown and down to that folder.
    MainWindow& OpenWithTree() {
        MainWindow& w = Open(inner);
        EXPECT_TRUE(TestSupport::PumpUntil([&] { return w.ActivePane()->ActiveTab().loadedOnce; }, 30));
        w.KeyDown(Key(VK_F8));
        tree = FindWidget<FolderTree>(w.Root());
        EXPECT_NE(tree, nullptr);
        EXPECT_TRUE(
            TestSupport::PumpUntil([&] { return tree && SameLocation(tree->SelectedPath(), inner); }, 30))
            << (tree ? tree->DumpRows(24) : std::wstring());
        w.UpdateLayout();
        return w;
    }
    std::wstring Rows() const { return tree->DumpRows(40); }
    bool Shows(const std::wstring& name) const {
        const std::wstring rows = Rows();
        return rows.find(L" " + name + L"\n") != std::wstring::npos ||
               rows.find(L" " + name + L" *\n") != std::wstring::npos;
    }
    bool FilesHaveTheKeys() {
        const Zembra::Widget::Widget* focused = window->Focused();
        return focused && window->ActivePane()->Contains(focused);
    }

    std::wstring outer, inner;
    FolderTree* tree = nullptr;
};

} // namespace

TEST_F(FolderTreeWindowTest, F8ShowsTheTreeAtItsWidthAndTheKeysMoveBetweenTreeAndFiles) {
    MainWindow& w = OpenWithTree();
    EXPECT_TRUE(w.CurrentCommandState().treeShown);
    // The window's real width counts from the first showing on, not only after a resize.
    EXPECT_EQ(tree->Bounds().width, 240);

    // Ctrl+0 gives the rows the keys, and the window knows it: commands on the files stand aside.
    w.KeyDown(Key('0', Zembra::Widget::Modifiers::Ctrl));
    ASSERT_TRUE(TestSupport::PumpUntil([&] { return w.CurrentCommandState().treeFocused; }, 10));
    EXPECT_FALSE(FilesHaveTheKeys());

    // Esc, Enter and Tab each hand the keys back to the files and the window hears of it.
    for (uint32_t key : {VK_ESCAPE, VK_RETURN, VK_TAB}) {
        SCOPED_TRACE(key);
        tree->FocusView();
        ASSERT_TRUE(TestSupport::PumpUntil([&] { return w.CurrentCommandState().treeFocused; }, 10));
        w.KeyDown(Key(key));
        TestSupport::PumpUntil([] { return false; }, 0.1);
        EXPECT_TRUE(FilesHaveTheKeys());
        EXPECT_FALSE(w.CurrentCommandState().treeFocused);
    }

    // F8 again hides the tree; the keys stay with the files.
    tree->FocusView();
    w.KeyDown(Key(VK_F8));
    EXPECT_FALSE(w.CurrentCommandState().treeShown);
    EXPECT_TRUE(FilesHaveTheKeys());
}

TEST_F(FolderTreeWindowTest, TheSplitterSetsTheTreesWidthWithinItsBoundsAndADoubleClickResetsIt) {
    MainWindow& w = OpenWithTree();
    auto* splitter = FindWidget<FolderTreeSplitter>(w.Root());
    ASSERT_NE(splitter, nullptr);
    ASSERT_TRUE(splitter->IsVisible());
    const Zembra::Widget::Point press = splitter->PointToHost({3, 100});
    auto moveTo = [&](float dx) { w.PointerMove(PointerEvent{{press.x + dx, press.y}, 0, 0, 0}); };
    w.PointerDown(PointerEvent{press, 1, 0, 1});
    // The bar moves along with the tree between the moves: each counts from the press.
    moveTo(30);
    w.UpdateLayout();
    moveTo(60);
    w.UpdateLayout();
    EXPECT_EQ(tree->Bounds().width, 300);
    moveTo(-500);
    w.UpdateLayout();
    EXPECT_EQ(tree->Bounds().width, 140) << "the least width";
    moveTo(5000);
    w.UpdateLayout();
    EXPECT_EQ(tree->Bounds().width, w.ClientSize().width - 18 - 320) << "the panes keep their room";
    moveTo(100);
    w.PointerUp(PointerEvent{{press.x + 100, press.y}, 1, 0, 0});
    w.UpdateLayout();
    EXPECT_EQ(tree->Bounds().width, 340);
    w.SaveSession();
    EXPECT_NE(Zembra::Explorer::ReadTextFile(sessionPath).text.find(L"treeWidth=340.00000"),
              std::wstring::npos);

    const Zembra::Widget::Point bar = splitter->PointToHost({3, 100});
    w.PointerDown(PointerEvent{bar, 1, 0, 1});
    w.PointerUp(PointerEvent{bar, 1, 0, 0});
    w.PointerDown(PointerEvent{bar, 1, 0, 2});
    w.PointerUp(PointerEvent{bar, 1, 0, 0});
    w.UpdateLayout();
    EXPECT_EQ(tree->Bounds().width, 240);
}

TEST_F(FolderTreeWindowTest, TheTreesFolderMenuHasNoBarMovesAndAScriptReportsAndRunsIt) {
    Zembra::Explorer::FavoriteList favorites;
    ASSERT_TRUE(favorites.Add(inner));
    ASSERT_TRUE(favorites.Add(outer));
    ASSERT_TRUE(Zembra::Explorer::WriteTextFileAtomic(favoritesPath, favorites.Serialize()));
    MainWindow& w = OpenWithTree();
    tree->FocusView();
    ASSERT_TRUE(TestSupport::PumpUntil([&] { return w.CurrentCommandState().treeFocused; }, 10));
    w.KeyDown(Key(VK_APPS));
    ASSERT_TRUE(w.FolderMenu()->IsOpen());
    // A favorite in the tree can be removed, but the bar's moves belong to the bar.
    const auto& items = w.FolderMenu()->items;
    EXPECT_TRUE(HasId(items, Cmd::RemoveMenuFolderFromFavorites));
    EXPECT_FALSE(HasId(items, Cmd::MoveFavoriteLeft));
    EXPECT_FALSE(HasId(items, Cmd::MoveFavoriteRight));

    const std::wstring menuReport = dir.PathOf(L"menu.txt"), stateReport = dir.PathOf(L"state.txt");
    const int tabsBefore = w.ActivePane()->TabCount();
    HWND handle = w.Handle();
    w.RunScript(L"menu=" + menuReport + L";treemenu=1010;state=" + stateReport + L";wait");
    ASSERT_TRUE(TestSupport::PumpUntil([&] { return !IsWindow(handle); }, 30));
    const std::wstring menu = Zembra::Explorer::ReadTextFile(menuReport).text;
    EXPECT_NE(menu.find(L"[tree menu] " + inner + L"\n"), std::wstring::npos) << menu;
    EXPECT_NE(menu.find(L"  #1056\n"), std::wstring::npos) << menu;
    // The command ran on the folder the menu was opened for: a second tab on it.
    const std::wstring state = Zembra::Explorer::ReadTextFile(stateReport).text;
    EXPECT_NE(state.find(L"\ntabs=" + std::to_wstring(tabsBefore + 1) + L"\n"), std::wstring::npos) << state;
    EXPECT_NE(state.find(L"\ntree=1\n"), std::wstring::npos) << state;
    EXPECT_NE(state.find(L"\ntreeSelected=" + inner + L"\n"), std::wstring::npos) << state;
    EXPECT_NE(state.find(L"\ntreeRow="), std::wstring::npos) << state;
    EXPECT_EQ(state.find(L"\ntreeRow=\n"), std::wstring::npos) << state;
}

TEST_F(FolderTreeWindowTest, ShownAgainTheTreeReadsAfreshWhatChangedWhileItWasHidden) {
    MainWindow& w = OpenWithTree();
    ASSERT_EQ(tree->DumpRows(24).find(L" fresh"), std::wstring::npos);
    w.KeyDown(Key(VK_F8));
    ASSERT_FALSE(w.CurrentCommandState().treeShown);
    // Made while the tree was hidden: nothing told the tree, and its parent was read long before.
    dir.MakeFolder(L"outer\\fresh");
    w.KeyDown(Key(VK_F8));
    ASSERT_TRUE(TestSupport::PumpUntil(
        [&] { return tree->DumpRows(24).find(L" fresh\n") != std::wstring::npos; }, 10))
        << tree->DumpRows(24);
    EXPECT_TRUE(SameLocation(tree->SelectedPath(), inner));
}

TEST_F(FolderTreeWindowTest, AnotherPaneMovingLeavesTheTreeOnTheActivePanesFolder) {
    MainWindow& w = OpenWithTree();
    w.Grid()->SetLayout(FindLayout(L"2h"), [&](int) { return inner; });
    ASSERT_NE(w.PaneAt(1), nullptr);
    ASSERT_EQ(w.ActivePane(), w.PaneAt(0));
    w.PaneAt(1)->Navigate(outer, L"");
    ASSERT_TRUE(TestSupport::PumpUntil(
        [&] { return SameLocation(w.PaneAt(1)->Location(), outer) && w.PaneAt(1)->ActiveTab().loadedOnce; }, 30));
    TestSupport::PumpUntil([] { return false; }, 0.5);
    EXPECT_TRUE(SameLocation(tree->SelectedPath(), inner)) << tree->DumpRows(24);
}

TEST_F(FolderTreeWindowTest, AFolderArrowedToInTheTreeNeverMovesAPaneMadeActiveDuringThePause) {
    double now = 1000;
    clock = [&now] { return now; };
    MainWindow& w = OpenWithTree();
    w.Grid()->SetLayout(FindLayout(L"2h"), [&](int) { return inner; });
    ASSERT_NE(w.PaneAt(1), nullptr);
    w.PaneAt(1)->Navigate(inner, L"");
    ASSERT_TRUE(TestSupport::PumpUntil([&] { return Loaded(); }, 30));
    for (bool click : {true, false}) {
        SCOPED_TRACE(click ? "the other pane's files clicked" : "the other pane made active");
        w.Grid()->SetActivePane(0, true);
        tree->FocusView();
        w.KeyDown(Key(VK_UP));
        ASSERT_TRUE(SameLocation(tree->SelectedPath(), outer)) << tree->DumpRows(24);
        if (click)
            w.PaneAt(1)->FocusView();
        else
            w.Grid()->SetActivePane(1, false);
        now += 1;
        w.RunTimers();
        EXPECT_TRUE(SameLocation(w.PaneAt(0)->Location(), inner)) << w.PaneAt(0)->Location();
        EXPECT_TRUE(SameLocation(w.PaneAt(1)->Location(), inner)) << w.PaneAt(1)->Location();
        EXPECT_TRUE(SameLocation(tree->SelectedPath(), inner)) << tree->DumpRows(24);
    }
}

// Drawn in a real window: the selected row carries the accent mark and a tint of it across the
// tree's width; the rows above and below it are plain.
TEST_F(FolderTreeWindowTest, TheCaptureShowsTheSelectedRowMarkedAndTheOthersPlain) {
    MainWindow& w = OpenWithTree();
    Zembra::Widget::List::TreeView* view = tree->TreeViewWidget();
    const int64_t selected = view->SelectedRow();
    ASSERT_GT(selected, 0);
    ASSERT_LT(selected + 1, view->RowCount());
    TestSupport::PumpUntil([] { return false; }, 0.5); // the chevrons' turns end
    const Zembra::Widget::BitmapData shot = w.Capture();
    ASSERT_GT(shot.width, 0u);
    TestSupport::SavePng(shot, std::wstring(ZV_SCALE_PNG_PREFIX) + L"folder-tree.png");
    const float scale = w.Dpi() / 96.0f;
    struct Rgb {
        int r, g, b;
    };
    auto at = [&](Zembra::Widget::Point local) {
        const Zembra::Widget::Point p = view->PointToHost(local);
        const size_t x = size_t(p.x * scale), y = size_t(p.y * scale);
        EXPECT_LT(x, shot.width);
        EXPECT_LT(y, shot.height);
        const uint8_t* px = &shot.pixels[(std::min<size_t>(y, shot.height - 1) * shot.width +
                                          std::min<size_t>(x, shot.width - 1)) * 4];
        return Rgb{px[2], px[1], px[0]};
    };
    auto alike = [](Rgb a, Rgb b, int slack) {
        return std::abs(a.r - b.r) <= slack && std::abs(a.g - b.g) <= slack && std::abs(a.b - b.b) <= slack;
    };
    const Zembra::Widget::Color accent = view->GetTheme().accent;
    const Rgb accentRgb{int(accent.r * 255 + 0.5f), int(accent.g * 255 + 0.5f), int(accent.b * 255 + 0.5f)};
    const float right = view->Bounds().width - 14;
    const auto middle = [&](int64_t row) { return view->RowRect(row).y + view->RowRect(row).height / 2; };

    const Rgb mark = at({5.5f, middle(selected)});
    const Rgb tint = at({right, middle(selected)});
    const Rgb plain = at({right, middle(selected - 1)});
    const Rgb after = at({right, middle(selected + 1)});
    EXPECT_TRUE(alike(mark, accentRgb, 3)) << mark.r << "," << mark.g << "," << mark.b;
    EXPECT_TRUE(alike(plain, after, 2)) << "the rows around it are alike";
    EXPECT_FALSE(alike(tint, plain, 6)) << "the selected row is tinted";
    // The tint lies between the background and the accent, channel by channel.
    for (auto [t, p, a] : {std::tuple{tint.r, plain.r, accentRgb.r}, std::tuple{tint.g, plain.g, accentRgb.g},
                           std::tuple{tint.b, plain.b, accentRgb.b}}) {
        EXPECT_GE(t, std::min(p, a) - 2);
        EXPECT_LE(t, std::max(p, a) + 2);
    }
}

// Ctrl+H shows and hides the hidden folders in a shown tree at once.
TEST_F(FolderTreeWindowTest, TheHiddenFilesSwitchAppliesToTheTreeAtOnce) {
    const std::wstring secret = dir.MakeFolder(L"outer\\secret");
    ASSERT_TRUE(SetFileAttributesW(secret.c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_DIRECTORY));
    MainWindow& w = OpenWithTree();
    ASSERT_FALSE(w.CurrentCommandState().showHidden);
    ASSERT_TRUE(Shows(L"inner")) << Rows();
    EXPECT_FALSE(Shows(L"secret")) << Rows();
    w.ExecuteCommand(Cmd::ShowHidden);
    EXPECT_TRUE(Shows(L"secret")) << Rows();
    w.ExecuteCommand(Cmd::ShowHidden);
    EXPECT_FALSE(Shows(L"secret")) << Rows();
    EXPECT_TRUE(SameLocation(tree->SelectedPath(), inner));
}

// F5 reads the tree's open folders again; a change in a folder a pane watches reaches the tree too.
TEST_F(FolderTreeWindowTest, RefreshAndTheWatchesOfThePanesKeepTheTreeCurrent) {
    const std::wstring doomed = dir.MakeFolder(L"outer\\doomed");
    MainWindow& w = OpenWithTree();
    ASSERT_TRUE(Shows(L"doomed")) << Rows();
    ASSERT_TRUE(MoveFileW(doomed.c_str(), dir.PathOf(L"outer\\renamed").c_str()));
    w.ExecuteCommand(Cmd::Refresh);
    EXPECT_TRUE(TestSupport::PumpUntil([&] { return Shows(L"renamed") && !Shows(L"doomed"); }, 10)) << Rows();
    EXPECT_TRUE(SameLocation(tree->SelectedPath(), inner));

    // The pane's folder gains a subfolder and the shell says so: the tree's row of it opens up.
    ASSERT_TRUE(TestSupport::PumpUntil([&] { return w.Watches()->WatchedFolder(0) == inner; }, 10));
    ASSERT_NE(Rows().find(L"   inner *\n"), std::wstring::npos) << Rows();
    dir.MakeFolder(L"outer\\inner\\child");
    SHChangeNotify(SHCNE_UPDATEDIR, SHCNF_PATHW | SHCNF_FLUSH, inner.c_str(), nullptr);
    EXPECT_TRUE(
        TestSupport::PumpUntil([&] { return Rows().find(L" + inner *\n") != std::wstring::npos; }, 10))
        << Rows();
}

// Only a press on a row takes the keys from the files, not one on the frame around the rows.
TEST_F(FolderTreeWindowTest, OnlyAPressOnARowGivesTheTreeTheKeys) {
    MainWindow& w = OpenWithTree();
    w.ActivePane()->FocusView();
    ASSERT_TRUE(FilesHaveTheKeys());
    Zembra::Widget::List::TreeView* view = tree->TreeViewWidget();
    const Zembra::Widget::Point presses[] = {
        tree->PointToHost({tree->Bounds().width / 2, 2}),     // above the rows
        tree->PointToHost({0.5f, tree->Bounds().height / 2}), // the left edge
    };
    for (const Zembra::Widget::Point& p : presses) {
        SCOPED_TRACE(testing::Message() << p.x << "," << p.y);
        w.PointerDown(PointerEvent{p, 1, 0, 1});
        w.PointerUp(PointerEvent{p, 1, 0, 0});
        TestSupport::PumpUntil([] { return false; }, 0.1);
        EXPECT_TRUE(FilesHaveTheKeys());
        EXPECT_FALSE(w.CurrentCommandState().treeFocused);
    }
    const Zembra::Widget::Rect selected = view->RowRect(view->SelectedRow());
    const Zembra::Widget::Point row = view->PointToHost({60, selected.y + selected.height / 2});
    w.PointerDown(PointerEvent{row, 1, 0, 1});
    w.PointerUp(PointerEvent{row, 1, 0, 0});
    EXPECT_TRUE(TestSupport::PumpUntil([&] { return w.CurrentCommandState().treeFocused; }, 10));
    EXPECT_FALSE(FilesHaveTheKeys());
}

// A right-clicked row is marked while its menu is open, and no longer once the menu closes.
TEST_F(FolderTreeWindowTest, TheMarkOfAMenusRowGoesWhenTheMenuCloses) {
    MainWindow& w = OpenWithTree();
    Zembra::Widget::List::TreeView* view = tree->TreeViewWidget();
    const int64_t selected = view->SelectedRow();
    const Zembra::Widget::Rect r = view->RowRect(selected - 1);
    const Zembra::Widget::Point p = view->PointToHost({60, r.y + r.height / 2});
    w.PointerDown(PointerEvent{p, 2, 0, 1});
    w.PointerUp(PointerEvent{p, 2, 0, 0});
    ASSERT_TRUE(w.FolderMenu()->IsOpen());
    EXPECT_TRUE(view->IsRowMarked(selected - 1));
    w.FolderMenu()->Close();
    TestSupport::PumpUntil([] { return false; }, 0.1);
    for (int64_t row = 0; row < view->RowCount(); ++row)
        EXPECT_FALSE(view->IsRowMarked(row)) << row;
}

// The tree's folder menu reports the commands it runs as the pane menu does.
TEST_F(FolderTreeWindowTest, TheTreesMenuReportsItsCommands) {
    MainWindow& w = OpenWithTree();
    std::vector<std::string> used;
    w.SetFeatureUsesForTesting([&](std::string_view name) { used.emplace_back(name); });
    for (int32_t command : {Cmd::AddMenuFolderToFavorites, Cmd::OpenInNewTab}) {
        SCOPED_TRACE(command);
        tree->FocusView();
        ASSERT_TRUE(TestSupport::PumpUntil([&] { return w.CurrentCommandState().treeFocused; }, 10));
        w.KeyDown(Key(VK_APPS));
        ASSERT_TRUE(w.FolderMenu()->IsOpen());
        const auto& items = w.FolderMenu()->items;
        const auto item =
            std::find_if(items.begin(), items.end(), [&](const auto& i) { return i.id == command; });
        ASSERT_NE(item, items.end());
        const Zembra::Widget::Input::MenuItem chosen = *item;
        w.FolderMenu()->Close();
        w.FolderMenu()->onInvoke(chosen);
    }
    EXPECT_EQ(used, (std::vector<std::string>{"add_favorite", "open_in_new_tab"}));
    EXPECT_NE(Zembra::Explorer::ReadTextFile(favoritesPath).text.find(inner), std::wstring::npos);
}
