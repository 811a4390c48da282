// The main window in a real window: first start, a restored session, the close question, change
// notifications, what a pane's context menu acts on, an unreadable favorites file, the window's
// icon, the tab menu, tab keys from the file views, New folder's error, activation, scripts with
// the keys they refuse, and undo of the window's file operations.
#include "app/commands/command_ids.h"
#include "app/panes/pane_grid.h"
#include "app/panes/pane_layouts.h"
#include "app/panes/pane_view.h"
#include "app/views/file_grid_view.h"
#include "app/views/file_list_source.h"
#include "app/views/file_list_view.h"
#include "app/shell/clipboard.h"
#include "app/shell/error_text.h"
#include "app/shell/fake_backend.h"
#include "app/shell/fake_shell_actions.h"
#include "app/shell/running_operations.h"
#include "app/shell/scratch_bin_backend.h"
#include "app/tree/folder_tree.h"
#include "app/window/main_window.h"
#include "app/window/main_window_fixture.h"
#include "explorer/display_format.h"
#include "explorer/paths.h"
#include "explorer/session_file.h"
#include "explorer/text_file.h"
#include "platform/shell_items.h"
#include "strings/app_strings.h"
#include "startup/startup.h"
#include "strings/ui_language.h"
#include "support/temp_dir.h"
#include "support/ui_loop.h"
#include "widget/core/kit.h"
#include "widget/input/clipboard.h"
#include "widget/input/context_menu.h"
#include "widget/input/menu_bar.h"
#include "widget/input/text_box.h"

#include <gtest/gtest.h>

#include <atomic>

#include <knownfolders.h>
#include <ole2.h>
#include <shlobj.h>

using namespace App;
using Zembra::Explorer::SessionRecord;

namespace {

// A fixture over the shared window fixture whose tests open the window from a saved session
// instead of a first start; OpenTwoPanesOn only writes the file and opens, so each test still
// pumps until Loaded() before it reads any rows.
class MainWindowTest : public TestSupport::MainWindowFixture {
protected:
    // Two panes on the folder, from a saved session.
    MainWindow& OpenTwoPanesOn(const std::wstring& folder);
};

// Builds a session of twelve panes shown under the two-column layout, with columns weighted 0.6 to
// 0.4 (a ratio of 1.5, checked when it is restored). Ten of the twelve panes are kept but not
// shown. Pane 11 has a second tab on This PC in small icons, and that tab is its active one, so
// that restoring a pane's active tab and view mode can be checked.
SessionRecord TwelvePanes(const std::wstring& folder) {
    SessionRecord r;
    r.layout = L"2h";
    r.cols = {0.6f, 0.4f};
    r.rows = {1};
    for (int i = 0; i < 12; ++i) {
        Zembra::Explorer::PaneRecord p;
        // The third field alternates with the pane's index: true for even panes and false for odd
        // ones. Pane 1, the active pane, therefore has false, and a restore test expects that same
        // value on the tab the start folder opens there.
        p.tabs.push_back(
            {folder, Zembra::Explorer::SortKey::Size, i % 2 == 0, Zembra::Explorer::ViewMode::Details});
        if (i == 11)
            p.tabs.push_back(
                {L"::pc", Zembra::Explorer::SortKey::Name, true, Zembra::Explorer::ViewMode::Small});
        p.activeTab = i == 11 ? 1 : 0;
        r.panes.push_back(p);
    }
    // Pane 1 is made active so that a start folder given to Open has a pane other than the first
    // to open in.
    r.activePane = 1;
    r.showHidden = true;
    r.favoritesBar = false;
    return r;
}

// Reuses the twelve-pane session but keeps only its first two panes, each with one details tab on
// the folder sorted by size. The first pane is made active so that keys and menus aimed at pane 0
// reach the active pane.
MainWindow& MainWindowTest::OpenTwoPanesOn(const std::wstring& folder) {
    SessionRecord r = TwelvePanes(folder);
    // resize(2) keeps panes 0 and 1 as they were built, so the two panes differ only in that
    // alternating third field.
    r.panes.resize(2);
    r.activePane = 0;
    EXPECT_TRUE(Zembra::Explorer::SaveSession(sessionPath, r));
    return Open();
}

// The item of a menu list with the id, searched through the submenus; null when there is none.
const Zembra::Widget::Input::MenuItem* FindItem(const std::vector<Zembra::Widget::Input::MenuItem>& items,
                                                int32_t id) {
    // Depth first: an item is checked before its children. A separator is skipped even when its id
    // matches, so a separator that shares an id with an item cannot hide that item. The pointer
    // refers into the list that was passed in, so tests look an item up again after each command
    // instead of keeping the pointer.
    for (const auto& item : items) {
        if (item.id == id && item.kind != Zembra::Widget::Input::MenuItemKind::Separator) return &item;
        if (const auto* inside = FindItem(item.children, id)) return inside;
    }
    return nullptr;
}

// The top-level menus are searched in order and the first match is returned, so an id that appears
// in two menus resolves to the earlier one.
const Zembra::Widget::Input::MenuItem* MenuBarItem(MainWindow& w, int32_t id) {
    for (const auto& menu : w.MenuBar()->Menus())
        if (const auto* item = FindItem(menu.items, id)) return item;
    return nullptr;
}

// The position of a layout in AllLayouts, which is the index Cmd::Layout takes; -1 when no layout
// has the id, which callers assert against.
int LayoutIndex(const wchar_t* id) {
    const auto& layouts = AllLayouts();
    for (size_t i = 0; i < layouts.size(); ++i)
        if (layouts[i].id == id) return int(i);
    return -1;
}

// modifiers is the bitmask from Zembra::Widget::Modifiers (Ctrl, Shift); zero means a bare key.
Zembra::Widget::KeyEvent Key(uint32_t key, uint8_t modifiers = 0) {
    Zembra::Widget::KeyEvent e;
    e.key = key;
    e.modifiers = modifiers;
    return e;
}

// When another process holds the clipboard this returns without emptying it, so a later clipboard
// check could still see older content.
void EmptyTheClipboard() {
    if (!OpenClipboard(nullptr)) return;
    EmptyClipboard();
    CloseClipboard();
}

// Returns an empty string when the clipboard cannot be opened or holds no Unicode text, so a
// failed read shows up as a mismatch rather than as a crash.
std::wstring ClipboardText() {
    std::wstring text;
    if (!OpenClipboard(nullptr)) return text;
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT))
        if (const auto* chars = static_cast<const wchar_t*>(GlobalLock(data))) {
            // The characters are copied into the string before GlobalUnlock, because the pointer
            // is valid only while the memory is locked.
            text = chars;
            GlobalUnlock(data);
        }
    CloseClipboard();
    return text;
}

} // namespace

// A start with no session file on disk: the window opens the two-column layout with This PC on the
// left and the user's profile folder on the right, and it writes a session only when it is closed.
TEST_F(MainWindowTest, AFirstStartShowsThisPcAndTheProfileFolderAndSavesThemAtClose) {
    MainWindow& w = Open();
    ASSERT_EQ(w.Grid()->VisibleCount(), 2);
    ASSERT_EQ(w.Grid()->PaneCount(), 2);
    EXPECT_EQ(w.Grid()->Layout().id, L"2h");
    EXPECT_EQ(w.PaneAt(0)->Location(), L"::pc");
    EXPECT_EQ(w.PaneAt(1)->Location(), Zembra::KnownFolderPath(FOLDERID_Profile));
    EXPECT_EQ(w.Grid()->ActiveIndex(), 0);
    EXPECT_FALSE(w.ShowHidden());
    ASSERT_TRUE(TestSupport::PumpUntil([&] { return Loaded(); }, 30));
    wchar_t title[200];
    GetWindowTextW(w.Handle(), title, 200);
    // The title joins the active pane's display name to the program's name. Pane 0 is active, so
    // its This PC name comes first.
    EXPECT_EQ(std::wstring(title), L"This PC - ZuviroVodazezu");

    // The session file is still missing here: opening and loading the panes did not write it.
    EXPECT_FALSE(Zembra::Explorer::ReadTextFile(sessionPath).ok) << "nothing is written before the close";
    // SendMessageW runs the close handler before it returns, so the session has already been
    // written when LoadSession reads it on the next line.
    SendMessageW(w.Handle(), WM_CLOSE, 0, 0);
    const Zembra::Explorer::SessionParse saved = Zembra::Explorer::LoadSession(sessionPath);
    ASSERT_TRUE(saved.ok);
    ASSERT_EQ(saved.record.panes.size(), 2u);
    EXPECT_EQ(saved.record.panes[0].tabs[0].location, L"::pc");
    // The favorites bar is on by default, and a first start saves it that way.
    EXPECT_TRUE(saved.record.favoritesBar);
}

TEST_F(MainWindowTest, TheFolderSizesSwitchFillsEveryPaneIsCheckedAndComesBackWithTheSession) {
    const std::wstring folder = dir.MakeFolder(L"work");
    // The inner folder holds 4096 bytes, so once folder sizes are on its size cell reads
    // FormatKilobytes(4096).
    dir.MakeFile(L"work\\inner\\data.bin", std::string(4096, 'x'));
    MainWindow& w = OpenTwoPanesOn(folder);
    ASSERT_TRUE(TestSupport::PumpUntil([&] { return Loaded(); }, 30));
    auto innerSize = [&](int pane) {
        // The lambda reads window instead of w because the test later resets the window and opens
        // a new one. Through window it reaches the window that is open at the time of the call,
        // while w would refer to the destroyed one.
        FileListSource& source = window->PaneAt(pane)->Source(); // the window open now
        const int64_t row = source.RowOfName(L"inner");
        // A missing row yields "?", which equals neither the empty cell nor the total, so a row
        // that has not loaded yet can never pass either check.
        return row < 0 ? std::wstring(L"?") : std::wstring(source.CellText(row, SizeColumn));
    };
    const std::wstring total = Zembra::Explorer::FormatKilobytes(4096);
    EXPECT_FALSE(w.FolderSizesShown());
    ASSERT_NE(MenuBarItem(w, Cmd::FolderSizes), nullptr);
    EXPECT_EQ(MenuBarItem(w, Cmd::FolderSizes)->text, Text(Str::FolderSizesMenu));
    EXPECT_FALSE(MenuBarItem(w, Cmd::FolderSizes)->checked);
    // With the switch off, a folder row's size cell is empty.
    EXPECT_EQ(innerSize(0), L"");

    // The command turns the switch on in both the menu's check mark and every pane.
    w.ExecuteCommand(Cmd::FolderSizes);
    EXPECT_TRUE(MenuBarItem(w, Cmd::FolderSizes)->checked);
    // Sizes are filled in later, for both visible panes, so the check pumps until both show the
    // total.
    ASSERT_TRUE(TestSupport::PumpUntil([&] { return innerSize(0) == total && innerSize(1) == total; }, 30));

    SendMessageW(w.Handle(), WM_CLOSE, 0, 0);
    // The switch is part of the session: after the close the saved record has it on.
    ASSERT_TRUE(Zembra::Explorer::LoadSession(sessionPath).record.folderSizes);
    // The first window is destroyed before the second one opens, so the second one reads the
    // session the first one wrote.
    window.reset();
    MainWindow& again = Open();
    EXPECT_TRUE(again.FolderSizesShown());
    EXPECT_TRUE(MenuBarItem(again, Cmd::FolderSizes)->checked);
    ASSERT_TRUE(TestSupport::PumpUntil([&] { return innerSize(0) == total; }, 30));

    // Off again: the sizes go at once.
    again.ExecuteCommand(Cmd::FolderSizes);
    // Turning the switch off takes effect without any pumping: the check mark and the size cell
    // are both cleared before the next line runs.
    EXPECT_FALSE(MenuBarItem(again, Cmd::FolderSizes)->checked);
    EXPECT_EQ(innerSize(0), L"");
}

TEST_F(MainWindowTest, TheWindowShowsTheApplicationIconAsStartUpConfiguresIt) {
    // The toolkit is configured with the program's own defaults (SetUp), not with an icon of the
    // test's choosing; this executable carries the application icon under the program's id.
    MainWindow& w = Open();
    // WM_GETICON returns the icon handle the window was given; zero would mean no large icon, and
    // the next line checks the small one the same way.
    EXPECT_NE(SendMessageW(w.Handle(), WM_GETICON, ICON_BIG, 0), 0);
    EXPECT_NE(SendMessageW(w.Handle(), WM_GETICON, ICON_SMALL, 0), 0);
}

// Restores a saved session exactly, including the ten panes that are not shown, and opens a start
// folder given on the command line in an extra tab. Saving again must change the file by that tab
// alone.
TEST_F(MainWindowTest, TwelvePanesUnderTwoColumnsComeBackExactlyWithTheStartFolderInANewTab) {
    const std::wstring folder = dir.MakeFolder(L"work");
    const std::wstring start = dir.MakeFolder(L"start");
    const SessionRecord saved = TwelvePanes(folder);
    ASSERT_TRUE(Zembra::Explorer::SaveSession(sessionPath, saved));
    // Open(start) passes the folder the way a command line would.
    MainWindow& w = Open(start);
    ASSERT_EQ(w.Grid()->PaneCount(), 12);
    // All twelve panes are restored, but the two-column layout shows only the first two.
    EXPECT_EQ(w.Grid()->VisibleCount(), 2);
    EXPECT_EQ(w.Grid()->ActiveIndex(), 1);
    EXPECT_TRUE(w.ShowHidden());
    EXPECT_EQ(w.PaneAt(11)->TabCount(), 2);
    EXPECT_EQ(w.PaneAt(11)->ActiveIndex(), 1);
    EXPECT_EQ(w.PaneAt(11)->CurrentViewMode(), Zembra::Explorer::ViewMode::Small);
    EXPECT_EQ(w.PaneAt(4)->CurrentSort().key, Zembra::Explorer::SortKey::Size);
    // 0.6 / 0.4 = 1.5. Comparing the ratio instead of each weight allows the grid to normalise the
    // weights.
    EXPECT_FLOAT_EQ(w.Grid()->ColumnWeights()[0] / w.Grid()->ColumnWeights()[1], 1.5f);
    // The start folder opened in a new tab of the restored active pane, after its own tab.
    ASSERT_EQ(w.PaneAt(1)->TabCount(), 2);
    EXPECT_EQ(w.PaneAt(1)->ActiveIndex(), 1);
    EXPECT_EQ(w.PaneAt(1)->Location(), start);

    // Saved again, the session differs from the file only by that tab.
    w.SaveSession();
    // The expected record is the saved one plus the start folder's tab. Because the whole text is
    // compared, any other field the save changed would fail the check.
    SessionRecord expected = saved;
    expected.panes[1].tabs.push_back(
        {start, Zembra::Explorer::SortKey::Size, false, Zembra::Explorer::ViewMode::Details});
    expected.panes[1].activeTab = 1;
    EXPECT_EQ(Zembra::Explorer::ReadTextFile(sessionPath).text, Zembra::Explorer::SessionText(expected));
}

// Closing while a file operation runs asks first. "No" keeps the window open and writes nothing;
// with no operation running, the window closes without asking.
TEST_F(MainWindowTest, NoAtTheCloseQuestionKeepsTheWindowAndTheSessionFile) {
    MainWindow& w = Open();
    int asked = 0;
    // The hook stands in for the question dialog, counts how often it is asked, and returns the
    // message-box result code for No.
    w.SetCloseQuestionForTesting([&] {
        ++asked;
        return 7; // No
    });
    // Raises the count of running operations, which is what makes the close ask.
    Shell::OperationStarted();
    SendMessageW(w.Handle(), WM_CLOSE, 0, 0);
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(IsWindow(w.Handle()));
    // A refused close does not save the session either.
    EXPECT_FALSE(Zembra::Explorer::ReadTextFile(sessionPath).ok);
    // Balances the earlier OperationStarted call, so the count is back to zero for the second
    // close and for later tests.
    Shell::OperationFinished();
    // Without a running operation nothing is asked.
    SendMessageW(w.Handle(), WM_CLOSE, 0, 0);
    // asked is still 1: nothing was asked the second time.
    EXPECT_EQ(asked, 1);
    // The close that went through saved the session.
    EXPECT_TRUE(Zembra::Explorer::ReadTextFile(sessionPath).ok);
}

// Five directory-change notifications in a row for the watched folder must cause exactly one
// reload of the pane.
TEST_F(MainWindowTest, ABurstOfChangeNotificationsRefreshesThePaneOnce) {
    const std::wstring folder = dir.MakeFolder(L"watched");
    MainWindow& w = OpenTwoPanesOn(folder);
    ASSERT_TRUE(TestSupport::PumpUntil([&] { return Loaded(); }, 30));
    // Notifications sent before the watch is registered would be missed, so the test first waits
    // until pane 0 watches the folder.
    ASSERT_TRUE(TestSupport::PumpUntil([&] { return w.Watches()->WatchedFolder(0) == folder; }));
    // loadGeneration grows by one with each load the tab runs, so the difference counts reloads.
    const uint64_t before = w.PaneAt(0)->ActiveTab().loadGeneration;
    for (int i = 0; i < 5; ++i)
        SHChangeNotify(SHCNE_UPDATEDIR, SHCNF_PATHW | SHCNF_FLUSH, folder.c_str(), nullptr);
    const Tab& tab = w.PaneAt(0)->ActiveTab();
    // Waits for the first reload to finish, not just to start.
    EXPECT_TRUE(TestSupport::PumpUntil([&] { return tab.loadGeneration > before && !tab.loading; }));
    // Pumps one more second with nothing to wait for, so that a second reload caused by the same
    // burst has time to show up.
    TestSupport::PumpUntil([] { return false; }, 1.0);
    EXPECT_EQ(tab.loadGeneration, before + 1) << "one quiet reload for the whole burst";
}

// A pane menu captures its targets when it opens. Choosing a verb later acts on those targets even
// if the selection has changed in between, and acts on nothing once the pane has moved to another
// folder.
TEST_F(MainWindowTest, AMenusVerbActsOnWhatTheMenuWasOpenedForNotOnTheSelectionOfLater) {
    const std::wstring folder = dir.MakeFolder(L"items");
    dir.MakeFile(L"items\\first.txt", "1");
    dir.MakeFile(L"items\\second.txt", "2");
    MainWindow& w = OpenTwoPanesOn(folder);
    ASSERT_TRUE(TestSupport::PumpUntil([&] { return Loaded(); }, 30));
    PaneView& pane = *w.PaneAt(0);
    const int64_t first = pane.Source().RowOfName(L"first.txt"),
                  second = pane.Source().RowOfName(L"second.txt");
    ASSERT_GE(first, 0);
    ASSERT_GE(second, 0);

    // The keyboard opens the menu with nothing selected: the focused row is the target.
    MainWindow::PaneMenuRequest request = w.CapturePaneMenu(0, first);
    ASSERT_EQ(request.paths, (std::vector<std::wstring>{folder + L"\\first.txt"}));
    // A refresh selects another row while the menu is open; then Copy is chosen.
    pane.List()->Selection().SelectOnly(second);
    // An id of 0 with a verb string is a shell verb, here "copy", as opposed to one of the
    // window's own command ids.
    w.ApplyPaneMenuChoice(request, Shell::ShellMenuResult{0, L"copy"});
    bool move = true;
    // ReadClipboardFiles also reports whether the files were cut. move starts as true so that the
    // check shows it was actually written as false for a copy.
    EXPECT_EQ(Shell::ReadClipboardFiles(move), (std::vector<std::wstring>{folder + L"\\first.txt"}));
    EXPECT_FALSE(move);

    // A menu whose pane went to another folder meanwhile does nothing.
    request = w.CapturePaneMenu(0, second);
    pane.Navigate(dir.Path(), L"");
    // The clipboard is emptied so that any files found on it afterwards could only have come from
    // the cut.
    OpenClipboard(nullptr);
    EmptyClipboard();
    CloseClipboard();
    w.ApplyPaneMenuChoice(request, Shell::ShellMenuResult{0, L"cut"});
    // The stale request put nothing on the clipboard.
    EXPECT_TRUE(Shell::ReadClipboardFiles(move).empty());
}

// Opening the selection in new tabs: only folders get a tab, at most fifteen of them, and the new
// tabs stay in the background. The command that follows flips the session's folder-tree flag.
TEST_F(MainWindowTest, OpenInNewTabOpensFifteenFoldersAndSkipsFilesAndTheTreeToggleKeepsItsPlace) {
    const std::wstring folder = dir.MakeFolder(L"many");
    for (int i = 0; i < 20; ++i)
        dir.MakeFolder(L"many\\f" + std::to_wstring(100 + i));
    dir.MakeFile(L"many\\a file.txt", "x");
    MainWindow& w = OpenTwoPanesOn(folder);
    ASSERT_TRUE(TestSupport::PumpUntil([&] { return Loaded(); }, 30));
    PaneView& pane = *w.PaneAt(0);
    pane.SelectAll();
    // 21 = twenty folders + one file.
    ASSERT_EQ(pane.SelectedPaths().size(), 21u);
    ASSERT_TRUE(w.CanExecute(1010));
    w.ExecuteCommand(1010);
    // 16 = the original tab + 15. f115 to f119 and the file get no tab.
    ASSERT_EQ(pane.TabCount(), 16);
    EXPECT_EQ(pane.ActiveIndex(), 0) << "the new tabs are not activated";
    EXPECT_EQ(pane.TabAt(1).location, folder + L"\\f100");
    EXPECT_EQ(pane.TabAt(15).location, folder + L"\\f114");

    // The folder tree's place opens and closes, and the session remembers it.
    w.ExecuteCommand(1047);
    // SaveSession writes at once, so the LoadSession right after it sees the flag.
    w.SaveSession();
    EXPECT_TRUE(Zembra::Explorer::LoadSession(sessionPath).record.showTree);
    w.ExecuteCommand(1047);
    w.SaveSession();
    EXPECT_FALSE(Zembra::Explorer::LoadSession(sessionPath).record.showTree);
}

// A script whose first step waits inside a modal message loop: the later steps must still run,
// each of them once, and the window's close must take the message box with it.
TEST_F(MainWindowTest, StepsRunOnWhileAnEarlierStepWaitsInAModalLoopAndEachRunsOnce) {
    MainWindow& w = Open();
    // The handle is kept because the window destroys itself during the script; IsWindow on the
    // saved handle shows when that has happened.
    HWND handle = w.Handle();
    // The first step opens a message box and waits in its loop; the later steps run from inside
    // that loop, and the window closes when they are done, taking the message box with it.
    const std::wstring report = dir.PathOf(L"state.txt");
    // Steps are separated by ';'. The state step writes a report of the window's state to the
    // file.
    w.RunScript(L"1041;state=" + report + L";wait");
    ASSERT_TRUE(TestSupport::PumpUntil([&] { return !IsWindow(handle); }, 30));
    // "activePane=0" plus its newline is 13 characters. A report written twice or in some other
    // form would not start this way.
    EXPECT_EQ(Zembra::Explorer::ReadTextFile(report).text.substr(0, 13), L"activePane=0\n");
    int boxes = 0;
    // Counts the visible windows still on the test thread. The main window is gone by now, so any
    // window counted would be a leftover message box.
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND hwnd, LPARAM count) {
            if (IsWindowVisible(hwnd)) ++*reinterpret_cast<int*>(count);
            return TRUE;
        },
        LPARAM(&boxes));
    EXPECT_EQ(boxes, 0) << "no message box is left behind";
}

// Copy, Copy path and Delete from one menu all act on the row the menu was opened for. This holds
// both when another row gets selected meanwhile and when the menu was opened with nothing
// selected.
TEST_F(MainWindowTest, EveryItemOfAPanesMenuActsOnExactlyTheItemsItWasOpenedFor) {
    const std::wstring folder = dir.MakeFolder(L"items");
    const std::wstring first = dir.MakeFile(L"items\\first.txt", "1");
    dir.MakeFile(L"items\\second.txt", "2");
    MainWindow& w = OpenTwoPanesOn(folder);
    ASSERT_TRUE(TestSupport::PumpUntil([&] { return Loaded(); }, 30));
    PaneView& pane = *w.PaneAt(0);
    const int64_t firstRow = pane.Source().RowOfName(L"first.txt");
    const int64_t secondRow = pane.Source().RowOfName(L"second.txt");
    ASSERT_GE(firstRow, 0);
    ASSERT_GE(secondRow, 0);
    // The operations the window hands to the backend are read from backend.operations. UseBackend
    // installs the fake for the rest of the test.
    ShellTest::FakeBackend backend;
    ShellTest::UseBackend use(backend);

    // While the menu is open a load changes the selection to the other file, or empties it (the
    // menu was opened from the keyboard on the focused row): each item still acts on the first.
    for (const bool selectOther : {true, false}) {
        SCOPED_TRACE(selectOther ? "another row selected meanwhile" : "nothing selected");
        // Clearing the selection before capturing means the menu's target comes only from the row
        // that is passed, as when the keyboard opens it.
        pane.List()->Selection().Clear();
        const MainWindow::PaneMenuRequest request = w.CapturePaneMenu(0, firstRow);
        ASSERT_EQ(request.paths, std::vector<std::wstring>{first});
        if (selectOther) pane.List()->Selection().SelectOnly(secondRow);

        // Emptied on every pass, so the second pass cannot be satisfied by what the first pass
        // copied.
        EmptyTheClipboard();
        // An id with an empty verb is one of the window's own items, not a shell verb.
        w.ApplyPaneMenuChoice(request, Shell::ShellMenuResult{Cmd::Copy, L""});
        bool move = true;
        EXPECT_EQ(Shell::ReadClipboardFiles(move), std::vector<std::wstring>{first});

        w.ApplyPaneMenuChoice(request, Shell::ShellMenuResult{Cmd::CopyPath, L""});
        // Copy path puts the full path on the clipboard as text.
        EXPECT_EQ(ClipboardText(), first);

        const size_t before = backend.operations.size();
        w.ApplyPaneMenuChoice(request, Shell::ShellMenuResult{Cmd::Delete, L""});
        // A delete reaches the backend later, so the test pumps until exactly one more operation
        // has been recorded.
        ASSERT_TRUE(TestSupport::PumpUntil([&] { return backend.operations.size() == before + 1; }));
        EXPECT_EQ(backend.operations.back().kind, Shell::FileOperationKind::Delete);
        EXPECT_EQ(backend.operations.back().items, std::vector<std::wstring>{first});
    }
}

// Usage statistics hear of each command run with a feature name, from every way of running it,
// and of nothing else.
TEST_F(MainWindowTest, EachCommandRunReportsItsFeatureNameOnce) {
    const std::wstring folder = dir.MakeFolder(L"items");
    dir.MakeFile(L"items\\first.txt", "1");
    MainWindow& w = OpenTwoPanesOn(folder);
    ASSERT_TRUE(TestSupport::PumpUntil([&] { return Loaded(); }, 30));
    std::vector<std::string> used;
    // The hook receives each feature name the window reports, in order.
    w.SetFeatureUsesForTesting([&](std::string_view name) { used.emplace_back(name); });

    const int64_t row = w.PaneAt(0)->Source().RowOfName(L"first.txt");
    ASSERT_GE(row, 0);
    EmptyTheClipboard();
    // A pane menu's item that acts on its items, and one that acts on the pane.
    w.ApplyPaneMenuChoice(w.CapturePaneMenu(0, row), Shell::ShellMenuResult{Cmd::CopyPath, L""});
    w.ApplyPaneMenuChoice(w.CapturePaneMenu(0, -1), Shell::ShellMenuResult{Cmd::NewFolder, L""});
    w.ExecuteCommand(Cmd::NewTab);
    w.ExecuteCommand(Cmd::Layout(4));
    // These two runs report nothing: Refresh has no feature name, and id 0 runs no command.
    w.ExecuteCommand(Cmd::Refresh); // no feature name
    w.ExecuteCommand(0);
    // Exactly one name for each reporting run, in order. Cmd::Layout(4) reports the layout's index
    // in its name.
    EXPECT_EQ(used, (std::vector<std::string>{"copy_path", "new_folder", "new_tab", "layout_4"}));
}

// Whether a menu's delete recycles or deletes permanently depends only on Shift at the moment of
// choosing. Shift held when the menu opened and released before the choice still recycles.
TEST_F(MainWindowTest, AMenusDeleteIsPermanentOnlyWhileShiftIsHeldAsItIsChosen) {
    const std::wstring folder = dir.MakeFolder(L"items");
    const std::wstring file = dir.MakeFile(L"items\\file.txt", "1");
    MainWindow& w = OpenTwoPanesOn(folder);
    ASSERT_TRUE(TestSupport::PumpUntil([&] { return Loaded(); }, 30));
    const int64_t row = w.PaneAt(0)->Source().RowOfName(L"file.txt");
    ASSERT_GE(row, 0);
    ShellTest::FakeBackend backend;
    ShellTest::UseBackend use(backend);
    struct Case {
        // The three cases: Shift only at opening recycles, Shift only at choosing is permanent,
        // and no Shift recycles.
        bool atOpening, atChoosing, permanently;
    };
    for (const Case c : {Case{true, false, false}, Case{false, true, true}, Case{false, false, false}}) {
        SCOPED_TRACE(testing::Message()
                     << "Shift at opening " << c.atOpening << ", at choosing " << c.atChoosing);
        // The keys as the window reads them, through its shell services.
        shell.heldKeys.clear();
        if (c.atOpening) shell.heldKeys.insert(VK_SHIFT);
        const MainWindow::PaneMenuRequest request = w.CapturePaneMenu(0, row);
        const size_t before = backend.operations.size();
        shell.heldKeys.clear();
        if (c.atChoosing) shell.heldKeys.insert(VK_SHIFT);
        w.ApplyPaneMenuChoice(request, Shell::ShellMenuResult{0, L"delete"});
        ASSERT_TRUE(TestSupport::PumpUntil([&] { return backend.operations.size() == before + 1; }));
        EXPECT_EQ(backend.operations.back().items, std::vector<std::wstring>{file});
        // The flags the backend receives are the ones that select recycling or permanent deletion.
        EXPECT_EQ(backend.operations.back().flags,
                  c.permanently ? Shell::DeletePermanentlyFlags : Shell::RecycleFlags);
    }
}

// A menu's paste goes into a folder row's folder or into the pane's folder when the menu was
// opened on the empty area; a file row's paste does nothing.
TEST_F(MainWindowTest, PasteFromAFoldersMenuGoesIntoThatFolderAndFromAFilesMenuNowhere) {
    const std::wstring folder = dir.MakeFolder(L"items");
    const std::wstring sub = dir.MakeFolder(L"items\\sub");
    dir.MakeFile(L"items\\file.txt", "1");
    const std::wstring copied = dir.MakeFile(L"elsewhere\\copied.txt", "2");
    MainWindow& w = OpenTwoPanesOn(folder);
    ASSERT_TRUE(TestSupport::PumpUntil([&] { return Loaded(); }, 30));
    PaneView& pane = *w.PaneAt(0);
    ShellTest::FakeBackend backend;
    ShellTest::UseBackend use(backend);
    // The clipboard holds copied.txt from another folder before any menu is opened, so each paste
    // below is a copy of that file.
    ASSERT_TRUE(Shell::CopyToClipboard(w.Handle(), {copied}, false));

    struct Case {
        const char* name;
        long long row; // the row the menu is opened on; -1 for the empty area
        Shell::ShellMenuResult chosen;
        std::wstring into; // empty: nothing is pasted
    };
    // The row for each case is looked up while the array is built, after the pane has loaded.
    const Case cases[] = {
        {"the folder row's paste verb", pane.Source().RowOfName(L"sub"), {0, L"paste"}, sub},
        {"the file row's paste verb", pane.Source().RowOfName(L"file.txt"), {0, L"paste"}, L""},
        {"the empty area's Paste", -1, {Cmd::Paste, L""}, folder},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pane.List()->Selection().Clear();
        const MainWindow::PaneMenuRequest request = w.CapturePaneMenu(0, c.row);
        const size_t before = backend.operations.size();
        w.ApplyPaneMenuChoice(request, c.chosen);
        if (c.into.empty()) {
            // Gives a paste that was wrongly started 0.3 s to reach the backend before asserting
            // that none did.
            TestSupport::PumpUntil([] { return false; }, 0.3);
            EXPECT_EQ(backend.operations.size(), before);
            continue;
        }
        ASSERT_TRUE(TestSupport::PumpUntil([&] { return backend.operations.size() == before + 1; }));
        EXPECT_EQ(backend.operations.back().kind, Shell::FileOperationKind::Copy);
        // The destination shows which folder the paste went into.
        EXPECT_EQ(backend.operations.back().destination, c.into);
        EXPECT_EQ(backend.operations.back().items, std::vector<std::wstring>{copied});
    }
}

// When the shell itself has carried out a verb, the window cannot know what it changed, so it
// reloads both visible panes, not only the pane whose menu it was.
TEST_F(MainWindowTest, AVerbTheShellCarriedOutRefreshesTheVisiblePanes) {
    const std::wstring folder = dir.MakeFolder(L"items");
    dir.MakeFile(L"items\\file.txt", "1");
    MainWindow& w = OpenTwoPanesOn(folder);
    ASSERT_TRUE(TestSupport::PumpUntil([&] { return Loaded(); }, 30));
    const MainWindow::PaneMenuRequest request =
        w.CapturePaneMenu(0, w.PaneAt(0)->Source().RowOfName(L"file.txt"));
    const uint64_t first = w.PaneAt(0)->ActiveTab().loadGeneration,
                   second = w.PaneAt(1)->ActiveTab().loadGeneration;
    // No id and no verb, only shellRan: the window has nothing of its own to run and only reacts
    // to the shell having acted.
    Shell::ShellMenuResult sentTo;
    sentTo.shellRan = true;
    w.ApplyPaneMenuChoice(request, sentTo);
    EXPECT_TRUE(TestSupport::PumpUntil([&] {
        return w.PaneAt(0)->ActiveTab().loadGeneration > first &&
               w.PaneAt(1)->ActiveTab().loadGeneration > second;
    }));
}

// Opening a file, Properties and a drag reach the fake shell as exactly one call each, with the
// chosen paths, the main window as owner, and, for an open, the file's folder as working folder.
TEST_F(MainWindowTest, OpeningAFilePropertiesAndADragReachTheShellWithTheChosenItemsAndTheWindowAsOwner) {
    using Kind = ShellTest::FakeShellActions::Kind;
    const std::wstring folder = dir.MakeFolder(L"items");
    const std::wstring file = dir.MakeFile(L"items\\file.txt", "1");
    const std::wstring sub = dir.MakeFolder(L"items\\sub");
    MainWindow& w = OpenTwoPanesOn(folder);
    ASSERT_TRUE(TestSupport::PumpUntil([&] { return Loaded(); }, 30));
    PaneView& pane = *w.PaneAt(0);
    // Clears the selection and then toggles each named row, so the selection is exactly the given
    // names.
    auto select = [&](std::vector<const wchar_t*> names) {
        pane.List()->Selection().Clear();
        for (const wchar_t* name : names) pane.List()->Selection().Toggle(pane.Source().RowOfName(name));
    };
    struct Case {
        const char* name;
        std::function<void()> act;
        Kind kind;
        std::vector<std::wstring> paths;
        std::wstring folder; // the working folder of an open
    };
    const Case cases[] = {
        {"Open on a file opens it in its folder", [&] { select({L"file.txt"}); pane.OpenSelection(); },
         Kind::OpenFile, {file}, folder},
        {"Properties of the selection",
         [&] {
             select({L"file.txt", L"sub"});
             ASSERT_TRUE(w.CanExecute(Cmd::Properties));
             w.ExecuteCommand(Cmd::Properties);
         },
         Kind::Properties, pane.Source().RowOfName(L"sub") < pane.Source().RowOfName(L"file.txt")
                               ? std::vector<std::wstring>{sub, file}
                               : std::vector<std::wstring>{file, sub},
         L""},
        {"Properties with nothing selected: the folder's",
         [&] {
             select({});
             w.ExecuteCommand(Cmd::Properties);
         },
         Kind::Properties, {folder}, L""},
        {"a menu's Properties: its targets, though another row is selected meanwhile",
         [&] {
             select({});
             const MainWindow::PaneMenuRequest request = w.CapturePaneMenu(0, pane.Source().RowOfName(L"file.txt"));
             select({L"sub"});
             w.ApplyPaneMenuChoice(request, Shell::ShellMenuResult{Cmd::Properties, L""});
         },
         Kind::Properties, {file}, L""},
        {"a drag of one file", [&] { select({L"file.txt"}); w.PaneDragItems(pane); }, Kind::Drag, {file}, L""},
        {"a drag of a file and a folder", [&] { select({L"file.txt", L"sub"}); w.PaneDragItems(pane); },
         Kind::Drag, pane.Source().RowOfName(L"sub") < pane.Source().RowOfName(L"file.txt")
                         ? std::vector<std::wstring>{sub, file}
                         : std::vector<std::wstring>{file, sub},
         L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The fake's recorded calls are cleared before each case, so only that case's calls are
        // counted.
        shell.calls.clear();
        c.act();
        // Waits for the first call, then pumps 0.2 s more so that a second call caused by the same
        // action would be counted too.
        ASSERT_TRUE(TestSupport::PumpUntil([&] { return !shell.calls.empty(); }));
        TestSupport::PumpUntil([] { return false; }, 0.2);
        ASSERT_EQ(shell.calls.size(), 1u);
        const auto& call = shell.calls.front();
        EXPECT_EQ(call.kind, c.kind);
        EXPECT_EQ(call.owner, w.Handle());
        EXPECT_EQ(call.paths, c.paths);
        EXPECT_EQ(call.folder, c.folder);
    }

    // When the drag is over the panes look again, for the target may have moved the items away.
    const uint64_t first = pane.ActiveTab().loadGeneration, second = w.PaneAt(1)->ActiveTab().loadGeneration;
    select({L"file.txt"});
    w.PaneDragItems(pane);
    EXPECT_TRUE(TestSupport::PumpUntil([&] {
        return pane.ActiveTab().loadGeneration > first && w.PaneAt(1)->ActiveTab().loadGeneration > second;
    }));

    // Nothing selected, or This PC: no drag starts.
    shell.calls.clear();
    // A drag with nothing selected reaches no shell call.
    pane.List()->Selection().Clear();
    w.PaneDragItems(pane);
    pane.Navigate(L"::pc", L"");
    // Waits until This PC has finished loading before selecting, so SelectAll has rows to select.
    ASSERT_TRUE(TestSupport::PumpUntil([&] { return pane.ActiveTab().loadedOnce && !pane.ActiveTab().loading; }));
    pane.SelectAll();
    ASSERT_FALSE(pane.SelectedPaths().empty());
    w.PaneDragItems(pane);
    TestSupport::PumpUntil([] { return false; }, 0.3);
    // Neither the empty selection nor the This PC items started a drag.
    EXPECT_TRUE(shell.calls.empty());
}

// A favorites file that cannot be read is left untouched on disk, the user is told once, and the
// favorites come back as soon as the file can be read again.
TEST_F(MainWindowTest, AnUnreadableFavoritesFileIsNeverWrittenOverAndTheUserHearsWhyOnce) {
    const std::wstring folder = dir.MakeFolder(L"work");
    // More than the largest text file the program reads: it cannot be read, and it is not empty.
    std::string big = "zuvirovodazezu-favorites=1\nfavorite=C:\\kept\n";
    // The 17 MiB of padding follow a well-formed header, so the file is unreadable because of its
    // size and not because of its content.
    big += std::string(17 * 1024 * 1024, '#');
    HANDLE file = CreateFileW(favoritesPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    WriteFile(file, big.data(), DWORD(big.size()), &written, nullptr);
    CloseHandle(file);
    // The check makes sure the whole file was written before the test relies on its size.
    ASSERT_EQ(written, big.size());

    MainWindow& w = OpenTwoPanesOn(folder);
    std::vector<std::wstring> messages;
    // The hook collects the messages the window would show the user.
    w.SetMessagesForTesting([&](const std::wstring& text) { messages.push_back(text); });
    ASSERT_TRUE(w.CanExecute(Cmd::AddFavorite));
    w.ExecuteCommand(Cmd::AddFavorite);
    // The second Add favorite must not repeat the message.
    w.ExecuteCommand(Cmd::AddFavorite);
    // Neither the file's favorites nor the new one are held while the file cannot be read.
    EXPECT_EQ(w.Favorites().Count(), 0u) << "the change is not kept";
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], FormatText(Str::FavoritesNotSaved, favoritesPath));
    const Zembra::Explorer::TextFileRead still = Zembra::Explorer::ReadTextFile(favoritesPath);
    EXPECT_FALSE(still.ok);
    // Reading the file still fails with the too-large error, which shows it was not replaced.
    EXPECT_EQ(still.error, DWORD(ERROR_FILE_TOO_LARGE)) << "the file is as it was";

    // Once the file reads again, its favorites come back and the change is added to them.
    ASSERT_TRUE(Zembra::Explorer::WriteTextFileAtomic(favoritesPath,
                                                      L"zuvirovodazezu-favorites=1\nfavorite=C:\\kept\n"));
    // After the file has been rewritten in a readable form, one more Add favorite loads the kept
    // entry and appends the folder, without a new message.
    w.ExecuteCommand(Cmd::AddFavorite);
    EXPECT_EQ(w.Favorites().Entries(), (std::vector<std::wstring>{L"C:\\kept", folder}));
    EXPECT_EQ(messages.size(), 1u);
}

// Ctrl+Page Down and Ctrl+Page Up move between tabs while the details list or the icon grid has
// the focus, also with Shift held; without Ctrl the key stays with the view.
TEST_F(MainWindowTest, CtrlPageUpAndDownSwitchTabsWhileEitherFileViewHasTheFocus) {
    namespace Modifiers = Zembra::Widget::Modifiers;
    const std::wstring folder = dir.MakeFolder(L"tabs");
    for (int i = 0; i < 30; ++i)
        dir.MakeFile(L"tabs\\file" + std::to_wstring(100 + i) + L".txt", "x");
    MainWindow& w = OpenTwoPanesOn(folder);
    ASSERT_TRUE(TestSupport::PumpUntil([&] { return Loaded(); }, 30));
    PaneView& pane = *w.PaneAt(0);
    // A second tab on the same folder. The first tab stays active, since the first key's expected
    // index is 1.
    pane.OpenTab(folder, false, -1);
    ASSERT_EQ(pane.TabCount(), 2);
    struct Case {
        const char* name;
        Zembra::Explorer::ViewMode mode;
        uint8_t modifiers;
    } cases[] = {
        {"details", Zembra::Explorer::ViewMode::Details, Modifiers::Ctrl},
        {"large icons", Zembra::Explorer::ViewMode::Large, Modifiers::Ctrl},
        {"small icons, with Shift", Zembra::Explorer::ViewMode::Small, Modifiers::Ctrl | Modifiers::Shift},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Page Down moves to tab 1 and Page Up back to tab 0, so each case ends on the first tab.
        for (const auto& [key, to] : {std::pair{uint32_t(VK_NEXT), 1}, std::pair{uint32_t(VK_PRIOR), 0}}) {
            // Every tab keeps a view mode of its own: the one shown is set before each key.
            pane.SetViewMode(c.mode);
            pane.FocusView();
            // Details is shown by the list, the icon modes by the grid; the focus must be on
            // whichever one is shown.
            Zembra::Widget::Widget* view = c.mode == Zembra::Explorer::ViewMode::Details
                                               ? static_cast<Zembra::Widget::Widget*>(pane.List())
                                               : static_cast<Zembra::Widget::Widget*>(pane.Grid());
            // The key is sent only once the view holds the focus, so the check is about the view
            // and not about some other widget.
            ASSERT_EQ(w.Focused(), view);
            EXPECT_TRUE(w.KeyDown(Key(key, c.modifiers)));
            EXPECT_EQ(pane.ActiveIndex(), to);
        }
        // Without Ctrl the view pages through its files and the tab stays.
        pane.FocusView();
        // The view handles Page Down itself, and the tab index stays at 0.
        EXPECT_TRUE(w.KeyDown(Key(VK_NEXT)));
        EXPECT_EQ(pane.ActiveIndex(), 0);
    }
}

// The tab menu's New tab goes after the tab it was opened on, or last when opened beside the tabs.
// It opens that tab's folder (the active tab's for the empty strip), makes it active, and gives
// the keys to the file list even though the focus was elsewhere.
TEST_F(MainWindowTest, TheTabMenusNewTabGoesAfterTheTabItWasOpenedOnOrLastAndTheViewHasTheKeys) {
    const std::wstring folder = dir.MakeFolder(L"first");
    const std::wstring second = dir.MakeFolder(L"second"), third = dir.MakeFolder(L"third");
    MainWindow& w = OpenTwoPanesOn(folder);
    ASSERT_TRUE(TestSupport::PumpUntil([&] { return Loaded(); }, 30));
    PaneView& pane = *w.PaneAt(0);
    struct Case {
        const char* name;
        int clickedTab; // -1: beside the tabs
        int expectedAt; // where the new tab goes, of four tabs with the first one active
        std::wstring location;
    } cases[] = {
        {"beside the tabs", -1, 3, folder},
        {"on the second tab", 1, 2, second},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from one tab and opens second and third at indexes 1 and 2, giving
        // first, second, third with the first active.
        while (pane.TabCount() > 1)
            pane.CloseTab(pane.TabCount() - 1);
        pane.OpenTab(second, false, 1);
        pane.OpenTab(third, false, 2);
        ASSERT_EQ(pane.TabCount(), 3);
        ASSERT_EQ(pane.ActiveIndex(), 0);
        // The menu opens from the tab strip; its item runs when the menu has gone.
        w.PaneTabMenu(pane, c.clickedTab, {100, 10});
        Zembra::Widget::Input::ContextMenu* menu = w.TabMenu();
        ASSERT_TRUE(menu->IsOpen());
        const Zembra::Widget::Input::MenuItem* newTab = FindItem(menu->items, Cmd::NewTab);
        ASSERT_NE(newTab, nullptr);
        // The item is copied before Close, so the invoke below does not use a pointer into the
        // menu's items.
        const Zembra::Widget::Input::MenuItem chosen = *newTab;
        menu->Close();
        // The keys are elsewhere when the item runs (here on a toolbar button).
        Zembra::Widget::Widget* button = w.Toolbar()->ItemWidget(0);
        button->Focus(Zembra::Widget::FocusReason::Keyboard);
        ASSERT_EQ(w.Focused(), button);
        // Invoked as the menu would invoke a chosen item, after the menu has gone and with the
        // focus on the toolbar button.
        menu->onInvoke(chosen);
        ASSERT_EQ(pane.TabCount(), 4);
        EXPECT_EQ(pane.ActiveIndex(), c.expectedAt);
        EXPECT_EQ(pane.Location(), c.location);
        // The focus moved from the toolbar button to the new tab's list.
        EXPECT_EQ(w.Focused(), static_cast<Zembra::Widget::Widget*>(pane.List()));
    }
}

// New folder in a folder that has been deleted from under the pane reports one message: the
// failure text, a newline, and the system's text for the error.
TEST_F(MainWindowTest, NewFolderThatCannotBeMadeSaysSoAndWhy) {
    const std::wstring folder = dir.MakeFolder(L"going");
    MainWindow& w = OpenTwoPanesOn(folder);
    ASSERT_TRUE(TestSupport::PumpUntil([&] { return Loaded(); }, 30));
    std::vector<std::wstring> messages;
    w.SetMessagesForTesting([&](const std::wstring& text) { messages.push_back(text); });
    // The folder goes away behind the window's back: the pane still shows it.
    ASSERT_TRUE(RemoveDirectoryW(folder.c_str()));
    ASSERT_TRUE(w.CanExecute(Cmd::NewFolder));
    w.ExecuteCommand(Cmd::NewFolder);
    ASSERT_EQ(messages.size(), 1u);
    // Path not found is the error for creating a folder inside a folder that is gone.
    EXPECT_EQ(messages[0],
              std::wstring(Text(Str::FolderNotCreated)) + L"\n" + Shell::ErrorText(ERROR_PATH_NOT_FOUND));
}

// On activation the window rereads state that can change without it hearing, here the theme choice
// behind the menu's check marks.
TEST_F(MainWindowTest, EveryActivationBringsTheCommandStatesUpToDate) {
    const std::wstring folder = dir.MakeFolder(L"work");
    MainWindow& w = OpenTwoPanesOn(folder);
    ASSERT_TRUE(TestSupport::PumpUntil([&] { return Loaded(); }, 30));
    const int32_t before = Zembra::Widget::Kit::ThemeChoice();
    // Picks a theme choice other than the current one: 2, or 1 when 2 is already in use.
    const int32_t other = before == 2 ? 1 : 2;
    // The colour choice changes without the window hearing of it (a script's theme command does
    // this); the favorites file stays as it is.
    Zembra::Widget::Kit::SetThemeChoice(other);
    // The theme items' ids are ThemeSystem plus the choice.
    ASSERT_NE(MenuBarItem(w, Cmd::ThemeSystem + other), nullptr);
    const bool staleBefore = !MenuBarItem(w, Cmd::ThemeSystem + other)->checked;
    // WM_ACTIVATE is sent synchronously, so the menu has been updated when the next line reads it.
    SendMessageW(w.Handle(), WM_ACTIVATE, WA_ACTIVE, 0);
    const bool checkedAfter = MenuBarItem(w, Cmd::ThemeSystem + other)->checked;
    const bool oldUnchecked = !MenuBarItem(w, Cmd::ThemeSystem + before)->checked;
    // The theme is restored before any assert, because a failed ASSERT returns at once and would
    // leave the changed theme to later tests.
    Zembra::Widget::Kit::SetThemeChoice(before);
    ASSERT_TRUE(staleBefore) << "the window heard of the change some other way; this test shows nothing";
    EXPECT_TRUE(checkedAfter);
    EXPECT_TRUE(oldUnchecked);
}

// A pane that is hidden loses its folder watch. When it is shown again, the watch is registered
// only after its reload has finished, while the pane that stayed visible keeps its watch
// throughout.
TEST_F(MainWindowTest, APaneShownAgainIsWatchedOnlyOnceItsLoadAnswered) {
    const std::wstring folder = dir.MakeFolder(L"watched");
    MainWindow& w = OpenTwoPanesOn(folder);
    ASSERT_TRUE(TestSupport::PumpUntil([&] { return Loaded(); }, 30));
    ASSERT_TRUE(TestSupport::PumpUntil([&] { return w.Watches()->WatchedFolder(1) == folder; }));
    // Indexes into AllLayouts for the one-pane and two-column layouts, as Cmd::Layout takes them.
    const int one = LayoutIndex(L"1"), two = LayoutIndex(L"2h");
    ASSERT_GE(one, 0);
    ASSERT_GE(two, 0);
    // The one-pane layout hides pane 1.
    w.ExecuteCommand(Cmd::Layout(one));
    EXPECT_TRUE(w.Watches()->WatchedFolder(1).empty()) << "a hidden pane is not watched";

    // Shown again, the pane reloads; registering its watch now would ask the disk on this thread
    // before the load said the folder answers.
    w.ExecuteCommand(Cmd::Layout(two));
    // The reload has already started by the time the layout command returns.
    ASSERT_TRUE(w.PaneAt(1)->ActiveTab().loading);
    EXPECT_TRUE(w.Watches()->WatchedFolder(1).empty());
    EXPECT_EQ(w.Watches()->WatchedFolder(0), folder) << "the pane that stayed keeps its watch";
    // The watch appears later, and by then the load has finished.
    EXPECT_TRUE(TestSupport::PumpUntil([&] { return w.Watches()->WatchedFolder(1) == folder; }));
    EXPECT_FALSE(w.PaneAt(1)->ActiveTab().loading);
}

// A script key that is refused is not sent at all, and the rest of its step still runs: only the
// later named key deletes the selected file.
TEST_F(MainWindowTest, AKeyTheScriptRefusesReachesNothingAndTheScriptGoesOn) {
    const std::wstring folder = dir.MakeFolder(L"items");
    const std::wstring file = dir.MakeFile(L"items\\file.txt", "1");
    MainWindow& w = OpenTwoPanesOn(folder);
    ASSERT_TRUE(TestSupport::PumpUntil([&] { return Loaded(); }, 30));
    ShellTest::FakeBackend backend;
    ShellTest::UseBackend use(backend);
    // Kept because the script ends by destroying the window.
    HWND handle = w.Handle();
    // "." as a key code would be Delete (46): refused, it must delete nothing. The named key after
    // it shows that a key that is sent does reach the selected file.
    const std::wstring report = dir.PathOf(L"state.txt");
    // ';' separates steps and '&' joins commands within one step, so the state report belongs to
    // the same step as the refused key.
    w.RunScript(L"select=file.txt;key=.&state=" + report + L";key=del;wait");
    ASSERT_TRUE(TestSupport::PumpUntil([&] { return !IsWindow(handle); }, 30));
    // Waits for the named key's delete, then pumps 0.3 s more to catch a second delete from the
    // refused key.
    ASSERT_TRUE(TestSupport::PumpUntil([&] { return !backend.operations.empty(); }));
    TestSupport::PumpUntil([] { return false; }, 0.3);
    ASSERT_EQ(backend.operations.size(), 1u) << "only the named key deleted";
    EXPECT_EQ(backend.operations[0].kind, Shell::FileOperationKind::Delete);
    EXPECT_EQ(backend.operations[0].items, std::vector<std::wstring>{file});
    // The refused key's step went on to its next command.
    EXPECT_NE(Zembra::Explorer::ReadTextFile(report).text.find(L"selected=" + file), std::wstring::npos);
}

namespace {

// A depth-first search of the widget tree for the first folder tree; null when there is none, for
// example when the tree is not shown.
App::FolderTree* FindFolderTree(Zembra::Widget::Widget* widget) {
    if (!widget) return nullptr;
    if (auto* tree = dynamic_cast<App::FolderTree*>(widget)) return tree;
    for (const auto& child : widget->Children())
        if (App::FolderTree* found = FindFolderTree(child.get())) return found;
    return nullptr;
}

} // namespace

// Opened on a nested folder, the tree walks down and selects it. Left then selects the parent in
// the tree at once, while the active pane follows only after the keys have paused.
TEST_F(MainWindowTest, TheFolderTreeFollowsTheActivePaneAndMovesItAfterThePause) {
    const std::wstring outer = dir.MakeFolder(L"outer");
    const std::wstring inner = dir.MakeFolder(L"outer\\inner");
    // The start folder opens in the active pane, so the tree has a location to follow.
    MainWindow& w = Open(inner);
    ASSERT_TRUE(TestSupport::PumpUntil([&] { return Loaded(); }, 30));
    // The same command that flips the session's showTree flag, here used to show the tree.
    w.ExecuteCommand(1047);
    App::FolderTree* tree = FindFolderTree(w.Root());
    ASSERT_NE(tree, nullptr);
    // Every level down to the folder is read on its own thread and the folder ends up selected.
    ASSERT_TRUE(TestSupport::PumpUntil([&] { return Zembra::Explorer::SameLocation(tree->SelectedPath(), inner); }, 30))
        << tree->DumpRows(24);
    EXPECT_TRUE(Zembra::Explorer::SameLocation(w.ActivePane()->Location(), inner));

    // Left selects the parent; the pane follows once the keys pause.
    tree->FocusView();
    // The event's fields are the key and then two zeros, so no modifier is held.
    w.KeyDown(Zembra::Widget::KeyEvent{VK_LEFT, 0, 0});
    // The tree's selection moves while the key is handled, without any pumping.
    EXPECT_TRUE(Zembra::Explorer::SameLocation(tree->SelectedPath(), outer));
    // Pumps until the pause has passed and the pane has navigated to the parent.
    ASSERT_TRUE(TestSupport::PumpUntil(
        [&] { return Zembra::Explorer::SameLocation(w.ActivePane()->Location(), outer); }, 30));
}

namespace {

// The Edit menu's text of the item, and whether it is enabled.
std::pair<std::wstring, bool> EditItem(MainWindow& w, int32_t id) {
    // A missing item reads as "(none)", disabled, so a failure message shows what was expected
    // next to something readable.
    const auto* item = MenuBarItem(w, id);
    return item ? std::pair{item->text, item->enabled} : std::pair{std::wstring(L"(none)"), false};
}

using Shown = std::pair<std::wstring, bool>;

// True when the path exists as a file or a folder.
bool OnDisk(const std::wstring& path) {
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

} // namespace

// F7 copies, Ctrl+Z undoes the copy, and Ctrl+Y or Ctrl+Shift+Z redo it. The Edit menu names the
// operation that can be undone or redone and is disabled while an operation runs.
TEST_F(MainWindowTest, UndoAndRedoKeysTurnTheLastOperationBackAndForthAndTheEditMenuNamesIt) {
    // The menu texts are compared as English literals, so other UI languages skip the test.
    if (Zembra::UiLanguage() != Zembra::English) GTEST_SKIP() << "the menu texts are checked in English";
    const std::wstring folder = dir.MakeFolder(L"undo");
    dir.MakeFile(L"undo\\file.txt", "1");
    // Both panes show the same folder, so F7 copies into that same folder and the copy gets the
    // name shown here.
    const std::wstring copy = folder + L"\\file - Copy.txt";
    TestSupport::TempDir bin;
    // This backend really performs the operations, which is why the copy appears and disappears on
    // disk.
    ShellTest::ScratchBinBackend backend(bin.Path());
    ShellTest::UseBackend use(backend);
    MainWindow& w = OpenTwoPanesOn(folder);
    ASSERT_TRUE(TestSupport::PumpUntil([&] { return Loaded(); }, 30));
    // Before any operation both items carry their bare names and are disabled.
    EXPECT_EQ(EditItem(w, Cmd::Undo), Shown(L"Undo", false));
    EXPECT_EQ(EditItem(w, Cmd::Redo), Shown(L"Redo", false));

    PaneView& pane = *w.PaneAt(0);
    pane.List()->Selection().SelectOnly(pane.Source().RowOfName(L"file.txt"));
    pane.FocusView();
    // F7 copies into the other pane's folder, here the same one: the copy gets a name of its own.
    EXPECT_TRUE(w.KeyDown(Key(VK_F7)));
    ASSERT_TRUE(TestSupport::PumpUntil([&] { return OnDisk(copy) && w.CanExecute(Cmd::Undo); }, 30));
    EXPECT_EQ(EditItem(w, Cmd::Undo), Shown(L"Undo copy of 1 item", true));
    EXPECT_EQ(EditItem(w, Cmd::Redo), Shown(L"Redo", false));

    namespace Mod = Zembra::Widget::Modifiers;
    struct Step {
        const char* keys;
        uint32_t key;
        uint8_t modifiers;
        bool copyThere;
        Shown undo, redo;
    };
    const Step steps[] = {
        {"Ctrl+Z", 'Z', Mod::Ctrl, false, {L"Undo", false}, {L"Redo copy of 1 item", true}},
        {"Ctrl+Y", 'Y', Mod::Ctrl, true, {L"Undo copy of 1 item", true}, {L"Redo", false}},
        {"Ctrl+Z again", 'Z', Mod::Ctrl, false, {L"Undo", false}, {L"Redo copy of 1 item", true}},
        {"Ctrl+Shift+Z", 'Z', Mod::Ctrl | Mod::Shift, true, {L"Undo copy of 1 item", true}, {L"Redo", false}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.keys);
        pane.FocusView();
        EXPECT_TRUE(w.KeyDown(Key(step.key, step.modifiers)));
        // While it runs neither can be chosen again.
        EXPECT_FALSE(w.CanExecute(Cmd::Undo));
        EXPECT_FALSE(w.CanExecute(Cmd::Redo));
        // After an undo only Redo can be chosen, and after a redo only Undo, so the wait accepts
        // either as long as no operation is running.
        ASSERT_TRUE(TestSupport::PumpUntil(
            [&] {
                return Shell::RunningOperations() == 0 &&
                       (w.CanExecute(Cmd::Undo) || w.CanExecute(Cmd::Redo));
            },
            30));
        EXPECT_EQ(OnDisk(copy), step.copyThere);
        // The original file stays through every step; only the copy comes and goes.
        EXPECT_TRUE(OnDisk(folder + L"\\file.txt"));
        EXPECT_EQ(EditItem(w, Cmd::Undo), step.undo);
        EXPECT_EQ(EditItem(w, Cmd::Redo), step.redo);
    }
}

// Ctrl+Z and Ctrl+Shift+Z in the filter box undo and redo the typing, and the window's file
// operation stays available to undo.
TEST_F(MainWindowTest, CtrlZInATextBoxUndoesTheTypingAndLeavesTheFileOperations) {
    const std::wstring folder = dir.MakeFolder(L"typing");
    dir.MakeFile(L"typing\\file.txt", "1");
    TestSupport::TempDir bin;
    ShellTest::ScratchBinBackend backend(bin.Path());
    ShellTest::UseBackend use(backend);
    MainWindow& w = OpenTwoPanesOn(folder);
    ASSERT_TRUE(TestSupport::PumpUntil([&] { return Loaded(); }, 30));
    PaneView& pane = *w.PaneAt(0);
    pane.List()->Selection().SelectOnly(pane.Source().RowOfName(L"file.txt"));
    // The same copy F7 makes, run directly as a command.
    w.ExecuteCommand(Cmd::CopyToNextPane);
    ASSERT_TRUE(TestSupport::PumpUntil([&] { return w.CanExecute(Cmd::Undo); }, 30));
    const std::wstring copy = folder + L"\\file - Copy.txt";
    ASSERT_TRUE(OnDisk(copy));

    // Showing the filter gives it the focus, as the assert checks, so the keys below go to the
    // text box.
    pane.ShowFilter();
    ASSERT_EQ(w.Focused(), static_cast<Zembra::Widget::Widget*>(pane.FilterBox()));
    w.Char(Zembra::Widget::CharEvent{uint32_t(L'f'), 0, false});
    ASSERT_EQ(pane.FilterBox()->Text(), L"f");
    // Ctrl+Z removes the typed "f" and Ctrl+Shift+Z puts it back, so after both the text is "f"
    // again.
    for (uint8_t modifiers : {uint8_t(Zembra::Widget::Modifiers::Ctrl),
                              uint8_t(Zembra::Widget::Modifiers::Ctrl | Zembra::Widget::Modifiers::Shift)}) {
        EXPECT_TRUE(w.KeyDown(Key('Z', modifiers)));
        // Had the window taken the key, the operation would be off its list at once.
        EXPECT_TRUE(w.CanExecute(Cmd::Undo));
        EXPECT_EQ(Shell::RunningOperations(), 0);
    }
    EXPECT_EQ(pane.FilterBox()->Text(), L"f") << "Ctrl+Z took the typing back and Ctrl+Shift+Z did it again";
    // One more Ctrl+Z empties the box, which shows the box really undoes typing.
    EXPECT_TRUE(w.KeyDown(Key('Z', Zembra::Widget::Modifiers::Ctrl)));
    EXPECT_EQ(pane.FilterBox()->Text(), L"");
    EXPECT_TRUE(w.CanExecute(Cmd::Undo));
    // The copy is still on disk and can still be undone.
    EXPECT_TRUE(OnDisk(copy));
}

namespace {

// The test bin's backend, holding an operation on its worker until the test opens the gate.
class GatedBackend : public ShellTest::ScratchBinBackend {
public:
    using ScratchBinBackend::ScratchBinBackend;
    // The gate is a manual-reset event created with the object and closed in its destructor.
    ~GatedBackend() override { CloseHandle(gate); }
    // Blocks the worker, not the UI thread, so the window keeps pumping while the operation counts
    // as running. The 30 s timeout keeps a test that never opens the gate from hanging forever.
    bool Perform(const App::Shell::FileOperation& operation,
                 std::vector<App::Shell::PerformedItem>& performed) override {
        if (hold) WaitForSingleObject(gate, 30000);
        return ScratchBinBackend::Perform(operation, performed);
    }
    // Atomic because the test thread sets it while the worker thread reads it.
    std::atomic<bool> hold{false};
    // Manual reset and initially closed: once SetEvent opens it, every later Perform passes
    // straight through.
    HANDLE gate = CreateEventW(nullptr, TRUE, FALSE, nullptr);
};

} // namespace

// Undo is unavailable while any operation runs, whether asked for by key or by command, and
// becomes available again by itself once the operation ends.
TEST_F(MainWindowTest, UndoWaitsUntilNoOperationRuns) {
    const std::wstring folder = dir.MakeFolder(L"busy");
    dir.MakeFile(L"busy\\file.txt", "1");
    const std::wstring copy = folder + L"\\file - Copy.txt";
    TestSupport::TempDir bin;
    GatedBackend backend(bin.Path());
    ShellTest::UseBackend use(backend);
    MainWindow& w = OpenTwoPanesOn(folder);
    ASSERT_TRUE(TestSupport::PumpUntil([&] { return Loaded(); }, 30));
    PaneView& pane = *w.PaneAt(0);
    pane.List()->Selection().SelectOnly(pane.Source().RowOfName(L"file.txt"));
    w.ExecuteCommand(Cmd::CopyToNextPane);
    // The first copy is finished and can be undone before the second one is held.
    ASSERT_TRUE(TestSupport::PumpUntil([&] { return OnDisk(copy) && w.CanExecute(Cmd::Undo); }, 30));

    // A second copy of the same file is held on its worker: meanwhile the first may not be undone.
    backend.hold = true;
    pane.List()->Selection().SelectOnly(pane.Source().RowOfName(L"file.txt"));
    w.ExecuteCommand(Cmd::CopyToNextPane);
    // The held second copy is the only running operation.
    ASSERT_TRUE(TestSupport::PumpUntil([&] { return Shell::RunningOperations() == 1; }, 30));
    TestSupport::PumpUntil([] { return false; }, 0.2);
    EXPECT_FALSE(w.CanExecute(Cmd::Undo));
    pane.FocusView();
    // Both routes to Undo are tried: the key and the command.
    w.KeyDown(Key('Z', Zembra::Widget::Modifiers::Ctrl));
    w.ExecuteCommand(Cmd::Undo);
    TestSupport::PumpUntil([] { return false; }, 0.2);
    // Still one running operation: no undo was started beside the held copy.
    EXPECT_EQ(Shell::RunningOperations(), 1) << "no undo started beside the running copy";
    EXPECT_TRUE(OnDisk(copy));

    // Once it ends, Undo can be chosen again without anything else happening in the window.
    SetEvent(backend.gate);
    ASSERT_TRUE(
        TestSupport::PumpUntil([&] { return Shell::RunningOperations() == 0 && w.CanExecute(Cmd::Undo); }, 30));
    // The copy is still on disk, so no undo was queued and run after the gate opened.
    EXPECT_TRUE(OnDisk(copy));
}

// Undoing a two-file copy removes the copy that is unchanged and keeps the one changed since; one
// message names the kept item, and Redo can bring back the removed copy.
TEST_F(MainWindowTest, AnUndoThatLeavesItemsSaysWhichInOneMessage) {
    const std::wstring folder = dir.MakeFolder(L"left");
    dir.MakeFile(L"left\\one.txt", "1");
    dir.MakeFile(L"left\\two.txt", "2");
    TestSupport::TempDir bin;
    ShellTest::ScratchBinBackend backend(bin.Path());
    ShellTest::UseBackend use(backend);
    MainWindow& w = OpenTwoPanesOn(folder);
    ASSERT_TRUE(TestSupport::PumpUntil([&] { return Loaded(); }, 30));
    std::vector<std::wstring> messages;
    w.SetMessagesForTesting([&](const std::wstring& text) { messages.push_back(text); });
    PaneView& pane = *w.PaneAt(0);
    // Both files are selected, so a single operation copies two items.
    pane.List()->Selection().SelectAll();
    w.ExecuteCommand(Cmd::CopyToNextPane);
    ASSERT_TRUE(TestSupport::PumpUntil([&] { return w.CanExecute(Cmd::Undo); }, 30));
    const std::wstring one = folder + L"\\one - Copy.txt", two = folder + L"\\two - Copy.txt";
    ASSERT_TRUE(OnDisk(one) && OnDisk(two));
    // One copy is written to behind the window's back: it stays, the other goes.
    HANDLE file = CreateFileW(one.c_str(), FILE_APPEND_DATA, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    WriteFile(file, "more", 4, &written, nullptr);
    CloseHandle(file);

    w.ExecuteCommand(Cmd::Undo);
    ASSERT_TRUE(
        TestSupport::PumpUntil([&] { return !messages.empty() && Shell::RunningOperations() == 0; }, 30));
    ASSERT_EQ(messages.size(), 1u);
    // The single message names only the copy that was kept.
    EXPECT_EQ(messages[0], FormatText(Str::ItemsLeftAsTheyAre, one));
    EXPECT_TRUE(OnDisk(one));
    EXPECT_FALSE(OnDisk(two));
    // Redo is offered because one of the copies was removed and can be made again.
    EXPECT_TRUE(w.CanExecute(Cmd::Redo)) << "the copy that went can come back";
}
