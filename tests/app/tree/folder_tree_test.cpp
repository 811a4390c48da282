// The folder tree on a bare widget tree over a reader the test answers by hand: revealing the active
// pane's folder as reads come in, navigating after the pause, hidden folders on the way, folders that
// appear after their parent was read, and reads that never come back.
#include "../../widget/core/test_widgets.h"
#include "app/shell/error_text.h"
#include "app/tree/folder_tree.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

using namespace TestWidgets;
using App::FolderTree;
using App::FolderTreeRead;
using Zembra::Explorer::EntryKind;
using Zembra::Explorer::FileEntry;
using Zembra::Explorer::FolderChild;

namespace {

// Holds every read until the test answers it.
class HeldReads : public App::FolderTreeReader {
public:
    struct Request {
        std::wstring location;
        std::function<void(std::shared_ptr<FolderTreeRead>)> done;
    };
    std::shared_ptr<std::deque<Request>> waiting = std::make_shared<std::deque<Request>>();

    void Read(const std::wstring& location, std::function<void(std::shared_ptr<FolderTreeRead>)> done) override {
        waiting->push_back({location, std::move(done)});
    }
};

struct Folder {
    std::wstring name;
    bool hidden = false;
    bool hasChildren = true;
};

class RecordingHost : public App::FolderTreeHost {
public:
    std::vector<std::wstring> navigations;
    std::vector<int> navigatedPanes; // the pane each navigation went to
    int activePane = 0;
    std::vector<std::wstring> newTabs;
    std::vector<std::wstring> menus;
    int leaves = 0;
    bool showHidden = false;
    App::FolderTreeNavigation FolderTreeNavigator() override {
        return [this, pane = activePane](const std::wstring& path) {
            navigations.push_back(path);
            navigatedPanes.push_back(pane);
        };
    }
    void FolderTreeOpenInNewTab(const std::wstring& path) override { newTabs.push_back(path); }
    void FolderTreeContextMenu(const std::wstring& path, Point) override { menus.push_back(path); }
    bool FolderTreeLeave() override {
        ++leaves;
        return true;
    }
    void FolderTreeFocused() override {}
    bool IsFolderTreeFocused() override { return false; }
    bool ShowHiddenFiles() override { return showHidden; }
};

struct Fixture {
    double now = 100;
    uint64_t ticks = 50000;
    std::unique_ptr<Host> host = std::make_unique<Host>();
    RecordingHost window;
    std::shared_ptr<std::deque<HeldReads::Request>> reads;
    FolderTree* tree = nullptr;

    Fixture() {
        host->SetClock([this] { return now; });
        auto reader = std::make_unique<HeldReads>();
        reads = reader->waiting;
        auto made = std::make_unique<FolderTree>(window, std::move(reader));
        made->SetTickSourceForTesting([this] { return ticks; });
        made->SetIconSource([](const std::wstring&, const FileEntry&, int32_t) { return Bitmap(); });
        tree = host->SetRoot(std::move(made));
        host->Resize({300, 600});
        host->UpdateLayout();
        tree->TreeViewWidget()->SetRowHeight(32);
        host->UpdateLayout();
    }
    void Run(double seconds) {
        const double end = now + seconds;
        while (now < end) {
            now = std::min(end, now + 0.016);
            host->RunTimers();
            host->UpdateLayout();
        }
    }
    bool Waiting(const std::wstring& location) const {
        for (const auto& r : *reads)
            if (r.location == location) return true;
        return false;
    }
    // Answers the oldest read of location; false when none waits.
    bool Answer(const std::wstring& location, std::shared_ptr<FolderTreeRead> read) {
        for (auto it = reads->begin(); it != reads->end(); ++it) {
            if (it->location != location) continue;
            auto done = std::move(it->done);
            reads->erase(it);
            read->location = location;
            done(read);
            host->UpdateLayout();
            return true;
        }
        return false;
    }
    bool AnswerDrives(std::vector<std::wstring> drives) {
        auto read = std::make_shared<FolderTreeRead>();
        for (const std::wstring& d : drives) {
            FileEntry e;
            e.name = d;
            e.label = L"Disk (" + d.substr(0, 2) + L")";
            e.kind = EntryKind::Drive;
            read->drives.push_back(e);
        }
        return Answer(L"::pc", read);
    }
    bool AnswerFolders(const std::wstring& location, std::vector<Folder> folders) {
        auto read = std::make_shared<FolderTreeRead>();
        for (const Folder& f : folders)
            read->children.push_back({f.name, f.hidden ? uint32_t(FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_DIRECTORY)
                                                       : uint32_t(FILE_ATTRIBUTE_DIRECTORY),
                                      f.hasChildren});
        return Answer(location, read);
    }
    bool AnswerError(const std::wstring& location, int32_t error) {
        auto read = std::make_shared<FolderTreeRead>();
        read->error = error;
        return Answer(location, read);
    }
    // The middle of a row, in host coordinates.
    Point RowPoint(int64_t row) const {
        const auto* view = tree->TreeViewWidget();
        const Rect r = view->RowRect(row);
        return view->PointToHost({60, r.y + r.height / 2});
    }
    int64_t RowOf(const std::wstring& text) const {
        const auto* view = tree->TreeViewWidget();
        for (int64_t row = 0; row < view->RowCount(); ++row)
            if (tree->NodeText(view->NodeAt(row)) == text) return row;
        return -1;
    }
    bool Key(uint32_t key) {
        tree->FocusView();
        return host->KeyDown(KeyEvent{key, 0, 0});
    }
    std::wstring Rows() const { return tree->DumpRows(24); }
};

// This PC with C: and D:, C: holding Windows (System32, Temp) and Users.
void RevealSystem32(Fixture& f) {
    f.tree->Follow(L"C:\\Windows\\System32");
    ASSERT_TRUE(f.AnswerDrives({L"C:\\", L"D:\\"}));
    ASSERT_TRUE(f.AnswerFolders(L"C:\\", {{L"Users"}, {L"Windows"}}));
    ASSERT_TRUE(f.AnswerFolders(L"C:\\Windows", {{L"System32"}, {L"Temp"}}));
}

} // namespace

TEST(FolderTree, RevealsTheActiveFolderAsEachLevelIsReadWithoutNavigating) {
    Fixture f;
    f.tree->Follow(L"C:\\Windows\\System32");
    // Every folder on the way is read at once, each once; the folder itself and nothing off the way.
    std::vector<std::wstring> asked;
    for (const auto& r : *f.reads)
        asked.push_back(r.location);
    EXPECT_EQ(asked, (std::vector<std::wstring>{L"::pc", L"C:\\", L"C:\\Windows"}));
    // Answered deepest first, the tree shows the path as soon as the levels above are in.
    ASSERT_TRUE(f.AnswerFolders(L"C:\\Windows", {{L"System32"}, {L"Temp", false, false}}));
    ASSERT_TRUE(f.AnswerFolders(L"C:\\", {{L"Users"}, {L"Windows"}}));
    EXPECT_NE(f.tree->SelectedPath(), L"C:\\Windows\\System32") << "This PC is not read yet";
    ASSERT_TRUE(f.AnswerDrives({L"C:\\", L"D:\\"}));
    EXPECT_TRUE(f.reads->empty()) << "nothing is read twice, and nothing off the path";
    EXPECT_EQ(f.Rows(), L"0 - This PC\n"
                        L"1 - Disk (C:)\n"
                        L"2 + Users\n"
                        L"2 - Windows\n"
                        L"3 + System32 *\n"
                        L"3   Temp\n"
                        L"1 + Disk (D:)\n");
    EXPECT_EQ(f.tree->SelectedPath(), L"C:\\Windows\\System32");
    f.Run(1);
    EXPECT_TRUE(f.window.navigations.empty()) << "the pane is there already";
}

TEST(FolderTree, QuickDownsNavigateOnceAfterThePause) {
    Fixture f;
    RevealSystem32(f);
    f.Key(VK_DOWN); // Temp
    f.Run(0.1);
    f.Key(VK_DOWN); // D:
    f.Run(0.1);
    f.Key(VK_UP); // Temp
    f.Run(0.25);
    EXPECT_TRUE(f.window.navigations.empty());
    f.Run(0.1);
    EXPECT_EQ(f.window.navigations, (std::vector<std::wstring>{L"C:\\Windows\\Temp"}));
    f.Run(1);
    EXPECT_EQ(f.window.navigations.size(), 1u);
}

TEST(FolderTree, LeavingKeysNavigateAtOnceAndGiveTheFocusBack) {
    for (uint32_t key : {VK_ESCAPE, VK_RETURN, VK_TAB}) {
        Fixture f;
        RevealSystem32(f);
        f.Key(VK_DOWN);
        EXPECT_TRUE(f.Key(key));
        EXPECT_EQ(f.window.navigations, (std::vector<std::wstring>{L"C:\\Windows\\Temp"})) << key;
        EXPECT_EQ(f.window.leaves, 1) << key;
    }
}

TEST(FolderTree, ANavigationGoesToThePaneActiveWhenTheSelectionMovedOrNowhere) {
    // The window makes another pane active before the pause is over (without telling the tree):
    // the folder still goes to the pane it was picked for.
    {
        Fixture f;
        RevealSystem32(f);
        f.Key(VK_DOWN);
        f.window.activePane = 1;
        f.Run(0.5);
        EXPECT_EQ(f.window.navigations, (std::vector<std::wstring>{L"C:\\Windows\\Temp"}));
        EXPECT_EQ(f.window.navigatedPanes, (std::vector<int>{0}));
    }
    // The keys go elsewhere (a pane is clicked), or the window drops it: nothing is navigated, and
    // the tree follows the pane again.
    for (bool byWindow : {false, true}) {
        SCOPED_TRACE(byWindow ? "dropped by the window" : "keys taken");
        Fixture f;
        RevealSystem32(f);
        f.Key(VK_DOWN);
        f.Run(0.1);
        if (byWindow)
            f.tree->DropNavigation();
        else
            f.host->SetFocus(nullptr, FocusReason::Pointer);
        f.Run(1);
        EXPECT_TRUE(f.window.navigations.empty());
        f.tree->Follow(L"C:\\Windows\\System32");
        EXPECT_EQ(f.tree->SelectedPath(), L"C:\\Windows\\System32");
    }
}

TEST(FolderTree, AHiddenFolderShowsOnlyWhileItIsOnThePath) {
    struct Case {
        bool showHidden;
        bool shownAfterLeaving;
    } cases[] = {{false, false}, {true, true}};
    for (const Case& c : cases) {
        Fixture f;
        f.window.showHidden = c.showHidden;
        f.tree->Follow(L"C:\\Secret\\Inner");
        f.AnswerDrives({L"C:\\"});
        f.AnswerFolders(L"C:\\", {{L"Secret", true}, {L"Windows"}});
        f.AnswerFolders(L"C:\\Secret", {{L"Inner"}});
        EXPECT_EQ(f.tree->SelectedPath(), L"C:\\Secret\\Inner");
        EXPECT_NE(f.Rows().find(L"Secret"), std::wstring::npos);

        f.tree->Follow(L"C:\\Windows");
        EXPECT_EQ(f.tree->SelectedPath(), L"C:\\Windows");
        EXPECT_EQ(f.Rows().find(L"Secret") != std::wstring::npos, c.shownAfterLeaving) << f.Rows().c_str();
    }
}

TEST(FolderTree, AFolderMadeAfterItsParentWasReadIsFoundByReadingTheParentAgain) {
    Fixture f;
    RevealSystem32(f);
    f.ticks += 5000;
    f.tree->Follow(L"C:\\Windows\\New");
    ASSERT_TRUE(f.Waiting(L"C:\\Windows")) << "the old read of the parent is read again";
    f.AnswerFolders(L"C:\\Windows", {{L"New"}, {L"System32"}, {L"Temp"}});
    EXPECT_EQ(f.tree->SelectedPath(), L"C:\\Windows\\New");

    // A folder that is not there after the second read fails, and is not read for again.
    f.ticks += 5000;
    f.tree->Follow(L"C:\\Windows\\Gone");
    ASSERT_TRUE(f.AnswerFolders(L"C:\\Windows", {{L"New"}, {L"System32"}, {L"Temp"}}));
    EXPECT_TRUE(f.reads->empty());
    f.ticks += 5000;
    f.tree->Follow(L"C:\\Windows\\Gone");
    EXPECT_TRUE(f.reads->empty());
    EXPECT_EQ(f.tree->SelectedPath(), L"C:\\Windows\\New");
}

TEST(FolderTree, RefreshShowsNewAndRemovedFoldersKeepingExpansionAndSelection) {
    Fixture f;
    RevealSystem32(f);
    f.tree->RefreshExpanded();
    f.AnswerDrives({L"C:\\", L"D:\\"});
    f.AnswerFolders(L"C:\\", {{L"Apps"}, {L"Windows"}}); // Users went, Apps came
    f.AnswerFolders(L"C:\\Windows", {{L"Fonts"}, {L"System32"}, {L"Temp", false, false}});
    // Answers to the reads each applied read starts again are the same.
    while (!f.reads->empty()) {
        const std::wstring location = f.reads->front().location;
        if (location == L"::pc")
            f.AnswerDrives({L"C:\\", L"D:\\"});
        else if (location == L"C:\\")
            f.AnswerFolders(location, {{L"Apps"}, {L"Windows"}});
        else
            f.AnswerFolders(location, {{L"Fonts"}, {L"System32"}, {L"Temp", false, false}});
    }
    EXPECT_EQ(f.Rows(), L"0 - This PC\n"
                        L"1 - Disk (C:)\n"
                        L"2 + Apps\n"
                        L"2 - Windows\n"
                        L"3 + Fonts\n"
                        L"3 + System32 *\n"
                        L"3   Temp\n"
                        L"1 + Disk (D:)\n");
    f.Run(1);
    EXPECT_TRUE(f.window.navigations.empty());
}

TEST(FolderTree, AReadThatNeverAnswersHoldsUpNothingElse) {
    Fixture f;
    f.tree->Follow(L"D:\\Stuck");
    f.AnswerDrives({L"C:\\", L"D:\\"});
    ASSERT_TRUE(f.Waiting(L"D:\\")); // and it never answers
    f.tree->Follow(L"C:\\Windows");
    f.AnswerFolders(L"C:\\", {{L"Windows"}});
    EXPECT_EQ(f.tree->SelectedPath(), L"C:\\Windows");
    f.Key(VK_DOWN); // D:
    f.Run(0.5);
    EXPECT_EQ(f.window.navigations, (std::vector<std::wstring>{L"D:\\"}));

    // The answer that comes after the tree is gone touches nothing.
    auto late = std::move(f.reads->front().done);
    f.host.reset();
    late(std::make_shared<FolderTreeRead>());
}

TEST(FolderTree, RowsPictureShowsEveryRowWhenThereAreFewerThanAsked) {
    Fixture f;
    std::vector<std::wstring> drives;
    for (wchar_t letter = L'C'; letter < L'C' + 20; ++letter)
        drives.push_back(std::wstring(1, letter) + L":\\");
    f.tree->Follow(L"V:\\");
    f.AnswerDrives(drives);
    ASSERT_EQ(f.tree->SelectedPath(), L"V:\\");
    const std::wstring rows = f.tree->DumpRows(24);
    EXPECT_EQ(std::count(rows.begin(), rows.end(), L'\n'), 21);
    EXPECT_TRUE(rows.starts_with(L"0 - This PC\n")) << rows.c_str();
    EXPECT_TRUE(rows.ends_with(L"1 + Disk (V:) *\n")) << rows.c_str();
    // More rows than asked: the picture is centred on the selection, within the rows.
    EXPECT_EQ(f.tree->DumpRows(5), L"1 + Disk (R:)\n1 + Disk (S:)\n1 + Disk (T:)\n1 + Disk (U:)\n1 + Disk (V:) *\n");
    f.Key(VK_UP);
    f.Key(VK_UP);
    f.Key(VK_UP);
    EXPECT_EQ(f.tree->DumpRows(5), L"1 + Disk (Q:)\n1 + Disk (R:)\n1 + Disk (S:) *\n1 + Disk (T:)\n1 + Disk (U:)\n");
}

// A read that fails keeps the rows it would have replaced, says why over the folder's row, and is
// tried again when the folder is opened again; a failed first read leaves the folder closed.
TEST(FolderTree, AFailedReadKeepsWhatWasShownAndIsTriedAgainWhenOpened) {
    Fixture f;
    RevealSystem32(f);
    const std::wstring before = f.Rows();
    f.tree->RefreshExpanded();
    ASSERT_TRUE(f.AnswerError(L"::pc", ERROR_NOT_READY));
    ASSERT_TRUE(f.AnswerError(L"C:\\", ERROR_ACCESS_DENIED));
    ASSERT_TRUE(f.AnswerError(L"C:\\Windows", ERROR_NOT_ENOUGH_MEMORY));
    EXPECT_TRUE(f.reads->empty());
    EXPECT_EQ(f.Rows(), before);
    EXPECT_EQ(f.tree->SelectedPath(), L"C:\\Windows\\System32");
    const std::wstring denied = App::Shell::ErrorText(ERROR_ACCESS_DENIED);
    ASSERT_FALSE(denied.empty());
    EXPECT_EQ(f.tree->ReadError(L"C:\\"), denied);
    EXPECT_EQ(f.tree->ReadError(L"C:\\Users"), L"") << "never read";

    auto* view = f.tree->TreeViewWidget();
    const int64_t drive = f.RowOf(L"Disk (C:)");
    ASSERT_GE(drive, 0);
    EXPECT_TRUE(f.tree->NodeDimmed(view->NodeAt(drive)));
    f.host->PointerMove(PointerEvent{f.RowPoint(drive), 0, 0, 0});
    EXPECT_EQ(view->ToolTipText(), denied);

    // Opened again, however recently it was read, the folder is read again, and a good answer
    // takes the mark away.
    view->Collapse(drive);
    view->Expand(drive);
    ASSERT_TRUE(f.AnswerFolders(L"C:\\", {{L"Users"}, {L"Windows"}}));
    EXPECT_EQ(f.tree->ReadError(L"C:\\"), L"");
    EXPECT_FALSE(f.tree->NodeDimmed(view->NodeAt(drive)));

    // A folder never read before stays closed when its first read fails, and opening it reads again.
    const int64_t other = f.RowOf(L"Disk (D:)");
    ASSERT_GE(other, 0);
    view->Expand(other);
    ASSERT_TRUE(f.AnswerError(L"D:\\", ERROR_NOT_READY));
    EXPECT_TRUE(f.reads->empty()) << "no read after read";
    EXPECT_FALSE(view->RowInfo(other).expanded);
    view->Expand(other);
    ASSERT_TRUE(f.AnswerFolders(L"D:\\", {{L"Data"}}));
    EXPECT_TRUE(view->RowInfo(other).expanded);
    EXPECT_NE(f.Rows().find(L"2 + Data\n"), std::wstring::npos) << f.Rows().c_str();
}

// A reveal through a folder whose first read fails ends there, and is not read for again.
TEST(FolderTree, ARevealThroughAnUnreadableFolderEnds) {
    Fixture f;
    f.tree->Follow(L"D:\\Locked\\Inner");
    ASSERT_TRUE(f.AnswerDrives({L"C:\\", L"D:\\"}));
    ASSERT_TRUE(f.AnswerError(L"D:\\", ERROR_ACCESS_DENIED));
    ASSERT_TRUE(f.AnswerError(L"D:\\Locked", ERROR_ACCESS_DENIED));
    EXPECT_TRUE(f.reads->empty());
    f.tree->Follow(L"D:\\Locked\\Inner");
    EXPECT_TRUE(f.reads->empty());
}

// The mark of the row a menu was opened for stays on its folder while rows above it open.
TEST(FolderTree, AMenusMarkStaysOnItsFolder) {
    Fixture f;
    RevealSystem32(f);
    const int64_t row = f.RowOf(L"System32");
    ASSERT_GE(row, 0);
    f.host->PointerDown(PointerEvent{f.RowPoint(row), 2, 0, 1});
    f.host->PointerUp(PointerEvent{f.RowPoint(row), 2, 0, 0});
    ASSERT_EQ(f.window.menus, (std::vector<std::wstring>{L"C:\\Windows\\System32"}));
    auto* view = f.tree->TreeViewWidget();
    EXPECT_TRUE(view->IsRowMarked(row));

    view->Expand(f.RowOf(L"Users"));
    ASSERT_TRUE(f.AnswerFolders(L"C:\\Users", {{L"Public"}}));
    const int64_t moved = f.RowOf(L"System32");
    ASSERT_EQ(moved, row + 1);
    for (int64_t r = 0; r < view->RowCount(); ++r)
        EXPECT_EQ(view->IsRowMarked(r), r == moved) << r;
}

// A press below the rows leaves the keys where they are; a press on a row takes them.
TEST(FolderTree, OnlyAPressOnARowTakesTheKeys) {
    Fixture f;
    RevealSystem32(f);
    auto* view = f.tree->TreeViewWidget();
    const Rect last = view->RowRect(view->RowCount() - 1);
    ASSERT_LT(last.y + last.height + 30, view->Bounds().height) << "room below the rows";
    ASSERT_EQ(f.host->Focused(), nullptr);
    for (uint8_t button : {1, 2, 3}) {
        const Point below = view->PointToHost({view->Bounds().width / 2, last.y + last.height + 20});
        f.host->PointerDown(PointerEvent{below, button, 0, 1});
        f.host->PointerUp(PointerEvent{below, button, 0, 0});
        EXPECT_EQ(f.host->Focused(), nullptr) << int(button);
    }
    const Point row = f.RowPoint(f.RowOf(L"Temp"));
    f.host->PointerDown(PointerEvent{row, 1, 0, 1});
    f.host->PointerUp(PointerEvent{row, 1, 0, 0});
    EXPECT_EQ(f.host->Focused(), view);
}
