// The main window in a real window: first start, a restored session, the close question, change
// notifications, what a pane's context menu acts on, an unreadable favorites file, and scripts.
#include "app/commands/command_ids.h"
#include "app/panes/pane_grid.h"
#include "app/panes/pane_view.h"
#include "app/views/file_list_view.h"
#include "app/shell/clipboard.h"
#include "app/shell/fake_backend.h"
#include "app/shell/running_operations.h"
#include "app/window/main_window.h"
#include "explorer/session_file.h"
#include "explorer/text_file.h"
#include "platform/shell_items.h"
#include "strings/app_strings.h"
#include "startup/startup.h"
#include "support/temp_dir.h"
#include "support/ui_loop.h"
#include "widget/core/kit.h"
#include "widget/input/clipboard.h"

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
    // Two panes on the folder, from a saved session.
    MainWindow& OpenTwoPanesOn(const std::wstring& folder);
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

MainWindow& MainWindowTest::OpenTwoPanesOn(const std::wstring& folder) {
    SessionRecord r = TwelvePanes(folder);
    r.panes.resize(2);
    r.activePane = 0;
    EXPECT_TRUE(Zembra::Explorer::SaveSession(sessionPath, r));
    return Open();
}

// Holds Shift down in this thread's keyboard state for a scope, as the menu's loop would see it.
class ShiftHeld {
public:
    explicit ShiftHeld(bool held) {
        GetKeyboardState(saved_);
        BYTE keys[256];
        std::copy(std::begin(saved_), std::end(saved_), keys);
        keys[VK_SHIFT] = keys[VK_LSHIFT] = held ? 0x80 : 0;
        SetKeyboardState(keys);
    }
    ~ShiftHeld() { SetKeyboardState(saved_); }

private:
    BYTE saved_[256] = {};
};

void EmptyTheClipboard() {
    if (!OpenClipboard(nullptr)) return;
    EmptyClipboard();
    CloseClipboard();
}

std::wstring ClipboardText() {
    std::wstring text;
    if (!OpenClipboard(nullptr)) return text;
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT))
        if (const auto* chars = static_cast<const wchar_t*>(GlobalLock(data))) {
            text = chars;
            GlobalUnlock(data);
        }
    CloseClipboard();
    return text;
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
    MainWindow& w = OpenTwoPanesOn(folder);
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
    MainWindow& w = OpenTwoPanesOn(folder);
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

TEST_F(MainWindowTest, StepsRunOnWhileAnEarlierStepWaitsInAModalLoopAndEachRunsOnce) {
    MainWindow& w = Open();
    HWND handle = w.Handle();
    // The first step opens a message box and waits in its loop; the later steps run from inside
    // that loop, and the window closes when they are done, taking the message box with it.
    const std::wstring report = dir.PathOf(L"state.txt");
    w.RunScript(L"1041;state=" + report + L";wait");
    ASSERT_TRUE(TestSupport::PumpUntil([&] { return !IsWindow(handle); }, 30));
    EXPECT_EQ(Zembra::Explorer::ReadTextFile(report).text.substr(0, 13), L"activePane=0\n");
    int boxes = 0;
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND hwnd, LPARAM count) {
            if (IsWindowVisible(hwnd)) ++*reinterpret_cast<int*>(count);
            return TRUE;
        },
        LPARAM(&boxes));
    EXPECT_EQ(boxes, 0) << "no message box is left behind";
}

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
    ShellTest::FakeBackend backend;
    ShellTest::UseBackend use(backend);

    // While the menu is open a load changes the selection to the other file, or empties it (the
    // menu was opened from the keyboard on the focused row): each item still acts on the first.
    for (const bool selectOther : {true, false}) {
        SCOPED_TRACE(selectOther ? "another row selected meanwhile" : "nothing selected");
        pane.List()->Selection().Clear();
        const MainWindow::PaneMenuRequest request = w.CapturePaneMenu(0, firstRow);
        ASSERT_EQ(request.paths, std::vector<std::wstring>{first});
        if (selectOther) pane.List()->Selection().SelectOnly(secondRow);

        EmptyTheClipboard();
        w.ApplyPaneMenuChoice(request, Shell::ShellMenuResult{Cmd::Copy, L""});
        bool move = true;
        EXPECT_EQ(Shell::ReadClipboardFiles(move), std::vector<std::wstring>{first});

        w.ApplyPaneMenuChoice(request, Shell::ShellMenuResult{Cmd::CopyPath, L""});
        EXPECT_EQ(ClipboardText(), first);

        const size_t before = backend.operations.size();
        w.ApplyPaneMenuChoice(request, Shell::ShellMenuResult{Cmd::Delete, L""});
        ASSERT_TRUE(TestSupport::PumpUntil([&] { return backend.operations.size() == before + 1; }));
        EXPECT_EQ(backend.operations.back().kind, Shell::FileOperationKind::Delete);
        EXPECT_EQ(backend.operations.back().items, std::vector<std::wstring>{first});
    }
}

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
        bool atOpening, atChoosing, permanently;
    };
    for (const Case c : {Case{true, false, false}, Case{false, true, true}, Case{false, false, false}}) {
        SCOPED_TRACE(testing::Message()
                     << "Shift at opening " << c.atOpening << ", at choosing " << c.atChoosing);
        MainWindow::PaneMenuRequest request;
        {
            ShiftHeld shift(c.atOpening);
            request = w.CapturePaneMenu(0, row);
        }
        const size_t before = backend.operations.size();
        {
            ShiftHeld shift(c.atChoosing);
            w.ApplyPaneMenuChoice(request, Shell::ShellMenuResult{0, L"delete"});
        }
        ASSERT_TRUE(TestSupport::PumpUntil([&] { return backend.operations.size() == before + 1; }));
        EXPECT_EQ(backend.operations.back().items, std::vector<std::wstring>{file});
        EXPECT_EQ(backend.operations.back().flags,
                  c.permanently ? Shell::DeletePermanentlyFlags : Shell::RecycleFlags);
    }
}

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
    ASSERT_TRUE(Shell::CopyToClipboard(w.Handle(), {copied}, false));

    struct Case {
        const char* name;
        long long row; // the row the menu is opened on; -1 for the empty area
        Shell::ShellMenuResult chosen;
        std::wstring into; // empty: nothing is pasted
    };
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
            TestSupport::PumpUntil([] { return false; }, 0.3);
            EXPECT_EQ(backend.operations.size(), before);
            continue;
        }
        ASSERT_TRUE(TestSupport::PumpUntil([&] { return backend.operations.size() == before + 1; }));
        EXPECT_EQ(backend.operations.back().kind, Shell::FileOperationKind::Copy);
        EXPECT_EQ(backend.operations.back().destination, c.into);
        EXPECT_EQ(backend.operations.back().items, std::vector<std::wstring>{copied});
    }
}

TEST_F(MainWindowTest, AVerbTheShellCarriedOutRefreshesTheVisiblePanes) {
    const std::wstring folder = dir.MakeFolder(L"items");
    dir.MakeFile(L"items\\file.txt", "1");
    MainWindow& w = OpenTwoPanesOn(folder);
    ASSERT_TRUE(TestSupport::PumpUntil([&] { return Loaded(); }, 30));
    const MainWindow::PaneMenuRequest request =
        w.CapturePaneMenu(0, w.PaneAt(0)->Source().RowOfName(L"file.txt"));
    const uint64_t first = w.PaneAt(0)->ActiveTab().loadGeneration,
                   second = w.PaneAt(1)->ActiveTab().loadGeneration;
    Shell::ShellMenuResult sentTo;
    sentTo.shellRan = true;
    w.ApplyPaneMenuChoice(request, sentTo);
    EXPECT_TRUE(TestSupport::PumpUntil([&] {
        return w.PaneAt(0)->ActiveTab().loadGeneration > first &&
               w.PaneAt(1)->ActiveTab().loadGeneration > second;
    }));
}

TEST_F(MainWindowTest, AnUnreadableFavoritesFileIsNeverWrittenOverAndTheUserHearsWhyOnce) {
    const std::wstring folder = dir.MakeFolder(L"work");
    // More than the largest text file the program reads: it cannot be read, and it is not empty.
    std::string big = "zuvirovodazezu-favorites=1\nfavorite=C:\\kept\n";
    big += std::string(17 * 1024 * 1024, '#');
    HANDLE file = CreateFileW(favoritesPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    WriteFile(file, big.data(), DWORD(big.size()), &written, nullptr);
    CloseHandle(file);
    ASSERT_EQ(written, big.size());

    MainWindow& w = OpenTwoPanesOn(folder);
    std::vector<std::wstring> messages;
    w.SetMessagesForTesting([&](const std::wstring& text) { messages.push_back(text); });
    ASSERT_TRUE(w.CanExecute(Cmd::AddFavorite));
    w.ExecuteCommand(Cmd::AddFavorite);
    w.ExecuteCommand(Cmd::AddFavorite);
    EXPECT_EQ(w.Favorites().Count(), 0u) << "the change is not kept";
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], FormatText(Str::FavoritesNotSaved, favoritesPath));
    const Zembra::Explorer::TextFileRead still = Zembra::Explorer::ReadTextFile(favoritesPath);
    EXPECT_FALSE(still.ok);
    EXPECT_EQ(still.error, DWORD(ERROR_FILE_TOO_LARGE)) << "the file is as it was";

    // Once the file reads again, its favorites come back and the change is added to them.
    ASSERT_TRUE(Zembra::Explorer::WriteTextFileAtomic(favoritesPath,
                                                      L"zuvirovodazezu-favorites=1\nfavorite=C:\\kept\n"));
    w.ExecuteCommand(Cmd::AddFavorite);
    EXPECT_EQ(w.Favorites().Entries(), (std::vector<std::wstring>{L"C:\\kept", folder}));
    EXPECT_EQ(messages.size(), 1u);
}
