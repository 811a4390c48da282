// The main window in a real window: first start, a restored session, the close question, change
// notifications and scripts' key refusals.
#include "app/panes/pane_grid.h"
#include "app/panes/pane_view.h"
#include "app/views/file_list_view.h"
#include "app/shell/clipboard.h"
#include "app/shell/running_operations.h"
#include "app/window/main_window.h"
#include "explorer/session_file.h"
#include "explorer/text_file.h"
#include "platform/shell_items.h"
#include "startup/startup.h"
#include "support/temp_dir.h"
#include "support/ui_loop.h"
#include "widget/core/kit.h"

#include <gtest/gtest.h>

#include <knownfolders.h>
#include <ole2.h>
#include <shlobj.h>

using namespace App;
using Zembra::Explorer::SessionRecord;

namespace {

class MainWindowTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(TestSupport::InitTestApplication());
        // As start-up does: the clipboard and drag and drop need OLE on the UI thread.
        static const HRESULT ole = OleInitialize(nullptr);
        ASSERT_TRUE(SUCCEEDED(ole));
        Zembra::Widget::Kit::Configure(ApplicationDefaults(true));
        sessionPath = dir.PathOf(L"session.ini");
        favoritesPath = dir.PathOf(L"favorites.ini");
    }
    void TearDown() override {
        if (window && window->Handle()) DestroyWindow(window->Handle());
        window.reset();
        TestSupport::PumpUntil([] { return false; }, 0.2);
    }
    MainWindow& Open(const std::wstring& startPath = L"") {
        window = std::make_unique<MainWindow>();
        window->SetDataFilesForTesting(sessionPath, favoritesPath);
        EXPECT_TRUE(window->Open(SW_SHOWNORMAL, startPath, false));
        return *window;
    }
    // Every visible pane has applied a load.
    bool Loaded() {
        for (int i = 0; i < window->Grid()->VisibleCount(); ++i)
            if (!window->PaneAt(i)->ActiveTab().loadedOnce) return false;
        return true;
    }
    TestSupport::TempDir dir;
    std::wstring sessionPath, favoritesPath;
    std::unique_ptr<MainWindow> window;
};

SessionRecord TwelvePanes(const std::wstring& folder) {
    SessionRecord r;
    r.layout = L"2h";
    r.cols = {0.6f, 0.4f};
    r.rows = {1};
    for (int i = 0; i < 12; ++i) {
        Zembra::Explorer::PaneRecord p;
        p.tabs.push_back(
            {folder, Zembra::Explorer::SortKey::Size, i % 2 == 0, Zembra::Explorer::ViewMode::Details});
        if (i == 11)
            p.tabs.push_back(
                {L"::pc", Zembra::Explorer::SortKey::Name, true, Zembra::Explorer::ViewMode::Small});
        p.activeTab = i == 11 ? 1 : 0;
        r.panes.push_back(p);
    }
    r.activePane = 1;
    r.showHidden = true;
    r.favoritesBar = false;
    return r;
}

} // namespace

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
    EXPECT_EQ(std::wstring(title), L"This PC - ZuviroVodazezu");

    EXPECT_FALSE(Zembra::Explorer::ReadTextFile(sessionPath).ok) << "nothing is written before the close";
    SendMessageW(w.Handle(), WM_CLOSE, 0, 0);
    const Zembra::Explorer::SessionParse saved = Zembra::Explorer::LoadSession(sessionPath);
    ASSERT_TRUE(saved.ok);
    ASSERT_EQ(saved.record.panes.size(), 2u);
    EXPECT_EQ(saved.record.panes[0].tabs[0].location, L"::pc");
    EXPECT_TRUE(saved.record.favoritesBar);
}

TEST_F(MainWindowTest, TwelvePanesUnderTwoColumnsComeBackExactlyWithTheStartFolderInANewTab) {
    const std::wstring folder = dir.MakeFolder(L"work");
    const std::wstring start = dir.MakeFolder(L"start");
    const SessionRecord saved = TwelvePanes(folder);
    ASSERT_TRUE(Zembra::Explorer::SaveSession(sessionPath, saved));
    MainWindow& w = Open(start);
    ASSERT_EQ(w.Grid()->PaneCount(), 12);
    EXPECT_EQ(w.Grid()->VisibleCount(), 2);
    EXPECT_EQ(w.Grid()->ActiveIndex(), 1);
    EXPECT_TRUE(w.ShowHidden());
    EXPECT_EQ(w.PaneAt(11)->TabCount(), 2);
    EXPECT_EQ(w.PaneAt(11)->ActiveIndex(), 1);
    EXPECT_EQ(w.PaneAt(11)->CurrentViewMode(), Zembra::Explorer::ViewMode::Small);
    EXPECT_EQ(w.PaneAt(4)->CurrentSort().key, Zembra::Explorer::SortKey::Size);
    EXPECT_FLOAT_EQ(w.Grid()->ColumnWeights()[0] / w.Grid()->ColumnWeights()[1], 1.5f);
    // The start folder opened in a new tab of the restored active pane, after its own tab.
    ASSERT_EQ(w.PaneAt(1)->TabCount(), 2);
    EXPECT_EQ(w.PaneAt(1)->ActiveIndex(), 1);
    EXPECT_EQ(w.PaneAt(1)->Location(), start);

    // Saved again, the session differs from the file only by that tab.
    w.SaveSession();
    SessionRecord expected = saved;
    expected.panes[1].tabs.push_back(
        {start, Zembra::Explorer::SortKey::Size, false, Zembra::Explorer::ViewMode::Details});
    expected.panes[1].activeTab = 1;
    EXPECT_EQ(Zembra::Explorer::ReadTextFile(sessionPath).text, Zembra::Explorer::SessionText(expected));
}

TEST_F(MainWindowTest, NoAtTheCloseQuestionKeepsTheWindowAndTheSessionFile) {
    MainWindow& w = Open();
    int asked = 0;
    w.SetCloseQuestionForTesting([&] {
        ++asked;
        return 7; // No
    });
    Shell::OperationStarted();
    SendMessageW(w.Handle(), WM_CLOSE, 0, 0);
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(IsWindow(w.Handle()));
    EXPECT_FALSE(Zembra::Explorer::ReadTextFile(sessionPath).ok);
    Shell::OperationFinished();
    // Without a running operation nothing is asked.
    SendMessageW(w.Handle(), WM_CLOSE, 0, 0);
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(Zembra::Explorer::ReadTextFile(sessionPath).ok);
}

TEST_F(MainWindowTest, ABurstOfChangeNotificationsRefreshesThePaneOnce) {
    const std::wstring folder = dir.MakeFolder(L"watched");
    SessionRecord r = TwelvePanes(folder);
    r.panes.resize(2);
    r.activePane = 0;
    ASSERT_TRUE(Zembra::Explorer::SaveSession(sessionPath, r));
    MainWindow& w = Open();
    ASSERT_TRUE(TestSupport::PumpUntil([&] { return Loaded(); }, 30));
    ASSERT_TRUE(TestSupport::PumpUntil([&] { return w.Watches()->WatchedFolder(0) == folder; }));
    const uint64_t before = w.PaneAt(0)->ActiveTab().loadGeneration;
    for (int i = 0; i < 5; ++i)
        SHChangeNotify(SHCNE_UPDATEDIR, SHCNF_PATHW | SHCNF_FLUSH, folder.c_str(), nullptr);
    const Tab& tab = w.PaneAt(0)->ActiveTab();
    EXPECT_TRUE(TestSupport::PumpUntil([&] { return tab.loadGeneration > before && !tab.loading; }));
    TestSupport::PumpUntil([] { return false; }, 1.0);
    EXPECT_EQ(tab.loadGeneration, before + 1) << "one quiet reload for the whole burst";
}

TEST_F(MainWindowTest, AMenusVerbActsOnWhatTheMenuWasOpenedForNotOnTheSelectionOfLater) {
    const std::wstring folder = dir.MakeFolder(L"items");
    dir.MakeFile(L"items\\first.txt", "1");
    dir.MakeFile(L"items\\second.txt", "2");
    SessionRecord r = TwelvePanes(folder);
    r.panes.resize(2);
    r.activePane = 0;
    ASSERT_TRUE(Zembra::Explorer::SaveSession(sessionPath, r));
    MainWindow& w = Open();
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
    w.ApplyPaneMenuChoice(request, Shell::ShellMenuResult{0, L"copy"});
    bool move = true;
    EXPECT_EQ(Shell::ReadClipboardFiles(move), (std::vector<std::wstring>{folder + L"\\first.txt"}));
    EXPECT_FALSE(move);

    // A menu whose pane went to another folder meanwhile does nothing.
    request = w.CapturePaneMenu(0, second);
    pane.Navigate(dir.Path(), L"");
    OpenClipboard(nullptr);
    EmptyClipboard();
    CloseClipboard();
    w.ApplyPaneMenuChoice(request, Shell::ShellMenuResult{0, L"cut"});
    EXPECT_TRUE(Shell::ReadClipboardFiles(move).empty());
}

TEST_F(MainWindowTest, OpenInNewTabOpensFifteenFoldersAndSkipsFilesAndTheTreeToggleKeepsItsPlace) {
    const std::wstring folder = dir.MakeFolder(L"many");
    for (int i = 0; i < 20; ++i)
        dir.MakeFolder(L"many\\f" + std::to_wstring(100 + i));
    dir.MakeFile(L"many\\a file.txt", "x");
    SessionRecord r = TwelvePanes(folder);
    r.panes.resize(2);
    r.activePane = 0;
    ASSERT_TRUE(Zembra::Explorer::SaveSession(sessionPath, r));
    MainWindow& w = Open();
    ASSERT_TRUE(TestSupport::PumpUntil([&] { return Loaded(); }, 30));
    PaneView& pane = *w.PaneAt(0);
    pane.SelectAll();
    ASSERT_EQ(pane.SelectedPaths().size(), 21u);
    ASSERT_TRUE(w.CanExecute(1010));
    w.ExecuteCommand(1010);
    ASSERT_EQ(pane.TabCount(), 16);
    EXPECT_EQ(pane.ActiveIndex(), 0) << "the new tabs are not activated";
    EXPECT_EQ(pane.TabAt(1).location, folder + L"\\f100");
    EXPECT_EQ(pane.TabAt(15).location, folder + L"\\f114");

    // The folder tree's place opens and closes, and the session remembers it.
    w.ExecuteCommand(1047);
    w.SaveSession();
    EXPECT_TRUE(Zembra::Explorer::LoadSession(sessionPath).record.showTree);
    w.ExecuteCommand(1047);
    w.SaveSession();
    EXPECT_FALSE(Zembra::Explorer::LoadSession(sessionPath).record.showTree);
}
