// A tab's rows without a pane: the rules (sort, hidden files, filter) choose and order the rows
// whether they come before or after the listing, loads made by older rules are picked again, a
// shown search keeps the folder's rows waiting, and the counts the status line reads follow each
// change.
#include "app/panes/tab_rows.h"

#include "explorer/display_format.h"
#include "explorer/paths.h"
#include "explorer/tree_index.h"
#include "strings/app_strings.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace App;
using Zembra::Explorer::EntryKind;
using Zembra::Explorer::FileEntry;
using Zembra::Explorer::FormatCount;
using Zembra::Explorer::SortKey;
using Zembra::Explorer::SortOrder;
using Zembra::Explorer::TreeIndex;
using Zembra::Explorer::TreeSearchResult;
using Names = std::vector<std::wstring>;

namespace {

const std::wstring WorkFolder = L"C:\\work";

FileEntry Entry(std::wstring name, EntryKind kind, uint64_t size, int64_t modified, uint32_t attributes = 0) {
    FileEntry e;
    e.name = std::move(name);
    e.kind = kind;
    e.size = size;
    e.modified = modified;
    e.attributes = attributes | (kind == EntryKind::Folder ? uint32_t(FILE_ATTRIBUTE_DIRECTORY) : 0u);
    e.key = Zembra::Explorer::NameKey(e.name);
    return e;
}

// A folder in the order a system might list it: two hidden items, names that order by number, and
// sizes and dates that order otherwise than the names.
std::vector<FileEntry> FolderEntries() {
    return {Entry(L"b10.txt", EntryKind::File, 300, 5),
            Entry(L"Docs", EntryKind::Folder, 0, 9),
            Entry(L"hidden.txt", EntryKind::File, 50, 7, FILE_ATTRIBUTE_HIDDEN),
            Entry(L"Apple.doc", EntryKind::File, 10, 8),
            Entry(L".git", EntryKind::Folder, 0, 1, FILE_ATTRIBUTE_HIDDEN),
            Entry(L"b2.txt", EntryKind::File, 20, 6),
            Entry(L"zeta.log", EntryKind::File, 1000, 2)};
}

LoadResult Load(std::vector<FileEntry> entries, SortOrder sort = {}, bool showHidden = false,
                const std::wstring& filter = L"", std::wstring location = WorkFolder) {
    LoadResult result;
    result.listing.location = std::move(location);
    result.listing.entries = std::move(entries);
    TabRows::Prepare(result, sort, showHidden, filter);
    return result;
}

Names RowNames(const TabRows& rows) {
    Names names;
    for (uint32_t r : rows.Listing().rows)
        names.push_back(rows.Listing().entries[r].name);
    return names;
}

// A search's result over an index of these items below the folder; ".git" is a hidden folder.
std::shared_ptr<const TreeSearchResult> Search(const std::wstring& filter, bool showHidden) {
    std::vector<Zembra::Explorer::FolderRecord> folders = {{L"", false}, {L"sub", false}, {L".git", true}};
    std::vector<TreeIndex::TestItem> items = {
        {L"sub", 0, FILE_ATTRIBUTE_DIRECTORY, 0, 1},
        {L".git", 0, FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN, 0, 1},
        {L"report.txt", 0, 0, 1, 2},
        {L"report-old.txt", 1, 0, 2, 3},
        {L"report-hidden.txt", 1, FILE_ATTRIBUTE_HIDDEN, 3, 4},
        {L"report.pack", 2, 0, 4, 5},
        {L"notes.txt", 1, 0, 5, 6}};
    auto index = TreeIndex::FromItemsForTesting(WorkFolder, folders, items, true);
    return std::make_shared<TreeSearchResult>(Zembra::Explorer::SearchTree(
        *index, Zembra::Explorer::CompileFilter(filter), {}, showHidden, 100000));
}

} // namespace

TEST(TabRows, RulesChooseAndOrderTheRowsBeforeOrAfterTheListing) {
    struct Case {
        const char* what;
        SortOrder sort;
        bool showHidden;
        std::wstring filter;
        Names rows;
        uint64_t passing;
    };
    const Case cases[] = {
        {"by name, folders first, numbers by value",
         {},
         false,
         L"",
         {L"Docs", L"Apple.doc", L"b2.txt", L"b10.txt", L"zeta.log"},
         5},
        {"by name descending",
         {SortKey::Name, false},
         false,
         L"",
         {L"Docs", L"zeta.log", L"b10.txt", L"b2.txt", L"Apple.doc"},
         5},
        {"hidden items shown",
         {},
         true,
         L"",
         {L".git", L"Docs", L"Apple.doc", L"b2.txt", L"b10.txt", L"hidden.txt", L"zeta.log"},
         7},
        {"by size",
         {SortKey::Size, true},
         false,
         L"",
         {L"Docs", L"Apple.doc", L"b2.txt", L"b10.txt", L"zeta.log"},
         5},
        {"by size descending",
         {SortKey::Size, false},
         false,
         L"",
         {L"Docs", L"zeta.log", L"b10.txt", L"b2.txt", L"Apple.doc"},
         5},
        {"by date",
         {SortKey::Modified, true},
         true,
         L"",
         {L".git", L"Docs", L"zeta.log", L"b10.txt", L"b2.txt", L"hidden.txt", L"Apple.doc"},
         7},
        {"by type",
         {SortKey::Type, true},
         false,
         L"",
         {L"Docs", L"Apple.doc", L"zeta.log", L"b2.txt", L"b10.txt"},
         5},
        {"a filter", {}, false, L"txt", {L"b2.txt", L"b10.txt"}, 5},
        {"a filter over hidden items", {}, true, L"txt", {L"b2.txt", L"b10.txt", L"hidden.txt"}, 7},
        {"a filter with a negation", {}, true, L"t !b", {L".git", L"hidden.txt", L"zeta.log"}, 7},
        {"a filter of spaces filters nothing",
         {},
         false,
         L"  ",
         {L"Docs", L"Apple.doc", L"b2.txt", L"b10.txt", L"zeta.log"},
         5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The rules set first, the listing made by the same rules on the worker.
        TabRows before;
        before.SetSort(c.sort);
        before.SetShowHidden(c.showHidden);
        before.SetFilter(c.filter);
        before.Adopt(Load(FolderEntries(), c.sort, c.showHidden, c.filter));
        EXPECT_EQ(RowNames(before), c.rows);
        // The listing made by the default rules, and the rules changed afterwards one by one.
        TabRows after;
        after.Adopt(Load(FolderEntries()));
        after.SetFilter(c.filter);
        after.SetShowHidden(c.showHidden);
        after.SetSort(c.sort);
        EXPECT_EQ(RowNames(after), c.rows);
        // A load asked with older rules arrives after the rules changed: its rows are picked again.
        TabRows late;
        late.SetSort(c.sort);
        late.SetShowHidden(c.showHidden);
        late.SetFilter(c.filter);
        late.Adopt(Load(FolderEntries(), {SortKey::Size, false}, !c.showHidden, L"zzz"));
        EXPECT_EQ(RowNames(late), c.rows);
        for (const TabRows* rows : {&before, &after, &late}) {
            EXPECT_EQ(rows->Count().shown, c.rows.size());
            EXPECT_EQ(rows->Count().passing, c.passing);
        }
    }
}

TEST(TabRows, AReloadKeepsTheOrderWhateverOrderTheSystemListsIn) {
    TabRows rows;
    rows.SetSort({SortKey::Size, false});
    rows.Adopt(Load(FolderEntries(), {SortKey::Size, false}));
    const Names first = RowNames(rows);
    // The same folder read again, listed backwards, and with a file more: the rows keep their order
    // and the new one takes its place among them.
    std::vector<FileEntry> again = FolderEntries();
    std::reverse(again.begin(), again.end());
    again.push_back(Entry(L"middle.bin", EntryKind::File, 100, 3));
    rows.Adopt(Load(again, {SortKey::Size, false}));
    Names expected = first;
    expected.insert(expected.begin() + 3, L"middle.bin");
    EXPECT_EQ(RowNames(rows), expected);
    EXPECT_EQ(rows.Count().shown, 6u);
    EXPECT_EQ(rows.Count().passing, 6u);
    // A sort changed back and forth comes back to the same rows.
    rows.SetSort({SortKey::Name, true});
    rows.SetSort({SortKey::Size, false});
    EXPECT_EQ(RowNames(rows), expected);
}

TEST(TabRows, CountsFollowEveryChangeAndTheLoadingDelayClearsThem) {
    TabRows rows;
    rows.Adopt(Load(FolderEntries()));
    EXPECT_EQ(rows.CountText(), FormatText(Str::ItemCount, FormatCount(5)));
    rows.SetFilter(L"b");
    EXPECT_EQ(rows.CountText(), FormatText(Str::VisibleOfTotalItems, FormatCount(2), FormatCount(5)));
    rows.SetShowHidden(true);
    EXPECT_EQ(rows.CountText(), FormatText(Str::VisibleOfTotalItems, FormatCount(2), FormatCount(7)));
    rows.SetFilter(L"");
    EXPECT_EQ(rows.CountText(), FormatText(Str::ItemCount, FormatCount(7)));
    EXPECT_FALSE(rows.SetFilter(L"")) << "an unchanged rule is no change";
    rows.Clear();
    EXPECT_TRUE(rows.Listing().entries.empty());
    EXPECT_EQ(rows.Count().shown, 0u);
    EXPECT_EQ(rows.Count().passing, 0u);
    EXPECT_EQ(rows.FreeBytes(), 0u);
}

TEST(TabRows, ASearchIsWantedOnlyInAReadableFolderWithAWordInTheFilter) {
    struct Case {
        const char* what;
        std::wstring location;
        int32_t error;
        std::wstring filter;
        bool wanted;
    };
    const Case cases[] = {
        {"a folder and a word", WorkFolder, 0, L"report", true},
        {"no filter", WorkFolder, 0, L"", false},
        {"spaces only", WorkFolder, 0, L"   ", false},
        {"This PC", std::wstring(Zembra::Explorer::ThisPcLocation), 0, L"c", false},
        {"an unreadable folder", WorkFolder, ERROR_ACCESS_DENIED, L"report", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TabRows rows;
        LoadResult load = Load({}, {}, false, L"", c.location);
        load.listing.error = c.error;
        rows.Adopt(std::move(load));
        rows.SetFilter(c.filter);
        EXPECT_EQ(rows.SearchWanted(), c.wanted);
    }
}

TEST(TabRows, ADropBesideTheRowsGoesToTheSearchRootOrAReadableListedFolder) {
    const std::wstring thisPc(Zembra::Explorer::ThisPcLocation);
    const struct {
        const char* what;
        std::wstring location;
        int32_t error;
        bool search;
        std::wstring folder;
    } cases[] = {
        {"a folder", WorkFolder, 0, false, WorkFolder},
        {"This PC", thisPc, 0, false, L""},
        {"an unreadable folder", WorkFolder, ERROR_ACCESS_DENIED, false, L""},
        {"a shown search", WorkFolder, 0, true, WorkFolder},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TabRows rows;
        LoadResult load = Load(FolderEntries(), {}, false, L"", c.location);
        load.listing.error = c.error;
        rows.Adopt(std::move(load));
        if (c.search) {
            rows.SetFilter(L"report");
            rows.SearchStarted();
            rows.SearchAnswered(Search(L"report", false), true);
            ASSERT_TRUE(rows.SearchShown());
        }
        EXPECT_EQ(rows.DropFolder(), c.folder);
    }
}

TEST(TabRows, AShownSearchCountsItsHitsAndTheFoldersRowsWaitUntilItGoes) {
    TabRows rows;
    rows.Adopt(Load(FolderEntries()));
    rows.SetFilter(L"report");
    ASSERT_TRUE(rows.SearchWanted());
    EXPECT_TRUE(RowNames(rows).empty());
    rows.SearchStarted();
    rows.SelectWhenFound(7, 8);
    rows.SearchAnswered(Search(L"report", false), false);
    EXPECT_TRUE(rows.SearchShown());
    EXPECT_TRUE(rows.SearchRunning());
    EXPECT_EQ(rows.SearchRoot(), WorkFolder);
    EXPECT_EQ(rows.Count().shown, 2u) << "report.txt and sub\\report-old.txt; the rest are hidden";
    EXPECT_EQ(rows.Count().found, 2u);
    EXPECT_EQ(rows.CountText(), FormatText(Str::SearchingSubfolders, FormatCount(2), FormatCount(4)));
    EXPECT_EQ(rows.SelectKey(), 7u) << "kept until a final answer";
    rows.SearchAnswered(nullptr, true);
    EXPECT_FALSE(rows.SearchRunning());
    EXPECT_EQ(rows.SelectKey(), 0u);
    EXPECT_EQ(rows.CountText(), FormatText(Str::FoundInSubfolders, FormatCount(2), FormatCount(4)));
    // An answer from an index no watch follows says that it may be out of date.
    auto unwatched = std::make_shared<TreeSearchResult>(*Search(L"report", false));
    unwatched->unwatched = true;
    rows.SearchAnswered(unwatched, true);
    EXPECT_EQ(rows.CountText(), FormatText(Str::FoundInSubfolders, FormatCount(2), FormatCount(4)) +
                                    L"  \u00B7  " + Text(Str::ResultsMayBeOutOfDate));
    rows.SearchAnswered(Search(L"report", false), true);
    EXPECT_EQ(rows.CountText(), FormatText(Str::FoundInSubfolders, FormatCount(2), FormatCount(4)));

    // The rules change while the search is shown: its count stays, and the folder's rows come by the
    // new rules once it goes.
    rows.SetFilter(L"b");
    rows.SetShowHidden(true);
    rows.SetSort({SortKey::Size, false});
    EXPECT_EQ(rows.Count().shown, 2u);
    EXPECT_TRUE(rows.StopSearch());
    EXPECT_FALSE(rows.SearchShown());
    EXPECT_EQ(rows.SearchResult(), nullptr);
    EXPECT_EQ(RowNames(rows), (Names{L"b10.txt", L"b2.txt"}));
    EXPECT_EQ(rows.Count().shown, 2u);
    EXPECT_EQ(rows.Count().found, 0u);
    EXPECT_EQ(rows.CountText(), FormatText(Str::VisibleOfTotalItems, FormatCount(2), FormatCount(7)));
    EXPECT_FALSE(rows.StopSearch()) << "nothing was shown any more";

    // A filter that no longer wants a search makes the folder's rows at once.
    rows.SetFilter(L"report");
    rows.SearchAnswered(Search(L"report", true), true);
    EXPECT_EQ(rows.Count().shown, 4u) << "hidden items and the hidden folder's too";
    rows.SetFilter(L"");
    EXPECT_EQ(RowNames(rows).size(), 7u);
    EXPECT_TRUE(rows.StopSearch());
    EXPECT_EQ(rows.CountText(), FormatText(Str::ItemCount, FormatCount(7)));
}

TEST(TabRows, TheFoldersRowsAndASearchAgreeOnWhatIsHidden) {
    // The same items as a folder's listing and as the root of an index: with either switch, the
    // rows that match and the hits in the root are the same names.
    for (bool showHidden : {false, true}) {
        SCOPED_TRACE(showHidden);
        TabRows rows;
        std::vector<FileEntry> entries = {Entry(L"report.txt", EntryKind::File, 1, 2),
                                          Entry(L".git", EntryKind::Folder, 0, 1, FILE_ATTRIBUTE_HIDDEN),
                                          Entry(L"sub", EntryKind::Folder, 0, 1)};
        rows.SetShowHidden(showHidden);
        rows.Adopt(Load(entries, {}, showHidden));
        rows.SetFilter(L"!nothing");
        const auto result = Search(L"!nothing", showHidden);
        Names inRoot;
        for (size_t row = 0; row < result->Size(); ++row)
            if (result->Folder(row).empty()) inRoot.push_back(std::wstring(result->Name(row)));
        EXPECT_EQ(RowNames(rows), inRoot);
    }
}

TEST(TabRows, AnItemToSelectInAShownSearchIsKeyedBelowItsRoot) {
    using namespace Zembra::Explorer;
    struct Case {
        const char* what;
        std::wstring path;
        uint64_t key;
        uint64_t exact;
    };
    const Case cases[] = {
        {"in the root", WorkFolder + L"\\Report.txt", NameKey(L"Report.txt"), ExactNameKey(L"Report.txt")},
        {"in the root, spelled in other case", L"c:\\WORK\\a.txt", NameKey(L"a.txt"), ExactNameKey(L"a.txt")},
        {"in a subfolder", WorkFolder + L"\\sub\\deep\\x.txt", EntryKey(L"sub\\deep", L"x.txt"),
         ExactEntryKey(L"sub\\deep", L"x.txt")},
        {"beside the root", L"C:\\workshop\\x.txt", 0, 0},
        {"above the root", L"C:\\x.txt", 0, 0},
        {"the root itself", WorkFolder, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TabRows rows;
        rows.Adopt(Load(FolderEntries()));
        rows.SelectInSearch(c.path);
        EXPECT_EQ(rows.SelectKey(), 0u) << "no search shown";
        rows.SetFilter(L"report");
        rows.SearchAnswered(Search(L"report", false), false);
        rows.SelectInSearch(c.path);
        EXPECT_EQ(rows.SelectKey(), c.key);
        EXPECT_EQ(rows.SelectExact(), c.exact);
    }
}

TEST(TabRows, FolderTotalsOrderTheFoldersBySizeAndStayForTheSameFolder) {
    const std::vector<FileEntry> entries = {
        Entry(L"small.txt", EntryKind::File, 5, 1), Entry(L"Alpha", EntryKind::Folder, 0, 2),
        Entry(L"big.txt", EntryKind::File, 9000, 3), Entry(L"Beta", EntryKind::Folder, 0, 4),
        Entry(L"Gamma", EntryKind::Folder, 0, 5)};
    // Beta's total is not known yet: it counts as 0.
    const std::vector<Zembra::Explorer::FolderSize> sizes = {{L"Alpha", 500}, {L"Gamma", 50}};
    struct Case {
        const char* what;
        SortOrder sort;
        bool reorders;
        Names rows;
    } cases[] = {
        {"by size", {SortKey::Size, true}, true, {L"Beta", L"Gamma", L"Alpha", L"small.txt", L"big.txt"}},
        {"by size descending",
         {SortKey::Size, false},
         true,
         {L"Alpha", L"Gamma", L"Beta", L"big.txt", L"small.txt"}},
        {"by name", {SortKey::Name, true}, false, {L"Alpha", L"Beta", L"Gamma", L"big.txt", L"small.txt"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TabRows rows;
        rows.SetSort(c.sort);
        rows.Adopt(Load(entries, c.sort));
        EXPECT_EQ(rows.SetFolderSizes(sizes), c.reorders);
        EXPECT_EQ(RowNames(rows), c.rows);
        const ListingState& listing = rows.Listing();
        for (uint32_t i = 0; i < listing.entries.size(); ++i) {
            const FileEntry& e = listing.entries[i];
            const bool sized = e.name == L"Alpha" || e.name == L"Gamma";
            EXPECT_EQ(listing.FolderSized(i), sized) << e.name;
            if (e.kind == EntryKind::Folder) {
                EXPECT_EQ(e.size, e.name == L"Alpha" ? 500u : e.name == L"Gamma" ? 50u : 0u);
            }
        }
        // The same answer again changes nothing.
        EXPECT_FALSE(rows.SetFolderSizes(sizes));

        // The folder read again (the worker ordered it without the totals): they stay until the next
        // answer, and so does the order.
        rows.Adopt(Load(entries, c.sort));
        EXPECT_EQ(RowNames(rows), c.rows);
        EXPECT_TRUE(rows.Listing().FolderSized(1));

        // The switch goes off: no folder has a size, and the folders order by name again.
        EXPECT_EQ(rows.ForgetFolderSizes(), c.reorders);
        EXPECT_EQ(RowNames(rows)[0], L"Alpha"); // equal sizes order by name, ascending
        for (uint32_t i = 0; i < rows.Listing().entries.size(); ++i) {
            EXPECT_FALSE(rows.Listing().FolderSized(i));
            if (rows.Listing().entries[i].kind == EntryKind::Folder) {
                EXPECT_EQ(rows.Listing().entries[i].size, 0u);
            }
        }

        // Totals of one folder are never given to the folders of another.
        rows.SetFolderSizes(sizes);
        rows.Adopt(Load(entries, c.sort, false, L"", L"C:\\elsewhere"));
        EXPECT_FALSE(rows.Listing().FolderSized(1));
        EXPECT_EQ(rows.Listing().entries[1].size, 0u);
    }

    // A partial answer (an index being built again answers part by part) leaves the totals it does
    // not name as they were; a complete one takes them away.
    TabRows rows;
    rows.Adopt(Load(entries));
    rows.SetFolderSizes(sizes);
    auto sizeOf = [&](const std::wstring& name) {
        for (uint32_t i = 0; i < rows.Listing().entries.size(); ++i)
            if (rows.Listing().entries[i].name == name)
                return rows.Listing().FolderSized(i) ? int64_t(rows.Listing().entries[i].size) : int64_t(-1);
        return int64_t(-2);
    };
    rows.SetFolderSizes({{L"Gamma", 60}}, false);
    EXPECT_EQ(sizeOf(L"Alpha"), 500);
    EXPECT_EQ(sizeOf(L"Gamma"), 60);
    rows.SetFolderSizes({{L"Gamma", 70}}, true);
    EXPECT_EQ(sizeOf(L"Alpha"), -1);
    EXPECT_EQ(sizeOf(L"Gamma"), 70);
}

TEST(TabRows, FoldersOrderedAgainBySizeStandWhereAWholeSortPutsThem) {
    // When totals come only the folders are ordered again; the files keep their places. Ties of
    // size (and of name: names that differ only in case) must fall as a sort of everything lets
    // them, with few folders among many rows and with many folders (names compared through keys).
    struct Case {
        const char* what;
        int folders, files;
    } cases[] = {{"few folders among many rows", 40, 40}, {"many folders", 70, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<FileEntry> entries;
        std::vector<Zembra::Explorer::FolderSize> sizes;
        // Folders and files mixed in the listing's order; folders j and j + 1 are case twins.
        for (int i = 0, folder = 0, file = 0; folder < c.folders || file < c.files; ++i) {
            if (folder < c.folders && (i % 3 != 2 || file >= c.files)) {
                const std::wstring name = (folder % 2 ? L"Dir" : L"dir") + std::to_wstring(folder / 2);
                entries.push_back(Entry(name, EntryKind::Folder, 0, i));
                if (folder % 7 != 3) sizes.push_back({name, uint64_t(folder % 5) * 100});
                ++folder;
            } else {
                entries.push_back(
                    Entry(L"file" + std::to_wstring(file), EntryKind::File, uint64_t(file % 4), i));
                ++file;
            }
        }
        // The same folder listed with the totals already in it, ordered from scratch.
        std::vector<FileEntry> withTotals = entries;
        for (FileEntry& e : withTotals)
            for (const auto& s : sizes)
                if (e.kind == EntryKind::Folder && e.name == s.name) e.size = s.bytes;
        for (const SortOrder sort : {SortOrder{SortKey::Size, true}, SortOrder{SortKey::Size, false}}) {
            TabRows rows;
            rows.SetSort(sort);
            rows.Adopt(Load(entries, sort));
            rows.SetFolderSizes(sizes);
            const std::vector<uint32_t> whole = Zembra::Explorer::VisibleRows(withTotals, sort, false, L"");
            EXPECT_EQ(rows.Listing().rows, whole) << sort.ascending;
            // Read again, the listing keeps the same order with the totals it had.
            rows.Adopt(Load(entries, sort));
            EXPECT_EQ(rows.Listing().rows, whole) << sort.ascending;
        }
    }
}

TEST(TabRows, AHeaderClickSortsByTheKeptNameOrderUntilTheListingChanges) {
    // Enough files to be sorted through keys, named so that their order is their index.
    std::vector<FileEntry> entries;
    for (int i = 0; i < 100; ++i)
        entries.push_back(Entry(L"file" + std::to_wstring(i), EntryKind::File, 0, 0));
    auto names = [](const TabRows& rows) {
        Names shown = RowNames(rows);
        return Names{shown.front(), shown.back()};
    };
    // The worker's places in name order stand for other names (the listing in reverse): the orders
    // a header click makes follow them, so the click made no sort keys of its own.
    TabRows rows;
    LoadResult load = Load(entries);
    load.ranks = Zembra::Explorer::NameRanks::Make(std::vector<FileEntry>(entries.rbegin(), entries.rend()));
    rows.Adopt(std::move(load));
    rows.SetSort({SortKey::Name, false});
    EXPECT_EQ(names(rows), (Names{L"file0", L"file99"}));
    rows.SetSort({SortKey::Name, true});
    EXPECT_EQ(names(rows), (Names{L"file99", L"file0"}));

    // A refresh brings the listing's own places.
    rows.Adopt(Load(entries));
    rows.SetSort({SortKey::Name, false});
    EXPECT_EQ(names(rows), (Names{L"file99", L"file0"}));
    // A rename in place: as many entries, one name changed; the next click orders by the new name.
    std::vector<FileEntry> renamed = entries;
    renamed[0] = Entry(L"file1000", EntryKind::File, 0, 0);
    rows.Adopt(Load(renamed, {SortKey::Name, false}));
    rows.SetSort({SortKey::Name, true});
    EXPECT_EQ(names(rows), (Names{L"file1", L"file1000"}));
    // A new listing of another folder, as long as this one, after the loading delay cleared it.
    rows.Clear();
    EXPECT_FALSE(rows.Ranks().Covers(entries.size()));
    std::vector<FileEntry> other = entries;
    std::reverse(other.begin(), other.end());
    for (auto& e : other)
        e = Entry(L"x" + e.name, EntryKind::File, 0, 0);
    rows.Adopt(Load(other, {SortKey::Name, true}, false, L"", L"C:\\other"));
    rows.SetSort({SortKey::Name, false});
    EXPECT_EQ(names(rows), (Names{L"xfile99", L"xfile0"}));
}
