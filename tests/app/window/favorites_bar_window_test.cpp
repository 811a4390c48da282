// The favorites bar in the main window: the list it shows after every change, its favorite's menu
// with Move left and Move right, the menu of its empty part, moving by drag to a new index,
// opening a favorite, and the highlight of the active pane's folder.
#include "app/commands/command_ids.h"
#include "app/panes/pane_view.h"
#include "app/shell/fake_shell_actions.h"
#include "app/window/favorites_bar.h"
#include "app/window/main_window.h"
#include "app/window/main_window_fixture.h"
#include "explorer/favorites.h"
#include "explorer/session_file.h"
#include "explorer/text_file.h"
#include "startup/startup.h"
#include "support/temp_dir.h"
#include "support/ui_loop.h"
#include "widget/core/kit.h"
#include "widget/input/context_menu.h"
#include "widget/input/menu_bar.h"

#include <gtest/gtest.h>

#include <ole2.h>

using namespace App;
using Zembra::Widget::Input::MenuItem;

namespace {

class FavoritesBarWindowTest : public TestSupport::MainWindowFixture {
protected:
    void SetUp() override {
        MainWindowFixture::SetUp();
        a = dir.MakeFolder(L"a");
        b = dir.MakeFolder(L"b");
        c = dir.MakeFolder(L"c");
        Zembra::Explorer::FavoriteList list;
        for (const std::wstring& path : {a, b, c})
            list.Add(path);
        // The favorites file is written before Open so the window reads a, b and c at start; if
        // the write fails, SetUp stops before opening.
        ASSERT_TRUE(Zembra::Explorer::WriteTextFileAtomic(favoritesPath, list.Serialize()));
        Zembra::Explorer::SessionRecord r;
        r.layout = L"2h";
        // Two panes, both on a: the second pane is why the favorite's menu offers OpenInNextPane,
        // and a being favorite 0 is what the highlight test starts from.
        r.panes = {{{{a}}, 0}, {{{a}}, 0}};
        ASSERT_TRUE(Zembra::Explorer::SaveSession(sessionPath, r));
        Open();
        bar = window->FavoritesBarWidget();
        ASSERT_NE(bar, nullptr);
    }
    // The list as the window, the bar and the file each hold it.
    void ExpectEverywhere(const std::vector<std::wstring>& expected) {
        EXPECT_EQ(window->Favorites().Entries(), expected);
        EXPECT_EQ(bar->Paths(), expected);
        Zembra::Explorer::FavoriteList file;
        // The file is parsed afresh from disk, so this checks that the change was saved and not
        // only held in memory.
        file.Parse(Zembra::Explorer::ReadTextFile(favoritesPath).text);
        EXPECT_EQ(file.Entries(), expected);
        // The Favorites menu is built again after the change: it lists the same folders in order.
        std::vector<std::wstring> labels;
        for (const std::wstring& path : expected)
            labels.push_back(path.substr(path.find_last_of(L'\\') + 1));
        // The menu may be rebuilt only after a pass of the message loop, so the labels are polled
        // rather than read once.
        EXPECT_TRUE(TestSupport::PumpUntil([&] { return MenuLabels(expected.size()) == labels; }, 5))
            << "the Favorites menu";
    }
    std::vector<std::wstring> MenuLabels(size_t count) {
        std::vector<std::wstring> labels;
        // The outer loop runs over the index so labels come out in favorite order; every menu of
        // the bar is searched for that index's OpenFavorite id, and an index with no item adds
        // nothing, which makes the list shorter and the comparison fail.
        for (size_t i = 0; i < count; ++i)
            for (const auto& menu : window->MenuBar()->Menus())
                for (const MenuItem& item : menu.items)
                    if (item.id == Cmd::OpenFavorite(int32_t(i))) labels.push_back(item.text);
        return labels;
    }
    // The bar's menu for the index, as it opens; the menu is closed again.
    std::vector<MenuItem> MenuFor(int index) {
        window->FavoriteContextMenu(index, {40, 80});
        Zembra::Widget::Input::ContextMenu* menu = window->FolderMenu();
        EXPECT_TRUE(menu->IsOpen());
        // The items are copied out before Close, so callers can still read and invoke them once
        // the menu is shut.
        std::vector<MenuItem> items = menu->items;
        menu->Close();
        return items;
    }
    static const MenuItem* Find(const std::vector<MenuItem>& items, int32_t id) {
        for (const MenuItem& item : items)
            if (item.id == id && item.kind != Zembra::Widget::Input::MenuItemKind::Separator) return &item;
        return nullptr;
    }
    // Opens the favorite's menu and chooses the item, as a user does.
    void Choose(int index, int32_t id) {
        const std::vector<MenuItem> items = MenuFor(index);
        const MenuItem* item = Find(items, id);
        ASSERT_NE(item, nullptr) << id;
        ASSERT_TRUE(item->enabled) << id;
        // The item is handed straight to onInvoke, as a click would, even though MenuFor has
        // already closed the menu.
        window->FolderMenu()->onInvoke(*item);
    }

    std::wstring a, b, c;
    FavoritesBar* bar = nullptr;
};

TEST_F(FavoritesBarWindowTest, MoveLeftAndRightAreOfferedWhereTheyCanMoveAndMoveOnePlace) {
    ExpectEverywhere({a, b, c});
    const struct {
        int index;
        bool left, right;
    } offers[] = {{0, false, true}, {1, true, true}, {2, true, false}};
    for (const auto& o : offers) {
        SCOPED_TRACE(o.index);
        const std::vector<MenuItem> items = MenuFor(o.index);
        ASSERT_NE(Find(items, Cmd::MoveFavoriteLeft), nullptr);
        ASSERT_NE(Find(items, Cmd::MoveFavoriteRight), nullptr);
        EXPECT_EQ(Find(items, Cmd::MoveFavoriteLeft)->enabled, o.left);
        EXPECT_EQ(Find(items, Cmd::MoveFavoriteRight)->enabled, o.right);
        EXPECT_NE(Find(items, Cmd::RemoveMenuFolderFromFavorites), nullptr);
        EXPECT_NE(Find(items, Cmd::OpenInNextPane), nullptr) << "two panes are shown";
    }
    // Traced on a, b, c: moving index 1 left gives b, a, c; then moving index 1 (now a) right
    // gives b, c, a; then removing index 0 (b) leaves c, a.
    Choose(1, Cmd::MoveFavoriteLeft);
    ExpectEverywhere({b, a, c});
    Choose(1, Cmd::MoveFavoriteRight);
    ExpectEverywhere({b, c, a});
    Choose(0, Cmd::RemoveMenuFolderFromFavorites);
    ExpectEverywhere({c, a});
    EXPECT_EQ(bar->ContextItem(), -1) << "cleared when the menu closed";
}

TEST_F(FavoritesBarWindowTest, ADragMovesTheFavoriteToTheNewIndexInEitherDirection) {
    const struct {
        int index, newIndex;
        std::vector<std::wstring> expected;
    } cases[] = {
        {1, 0, {b, a, c}}, // item 1 dragged left
        {2, 1, {b, c, a}}, // item 2 dragged left
        {0, 1, {c, b, a}}, // item 0 dragged right
    };
    // The cases run one after another on the same list, each starting from the previous result: a,
    // b, c, then b, a, c, then b, c, a, then c, b, a.
    for (const auto& k : cases) {
        SCOPED_TRACE(k.index);
        window->FavoriteMove(k.index, k.newIndex);
        ExpectEverywhere(k.expected);
    }
}

TEST_F(FavoritesBarWindowTest, TheEmptyPartOffersAddingTheFolderAndHidingTheBar) {
    // Index -1 stands for the bar's empty part, which has no favorite to move.
    const std::vector<MenuItem> items = MenuFor(-1);
    ASSERT_NE(Find(items, Cmd::AddFavorite), nullptr);
    EXPECT_FALSE(Find(items, Cmd::AddFavorite)->enabled) << "the pane's folder is a favorite already";
    ASSERT_NE(Find(items, Cmd::FavoritesBar), nullptr);
    EXPECT_TRUE(Find(items, Cmd::FavoritesBar)->checked);
    EXPECT_EQ(Find(items, Cmd::MoveFavoriteLeft), nullptr);
    // Hiding goes through the menu item and showing through ExecuteCommand, so both routes reach
    // the same toggle.
    window->FolderMenu()->onInvoke(*Find(items, Cmd::FavoritesBar));
    EXPECT_FALSE(bar->IsVisible());
    window->ExecuteCommand(Cmd::FavoritesBar);
    EXPECT_TRUE(bar->IsVisible());
}

TEST_F(FavoritesBarWindowTest, OpeningFollowsTheClickAndTheHighlightFollowsThePane) {
    PaneView& pane = *window->ActivePane();
    // The highlight is computed from the active pane's folder only when command states are
    // updated; a is favorite 0.
    window->UpdateCommandStates();
    EXPECT_EQ(bar->Current(), 0);
    // Passing true opens c in a background tab: a second tab appears while the shown tab and its
    // folder stay on a.
    window->FavoriteOpen(2, true);
    EXPECT_EQ(pane.TabCount(), 2);
    EXPECT_EQ(pane.ActiveIndex(), 0) << "a background tab";
    EXPECT_EQ(pane.Location(), a);
    // Passing false navigates the current tab itself, so both the location and the highlight
    // follow to b.
    window->FavoriteOpen(1, false);
    EXPECT_EQ(pane.Location(), b);
    EXPECT_EQ(bar->Current(), 1);
    // The other pane shows a folder that is no favorite.
    window->Grid()->SetActivePane(1, true);
    window->ActivePane()->Navigate(dir.MakeFolder(L"elsewhere"), L"");
    window->UpdateCommandStates();
    // With a folder that is no favorite in the active pane, no favorite is highlighted.
    EXPECT_EQ(bar->Current(), -1);
}

} // namespace
