// Which commands apply in which state, the flags pushed to the menus and toolbar, and the names
// commands are reported under.
#include "app/commands/command_ids.h"
#include "app/commands/command_state.h"
#include "explorer/favorites.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace App;

namespace {

// A pane in an ordinary folder with one tab, nothing selected, one visible pane.
CommandState Folder() {
    // Both location fields get the same path, so the shown listing counts as a current record of
    // this folder; cases that change only shownLocation make it the record of another folder.
    CommandState s;
    s.location = L"C:\\Work";
    s.shownLocation = L"C:\\Work";
    // Set here directly so the AddFavorite cases need no FavoriteList; in the full flow
    // TakeFavorites computes this field, as the last favorites test shows.
    s.locationCanBeFavorite = true;
    return s;
}

// One rule check: a label printed on failure, a change applied to a fresh Folder() state, the
// command id, and the result CanExecute must give.
struct Case {
    const char* what;
    std::function<void(CommandState&)> change;
    int32_t command;
    bool expected;
};

// Each case starts from a new Folder() state, so no change leaks into the next case; EXPECT rather
// than ASSERT lets every failing row of a table be reported in one run.
void ExpectCases(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        CommandState state = Folder();
        c.change(state);
        EXPECT_EQ(CanExecute(state, c.command), c.expected) << c.what << ", command " << c.command;
    }
}

// The change for rules that already hold in the plain folder state.
auto Nothing = [](CommandState&) {};
// The count is captured by value, so the returned change stays valid after Selected returns and
// can be stored in a Case.
auto Selected(int n) {
    return [n](CommandState& s) { s.selectedCount = n; };
}
// Both fields move together so the listing stays current and only the This PC rule decides the
// result.
void OnThisPc(CommandState& s) {
    s.location = s.shownLocation = L"::pc";
}
// The next pane also gets a real folder, because the copy and move rules check where the next pane
// is as well as how many panes show.
void TwoPanes(CommandState& s) {
    s.visiblePaneCount = 2;
    s.nextPaneLocation = L"D:\\Other";
}

TEST(CanExecute, TabsFolderAndSelectionRules) {
    // NewFolder and Paste need a listing that is a current record of the folder and did not fail.
    // The "spelt otherwise" row shows that location and shownLocation are matched ignoring case,
    // slash direction and a trailing separator. Properties and CopyPath act on the folder when
    // nothing is selected.
    ExpectCases({
        // Tabs.
        {"one tab", Nothing, Cmd::CloseTab, false},
        {"one tab", Nothing, Cmd::CloseOtherTabs, false},
        {"one tab", Nothing, Cmd::NextTab, false},
        {"one tab", Nothing, Cmd::PreviousTab, false},
        {"two tabs", [](CommandState& s) { s.tabCount = 2; }, Cmd::CloseTab, true},
        {"two tabs", [](CommandState& s) { s.tabCount = 2; }, Cmd::CloseOtherTabs, true},
        {"two tabs", [](CommandState& s) { s.tabCount = 2; }, Cmd::NextTab, true},
        {"two tabs", [](CommandState& s) { s.tabCount = 2; }, Cmd::PreviousTab, true},
        {"nothing closed", Nothing, Cmd::ReopenClosedTab, false},
        {"a closed tab", [](CommandState& s) { s.closedTabCount = 1; }, Cmd::ReopenClosedTab, true},
        // New folder.
        {"a folder", Nothing, Cmd::NewFolder, true},
        {"This PC", OnThisPc, Cmd::NewFolder, false},
        {"a failed listing", [](CommandState& s) { s.shownError = true; }, Cmd::NewFolder, false},
        {"a record of another folder", [](CommandState& s) { s.shownLocation = L"C:\\Old"; }, Cmd::NewFolder,
         false},
        {"the same folder spelt otherwise", [](CommandState& s) { s.shownLocation = L"c:/work\\"; },
         Cmd::NewFolder, true},
        // Open, open in new tab, open in next pane.
        {"nothing selected", Nothing, Cmd::Open, false},
        {"one selected", Selected(1), Cmd::Open, true},
        {"nothing selected", Nothing, Cmd::OpenInNewTab, false},
        {"three selected", Selected(3), Cmd::OpenInNewTab, true},
        {"one pane", Selected(1), Cmd::OpenInNextPane, false},
        {"two panes", TwoPanes, Cmd::OpenInNextPane, true},
        // Properties and copy path fall back to the folder.
        {"the folder", Nothing, Cmd::Properties, true},
        {"the folder", Nothing, Cmd::CopyPath, true},
        {"This PC", OnThisPc, Cmd::Properties, false},
        {"This PC", OnThisPc, Cmd::CopyPath, false},
        {"drives selected on This PC",
         [](CommandState& s) {
             // With drives selected, CopyPath acts on the selection, so This PC having no path of
             // its own no longer blocks it.
             OnThisPc(s);
             s.selectedCount = 2;
         },
         Cmd::CopyPath, true},
        {"another folder's record", [](CommandState& s) { s.shownLocation = L"C:\\Old"; }, Cmd::CopyPath,
         false},
        // Cut, copy, delete.
        {"nothing selected", Nothing, Cmd::Cut, false},
        {"one selected", Selected(1), Cmd::Cut, true},
        {"one selected", Selected(1), Cmd::Copy, true},
        {"one selected", Selected(1), Cmd::Delete, true},
        {"one selected", Selected(1), Cmd::DeletePermanently, true},
        {"a drive on This PC",
         [](CommandState& s) {
             // One item is selected, yet Delete is refused because the selection on This PC is a
             // drive.
             OnThisPc(s);
             s.selectedCount = 1;
         },
         Cmd::Delete, false},
        {"a drive on This PC",
         [](CommandState& s) {
             // Copy is refused for a drive selected on This PC just as Delete is.
             OnThisPc(s);
             s.selectedCount = 1;
         },
         Cmd::Copy, false},
        // Paste.
        {"no files on the clipboard", Nothing, Cmd::Paste, false},
        {"files on the clipboard", [](CommandState& s) { s.clipboardHasFiles = true; }, Cmd::Paste, true},
        {"files, This PC",
         [](CommandState& s) {
             // Files on the clipboard are not enough; This PC is no folder to paste into.
             s.clipboardHasFiles = true;
             OnThisPc(s);
         },
         Cmd::Paste, false},
        {"files, failed listing",
         [](CommandState& s) {
             // A listing that failed blocks Paste even with files ready.
             s.clipboardHasFiles = true;
             s.shownError = true;
         },
         Cmd::Paste, false},
        {"files, a record of another folder",
         [](CommandState& s) {
             // A listing of another folder blocks Paste, as it blocks NewFolder.
             s.clipboardHasFiles = true;
             s.shownLocation = L"C:\\Old";
         },
         Cmd::Paste, false},
        // Rename.
        {"one selected", Selected(1), Cmd::Rename, true},
        {"two selected", Selected(2), Cmd::Rename, false},
        {"nothing selected", Nothing, Cmd::Rename, false},
        // Open file location.
        {"one selected, no search", Selected(1), Cmd::OpenFileLocation, false},
        {"search, one selected",
         [](CommandState& s) {
             // OpenFileLocation needs search results on show and exactly one selected item;
             // without search it is refused even with one selected.
             s.searchResultsShown = true;
             s.selectedCount = 1;
         },
         Cmd::OpenFileLocation, true},
        {"search, two selected",
         [](CommandState& s) {
             // Two selected items are refused because there would be more than one location to
             // open.
             s.searchResultsShown = true;
             s.selectedCount = 2;
         },
         Cmd::OpenFileLocation, false},
        // Always available.
        {"anything", Nothing, Cmd::SelectAll, true},
        {"anything", Nothing, Cmd::Refresh, true},
        {"anything", Nothing, Cmd::NewTab, true},
        {"anything", Nothing, Cmd::Layout(3), true},
        {"anything", Nothing, Cmd::ViewMode(4), true},
    });
}

TEST(CanExecute, PanesHistoryAndFavoritesRules) {
    // Meets both conditions that copy and move to the next pane need, so each case below takes
    // away exactly one.
    auto twoPanesSelected = [](CommandState& s) {
        TwoPanes(s);
        s.selectedCount = 1;
    };
    // AddFavorite needs a location that can be a favorite, is not one yet, and a count under 100:
    // 99 passes and 100 is refused. RemoveFavorite only needs a locationFavoriteIndex of 0 or
    // more.
    ExpectCases({
        // Copy and move to the next pane.
        {"one pane", Selected(1), Cmd::CopyToNextPane, false},
        {"two panes, one selected", twoPanesSelected, Cmd::CopyToNextPane, true},
        {"two panes, one selected", twoPanesSelected, Cmd::MoveToNextPane, true},
        {"two panes, nothing selected", TwoPanes, Cmd::CopyToNextPane, false},
        {"next pane on This PC",
         [&](CommandState& s) {
             // Captured by reference, which holds because ExpectCases runs before the test
             // returns. A next pane showing This PC is no target for a move.
             twoPanesSelected(s);
             s.nextPaneLocation = L"::pc";
         },
         Cmd::MoveToNextPane, false},
        {"this pane on This PC",
         [&](CommandState& s) {
             // The selection in this pane is then drives on This PC, which cannot be copied.
             twoPanesSelected(s);
             OnThisPc(s);
         },
         Cmd::CopyToNextPane, false},
        // Pane commands.
        {"one pane", Nothing, Cmd::EqualizePanes, false},
        {"one pane", Nothing, Cmd::NextPane, false},
        {"one pane", Nothing, Cmd::PreviousPane, false},
        {"two panes", TwoPanes, Cmd::EqualizePanes, true},
        {"two panes", TwoPanes, Cmd::NextPane, true},
        {"two panes", TwoPanes, Cmd::PreviousPane, true},
        // History and parent.
        {"no history", Nothing, Cmd::Back, false},
        {"no history", Nothing, Cmd::Forward, false},
        {"back", [](CommandState& s) { s.canGoBack = true; }, Cmd::Back, true},
        {"forward", [](CommandState& s) { s.canGoForward = true; }, Cmd::Forward, true},
        {"a folder has a parent", Nothing, Cmd::Up, true},
        {"a drive's parent is This PC", [](CommandState& s) { s.location = L"D:\\"; }, Cmd::Up, true},
        {"This PC has no parent", OnThisPc, Cmd::Up, false},
        // Favorites.
        {"a folder not yet a favorite", Nothing, Cmd::AddFavorite, true},
        {"already a favorite", [](CommandState& s) { s.locationFavoriteIndex = 2; }, Cmd::AddFavorite, false},
        {"cannot be a favorite", [](CommandState& s) { s.locationCanBeFavorite = false; }, Cmd::AddFavorite,
         false},
        {"99 favorites", [](CommandState& s) { s.favoriteCount = 99; }, Cmd::AddFavorite, true},
        {"100 favorites", [](CommandState& s) { s.favoriteCount = 100; }, Cmd::AddFavorite, false},
        {"not a favorite", Nothing, Cmd::RemoveFavorite, false},
        {"a favorite", [](CommandState& s) { s.locationFavoriteIndex = 0; }, Cmd::RemoveFavorite, true},
    });
}

TEST(CanExecute, FolderTreeFocusTakesAwayCommandsOnTheSelection) {
    // Apart from the tree focus, every condition those commands need is met (two panes, search
    // results, files on the clipboard), so only the tree rule can turn them off.
    auto focused = [](int selected) {
        return [selected](CommandState& s) {
            s.treeFocused = true;
            s.selectedCount = selected;
            TwoPanes(s);
            s.searchResultsShown = true;
            s.clipboardHasFiles = true;
        };
    };
    std::vector<Case> cases;
    // Commands that only act on the selection are all refused while the tree has focus, even with
    // one item selected.
    for (int32_t command :
         {Cmd::Open, Cmd::OpenInNewTab, Cmd::Cut, Cmd::Copy, Cmd::Rename, Cmd::Delete, Cmd::DeletePermanently,
          Cmd::CopyToNextPane, Cmd::MoveToNextPane, Cmd::OpenFileLocation})
        cases.push_back({"tree focused, one selected", focused(1), command, false});
    // These are refused with a selection under tree focus but allowed with nothing selected, when
    // they act on the folder.
    for (int32_t command : {Cmd::OpenInNextPane, Cmd::Properties, Cmd::CopyPath}) {
        cases.push_back({"tree focused, one selected", focused(1), command, false});
        cases.push_back({"tree focused, nothing selected", focused(0), command, true});
    }
    // The general rules still apply after the tree's.
    cases.push_back({"tree focused, This PC",
                     [&](CommandState& s) {
                         // With nothing selected the tree rule passes, yet the general This PC
                         // rule still refuses CopyPath.
                         focused(0)(s);
                         OnThisPc(s);
                     },
                     Cmd::CopyPath, false});
    cases.push_back({"tree focused, one pane",
                     [&](CommandState& s) {
                         focused(0)(s);
                         // Undoes the two panes that focused set, so the general pane rule refuses
                         // OpenInNextPane.
                         s.visiblePaneCount = 1;
                     },
                     Cmd::OpenInNextPane, false});
    // Commands that do not act on the selection are untouched.
    for (int32_t command : {Cmd::Paste, Cmd::NewFolder, Cmd::SelectAll, Cmd::Refresh, Cmd::AddFavorite})
        cases.push_back({"tree focused", focused(1), command, true});
    // Every case runs from a fresh Folder() state, so the cases pushed in the loops do not affect
    // one another.
    ExpectCases(cases);
}

TEST(CanExecute, GeneratedCommandsOnlyForThingsThatExist) {
    // A change that only sets the favorite count, used to bound the favorite indices.
    auto favorites = [](int count) { return [count](CommandState& s) { s.favoriteCount = count; }; };
    // Generated ids are accepted only inside their range: Layout 0–14, ActivatePane 0–11, ViewMode
    // 0–4, SortKey 0–3, and OpenFavorite and RemoveFavoriteAt below favoriteCount. With three
    // favorites, index 2 passes and 3 is refused; with none, even index 0 is refused.
    ExpectCases({
        {"the last layout", Nothing, Cmd::Layout(14), true},
        {"no sixteenth layout", Nothing, Cmd::Layout(15), false},
        {"pane 12", Nothing, Cmd::ActivatePane(11), true},
        {"no pane 13", Nothing, Cmd::ActivatePane(12), false},
        {"details", Nothing, Cmd::ViewMode(4), true},
        {"no sixth view mode", Nothing, Cmd::ViewMode(5), false},
        {"size", Nothing, Cmd::SortKey(3), true},
        {"no fifth sort key", Nothing, Cmd::SortKey(4), false},
        {"three favorites", favorites(3), Cmd::OpenFavorite(2), true},
        {"three favorites", favorites(3), Cmd::OpenFavorite(3), false},
        {"three favorites", favorites(3), Cmd::RemoveFavoriteAt(2), true},
        {"three favorites", favorites(3), Cmd::RemoveFavoriteAt(3), false},
        {"no favorites", favorites(0), Cmd::OpenFavorite(0), false},
    });
}

TEST(CanExecute, FavoritesFieldsComeFromTheList) {
    Zembra::Explorer::FavoriteList favorites;
    // ASSERT because without both entries the indices checked below mean nothing.
    ASSERT_TRUE(favorites.Add(L"D:\\Music"));
    ASSERT_TRUE(favorites.Add(L"C:\\Work"));
    CommandState state = Folder();
    // Lower case with a trailing backslash, yet TakeFavorites still matches the entry added as
    // "C:\\Work".
    state.location = L"c:\\work\\";
    TakeFavorites(state, favorites);
    EXPECT_EQ(state.favoriteCount, 2);
    // The index is 1 because that favorite was added second.
    EXPECT_EQ(state.locationFavoriteIndex, 1);
    EXPECT_FALSE(CanExecute(state, Cmd::AddFavorite));
    EXPECT_TRUE(CanExecute(state, Cmd::RemoveFavorite));

    state.location = L"::pc";
    // Called again for the new location, TakeFavorites recomputes both fields: This PC is not in
    // the list (-1) and cannot be a favorite.
    TakeFavorites(state, favorites);
    EXPECT_EQ(state.locationFavoriteIndex, -1);
    EXPECT_FALSE(state.locationCanBeFavorite);
    EXPECT_FALSE(CanExecute(state, Cmd::AddFavorite));
}

// Returns the on flag of the first entry with the id. The optional found output tells a missing
// entry from one that is present but off, since both return false.
bool Flag(const std::vector<CommandFlag>& flags, int32_t id, bool* found = nullptr) {
    for (const CommandFlag& f : flags)
        if (f.id == id) {
            if (found) *found = true;
            return f.on;
        }
    if (found) *found = false;
    return false;
}

TEST(UpdateCommandStates, EnablesByTheRulesAndChecksTheSwitches) {
    CommandState state = Folder();
    state.selectedCount = 1;
    state.showHidden = true;
    state.treeShown = false;
    state.favoritesBarShown = true;
    state.layoutIndex = 2;
    state.viewMode = 1;
    state.sortKey = 3;
    state.ascending = false;
    state.themeChoice = 2;
    state.locationFavoriteIndex = 4;
    // The result is a copy made at this call, so later changes to state need another call, as with
    // folderSizes below.
    const CommandStates states = UpdateCommandStates(state);

    bool found = false;
    EXPECT_TRUE(Flag(states.menuEnabled, Cmd::Rename, &found));
    EXPECT_TRUE(found);
    EXPECT_FALSE(Flag(states.menuEnabled, Cmd::CloseTab, &found));
    EXPECT_TRUE(found);
    // No found check here: false passes whether Paste is missing or present but off.
    EXPECT_FALSE(Flag(states.menuEnabled, Cmd::Paste));
    EXPECT_FALSE(Flag(states.menuEnabled, Cmd::AddFavorite, &found));
    EXPECT_TRUE(found);
    EXPECT_TRUE(Flag(states.menuEnabled, Cmd::RemoveFavorite));
    // Items with no rule are left as built.
    Flag(states.menuEnabled, Cmd::DuplicateTab, &found);
    EXPECT_FALSE(found);
    // NewTab is missing even though CanExecute always allows it, so being executable does not put
    // a command into menuEnabled.
    Flag(states.menuEnabled, Cmd::NewTab, &found);
    EXPECT_FALSE(found);

    EXPECT_TRUE(Flag(states.menuChecked, Cmd::ShowHidden));
    // found proves FolderTree is listed and unchecked, not simply missing from menuChecked.
    EXPECT_FALSE(Flag(states.menuChecked, Cmd::FolderTree, &found));
    EXPECT_TRUE(found);
    EXPECT_TRUE(Flag(states.menuChecked, Cmd::FavoritesBar));
    EXPECT_FALSE(Flag(states.menuChecked, Cmd::FolderSizes, &found));
    EXPECT_TRUE(found);
    // The switch is read again only by a new UpdateCommandStates call; states above still holds
    // the old value.
    state.folderSizes = true;
    EXPECT_TRUE(Flag(UpdateCommandStates(state).menuChecked, Cmd::FolderSizes));
    // All fifteen layouts are listed and only the one at layoutIndex (2) is checked, like a radio
    // group; view modes and sort keys follow the same pattern below.
    for (int32_t i = 0; i < 15; ++i) {
        EXPECT_EQ(Flag(states.menuChecked, Cmd::Layout(i), &found), i == 2) << i;
        EXPECT_TRUE(found) << i;
    }
    for (int32_t i = 0; i < 5; ++i)
        EXPECT_EQ(Flag(states.menuChecked, Cmd::ViewMode(i)), i == 1) << i;
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_EQ(Flag(states.menuChecked, Cmd::SortKey(i)), i == 3) << i;
    // ascending false leaves SortAscending unchecked and SortDescending checked.
    EXPECT_FALSE(Flag(states.menuChecked, Cmd::SortAscending));
    EXPECT_TRUE(Flag(states.menuChecked, Cmd::SortDescending));
    // With themeChoice 2, ThemeDark is checked and ThemeSystem is not.
    EXPECT_FALSE(Flag(states.menuChecked, Cmd::ThemeSystem));
    EXPECT_TRUE(Flag(states.menuChecked, Cmd::ThemeDark));

    // The toolbar gets its own enabled and checked lists, built from the same rules as the menu.
    EXPECT_TRUE(Flag(states.toolbarEnabled, Cmd::Delete));
    EXPECT_FALSE(Flag(states.toolbarEnabled, Cmd::Paste, &found));
    EXPECT_TRUE(found);
    EXPECT_TRUE(Flag(states.toolbarChecked, Cmd::ShowHidden));
    EXPECT_FALSE(Flag(states.toolbarChecked, Cmd::FolderTree, &found));
    EXPECT_TRUE(found);
    // locationFavoriteIndex 4 marks the location as a favorite; the glyph value changes when it is
    // set back to -1 below.
    EXPECT_EQ(states.favoritesGlyph, 0xE735u);
    // highlightedFavorite repeats locationFavoriteIndex.
    EXPECT_EQ(states.highlightedFavorite, 4);

    // -1 means the location is not a favorite, which gives the other glyph and no highlighted
    // entry.
    state.locationFavoriteIndex = -1;
    EXPECT_EQ(UpdateCommandStates(state).favoritesGlyph, 0xE734u);
    EXPECT_EQ(UpdateCommandStates(state).highlightedFavorite, -1);
}

TEST(FeatureName, ReportedCommandsAndRanges) {
    // Different commands can share one name: both theme commands report "colors", and AddFavorite
    // and AddMenuFolderToFavorites report "add_favorite". Raw ids 2000–2099 map to layout_N and
    // 2200–2299 to view_N, where N is the offset from the start of the range, up to 99, past what
    // CanExecute accepts. Ids just outside these ranges, 0, and commands that are not reported all
    // give an empty string.
    const std::pair<int32_t, const char*> cases[] = {
        {Cmd::NewTab, "new_tab"},
        {Cmd::ReopenClosedTab, "reopen_tab"},
        {Cmd::OpenInNextPane, "open_in_other_pane"},
        {Cmd::DeletePermanently, "delete_permanently"},
        {Cmd::CopyToNextPane, "copy_to_other_pane"},
        {Cmd::MoveToNextPane, "move_to_other_pane"},
        {Cmd::EqualizePanes, "equalize_panes"},
        {Cmd::ThemeSystem, "colors"},
        {Cmd::ThemeDark, "colors"},
        {Cmd::AddFavorite, "add_favorite"},
        {Cmd::AddMenuFolderToFavorites, "add_favorite"},
        {Cmd::FavoritesBar, "favorites_bar"},
        {Cmd::FolderSizes, "folder_sizes"},
        {Cmd::PickLayout, "pick_layout"},
        {2000, "layout_0"},
        {2014, "layout_14"},
        {2099, "layout_99"},
        {2200, "view_0"},
        {2204, "view_4"},
        {2299, "view_99"},
        // Not reported.
        {0, ""},
        {Cmd::CloseTab, ""},
        {Cmd::Refresh, ""},
        {Cmd::RemoveFavorite, ""},
        {1999, ""},
        {2100, ""},
        {2300, ""},
        {2400, ""},
        {2600, ""},
    };
    // The id is streamed on failure so the row that failed can be found.
    for (const auto& [command, name] : cases)
        EXPECT_EQ(FeatureName(command), name) << command;
}

} // namespace
