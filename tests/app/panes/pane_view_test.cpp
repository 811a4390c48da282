// The pane view on a bare widget tree with a test clock, over scratch folders, with a fake window
// behind it: tabs and history, loading and its generations, subfolder search, typed addresses,
// renaming, the status line and the columns that give way as the pane narrows.
#include "app/panes/address_bar.h"
#include "app/panes/pane_view.h"
#include "app/panes/pane_workers.h"
#include "app/views/file_grid_view.h"
#include "app/views/file_list_source.h"
#include "app/views/file_list_view.h"
#include "explorer/display_format.h"
#include "explorer/paths.h"
#include "explorer/tree_index.h"
#include "strings/app_strings.h"
#include "support/look_alikes.h"
#include "support/temp_dir.h"
#include "support/ui_loop.h"
#include "widget/core/application.h"
#include "widget/core/host.h"
#include "widget/core/test_widgets.h"
#include "widget/input/button.h"
#include "widget/input/text_box.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <set>
#include <vector>

using namespace App;
using namespace Zembra::Widget;
using Zembra::Explorer::TreeIndex;
using Zembra::Explorer::TreeIndexCache;
using Zembra::Widget::Input::TextBox;

namespace {

// Records every call the pane makes to its host so tests can count and inspect them. The two
// switches let a test decide what the pane reads back through ShowHiddenFiles and FolderSizes.
class FakeHost : public PaneHost {
public:
    // Counts PaneChanged calls. AnswersForADestroyedPane compares it before and after the pane is
    // gone to prove no late answer reached the host.
    int changed = 0;
    // Counts location reports; a test takes the difference across a step, so reports made while
    // the pane was built don't count.
    int locationChanged = 0;
    std::wstring reportedLocation;     // the shown tab's folder at the last location report
    bool reportedWhileLoading = false; // the shown tab's load was still out at the last report
    // Counts PaneFocusNext calls; Tab pressed in the list should raise it by exactly one.
    int focusNext = 0;
    // Full paths passed to PaneOpenFile, in the order the pane opened them; the selection test
    // checks the first and last of these.
    std::vector<std::wstring> opened;
    // Pairs of (path of the item picked, new name) for each rename the pane asks for. Tests clear
    // it between cases and expect it empty when a rename is refused or cancelled.
    std::vector<std::pair<std::wstring, std::wstring>> renames;
    // Texts the pane asked the host to show; empty means no error reached the user.
    std::vector<std::wstring> messages;
    // Row and point of each context-menu request, so a right click can be tied to the row under
    // it.
    std::vector<std::pair<long long, Point>> contexts;
    // Read back by the pane through ShowHiddenFiles; a test sets it before the first load so
    // dot-files are listed.
    bool showHidden = false;
    // Read back through FolderSizes; a test flips it, then calls ReapplyFolderSizes so the pane
    // reads it again.
    bool folderSizes = false;

    void PaneFocused(PaneView&) override {}
    void PaneChanged(PaneView&) override { ++changed; }
    // Copies the active tab's state at the moment of the report. A later report overwrites it, so
    // tests see only the last one.
    void PaneLocationChanged(PaneView& pane) override {
        ++locationChanged;
        reportedLocation = pane.ActiveTab().location;
        reportedWhileLoading = pane.ActiveTab().loading;
    }
    void PaneContextMenu(PaneView&, long long row, Point p) override { contexts.push_back({row, p}); }
    void PaneTabMenu(PaneView&, int, Point) override {}
    void PaneDragItems(PaneView&) override {}
    void PaneOpenFile(PaneView&, const std::wstring& path) override { opened.push_back(path); }
    void PaneRename(PaneView&, const std::wstring& path, const std::wstring& name) override {
        renames.push_back({path, name});
    }
    // Returning true tells the pane the focus was moved on, so the key counts as handled.
    bool PaneFocusNext(bool) override {
        ++focusNext;
        return true;
    }
    void PaneMessage(PaneView&, const std::wstring& text) override { messages.push_back(text); }
    bool ShowHiddenFiles() override { return showHidden; }
    bool FolderSizes() override { return folderSizes; }
};

// A pane alone in a tree, on a clock of its own; worker results arrive through the UI loop.
struct Pane {
    // Must be declared before host and pane: the pane is built with a reference to it and must not
    // outlive it.
    FakeHost fake;
    std::unique_ptr<Host> host = std::make_unique<Host>();
    // The clock the host reads, in seconds; only Advance moves it, so timers fire exactly when a
    // test says.
    double now = 100;
    PaneView* pane = nullptr;

    // Builds the pane as the host's root, sizes and lays it out, then waits for the first load
    // (This PC) so every test starts from a settled pane.
    explicit Pane(float width = 800, float height = 500) {
        TestSupport::InitTestApplication();
        // Captures this, so the Pane must stay where it is; the struct is never copied or moved in
        // these tests.
        host->SetClock([this] { return now; });
        pane = host->SetRoot(std::make_unique<PaneView>(fake));
        host->Resize({width, height});
        host->UpdateLayout();
        EXPECT_TRUE(Settle());
    }
    Tab& Active() { return pane->ActiveTab(); }
    // Until the active tab's load and search are done (the limit only guards against a hang: a
    // full parallel run on a small machine can hold a worker up for seconds).
    bool Settle() {
        // Waits for both the folder load and any subfolder search of the active tab; a quiet
        // result of either would otherwise arrive in the middle of a later step.
        return TestSupport::PumpUntil([this] { return !Active().loading && !Active().rows.SearchRunning(); },
                                      60);
    }
    // Navigates, waits, then lays out, so row rectangles and column visibility match the new
    // listing before a test reads them.
    bool Go(const std::wstring& path, const std::wstring& select = L"") {
        pane->Navigate(path, select);
        const bool settled = Settle();
        host->UpdateLayout();
        return settled;
    }
    // Moves the test clock, fires timers now due, then lays out. Nothing here pumps the message
    // queue, so worker results cannot arrive during an Advance.
    void Advance(double seconds) {
        now += seconds;
        host->RunTimers();
        host->UpdateLayout();
    }
    // Empty text when no row has the focus, since EntryAt returns null for such a row.
    std::wstring FocusedName() {
        const Zembra::Explorer::FileEntry* e = pane->Source().EntryAt(pane->FocusedRow());
        return e ? e->name : L"";
    }
    // Selects the row of that name alone and opens its rename editor; null when either fails.
    TextBox* BeginRename(const std::wstring& name) {
        // RowOfName gives a negative row when no row has that name; that case returns null before
        // anything is selected.
        const int64_t row = pane->Source().RowOfName(name);
        if (row < 0) return nullptr;
        // SelectRow makes that row the only selection and the focus, which RenameFocused then acts
        // on.
        pane->List()->SelectRow(row, List::ScrollAlign::Nearest);
        pane->RenameFocused();
        return pane->RenameEditor();
    }
    // The zero between key and modifiers is left unset by every caller here.
    void Key(uint32_t key, uint8_t modifiers = 0) { host->KeyDown(KeyEvent{key, 0, modifiers}); }
    void Type(wchar_t c) { host->Char(CharEvent{uint32_t(c)}); }
};

// Waits until the probe ran, every worker is done, and everything they posted has run.
void DrainAfter(std::atomic<bool>& probed) {
    // Step one: the probe on the worker has started (and, once released, will return).
    ASSERT_TRUE(TestSupport::PumpUntil([&] { return probed.load(); }));
    // Reset at once so the next DrainAfter on the same flag waits for a new probe instead of
    // passing on the old one.
    probed = false;
    // Step two: no worker job of any pane is left, so every result is now at least posted.
    ASSERT_TRUE(TestSupport::PumpUntil([] { return PaneWorkForTesting() == 0; }));
    bool ran = false;
    // Step three: a marker posted after those results; once it has run, the results posted before
    // it have run too, as posted work runs in order.
    Application::Post([&] { ran = true; });
    ASSERT_TRUE(TestSupport::PumpUntil([&] { return ran; }));
}

} // namespace

// Same place pushed twice stays one entry: "c:\A" matches "C:\a" without regard to case. Trace: a,
// b, c, back to b, push d: c is dropped and the list is a, b, d. Then 150 more pushes make 153
// entries; only the newest 100 stay, so a, b, d and n0 to n49 go and n50 is first.
TEST(TabTables, HistoryKeepsAHundredAndDropsWhatFollowsOnPush) {
    TabHistory history;
    history.Push(L"C:\\a");
    history.Push(L"c:\\A"); // the same place
    EXPECT_EQ(history.Entries().size(), 1u);
    history.Push(L"C:\\b");
    history.Push(L"C:\\c");
    // Back moves the index to b, leaving c ahead of it, which the next Push must cut off.
    ASSERT_EQ(history.Back()->location, L"C:\\b");
    history.Push(L"C:\\d"); // C:\c goes
    ASSERT_EQ(history.Entries().size(), 3u);
    EXPECT_EQ(history.Entries()[2].location, L"C:\\d");
    EXPECT_FALSE(history.CanGoForward());
    for (int i = 0; i < 150; ++i)
        history.Push(L"C:\\n" + std::to_wstring(i));
    // The index then stands on the last entry, so there is nothing to go forward to.
    EXPECT_EQ(history.Entries().size(), TabHistory::MaxEntries);
    EXPECT_EQ(history.Entries().front().location, L"C:\\n50");
    EXPECT_EQ(history.Index(), TabHistory::MaxEntries - 1);

    ClosedTabs closed;
    // Eleven pushes into a list that keeps ClosedTabs::MaxEntries; t0, the oldest, is the one
    // dropped, so t1 is first.
    for (int i = 0; i < 11; ++i)
        closed.Push({L"C:\\t" + std::to_wstring(i)});
    ASSERT_EQ(closed.Entries().size(), ClosedTabs::MaxEntries);
    EXPECT_EQ(closed.Entries().front().location, L"C:\\t1");
    ClosedTab newest;
    // Pop hands back the most recent entry, t10, not the oldest.
    ASSERT_TRUE(closed.Pop(newest));
    EXPECT_EQ(newest.location, L"C:\\t10");
}

TEST(PaneView, TabsCloseReopenMoveAndKeepNoCap) {
    TestSupport::TempDir dir;
    const std::wstring a = dir.MakeFolder(L"a"), b = dir.MakeFolder(L"b");
    Pane p;
    ASSERT_TRUE(p.Go(a));
    // Closing the last tab is refused: a pane always keeps one tab.
    p.pane->CloseTab(0); // the only tab stays
    EXPECT_EQ(p.pane->TabCount(), 1);

    // The view mode is kept per tab: set here on tab a, it must come back when a is closed and
    // reopened.
    p.pane->SetViewMode(ViewMode::Large);
    p.pane->OpenTab(b, true, -1);
    ASSERT_TRUE(p.Settle());
    EXPECT_EQ(p.pane->ActiveIndex(), 1);
    EXPECT_EQ(p.pane->CurrentViewMode(), ViewMode::Large); // taken from the active tab
    // Closing the tab before the active one shifts the active index down from 1 to 0.
    p.pane->CloseTab(0);
    ASSERT_EQ(p.pane->TabCount(), 1);
    EXPECT_EQ(p.pane->ActiveIndex(), 0);
    // The reopened tab goes back to index 0, where a was, and becomes active, so b moves to 1.
    p.pane->ReopenClosedTab();
    ASSERT_TRUE(p.Settle());
    ASSERT_EQ(p.pane->TabCount(), 2);
    EXPECT_EQ(p.pane->ActiveIndex(), 0);
    EXPECT_EQ(p.pane->Location(), a);
    EXPECT_EQ(p.pane->CurrentViewMode(), ViewMode::Large);

    // Tabs opened without activating them keep the same tab active; there is no limit.
    for (int i = 0; i < 18; ++i)
        p.pane->OpenTab(b, false, 0);
    EXPECT_EQ(p.pane->TabCount(), 20);
    EXPECT_EQ(p.pane->ActiveIndex(), 18);
    EXPECT_EQ(p.pane->Location(), a);
    // Moving the active tab moves the active index with it; the pane still shows a.
    p.pane->MoveTab(18, 2);
    EXPECT_EQ(p.pane->ActiveIndex(), 2);
    EXPECT_EQ(p.pane->Location(), a);
    // Eleven closes: the closed-tab list keeps only its maximum, and the oldest close drops out.
    for (int i = 0; i < 11; ++i)
        p.pane->CloseTab(p.pane->TabCount() - 1);
    EXPECT_EQ(p.pane->Closed().Entries().size(), ClosedTabs::MaxEntries);
    ASSERT_TRUE(p.Settle());
}

TEST(PaneView, RestoredActiveTabCountsOnlyTheTabsDroppedBeforeIt) {
    TestSupport::TempDir dir;
    const std::wstring a = dir.MakeFolder(L"a"), b = dir.MakeFolder(L"b"), c = dir.MakeFolder(L"c");
    Pane p;
    Zembra::Explorer::PaneRecord record;
    // Empty locations are dropped. activeTab counts record entries, so it loses one for each
    // dropped tab before it: 1 (a) becomes 0, 4 (c) becomes 2. The empty tab at 3 does not count
    // against a.
    record.tabs = {{L""}, {a}, {b}, {L""}, {c}};
    record.activeTab = 1;
    p.pane->RestoreTabs(record);
    ASSERT_TRUE(p.Settle());
    EXPECT_EQ(p.pane->TabCount(), 3);
    EXPECT_EQ(p.pane->Location(), a);
    record.activeTab = 4;
    p.pane->RestoreTabs(record);
    ASSERT_TRUE(p.Settle());
    EXPECT_EQ(p.pane->Location(), c);
    // With every tab dropped, the pane still ends with one tab, on This PC ("::pc").
    record.tabs = {{L""}};
    p.pane->RestoreTabs(record);
    ASSERT_TRUE(p.Settle());
    EXPECT_EQ(p.pane->Location(), L"::pc");
}

TEST(PaneView, UpBackAndForwardSelectTheFolderLeft) {
    TestSupport::TempDir dir;
    dir.MakeFolder(L"alpha");
    const std::wstring beta = dir.MakeFolder(L"beta");
    dir.MakeFolder(L"beta\\inner");
    dir.MakeFolder(L"gamma");
    Pane p;
    ASSERT_TRUE(p.Go(beta));
    // GoUp lists the parent and focuses the folder just left (beta), which the test checks below.
    p.pane->GoUp();
    ASSERT_TRUE(p.Settle());
    EXPECT_EQ(p.pane->Location(), dir.Path());
    EXPECT_EQ(p.FocusedName(), L"beta");
    EXPECT_TRUE(p.pane->BackButton()->EnabledFlag());

    // Rows are sorted by name with folders alike, so row 2 is gamma. Going back stores this focus
    // in history; going forward restores it.
    p.pane->List()->SelectRow(2, List::ScrollAlign::Nearest); // gamma
    p.pane->GoBack();
    ASSERT_TRUE(p.Settle());
    EXPECT_EQ(p.pane->Location(), beta);
    p.pane->GoForward();
    ASSERT_TRUE(p.Settle());
    EXPECT_EQ(p.FocusedName(), L"gamma");
}

// Built without the Pane helper, so nothing is pumped between construction and RestoreTabs: a tab
// given at once must not first load This PC.
TEST(PaneView, APaneGivenOtherTabsAsItIsMadeNeverListsThisPcAndLoadsItsFirstTabWhenShown) {
    TestSupport::TempDir dir;
    const std::wstring folder = dir.MakeFolder(L"work");
    TestSupport::InitTestApplication();
    FakeHost fake;
    // Restored as the window restores a session, before any posted work runs.
    {
        Host host;
        PaneView* pane = host.SetRoot(std::make_unique<PaneView>(fake));
        Zembra::Explorer::PaneRecord record;
        record.tabs.push_back({folder});
        pane->RestoreTabs(record);
        // loadedOnce flips when the tab's first listing arrives; pending posts are then run so any
        // second load would have begun.
        ASSERT_TRUE(TestSupport::PumpUntil([&] { return pane->ActiveTab().loadedOnce; }));
        ASSERT_TRUE(TestSupport::RunPostedWork());
        // Generation 1 means one load was ever started for this tab; a This PC load first would
        // have made it 2.
        EXPECT_EQ(pane->ActiveTab().loadGeneration, 1u) << "the pane listed This PC before its own folder";
    }
    // A tab opened in front of the first one: This PC is listed once it is shown.
    Host host;
    PaneView* pane = host.SetRoot(std::make_unique<PaneView>(fake));
    // The new tab goes in front and is shown; the tab the pane was built with is left unloaded
    // until it is selected.
    pane->OpenTab(folder, true, -1);
    ASSERT_TRUE(TestSupport::PumpUntil([&] { return pane->ActiveTab().loadedOnce; }));
    ASSERT_TRUE(TestSupport::RunPostedWork());
    EXPECT_FALSE(pane->TabAt(0).loadedOnce);
    pane->SelectTab(0);
    // Selecting the unloaded tab starts its first load, which lists This PC.
    EXPECT_TRUE(TestSupport::PumpUntil([&] { return pane->ActiveTab().loadedOnce; }));
    EXPECT_EQ(pane->Location(), L"::pc");
}

TEST(PaneView, OnlyTheNewestOfTwoQuickNavigationsIsApplied) {
    TestSupport::TempDir dir;
    const std::wstring a = dir.MakeFolder(L"a"), b = dir.MakeFolder(L"b");
    dir.MakeFile(L"a\\only-in-a.txt");
    Pane p;
    const int before = p.fake.locationChanged;
    // Both navigations start before any posted result runs; the first load's answer carries an
    // older generation and must be dropped.
    p.pane->Navigate(a, L"");
    p.pane->Navigate(b, L"");
    ASSERT_TRUE(p.Settle());
    EXPECT_EQ(p.Active().rows.Listing().location, b);
    // b is empty, so any row would have to be a.
    EXPECT_EQ(p.pane->Source().RowCount(), 0u);
    // One report for the two navigations: the dropped load of a reports nothing.
    EXPECT_EQ(p.fake.locationChanged - before, 1);
}

TEST(PaneView, LoadingTextOnlyAfterAQuarterSecond) {
    TestSupport::TempDir dir;
    dir.MakeFile(L"one.txt");
    const std::wstring other = dir.MakeFolder(L"other");
    Pane p;
    ASSERT_TRUE(p.Go(dir.Path()));
    // Two rows: one.txt and the folder other.
    const size_t rows = p.pane->Source().RowCount();
    ASSERT_EQ(rows, 2u);
    // No message runs below, so the load's result cannot arrive meanwhile.
    p.pane->Navigate(other, L"");
    // 0.2 s in: too early for the Loading text, and the old rows stay shown.
    p.Advance(0.2);
    EXPECT_NE(p.pane->EmptyText(), Text(Str::Loading));
    EXPECT_EQ(p.pane->Source().RowCount(), rows);
    // 0.26 s in total, past the quarter second: the rows are cleared and Loading shows.
    p.Advance(0.06);
    EXPECT_EQ(p.pane->EmptyText(), Text(Str::Loading));
    EXPECT_EQ(p.pane->Source().RowCount(), 0u);
    ASSERT_TRUE(p.Settle());
    EXPECT_EQ(p.pane->EmptyText(), Text(Str::FolderEmpty));

    // A quiet reload keeps the rows until its result arrives.
    p.pane->GoBack();
    ASSERT_TRUE(p.Settle());
    // Reload keeps the old listing visible; even a full second later the two rows are still there,
    // since the pump has not run.
    p.pane->Reload();
    p.Advance(1);
    EXPECT_EQ(p.pane->Source().RowCount(), rows);
    ASSERT_TRUE(p.Settle());
}

namespace {

// A cache whose indexes are made by the test: the first start gives `first`, later ones `later`.
struct FakeIndexes {
    // Counts calls to the cache's factory; tests read it to tell whether a new index was built.
    std::atomic<int> starts{0};
    // The cache's clock, read through the first lambda; a test moves it forward to make time pass
    // for the cache.
    std::atomic<int64_t> clock{1000000000};
    std::shared_ptr<TreeIndex> first, later;
    // The first start gets first; any later start gets later, or first again when later is null.
    TreeIndexCache cache{[this] { return clock.load(); },
                         [this](const std::wstring&) { return starts++ == 0 || !later ? first : later; }};
};

// Builds an index of root with two folders: record 0 is root itself and record 1 its "sub". Items
// name their folder by record index: sub (a directory) and inRoot in 0, inSub in 1. complete tells
// whether the build counts as finished.
std::shared_ptr<TreeIndex> IndexOf(const std::wstring& root, const std::vector<std::wstring>& inSub,
                                   const std::vector<std::wstring>& inRoot, bool complete) {
    std::vector<Zembra::Explorer::FolderRecord> folders(2);
    folders[1].relativePath = L"sub";
    std::vector<TreeIndex::TestItem> items;
    items.push_back({L"sub", 0, FILE_ATTRIBUTE_DIRECTORY});
    for (const auto& name : inRoot)
        items.push_back({name, 0});
    for (const auto& name : inSub)
        items.push_back({name, 1});
    return TreeIndex::FromItemsForTesting(root, folders, items, complete);
}

} // namespace

TEST(PaneView, SubfolderSearchStreamsPartialResultsThenTheWholeSet) {
    TestSupport::TempDir dir;
    dir.MakeFile(L"apple.txt");
    dir.MakeFile(L"kiwi.txt");
    dir.MakeFolder(L"sub");
    FakeIndexes indexes;
    indexes.first = IndexOf(dir.Path(), {L"avocado.txt"}, {L"apple.txt", L"kiwi.txt"}, false);
    indexes.later = IndexOf(dir.Path(), {L"avocado.txt", L"banana.txt"}, {L"apple.txt", L"kiwi.txt"}, true);
    Pane p(800, 500);
    p.pane->SetIndexCacheForTesting(&indexes.cache);
    ASSERT_TRUE(p.Go(dir.Path()));

    // "a" matches apple.txt in the folder itself; kiwi.txt and sub do not, so one row shows before
    // the index answers.
    p.pane->SetFilter(L"a");
    // The folder itself is filtered at once.
    EXPECT_EQ(p.pane->Source().RowCount(), 1u);
    // The partial index answers first: apple from the folder and avocado from sub, while the
    // search still runs.
    ASSERT_TRUE(TestSupport::PumpUntil([&] { return p.Active().rows.SearchShown(); }));
    EXPECT_TRUE(p.Active().rows.SearchRunning());
    EXPECT_EQ(p.pane->Source().RowCount(), 2u); // apple, avocado
    EXPECT_EQ(p.Active().rows.Count().found, 2u);
    EXPECT_EQ(p.pane->StatusLeft(), FormatText(Str::SearchingSubfolders, L"2",
                                               std::to_wstring(p.Active().rows.Count().considered)));
    // The rows are the worker's result itself, not a copy of it.
    ASSERT_NE(p.pane->Source().SearchResult(), nullptr);
    EXPECT_EQ(p.pane->Source().SearchResult(), p.Active().rows.SearchResult().get());
    p.host->UpdateLayout();
    const int location = p.pane->List()->ColumnIndexOf(LocationColumn);
    EXPECT_TRUE(p.pane->List()->Columns()[size_t(location)].visible);

    // Cancelling the unfinished index makes the cache start again, and the second start gets
    // later, which is complete and adds banana.
    indexes.first->Cancel(); // the cache starts the later, complete index in its place
    ASSERT_TRUE(TestSupport::PumpUntil([&] { return !p.Active().rows.SearchRunning(); }));
    EXPECT_EQ(p.pane->Source().RowCount(), 3u); // apple, avocado, banana
    EXPECT_EQ(p.pane->StatusLeft(),
              FormatText(Str::FoundInSubfolders, std::to_wstring(p.Active().rows.Count().found),
                         std::to_wstring(p.Active().rows.Count().considered)));
    EXPECT_EQ(p.pane->Source().SearchResult(), p.Active().rows.SearchResult().get());

    // Closing the filter returns to the folder's own three rows (apple, kiwi, sub); the Location
    // column hides again.
    p.pane->CloseFilter();
    EXPECT_FALSE(p.Active().rows.SearchShown());
    EXPECT_EQ(p.pane->Source().RowCount(), 3u);
    EXPECT_FALSE(p.pane->List()->Columns()[size_t(location)].visible);
}

// The index follows the disk: what another program makes or deletes below the folder comes and
// goes in the results while the filter stays as it is.
TEST(PaneView, ARunningSubfolderFilterFollowsChangesOnDisk) {
    TestSupport::TempDir dir;
    dir.MakeFile(L"sub\\apple.txt");
    // A real cache, unlike FakeIndexes, so changes made on disk reach the index through its watch.
    TreeIndexCache indexes; // real indexes, watched
    Pane p;
    p.pane->SetIndexCacheForTesting(&indexes);
    ASSERT_TRUE(p.Go(dir.Path()));
    p.pane->SetFilter(L"apple");
    ASSERT_TRUE(p.Settle());
    ASSERT_EQ(p.pane->Source().RowCount(), 1u);

    auto names = [&] {
        std::set<std::wstring> shown;
        for (uint32_t row = 0; row < p.pane->Source().RowCount(); ++row)
            shown.insert(p.pane->Source().EntryAt(row)->name);
        return shown;
    };
    // A new file two levels down that also matches "apple"; the test waits up to 20 s for the
    // watch to add it.
    dir.MakeFile(L"sub\\deeper\\apple pie.txt");
    EXPECT_TRUE(TestSupport::PumpUntil(
        [&] {
            return names() == std::set<std::wstring>{L"apple.txt", L"apple pie.txt"};
        },
        20));
    // Deleting the first match must take it out of the results, and the search stays shown with
    // one found.
    ASSERT_TRUE(DeleteFileW(dir.PathOf(L"sub\\apple.txt").c_str()));
    EXPECT_TRUE(
        TestSupport::PumpUntil([&] { return names() == std::set<std::wstring>{L"apple pie.txt"}; }, 20));
    EXPECT_TRUE(p.Active().rows.SearchShown());
    EXPECT_EQ(p.Active().rows.Count().found, 1u);
}

TEST(PaneView, OnlyAnExplicitRefreshRebuildsTheSubfolderIndex) {
    TestSupport::TempDir dir;
    dir.MakeFile(L"apple.txt");
    FakeIndexes indexes;
    indexes.first = IndexOf(dir.Path(), {}, {L"apple.txt"}, true);
    indexes.later = IndexOf(dir.Path(), {}, {L"apple.txt"}, true);
    Pane p;
    p.pane->SetIndexCacheForTesting(&indexes.cache);
    ASSERT_TRUE(p.Go(dir.Path()));
    p.pane->SetFilter(L"apple");
    ASSERT_TRUE(p.Settle());
    ASSERT_TRUE(p.Active().rows.SearchShown());
    EXPECT_EQ(indexes.starts.load(), 1);

    // A minute later the folder changes on disk twice: one quiet reload, and the search goes on
    // over the index there is.
    indexes.clock += 60000000000;
    p.pane->ScheduleRefresh();
    p.pane->ScheduleRefresh();
    // 0.31 s later the reload has started; the index count stays 1, so the search went on over the
    // index it had.
    p.Advance(0.31);
    EXPECT_TRUE(p.Active().loading);
    ASSERT_TRUE(p.Settle());
    EXPECT_TRUE(p.Active().rows.SearchShown());
    EXPECT_EQ(indexes.starts.load(), 1);

    // An explicit Reload, unlike ScheduleRefresh, builds the subfolder index again: the count goes
    // to 2.
    p.pane->Reload(); // F5
    ASSERT_TRUE(p.Settle());
    EXPECT_EQ(indexes.starts.load(), 2);
}

TEST(PaneView, TypedAddressesAreResolvedOffTheUiThread) {
    TestSupport::TempDir dir;
    const std::wstring file = dir.MakeFile(L"sub\\target.txt");
    dir.MakeFile(L"sub\\other.txt");
    Pane p;
    const DWORD uiThread = GetCurrentThreadId();
    std::atomic<DWORD> probeThread{0};
    std::atomic<bool> probed{false};
    // Manual-reset event created signalled, so the first probe passes straight through; ResetEvent
    // later makes the probe block.
    HANDLE release = CreateEventW(nullptr, TRUE, TRUE, nullptr);
    // The probe runs on a worker and records its thread, then answers with the real path kind; the
    // second probe is left empty.
    p.pane->SetDiskProbesForTesting(
        [&](const std::wstring& path) {
            probeThread = GetCurrentThreadId();
            probed = true;
            WaitForSingleObject(release, 10000);
            return Zembra::Explorer::PathKind(path);
        },
        {});

    // Spaces around a typed address are trimmed. A file address opens its folder with the file
    // focused.
    p.pane->NavigateTyped(L"  " + file + L"  ");
    DrainAfter(probed);
    ASSERT_TRUE(p.Settle());
    EXPECT_NE(probeThread.load(), uiThread);
    EXPECT_EQ(p.pane->Location(), dir.PathOf(L"sub"));
    EXPECT_EQ(p.FocusedName(), L"target.txt");

    // The This PC name is matched regardless of case.
    p.pane->NavigateTyped(L"tHiS pC");
    ASSERT_TRUE(p.Settle());
    EXPECT_EQ(p.pane->Location(), L"::pc");

    // An answer that arrives after the user went elsewhere changes nothing.
    ResetEvent(release);
    p.pane->NavigateTyped(dir.Path() + L"\\missing");
    ASSERT_TRUE(TestSupport::PumpUntil([&] { return probed.load(); }));
    // The plain navigation supersedes the typed one; the late "not found" must neither navigate
    // nor show a message.
    p.pane->Navigate(dir.Path(), L"");
    SetEvent(release);
    DrainAfter(probed);
    ASSERT_TRUE(p.Settle());
    EXPECT_EQ(p.pane->Location(), dir.Path());
    EXPECT_TRUE(p.fake.messages.empty());

    // The event is signalled again, so this probe answers at once and the missing path yields one
    // CannotFindAddress message.
    p.pane->NavigateTyped(dir.Path() + L"\\missing");
    DrainAfter(probed);
    ASSERT_TRUE(TestSupport::PumpUntil([&] { return !p.fake.messages.empty(); }));
    EXPECT_EQ(p.fake.messages[0], FormatText(Str::CannotFindAddress, dir.Path() + L"\\missing"));
    CloseHandle(release);
}

TEST(PaneView, AnAnswerToATypedAddressOrAShortcutGoesOnlyToTheTabThatAskedForIt) {
    TestSupport::TempDir dir;
    const std::wstring home = dir.MakeFolder(L"home"), other = dir.MakeFolder(L"other");
    const std::wstring target = dir.MakeFolder(L"target");
    dir.MakeFile(L"home\\to target.lnk", "not read: the probe answers");
    Pane p;
    std::atomic<bool> probed{false};
    // Created unsignalled: every probe blocks until a case has run its meanwhile step and set the
    // event.
    HANDLE release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    p.pane->SetDiskProbesForTesting(
        [&](const std::wstring&) {
            probed = true;
            WaitForSingleObject(release, 10000);
            // The value stands for a folder per the comment above; the second probe resolves the
            // shortcut to target.
            return 2; // a folder
        },
        [&](const std::wstring&) {
            probed = true;
            WaitForSingleObject(release, 10000);
            return target;
        });
    struct Case {
        const char* name;
        bool shortcut;
        std::function<void(PaneView&)> meanwhile;
    };
    const Case cases[] = {
        {"select another tab", false, [](PaneView& pane) { pane.SelectTab(1); }},
        {"cycle the tabs", false, [](PaneView& pane) { pane.CycleTab(1); }},
        {"open a new tab", false, [&](PaneView& pane) { pane.OpenTab(other, true, -1); }},
        {"duplicate the tab", false, [](PaneView& pane) { pane.DuplicateTab(0); }},
        {"close the asking tab", false, [](PaneView& pane) { pane.CloseTab(0); }},
        {"reopen a closed tab", false,
         [](PaneView& pane) {
             pane.CloseTab(1);
             pane.ReopenClosedTab();
         }},
        {"a shortcut, then select another tab", true, [](PaneView& pane) { pane.SelectTab(1); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with one tab at home plus an unshown tab at other, so index 1 always
        // exists for SelectTab, CycleTab and CloseTab(1).
        while (p.pane->TabCount() > 1)
            p.pane->CloseTab(p.pane->TabCount() - 1);
        ASSERT_TRUE(p.Go(home));
        p.pane->OpenTab(other, false, -1);
        ResetEvent(release);
        if (c.shortcut) {
            const int64_t row = p.pane->Source().RowOfName(L"to target.lnk");
            ASSERT_GE(row, 0);
            // Opening the .lnk row sends it to the shortcut probe; its content is never read.
            p.pane->OpenRow(row);
        } else {
            p.pane->NavigateTyped(target);
        }
        ASSERT_TRUE(TestSupport::PumpUntil([&] { return probed.load(); }));
        // The step taken while the probe is held. Any tab change must make the answer stale, so no
        // tab ends at target.
        c.meanwhile(*p.pane);
        SetEvent(release);
        DrainAfter(probed);
        ASSERT_TRUE(p.Settle());
        for (int i = 0; i < p.pane->TabCount(); ++i)
            EXPECT_NE(p.pane->TabAt(i).location, target) << "tab " << i;
    }
    // Unhindered, the same answer does navigate the tab that asked.
    ASSERT_TRUE(p.Go(home));
    p.pane->NavigateTyped(target);
    DrainAfter(probed);
    ASSERT_TRUE(p.Settle());
    EXPECT_EQ(p.pane->Location(), target);
    CloseHandle(release);
}

TEST(PaneView, SwitchingToATabThatShowsSearchResultsReportsItsFolder) {
    TestSupport::TempDir dir;
    const std::wstring searched = dir.MakeFolder(L"searched"), plain = dir.MakeFolder(L"plain");
    dir.MakeFile(L"searched\apple.txt");
    FakeIndexes indexes;
    indexes.first = IndexOf(searched, {}, {L"apple.txt"}, true);
    indexes.later = IndexOf(searched, {}, {L"apple.txt"}, true);
    Pane p;
    p.pane->SetIndexCacheForTesting(&indexes.cache);
    // Tab 0 shows search results for searched; opening plain must report plain, and only once its
    // load has answered.
    ASSERT_TRUE(p.Go(searched));
    p.pane->SetFilter(L"apple");
    ASSERT_TRUE(p.Settle());
    ASSERT_TRUE(p.Active().rows.SearchShown());
    p.pane->OpenTab(plain, true, -1);
    ASSERT_TRUE(p.Settle());
    EXPECT_EQ(p.fake.reportedLocation, plain);
    EXPECT_FALSE(p.fake.reportedWhileLoading);
    // Back on the searching tab the window must watch its folder again, not the one left. It does
    // so from the last report, which comes once the tab's load answered: the window registers a
    // watch only for a folder that answered.
    p.pane->SelectTab(0);
    ASSERT_TRUE(p.Settle());
    ASSERT_TRUE(p.Active().rows.SearchShown());
    EXPECT_EQ(p.fake.reportedLocation, searched);
    EXPECT_FALSE(p.fake.reportedWhileLoading);
}

TEST(PaneView, AnswersForADestroyedPaneAreDropped) {
    TestSupport::TempDir dir;
    Pane p;
    std::atomic<bool> probed{false};
    HANDLE release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    p.pane->SetDiskProbesForTesting(
        [&](const std::wstring&) {
            probed = true;
            WaitForSingleObject(release, 10000);
            return 0; // not found: a live pane would show a message
        },
        {});
    // Two answers held open at once: a typed address whose probe blocks and a folder load.
    p.pane->NavigateTyped(dir.Path() + L"\\nothing");
    p.pane->Reload(); // a folder load in flight too
    ASSERT_TRUE(TestSupport::PumpUntil([&] { return probed.load(); }));
    const int changed = p.fake.changed;
    // Destroys the pane while both answers are out; results that arrive later must not reach the
    // host.
    p.host->SetRoot(std::unique_ptr<Widget>());
    SetEvent(release);
    DrainAfter(probed);
    EXPECT_TRUE(p.fake.messages.empty());
    EXPECT_EQ(p.fake.changed, changed);
    CloseHandle(release);
}

TEST(PaneView, OpeningTwentySelectedFilesOpensTheFirstFifteen) {
    TestSupport::TempDir dir;
    // Names f100 to f119 sort in the order made, so the first fifteen are f100 to f114.
    for (int i = 0; i < 20; ++i)
        dir.MakeFile(L"f" + std::to_wstring(100 + i) + L".txt");
    Pane p;
    ASSERT_TRUE(p.Go(dir.Path()));
    p.pane->List()->Selection().SelectAll();
    // Twenty items selected, but only fifteen are opened.
    p.pane->OpenSelection();
    ASSERT_EQ(p.fake.opened.size(), 15u);
    EXPECT_EQ(p.fake.opened.front(), dir.PathOf(L"f100.txt"));
    EXPECT_EQ(p.fake.opened.back(), dir.PathOf(L"f114.txt"));
}

TEST(PaneView, RenameEditorPreselectsTheNameWithoutItsExtension) {
    TestSupport::TempDir dir;
    struct Case {
        const wchar_t* name;
        bool folder;
        size_t end;
    } cases[] = {{L"archive.tar.gz", false, 11},
                 {L".profile", false, 8},
                 {L"notes", false, 5},
                 {L"photos.2024", true, 11}};
    for (const Case& c : cases)
        c.folder ? (void)dir.MakeFolder(c.name) : (void)dir.MakeFile(c.name);
    Pane p;
    // Set before the first load, so the dot-file is listed and can be renamed.
    p.fake.showHidden = true; // dot-files are hidden here
    ASSERT_TRUE(p.Go(dir.Path()));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TextBox* editor = p.BeginRename(c.name);
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(editor->Text(), c.name);
        EXPECT_EQ(editor->Model().SelectionStart(), 0u);
        EXPECT_EQ(editor->Model().SelectionEnd(), c.end);
        EXPECT_TRUE(editor->IsFocused());
        // The z replaces the selected part; Escape then drops the edit, and no rename is sent.
        p.Type(L'z');
        p.Key(VK_ESCAPE);
        EXPECT_EQ(p.pane->RenameEditor(), nullptr);
        EXPECT_TRUE(p.pane->List()->IsFocused());
    }
    // Escape cancels even though taking the editor away moves the focus off it.
    EXPECT_TRUE(p.fake.renames.empty());
}

TEST(PaneView, TheRenameEditorCoversADetailsRowsNameCellButOnlyATilesText) {
    TestSupport::TempDir dir;
    dir.MakeFile(L"a rather long file name.txt");
    dir.MakeFile(L"b.txt");
    Pane p;
    ASSERT_TRUE(p.Go(dir.Path()));
    struct Case {
        ViewMode mode;
        const char* name;
    } cases[] = {{ViewMode::Details, "details"},
                 {ViewMode::ExtraLarge, "extra large icons"},
                 {ViewMode::Large, "large icons"},
                 {ViewMode::Small, "small icons"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        p.pane->SetViewMode(c.mode);
        p.host->UpdateLayout();
        const int64_t row = p.pane->Source().RowOfName(L"a rather long file name.txt");
        ASSERT_GE(row, 0);
        if (c.mode == ViewMode::Details)
            p.pane->List()->SelectRow(row, List::ScrollAlign::Nearest);
        else
            p.pane->Grid()->SelectItem(row, List::ScrollAlign::Nearest);
        p.pane->RenameFocused();
        TextBox* editor = p.pane->RenameEditor();
        ASSERT_NE(editor, nullptr);
        p.host->UpdateLayout();
        Rect expected;
        Zembra::Widget::Widget* view = nullptr;
        if (c.mode == ViewMode::Details) {
            view = p.pane->List();
            const Rect cell = p.pane->List()->RenameRequestFor().cell;
            // The editor reaches 3 px left and 5 px right of the name cell, and 1 px above and
            // below it.
            expected = {cell.x - 3, cell.y - 1, cell.width + 8, cell.height + 2};
        } else {
            view = p.pane->Grid();
            const List::ListRenameRequest request = p.pane->Grid()->RenameRequestFor();
            expected = request.textRect;
            // The tile's icon stays in sight beside or above the editor.
            const Rect icon = p.pane->Grid()->Metrics().IconBox(request.cell);
            // The text box must start right of or below the icon box, so the icon is not covered.
            const bool apart = expected.x >= icon.x + icon.width || expected.y >= icon.y + icon.height;
            EXPECT_TRUE(apart);
        }
        // Compared in host coordinates, since the editor and the list or grid are different
        // widgets.
        const Point at = editor->PointToHost({0, 0});
        const Point want = view->PointToHost({expected.x, expected.y});
        EXPECT_FLOAT_EQ(at.x, want.x);
        EXPECT_FLOAT_EQ(at.y, want.y);
        EXPECT_FLOAT_EQ(editor->Bounds().width, expected.width);
        EXPECT_FLOAT_EQ(editor->Bounds().height, expected.height);
        // Escape after each mode so the next case starts with no editor open.
        p.Key(VK_ESCAPE);
        ASSERT_EQ(p.pane->RenameEditor(), nullptr);
    }
    EXPECT_TRUE(p.fake.renames.empty());
}

TEST(PaneView, ATypedExtendedPathOpensThePlainFolderWithWholeCrumbs) {
    TestSupport::TempDir dir;
    const std::wstring sub = dir.MakeFolder(L"sub");
    Pane p;
    // The typed path carries the extended-length prefix "\\?\"; the pane must open the plain path
    // and show no message.
    p.pane->NavigateTyped(L"\\\\?\\" + sub);
    // The first wait is for the location to leave This PC, since the answer comes from a worker.
    ASSERT_TRUE(TestSupport::PumpUntil([&] { return p.pane->Location() != L"::pc"; }));
    ASSERT_TRUE(p.Settle());
    EXPECT_EQ(p.pane->Location(), sub);
    EXPECT_TRUE(p.fake.messages.empty());
    const auto& crumbs = p.pane->Address()->Segments();
    // One crumb per path segment, plus This PC as the first; no crumb may keep the prefix or show
    // "?".
    ASSERT_EQ(crumbs.size(), Zembra::Explorer::SplitPath(sub).size() + 1) << "This PC, then the folders";
    EXPECT_EQ(crumbs.back().label, L"sub");
    EXPECT_EQ(crumbs.back().path, sub);
    for (size_t i = 1; i < crumbs.size(); ++i) {
        SCOPED_TRACE(testing::PrintToString(crumbs[i].label));
        EXPECT_FALSE(crumbs[i].label.empty());
        EXPECT_NE(crumbs[i].label, L"?");
        EXPECT_FALSE(crumbs[i].path.starts_with(L"\\\\?\\"));
    }
}

TEST(PaneView, ATypedNameEndingInASpaceOpensThatItemNotItsLookAlike) {
    TestSupport::TempDir dir;
    ASSERT_TRUE(TestSupport::MakeLookAlikes(dir.Path()));
    ASSERT_TRUE(TestSupport::MakeExactFolder(dir.Path(), L"box"));
    ASSERT_TRUE(TestSupport::MakeExactFolder(dir.Path(), L"box "));
    struct Case {
        std::wstring typed;
        std::wstring location;
        std::wstring focused;
    } cases[] = {
        {dir.PathOf(L"box "), dir.PathOf(L"box "), L""},
        {L"..\\notes ", dir.Path(), L"notes "},
        {L"..\\notes", dir.Path(), L"notes"},
    };
    Pane p;
    const std::wstring start = dir.PathOf(L"data");
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.typed));
        // Each case starts in data, so ".." names the temp folder.
        ASSERT_TRUE(p.Go(start));
        p.pane->NavigateTyped(c.typed);
        // Waits for the answer to leave start; the location is then checked against the case.
        ASSERT_TRUE(TestSupport::PumpUntil([&] { return p.pane->Location() != start; }));
        ASSERT_TRUE(p.Settle());
        EXPECT_EQ(p.pane->Location(), c.location);
        if (!c.focused.empty()) {
            EXPECT_EQ(p.FocusedName(), c.focused);
        }
        EXPECT_TRUE(p.fake.messages.empty());
    }
}

TEST(PaneView, RenameCommitTrimsRefusesAndRenamesThePickedItem) {
    TestSupport::TempDir dir;
    dir.MakeFile(L"b.txt");
    dir.MakeFile(L"c.txt");
    Pane p(800, 200);
    ASSERT_TRUE(p.Go(dir.Path()));
    struct Case {
        const wchar_t* text;
        const wchar_t* renamedTo; // null: no rename
        bool message;
    } cases[] = {{L"  new name.txt. .", L"new name.txt", false},
                 {L" . ", nullptr, false},
                 {L"c.txt..", nullptr, false},
                 {L"a:b.txt", nullptr, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        p.fake.renames.clear();
        p.fake.messages.clear();
        TextBox* editor = p.BeginRename(L"c.txt");
        ASSERT_NE(editor, nullptr);
        // SetText skips typing, so the colon in "a:b.txt" is checked only at Enter.
        editor->SetText(c.text); // as if pasted
        p.Key(VK_RETURN);
        EXPECT_EQ(p.pane->RenameEditor(), nullptr);
        if (c.renamedTo) {
            ASSERT_EQ(p.fake.renames.size(), 1u);
            EXPECT_EQ(p.fake.renames[0].first, dir.PathOf(L"c.txt"));
            EXPECT_EQ(p.fake.renames[0].second, c.renamedTo);
        } else {
            EXPECT_TRUE(p.fake.renames.empty());
        }
        EXPECT_EQ(p.fake.messages.size(), c.message ? 1u : 0u);
    }

    // A typed colon is refused with a notice for five seconds, even in a pane this short.
    ASSERT_NE(p.BeginRename(L"c.txt"), nullptr);
    // In a pane 200 high the status line is hidden until something needs showing.
    EXPECT_EQ(p.pane->StatusRect().height, 0);
    // x replaces the selected "c"; the colon is refused as it is typed and the text stays "x.txt".
    p.Type(L'x');
    p.Type(L':');
    EXPECT_EQ(p.pane->RenameEditor()->Text(), L"x.txt");
    EXPECT_EQ(p.pane->StatusLeft(), Text(Str::InvalidNameCharacters));
    // The status line shows up on the next layout after the notice, 24 high.
    p.Advance(0.01);
    EXPECT_EQ(p.pane->StatusRect().height, 24);
    // At 4.91 s the notice is still up; at 5.11 s it is gone and the line hides again.
    p.Advance(4.9);
    EXPECT_EQ(p.pane->Notice(), Text(Str::InvalidNameCharacters));
    p.Advance(0.2);
    EXPECT_TRUE(p.pane->Notice().empty());
    EXPECT_EQ(p.pane->StatusRect().height, 0);

    // The rows move while the editor is open: the item picked is still the one renamed.
    dir.MakeFile(L"a.txt");
    p.pane->Reload();
    ASSERT_TRUE(p.Settle());
    ASSERT_EQ(p.pane->Source().RowOfName(L"c.txt"), 2);
    ASSERT_NE(p.pane->RenameEditor(), nullptr);
    // Enter renames c.txt, the item picked when the editor opened, not whatever now sits on its
    // old row.
    p.Key(VK_RETURN);
    ASSERT_EQ(p.fake.renames.size(), 1u);
    EXPECT_EQ(p.fake.renames[0].first, dir.PathOf(L"c.txt"));
    EXPECT_EQ(p.fake.renames[0].second, L"x.txt");
}

TEST(PaneView, AnUnchangedNameIsNoRenameWhereTrimmingWouldMakeItItsLookAlike) {
    TestSupport::TempDir dir;
    ASSERT_TRUE(TestSupport::MakeLookAlikes(dir.Path()));
    dir.MakeFile(L" spaced", "s");
    Pane p(800, 400);
    ASSERT_TRUE(p.Go(dir.Path()));
    struct Case {
        const wchar_t* name;
        const wchar_t* text;      // what the editor holds at Enter
        const wchar_t* renamedTo; // null: no rename
    } cases[] = {
        {L"report.", L"report.", nullptr},
        {L"notes ", L"notes ", nullptr},
        {L" spaced", L" spaced", nullptr},
        {L"data.", L"data.", nullptr},
        // Edited names are trimmed as typed names are.
        {L"notes ", L" notes 2 ", L"notes 2"},
        {L" spaced", L" spaced.", L"spaced"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.name) + L" -> " + c.text));
        p.fake.renames.clear();
        TextBox* editor = p.BeginRename(c.name);
        ASSERT_NE(editor, nullptr);
        ASSERT_EQ(editor->Text(), c.name);
        // SetText only when the case edits the name, so the unchanged cases commit the editor's
        // own text.
        if (editor->Text() != c.text) editor->SetText(c.text);
        p.Key(VK_RETURN);
        EXPECT_EQ(p.pane->RenameEditor(), nullptr);
        if (c.renamedTo) {
            ASSERT_EQ(p.fake.renames.size(), 1u);
            EXPECT_EQ(p.fake.renames[0].first, dir.PathOf(c.name));
            EXPECT_EQ(p.fake.renames[0].second, c.renamedTo);
        } else {
            EXPECT_TRUE(p.fake.renames.empty());
        }
    }
}

TEST(PaneView, ColumnsGiveWayAsThePaneNarrows) {
    TestSupport::TempDir dir;
    Pane p;
    auto visible = [&](int32_t id) {
        return p.pane->List()->Columns()[size_t(p.pane->List()->ColumnIndexOf(id))].visible;
    };
    auto width = [&](int32_t id) {
        return p.pane->List()->Columns()[size_t(p.pane->List()->ColumnIndexOf(id))].width;
    };
    struct Case {
        float width;
        bool date, type, size;
    };
    // This PC first: the Size column is wider and dates are never shown.
    for (const Case& c :
         {Case{329, false, false, false}, Case{330, false, false, true}, Case{479, false, false, true},
          Case{480, false, true, true}, Case{2000, false, true, true}}) {
        SCOPED_TRACE(c.width);
        p.pane->LayoutColumns(c.width);
        EXPECT_EQ(visible(DateColumn), c.date);
        EXPECT_EQ(visible(TypeColumn), c.type);
        EXPECT_EQ(visible(SizeColumn), c.size);
        EXPECT_EQ(width(SizeColumn), 210);
    }
    ASSERT_TRUE(p.Go(dir.Path()));
    // Folder layout: Size is 96 wide and shows from 300, Date from 430, Type from 580. Location
    // stays hidden with no search.
    for (const Case& c :
         {Case{299, false, false, false}, Case{300, false, false, true}, Case{429, false, false, true},
          Case{430, true, false, true}, Case{459, true, false, true}, Case{460, true, false, true},
          Case{579, true, false, true}, Case{580, true, true, true}}) {
        SCOPED_TRACE(c.width);
        p.pane->LayoutColumns(c.width);
        EXPECT_EQ(visible(DateColumn), c.date);
        EXPECT_EQ(visible(TypeColumn), c.type);
        EXPECT_EQ(visible(SizeColumn), c.size);
        EXPECT_FALSE(visible(LocationColumn));
        EXPECT_EQ(width(SizeColumn), 96);
    }
    p.pane->LayoutColumns(800);
    // At 800 wide every column shows and Name takes the rest: 800 - 172 - 130 - 96 - 14 = 388.
    EXPECT_EQ(width(NameColumn), 800 - 172 - 130 - 96 - 14);
    // At 200 only Name shows, and it takes 200 - 14 = 186.
    p.pane->LayoutColumns(200);
    EXPECT_EQ(width(NameColumn), 186);

    // The navigation row gives way too.
    for (float w : {299.0f, 300.0f, 459.0f, 460.0f}) {
        SCOPED_TRACE(w);
        p.host->Resize({w, 400});
        p.host->UpdateLayout();
        EXPECT_EQ(p.pane->ForwardButton()->VisibleFlag(), w >= 300);
        EXPECT_EQ(p.pane->RefreshButton()->VisibleFlag(), w >= 300);
        EXPECT_EQ(p.pane->FilterBox()->VisibleFlag(), w >= 460);
    }
    // With a filter typed, the filter box stays at 459, and address and refresh give way to it.
    p.pane->SetFilter(L"zz");
    p.host->Resize({459, 400});
    p.host->UpdateLayout();
    EXPECT_TRUE(p.pane->FilterBox()->VisibleFlag());
    EXPECT_FALSE(p.pane->Address()->VisibleFlag());
    EXPECT_FALSE(p.pane->RefreshButton()->VisibleFlag());
    // The zz filter may have started a subfolder search; waiting lets it end before the pane is
    // torn down.
    ASSERT_TRUE(p.Settle());
}

// Each of the explorer's columns once: a second set would stand to the right of the first, out of
// sight but drawn into the pane's right edge, and the list would scroll sideways onto it.
TEST(PaneView, TheDetailsViewHoldsEachColumnOnceAndFitsThePane) {
    TestSupport::TempDir dir;
    dir.MakeFile(L"apple.txt");
    dir.MakeFolder(L"sub");
    FakeIndexes indexes;
    indexes.first = IndexOf(dir.Path(), {L"avocado.txt"}, {L"apple.txt"}, true);
    Pane p(800, 500);
    p.pane->SetIndexCacheForTesting(&indexes.cache);
    FileListView* list = p.pane->List();
    std::vector<int32_t> expected;
    // The list must hold FileListColumns once, in the same order, and its layout the same count.
    for (const auto& column : FileListColumns())
        expected.push_back(column.id);
    std::vector<int32_t> ids;
    for (const auto& column : list->Columns())
        ids.push_back(column.id);
    EXPECT_EQ(ids, expected);
    EXPECT_EQ(list->Layout().Count(), int(expected.size()));

    // This PC, a folder, and a folder searched with its subfolders: three sets of columns.
    auto fits = [&](const char* where) {
        SCOPED_TRACE(where);
        p.host->UpdateLayout();
        ASSERT_GT(list->Bounds().width, 0);
        EXPECT_LE(list->Layout().TotalWidth(), double(list->Bounds().width));
        EXPECT_FALSE(list->HorizontalBar()->Scrollable());
        int shown = 0;
        for (const auto& column : list->Columns())
            shown += column.visible;
        EXPECT_EQ(list->Layout().VisibleCount(), shown);
        EXPECT_EQ(list->ExtraItemCount(), size_t(shown)); // the header's items for screen readers
    };
    fits("This PC");
    ASSERT_TRUE(p.Go(dir.Path()));
    fits("folder");
    // "a" in a folder that has a subfolder starts the search view, the third set of columns.
    p.pane->SetFilter(L"a");
    ASSERT_TRUE(p.Settle());
    ASSERT_TRUE(p.Active().rows.SearchShown());
    fits("search");
}

TEST(PaneView, StatusCountsItemsSelectionAndSizes) {
    TestSupport::TempDir dir;
    dir.MakeFile(L"one.txt", std::string(1000, 'x'));
    dir.MakeFile(L"two.txt", std::string(500, 'x'));
    dir.MakeFolder(L"folder");
    Pane p;
    ASSERT_TRUE(p.Go(dir.Path()));
    // Three items and no selection: only the count shows on the left.
    EXPECT_EQ(p.pane->StatusLeft(), FormatText(Str::ItemCount, L"3"));
    EXPECT_FALSE(p.pane->StatusRight().empty());
    // Row 0 is the folder, which sorts first; a selection adds a count after a middle-dot
    // separator.
    p.pane->List()->Selection().SelectOnly(0); // the folder
    EXPECT_EQ(p.pane->StatusLeft(),
              FormatText(Str::ItemCount, L"3") + L"  \u00B7  " + FormatText(Str::SelectedCount, L"1"));
    p.pane->List()->Selection().SelectAll();
    // With every row selected the size of the files is added: 1000 + 500 = 1500; the folder adds
    // nothing.
    EXPECT_EQ(p.pane->StatusLeft(), FormatText(Str::ItemCount, L"3") + L"  \u00B7  " +
                                        FormatText(Str::SelectedCount, L"3") + L" (" +
                                        Zembra::Explorer::FormatSize(1500, Text(Str::BytesUnit)) + L")");
    // The filter starts a search that Settle waits out before teardown.
    p.pane->SetFilter(L"one");
    ASSERT_TRUE(p.Settle());
}

TEST(PaneView, SelectionSurvivesAQuietRefreshOfAHundredThousandItems) {
    // The host side's path, as the Windows side sees it.
    std::wstring big = L"Z:" + std::wstring(ZV_BIG_FOLDER);
    std::replace(big.begin(), big.end(), L'/', L'\\');
    Pane p;
    ASSERT_TRUE(p.Go(big));
    ASSERT_EQ(p.pane->Source().RowCount(), 100000u);
    auto& selection = p.pane->List()->Selection();
    // Half-open ranges: [10, 50010) holds 50000 rows and [99990, 100000) 10, 50010 in all, with
    // the focus near the end.
    selection.SetRanges({{10, 50010}, {99990, 100000}});
    selection.SetFocusRow(99995);
    const uint64_t firstKey = p.pane->Source().KeyOfRow(10);
    // A quiet refresh started by the timer: 0.31 s later the load must be under way.
    p.pane->ScheduleRefresh();
    p.Advance(0.31);
    ASSERT_TRUE(p.Active().loading);
    ASSERT_TRUE(p.Settle());
    EXPECT_EQ(selection.SelectedCount(), 50010);
    // The first selected row still holds the same item, identified by key rather than by row
    // number.
    EXPECT_EQ(p.pane->Source().KeyOfRow(selection.Ranges().front().begin), firstKey);
    EXPECT_EQ(selection.Focus(), 99995);
}

TEST(PaneView, NamesThatDifferOnlyInCaseStayTwoItems) {
    // A folder of A.txt and a.txt made on the host side, as the Windows side sees it.
    std::wstring twins = L"Z:" + std::wstring(ZV_CASE_TWINS);
    std::replace(twins.begin(), twins.end(), L'/', L'\\');
    // A third file named to sort before both twins, so adding it moves each twin down a row.
    const std::wstring before = twins + L"\\0.txt"; // sorts before both
    Pane p;
    ASSERT_TRUE(p.Go(twins));
    ASSERT_EQ(p.pane->Source().RowCount(), 2u);
    auto selectedNames = [&] {
        std::vector<std::wstring> names;
        // Names come from ShownSelection, the selection of whichever view the mode shows, list or
        // grid.
        for (const auto& range : p.pane->ShownSelection().Ranges())
            for (int64_t row = range.begin; row < range.end; ++row)
                names.push_back(p.pane->Source().EntryAt(row)->name);
        return names;
    };
    for (ViewMode mode : {ViewMode::Details, ViewMode::Medium}) {
        p.pane->SetViewMode(mode);
        for (const std::wstring name : {L"A.txt", L"a.txt"}) {
            SCOPED_TRACE(
                testing::PrintToString(std::wstring(Zembra::Explorer::ViewModeName(mode)) + L" " + name));
            // Selected by name, as after a rename, a new folder or a script's select=.
            p.pane->ReloadAndSelect(name, false);
            ASSERT_TRUE(p.Settle());
            EXPECT_EQ(selectedNames(), std::vector<std::wstring>{name});
            EXPECT_EQ(p.FocusedName(), name);
            // A file turns up before both and the folder is read again: the rows move, the
            // selection stays on the same file, not on its twin now standing on its old row.
            HANDLE file = CreateFileW(before.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
            ASSERT_NE(file, INVALID_HANDLE_VALUE);
            CloseHandle(file);
            // After the reload each twin is one row lower. The selection must follow the item, not
            // stay on a row its twin now holds.
            p.pane->Reload();
            ASSERT_TRUE(p.Settle());
            ASSERT_EQ(p.pane->Source().RowCount(), 3u);
            EXPECT_EQ(selectedNames(), std::vector<std::wstring>{name});
            EXPECT_EQ(p.FocusedName(), name);
            // Deleted again so the next mode and name start from two rows.
            ASSERT_TRUE(DeleteFileW(before.c_str()));
            p.pane->Reload();
            ASSERT_TRUE(p.Settle());
        }
    }
    // Among a subfolder search's results too.
    p.pane->SetViewMode(ViewMode::Details);
    // "txt" matches both twins, so the subfolder search shows the same two files.
    p.pane->SetFilter(L"txt");
    ASSERT_TRUE(p.Settle());
    ASSERT_TRUE(p.Active().rows.SearchShown());
    ASSERT_EQ(p.pane->Source().RowCount(), 2u);
    for (const std::wstring name : {L"A.txt", L"a.txt"}) {
        SCOPED_TRACE(testing::PrintToString(L"search " + name));
        p.pane->ReloadAndSelect(name, false);
        ASSERT_TRUE(p.Settle());
        ASSERT_TRUE(p.Active().rows.SearchShown());
        EXPECT_EQ(selectedNames(), std::vector<std::wstring>{name});
    }
}

TEST(PaneView, PaneKeysAndDropTargets) {
    TestSupport::TempDir dir;
    dir.MakeFolder(L"inbox");
    dir.MakeFile(L"letter.txt");
    Pane p;
    ASSERT_TRUE(p.Go(dir.Path()));
    p.pane->FocusList();
    // Tab in the list is handed to the host to move focus, not kept inside the pane.
    p.Key(VK_TAB);
    EXPECT_EQ(p.fake.focusNext, 1);

    p.pane->ShowFilter();
    EXPECT_TRUE(p.pane->FilterBox()->IsFocused());
    // Down in the filter box sends focus to the list; Escape clears the filter and does the same,
    // leaving both rows.
    p.Key(VK_DOWN);
    EXPECT_TRUE(p.pane->List()->IsFocused());
    p.pane->ShowFilter();
    p.Type(L'l');
    ASSERT_EQ(p.Active().rows.Filter(), L"l");
    p.Key(VK_ESCAPE);
    EXPECT_TRUE(p.pane->List()->IsFocused());
    EXPECT_TRUE(p.Active().rows.Filter().empty());
    EXPECT_EQ(p.pane->Source().RowCount(), 2u);

    // Over a folder row: that folder, highlighted; over empty space: the pane's own folder.
    p.host->UpdateLayout();
    const Rect list = p.pane->List()->Bounds();
    const Rect row = p.pane->List()->RowRect(0);
    bool other = false;
    // Row 0 is inbox, a folder: dropping there targets it, other says the target is not the pane's
    // own folder, and the row is highlighted.
    EXPECT_EQ(p.pane->DropFolderAt({list.x + 40, list.y + row.y + row.height / 2}, other),
              dir.PathOf(L"inbox"));
    EXPECT_TRUE(other);
    EXPECT_EQ(p.pane->List()->DropTargetRow(), 0);
    // 10 px above the list's bottom is below the two rows: the drop goes to the pane's folder and
    // no row is highlighted.
    EXPECT_EQ(p.pane->DropFolderAt({list.x + 40, list.y + list.height - 10}, other), dir.Path());
    EXPECT_FALSE(other);
    EXPECT_EQ(p.pane->List()->DropTargetRow(), -1);

    // A right click on a row asks the window for that row's menu.
    const Point hostPoint = p.pane->List()->PointToHost({40, row.y + row.height / 2});
    // Down then up at row 0's middle, with the fields the test uses for a right click; the host
    // gets one menu request for row 0.
    p.host->PointerDown(PointerEvent{hostPoint, 2, 0, 1});
    p.host->PointerUp(PointerEvent{hostPoint, 2, 0, 0});
    ASSERT_EQ(p.fake.contexts.size(), 1u);
    EXPECT_EQ(p.fake.contexts[0].first, 0);
    ASSERT_TRUE(p.Settle());
}

namespace {

// The Size cell of the row named name; "?" when no row has that name.
std::wstring SizeCell(Pane& p, const std::wstring& name) {
    // "?" marks a missing row, so a test cannot mistake it for the empty cell of a folder without
    // a size.
    const int64_t row = p.pane->Source().RowOfName(name);
    return row < 0 ? L"?" : std::wstring(p.pane->Source().CellText(row, SizeColumn));
}

std::vector<std::wstring> ShownNames(Pane& p) {
    std::vector<std::wstring> names;
    for (size_t row = 0; row < p.pane->Source().RowCount(); ++row)
        names.push_back(p.pane->Source().EntryAt(int64_t(row))->name);
    return names;
}

// Looks for the CalculatingFolderSizes text anywhere in the left status, which may hold other
// parts too.
bool StatusSaysCalculating(Pane& p) {
    return p.pane->StatusLeft().find(Text(Str::CalculatingFolderSizes)) != std::wstring::npos;
}

// An index of dir with the folders a (10 bytes) and b (2,000 bytes, read only when bRead) and a
// file of 5 bytes.
std::shared_ptr<TreeIndex> SizedIndex(const std::wstring& root, bool bRead) {
    // Folder records: 0 is the root, 1 is a. Items: a and b as directories in the root, top.txt (5
    // bytes) there, one.bin (10 bytes) in a. With bRead, b becomes record 2 with two.bin (2000
    // bytes), and the index counts as complete.
    std::vector<Zembra::Explorer::FolderRecord> folders = {{L"", false}, {L"a", false}};
    std::vector<TreeIndex::TestItem> items = {{L"a", 0, FILE_ATTRIBUTE_DIRECTORY},
                                              {L"b", 0, FILE_ATTRIBUTE_DIRECTORY},
                                              {L"top.txt", 0, 0, 5},
                                              {L"one.bin", 1, 0, 10}};
    if (bRead) {
        folders.push_back({L"b", false});
        items.push_back({L"two.bin", 2, 0, 2000});
    }
    return TreeIndex::FromItemsForTesting(root, folders, items, bRead);
}

} // namespace

TEST(PaneView, FolderSizesArriveAsTheIndexIsBuiltAndOrderASizeSort) {
    TestSupport::TempDir dir;
    dir.MakeFile(L"a\\one.bin", std::string(10, 'x'));
    dir.MakeFile(L"b\\two.bin", std::string(2000, 'x'));
    dir.MakeFile(L"top.txt", "12345");
    FakeIndexes indexes;
    indexes.first = SizedIndex(dir.Path(), false); // still being built: b not read yet
    indexes.later = SizedIndex(dir.Path(), true);
    Pane p;
    p.fake.folderSizes = true;
    p.pane->SetIndexCacheForTesting(&indexes.cache);
    // Sorted by size before the first load, so totals arriving later must move the folders.
    p.pane->SetSort(SortKey::Size, false);
    ASSERT_TRUE(p.Go(dir.Path()));

    // a's total shows as soon as a is read; b waits, sorts as 0, and the status line says why.
    ASSERT_TRUE(TestSupport::PumpUntil([&] { return !SizeCell(p, L"a").empty(); }));
    EXPECT_EQ(SizeCell(p, L"a"), Zembra::Explorer::FormatKilobytes(10));
    EXPECT_EQ(SizeCell(p, L"b"), L"");
    EXPECT_EQ(ShownNames(p), (std::vector<std::wstring>{L"a", L"b", L"top.txt"}));
    EXPECT_TRUE(StatusSaysCalculating(p));
    EXPECT_EQ(p.pane->StatusLeft(),
              FormatText(Str::ItemCount, L"3") + L"  \u00B7  " + Text(Str::CalculatingFolderSizes));
    // b, at row 1, is selected, to check the selection follows it when it moves.
    p.pane->List()->Selection().SelectOnly(1); // b

    // The rest of the tree is read: b's total comes, b moves ahead of a and stays selected.
    indexes.first->Cancel();
    ASSERT_TRUE(TestSupport::PumpUntil([&] { return !p.Active().rows.FolderSizesRunning(); }));
    EXPECT_EQ(SizeCell(p, L"b"), Zembra::Explorer::FormatKilobytes(2000));
    EXPECT_EQ(ShownNames(p), (std::vector<std::wstring>{L"b", L"a", L"top.txt"}));
    EXPECT_EQ(p.FocusedName(), L"b");
    EXPECT_EQ(p.pane->ShownSelection().SelectedCount(), 1);
    EXPECT_TRUE(p.pane->ShownSelection().IsSelected(0));
    EXPECT_FALSE(StatusSaysCalculating(p));

    // The switch goes off: the folders lose their sizes and order by name.
    p.fake.folderSizes = false;
    p.pane->ReapplyFolderSizes();
    EXPECT_EQ(SizeCell(p, L"a"), L"");
    EXPECT_EQ(SizeCell(p, L"b"), L"");
    EXPECT_EQ(ShownNames(p), (std::vector<std::wstring>{L"a", L"b", L"top.txt"}));
    EXPECT_FALSE(StatusSaysCalculating(p));
}

TEST(PaneView, FolderSizesComeFromACompleteIndexAboveTheFolderAndNeverWithTheSwitchOff) {
    TestSupport::TempDir dir;
    dir.MakeFile(L"sub\\x\\deep.bin", std::string(3000, 'x'));
    dir.MakeFile(L"sub\\y\\near.bin", std::string(100, 'x'));
    // A complete index of the temp folder: sub holds x (3000 bytes) and y (100 bytes), so sub
    // totals 3100.
    std::vector<Zembra::Explorer::FolderRecord> folders = {
        {L"", false}, {L"sub", false}, {L"sub\\x", false}, {L"sub\\y", false}};
    std::vector<TreeIndex::TestItem> items = {{L"sub", 0, FILE_ATTRIBUTE_DIRECTORY},
                                              {L"x", 1, FILE_ATTRIBUTE_DIRECTORY},
                                              {L"y", 1, FILE_ATTRIBUTE_DIRECTORY},
                                              {L"deep.bin", 2, 0, 3000},
                                              {L"near.bin", 3, 0, 100}};
    FakeIndexes indexes;
    indexes.first = TreeIndex::FromItemsForTesting(dir.Path(), folders, items, true);
    Pane p;
    p.pane->SetIndexCacheForTesting(&indexes.cache);

    // Off: the folders are listed and nothing is added up.
    ASSERT_TRUE(p.Go(dir.Path()));
    ASSERT_TRUE(TestSupport::PumpUntil([] { return PaneWorkForTesting() == 0; }));
    EXPECT_EQ(indexes.starts.load(), 0);
    EXPECT_EQ(SizeCell(p, L"sub"), L"");
    EXPECT_FALSE(p.Active().rows.FolderSizesRunning());

    TestWidgets::RecordingCanvas painted;
    // Rendering fills the list's layout cache, so the test can see it emptied when the sizes
    // arrive.
    p.host->Render(painted);
    ASSERT_GT(p.pane->List()->CachedLayoutCount(), 0u);
    p.fake.folderSizes = true;
    p.pane->ReapplyFolderSizes();
    ASSERT_TRUE(TestSupport::PumpUntil([&] { return !SizeCell(p, L"sub").empty(); }));
    EXPECT_EQ(SizeCell(p, L"sub"), Zembra::Explorer::FormatKilobytes(3100));
    EXPECT_EQ(indexes.starts.load(), 1);
    // The rows stay where they are (sorted by name), and the cells drawn before are laid out again.
    EXPECT_EQ(p.pane->List()->CachedLayoutCount(), 0u);

    // Below it, the finished index of the folder above answers: no index of its own is built, and
    // the status line never says that sizes are still coming.
    ASSERT_TRUE(p.Go(dir.PathOf(L"sub")));
    ASSERT_TRUE(TestSupport::PumpUntil([&] { return !SizeCell(p, L"x").empty(); }));
    EXPECT_EQ(SizeCell(p, L"x"), Zembra::Explorer::FormatKilobytes(3000));
    EXPECT_EQ(SizeCell(p, L"y"), Zembra::Explorer::FormatKilobytes(100));
    EXPECT_EQ(indexes.starts.load(), 1);
    ASSERT_TRUE(TestSupport::PumpUntil([] { return PaneWorkForTesting() == 0; }));
    EXPECT_FALSE(StatusSaysCalculating(p));
}

TEST(PaneView, RefreshingBelowACompleteIndexBuildsTheFoldersOwnAndKeepsTheSizesUntilNewOnesCome) {
    TestSupport::TempDir dir;
    dir.MakeFile(L"sub\\x\\deep.bin", std::string(3000, 'x'));
    dir.MakeFile(L"sub\\y\\near.bin", std::string(100, 'x'));
    FakeIndexes indexes;
    indexes.first = TreeIndex::FromItemsForTesting(
        dir.Path(), {{L"", false}, {L"sub", false}, {L"sub\\x", false}, {L"sub\\y", false}},
        {{L"sub", 0, FILE_ATTRIBUTE_DIRECTORY},
         {L"x", 1, FILE_ATTRIBUTE_DIRECTORY},
         {L"y", 1, FILE_ATTRIBUTE_DIRECTORY},
         {L"deep.bin", 2, 0, 3000},
         {L"near.bin", 3, 0, 100}},
        true);
    // The folder's own index, read as far as x, which has grown meanwhile.
    indexes.later = TreeIndex::FromItemsForTesting(
        dir.PathOf(L"sub"), {{L"", false}, {L"x", false}},
        {{L"x", 0, FILE_ATTRIBUTE_DIRECTORY}, {L"y", 0, FILE_ATTRIBUTE_DIRECTORY}, {L"deep.bin", 1, 0, 5000}},
        false);
    Pane p;
    p.fake.folderSizes = true;
    p.pane->SetIndexCacheForTesting(&indexes.cache);
    ASSERT_TRUE(p.Go(dir.Path()));
    // First the parent's index answers in the root, then again in sub; one build so far.
    ASSERT_TRUE(TestSupport::PumpUntil([&] { return !SizeCell(p, L"sub").empty(); }));
    ASSERT_TRUE(p.Go(dir.PathOf(L"sub")));
    ASSERT_TRUE(TestSupport::PumpUntil([&] { return !SizeCell(p, L"y").empty(); }));
    EXPECT_EQ(indexes.starts.load(), 1);

    // A refresh in sub builds sub's own index rather than reuse the parent's. x shows the new
    // 5000; y keeps its 100 until the new index reaches it.
    p.pane->Reload(); // F5
    ASSERT_TRUE(p.Settle());
    ASSERT_TRUE(
        TestSupport::PumpUntil([&] { return SizeCell(p, L"x") == Zembra::Explorer::FormatKilobytes(5000); }));
    EXPECT_EQ(indexes.starts.load(), 2); // the folder's own index, not the one above it again
    EXPECT_EQ(SizeCell(p, L"y"), Zembra::Explorer::FormatKilobytes(100));
    // Sub's index is not complete, so the calculating note stays.
    EXPECT_TRUE(StatusSaysCalculating(p));
    indexes.later->Cancel(); // ends the job's wait
}
