// The folder tree on a bare widget tree over a reader the test answers by hand: revealing the active
// pane's folder as reads come in, navigating after the pause, hidden folders on the way, folders that
// appear after their parent was read, and reads that never come back.
#include "../../widget/core/test_widgets.h"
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
