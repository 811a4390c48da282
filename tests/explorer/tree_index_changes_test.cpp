// A finished index follows the disk: changed paths are read again and searches and folder totals
// see the disk as it is now, without a new build.
#include "explorer/filter.h"
#include "explorer/folder_sizes.h"
#include "explorer/name_order.h"
#include "explorer/paths.h"
#include "explorer/tree_index.h"
#include "explorer/tree_index_cache.h"
#include "explorer/tree_search.h"
#include "index_checks.h"
#include "support/temp_dir.h"
#include "support/ui_loop.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

using namespace Zembra::Explorer;
using TestSupport::TempDir;
using Fresh = TreeIndexCache::Fresh;
using IndexChecks::Built;
using IndexChecks::Paths;
using IndexChecks::WalkBytes;

namespace {

std::set<std::wstring> Everything(const TreeIndex& index, bool showHidden) {
    return Paths(SearchTree(index, Filter{}, {SortKey::Name, true}, showHidden, 100000));
}

// The names of a result's folders and then of its files are each in name order.
bool InNameOrder(const TreeSearchResult& result, bool ascending) {
    for (size_t row = 1; row < result.Size(); ++row) {
        if (result.IsFolder(row - 1) != result.IsFolder(row)) continue;
        const int c = CompareNames(result.Name(row - 1), result.Name(row));
        if (ascending ? c > 0 : c < 0) return false;
    }
    return true;
}

// The tree every case starts from; "secret" is a hidden folder.
void MakeTree(const TempDir& dir) {
    dir.MakeFile(L"top.txt", "top");
    dir.MakeFile(L"docs\\a.txt", std::string(100, 'a'));
    dir.MakeFile(L"docs\\b.txt", std::string(200, 'b'));
    dir.MakeFile(L"docs\\inner\\c.txt", std::string(300, 'c'));
    dir.MakeFile(L"secret\\s.txt", "s");
    dir.MakeFile(L"Überblick\\u.txt", "uu");
    SetFileAttributesW(dir.PathOf(L"secret").c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_DIRECTORY);
}

const std::set<std::wstring> Before = {
    L"top.txt", L"docs",          L"docs\\a.txt", L"docs\\b.txt",     L"docs\\inner", L"docs\\inner\\c.txt",
    L"secret",  L"secret\\s.txt", L"Überblick",   L"Überblick\\u.txt"};

std::set<std::wstring> With(std::set<std::wstring> paths, std::initializer_list<const wchar_t*> added,
                            std::initializer_list<const wchar_t*> removed) {
    for (const wchar_t* p : removed)
        paths.erase(p);
    for (const wchar_t* p : added)
        paths.insert(p);
    return paths;
}

bool Move(const TempDir& dir, const wchar_t* from, const wchar_t* to) {
    return MoveFileExW(dir.PathOf(from).c_str(), dir.PathOf(to).c_str(), 0) != 0;
}

// Through another name: the compatibility layer takes a rename to the same name in other letters
// for no change at all.
bool CaseOnlyMove(const TempDir& dir, const wchar_t* from, const wchar_t* to) {
    return Move(dir, from, L"case.tmp") && Move(dir, L"case.tmp", to);
}

} // namespace

TEST(TreeIndexChanges, ChangedPathsAreReadAgainWithoutABuild) {
    struct Case {
        const char* what;
        std::function<bool(const TempDir&)> change;
        std::vector<std::wstring> told; // the paths a watch would report
        std::set<std::wstring> after;   // every path, hidden ones included
    };
    const std::vector<Case> cases = {
        {"create a file",
         [](const TempDir& d) { return !d.MakeFile(L"docs\\new.txt", "new!").empty(); },
         {L"docs\\new.txt"},
         With(Before, {L"docs\\new.txt"}, {})},
        {"delete a file",
         [](const TempDir& d) { return DeleteFileW(d.PathOf(L"docs\\a.txt").c_str()) != 0; },
         {L"docs\\a.txt"},
         With(Before, {}, {L"docs\\a.txt"})},
        {"rename a file",
         [](const TempDir& d) { return Move(d, L"docs\\a.txt", L"docs\\z.txt"); },
         {L"docs\\a.txt", L"docs\\z.txt"},
         With(Before, {L"docs\\z.txt"}, {L"docs\\a.txt"})},
        {"grow a file",
         [](const TempDir& d) { return !d.MakeFile(L"docs\\b.txt", std::string(5000, 'b')).empty(); },
         {L"docs\\b.txt"},
         Before},
        {"rename a folder with contents",
         [](const TempDir& d) { return Move(d, L"docs", L"papers"); },
         {L"docs", L"papers"},
         With(Before,
              {L"papers", L"papers\\a.txt", L"papers\\b.txt", L"papers\\inner", L"papers\\inner\\c.txt"},
              {L"docs", L"docs\\a.txt", L"docs\\b.txt", L"docs\\inner", L"docs\\inner\\c.txt"})},
        {"delete a folder with contents",
         [](const TempDir& d) { return TestSupport::RemoveTree(d.PathOf(L"docs")); },
         {L"docs\\inner\\c.txt", L"docs\\inner", L"docs"},
         With(Before, {}, {L"docs", L"docs\\a.txt", L"docs\\b.txt", L"docs\\inner", L"docs\\inner\\c.txt"})},
        {"case-only rename of a file",
         [](const TempDir& d) { return CaseOnlyMove(d, L"top.txt", L"TOP.txt"); },
         {L"top.txt", L"case.tmp", L"TOP.txt"},
         With(Before, {L"TOP.txt"}, {L"top.txt"})},
        {"case-only rename of a folder",
         [](const TempDir& d) { return CaseOnlyMove(d, L"docs", L"Docs"); },
         {L"docs", L"case.tmp", L"Docs"},
         With(Before, {L"Docs", L"Docs\\a.txt", L"Docs\\b.txt", L"Docs\\inner", L"Docs\\inner\\c.txt"},
              {L"docs", L"docs\\a.txt", L"docs\\b.txt", L"docs\\inner", L"docs\\inner\\c.txt"})},
        {"a file inside a hidden folder",
         [](const TempDir& d) { return !d.MakeFile(L"secret\\t.txt", "t").empty(); },
         {L"secret\\t.txt"},
         With(Before, {L"secret\\t.txt"}, {})},
        // Only the deepest name is told: the folders above it, not in the index yet, are read too.
        {"a file below folders not read yet",
         [](const TempDir& d) { return !d.MakeFile(L"fresh\\deep\\f.txt", "f").empty(); },
         {L"fresh\\deep\\f.txt"},
         With(Before, {L"fresh", L"fresh\\deep", L"fresh\\deep\\f.txt"}, {})},
        // A folder renamed into place holds what the new one holds, not what the old one did.
        {"a folder replaced by one of the same name",
         [](const TempDir& d) {
             return !d.MakeFile(L"docs.tmp\\fresh.txt", "f").empty() && Move(d, L"docs", L"docs.old") &&
                    Move(d, L"docs.tmp", L"docs") && TestSupport::RemoveTree(d.PathOf(L"docs.old"));
         },
         {L"docs.tmp\\fresh.txt", L"docs.tmp", L"docs", L"docs.old", L"docs.old\\a.txt", L"docs.old\\inner"},
         With(Before, {L"docs\\fresh.txt"},
              {L"docs\\a.txt", L"docs\\b.txt", L"docs\\inner", L"docs\\inner\\c.txt"})},
        {"a folder deleted and made again",
         [](const TempDir& d) {
             return TestSupport::RemoveTree(d.PathOf(L"docs")) &&
                    !d.MakeFile(L"docs\\a.txt", "again").empty();
         },
         {L"docs\\inner\\c.txt", L"docs\\inner", L"docs\\a.txt", L"docs\\b.txt", L"docs"},
         With(Before, {}, {L"docs\\b.txt", L"docs\\inner", L"docs\\inner\\c.txt"})},
        // The letters of a told path may differ from the disk's beyond ASCII: still the same folder.
        {"a path told in other letters beyond ASCII",
         [](const TempDir& d) { return !d.MakeFile(L"Überblick\\n.txt", "n").empty(); },
         {L"üBERBLICK\\n.txt"},
         With(Before, {L"Überblick\\n.txt"}, {})},
        {"a path told twice, and one that never existed",
         [](const TempDir& d) { return !d.MakeFile(L"docs\\inner\\d.txt", "dd").empty(); },
         {L"docs\\inner\\d.txt", L"DOCS\\inner\\d.txt", L"nowhere\\x.txt"},
         With(Before, {L"docs\\inner\\d.txt"}, {})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        MakeTree(dir);
        auto index = Built(dir.Path(), false);
        ASSERT_TRUE(index->Complete());
        ASSERT_EQ(Everything(*index, true), Before);
        FolderTotals totals;
        totals.Update(*index);

        ASSERT_TRUE(c.change(dir));
        index->ApplyChanges(c.told);
        EXPECT_EQ(Everything(*index, true), c.after);
        EXPECT_FALSE(index->NeedsRebuild());
        // Each item once, and counted once: counts follow removals.
        EXPECT_EQ(SearchTree(*index, Filter{}, {SortKey::Name, true}, true, 100000).Size(), c.after.size());
        EXPECT_EQ(index->ItemCount(), c.after.size());
        EXPECT_EQ(index->Segments().total, c.after.size());

        // A word search skips what left the disk and finds what came, like matching each name.
        for (const wchar_t* word : {L"a", L"txt", L"inner", L"docs | über"}) {
            SCOPED_TRACE(word[0] == L'a'   ? "word a"
                         : word[0] == L't' ? "word txt"
                         : word[0] == L'i' ? "word inner"
                                           : "alternatives");
            const Filter filter = CompileFilter(word);
            std::set<std::wstring> matching;
            for (const std::wstring& p : c.after) {
                const size_t cut = p.rfind(L'\\');
                if (filter.Matches(cut == std::wstring::npos ? p : p.substr(cut + 1))) matching.insert(p);
            }
            EXPECT_EQ(Paths(SearchTree(*index, filter, {SortKey::Name, true}, true, 100000)), matching);
        }

        // Nothing hidden shows without the switch, also what came later.
        std::set<std::wstring> shown;
        for (const std::wstring& p : c.after)
            if (p.rfind(L"secret", 0) != 0) shown.insert(p);
        EXPECT_EQ(Everything(*index, false), shown);

        for (bool ascending : {true, false}) {
            const TreeSearchResult all =
                SearchTree(*index, Filter{}, {SortKey::Name, ascending}, true, 100000);
            EXPECT_TRUE(InNameOrder(all, ascending));
        }
        // A limit keeps the first rows of the whole order, new names among them.
        const TreeSearchResult full = SearchTree(*index, Filter{}, {SortKey::Name, true}, true, 100000);
        const TreeSearchResult firstThree = SearchTree(*index, Filter{}, {SortKey::Name, true}, true, 3);
        ASSERT_EQ(firstThree.Size(), 3u);
        for (size_t row = 0; row < 3; ++row)
            EXPECT_EQ(firstThree.Name(row), full.Name(row));

        // Folder totals follow: added, removed and grown files alike.
        totals.Update(*index);
        uint64_t bytes = 0;
        ASSERT_TRUE(totals.Total(0, bytes));
        EXPECT_EQ(bytes, WalkBytes(dir.Path()));
        const FolderSizes below = totals.SizesBelow(*index, L"");
        std::set<std::wstring> folders;
        for (const FolderSize& size : below.sizes)
            folders.insert(size.name);
        std::set<std::wstring> expected;
        for (const std::wstring& p : c.after)
            if (p.find(L'\\') == std::wstring::npos &&
                GetFileAttributesW(dir.PathOf(p).c_str()) & FILE_ATTRIBUTE_DIRECTORY)
                expected.insert(p);
        EXPECT_EQ(folders, expected);
        for (const FolderSize& size : below.sizes)
            EXPECT_EQ(size.bytes, WalkBytes(dir.PathOf(size.name)));
    }
}

// A batch is seen whole or not at all: while it is applied, a file only written again is found
// once, as it was, by searches and by folder totals alike.
TEST(TreeIndexChanges, ABatchIsSeenAtOnce) {
    TempDir dir;
    MakeTree(dir);
    auto index = Built(dir.Path(), false);
    ASSERT_TRUE(index->Complete());
    FolderTotals totals;
    totals.Update(*index);
    uint64_t before = 0;
    ASSERT_TRUE(totals.Total(0, before));

    ASSERT_FALSE(dir.MakeFile(L"docs\\b.txt", std::string(5000, 'b')).empty());
    int calls = 0;
    SetChangeBatchHookForTesting([&] {
        ++calls;
        const TreeSearchResult found =
            SearchTree(*index, CompileFilter(L"b.txt"), {SortKey::Name, true}, true, 100);
        ASSERT_EQ(found.Size(), 1u);
        EXPECT_EQ(found.Record(0).size, 200u);
        FolderTotals during;
        during.Update(*index);
        uint64_t bytes = 0;
        EXPECT_TRUE(during.Total(0, bytes));
        EXPECT_EQ(bytes, before);
    });
    index->ApplyChanges({L"docs\\b.txt"});
    SetChangeBatchHookForTesting({});
    EXPECT_EQ(calls, 1);
    const TreeSearchResult after =
        SearchTree(*index, CompileFilter(L"b.txt"), {SortKey::Name, true}, true, 100);
    ASSERT_EQ(after.Size(), 1u);
    EXPECT_EQ(after.Record(0).size, 5000u);
    totals.Update(*index);
    uint64_t bytes = 0;
    ASSERT_TRUE(totals.Total(0, bytes));
    EXPECT_EQ(bytes, before + 4800);
}

// A notification may name a folder by its short name: the folder is the one the index holds, and
// what it tells of is found there, once.
TEST(TreeIndexChanges, AFolderToldByItsShortNameIsTheOneIndexed) {
    TempDir dir;
    MakeTree(dir);
    wchar_t shortPath[MAX_PATH] = {};
    const DWORD n = GetShortPathNameW(dir.PathOf(L"Überblick").c_str(), shortPath, MAX_PATH);
    ASSERT_GT(n, 0u);
    std::wstring shortName = shortPath;
    shortName = shortName.substr(shortName.rfind(L'\\') + 1);
    if (shortName == L"Überblick") GTEST_SKIP() << "no short names here";
    auto index = Built(dir.Path(), false);
    ASSERT_TRUE(index->Complete());
    ASSERT_FALSE(dir.MakeFile(L"Überblick\\new.txt", "n").empty());
    ASSERT_TRUE(DeleteFileW(dir.PathOf(L"Überblick\\u.txt").c_str()));
    index->ApplyChanges({shortName + L"\\new.txt", shortName + L"\\u.txt"});
    const std::set<std::wstring> expected = With(Before, {L"Überblick\\new.txt"}, {L"Überblick\\u.txt"});
    EXPECT_EQ(Everything(*index, true), expected);
    EXPECT_EQ(SearchTree(*index, Filter{}, {SortKey::Name, true}, true, 100000).Size(), expected.size());
}

TEST(TreeIndexChanges, AnIndexThatLostTrackIsBuiltAgain) {
    TempDir dir;
    MakeTree(dir);
    int64_t now = 1000000000;
    int starts = 0;
    TreeIndexCache cache([&] { return now; },
                         [&](const std::wstring& root) {
                             ++starts;
                             return TreeIndex::Start(root, false);
                         });
    IndexRef ref = cache.Get(dir.Path(), Fresh::AsIs);
    ASSERT_TRUE(TestSupport::PumpUntil([&] { return cache.Get(dir.Path(), Fresh::AsIs).settled; }, 30));
    ref = cache.Get(dir.Path(), Fresh::AsIs);
    const auto first = ref.index;

    // Changes told after the overflow are not applied: the index waits for its replacement.
    ref.index->ChangesLost();
    dir.MakeFile(L"late.txt", "late");
    ref.index->ApplyChanges({L"late.txt"});
    EXPECT_EQ(ref.index->Version(), 0u);
    EXPECT_TRUE(ref.index->NeedsRebuild());

    now += 11 * 1000000000LL; // past any wait between builds
    ref = cache.Get(dir.Path(), Fresh::AsIs);
    EXPECT_FALSE(ref.settled);
    EXPECT_EQ(starts, 2);
    ASSERT_TRUE(TestSupport::PumpUntil([&] { return cache.Get(dir.Path(), Fresh::AsIs).settled; }, 30));
    ref = cache.Get(dir.Path(), Fresh::AsIs);
    EXPECT_NE(ref.index, first);
    EXPECT_FALSE(ref.index->NeedsRebuild());
    EXPECT_EQ(Everything(*ref.index, true), With(Before, {L"late.txt"}, {}));
    // Changes alone never start a build.
    ref.index->ApplyChanges({L"late.txt"});
    now += 11 * 1000000000LL;
    EXPECT_TRUE(cache.Get(dir.Path(), Fresh::AsIs).settled);
    EXPECT_EQ(starts, 2);
}

// A path told whose item is as the index holds it (a file written again with the same contents and
// time, a notification told twice) publishes nothing: panes following the index search nothing again.
TEST(TreeIndexChanges, AnItemToldAsItWasPublishesNothing) {
    TempDir dir;
    MakeTree(dir);
    auto index = Built(dir.Path(), false);
    ASSERT_TRUE(index->Complete());
    const TreeIndex::Snapshot before = index->Segments();
    index->ApplyChanges(
        {{L"docs\\a.txt", TreeIndex::Change::Modified}, {L"docs", TreeIndex::Change::Modified}});
    const TreeIndex::Snapshot after = index->Segments();
    EXPECT_EQ(after.version, before.version);
    EXPECT_EQ(after.segments.size(), before.segments.size());
    EXPECT_EQ(Everything(*index, true), Before);
    // A real change still is.
    ASSERT_FALSE(dir.MakeFile(L"docs\\a.txt", std::string(150, 'a')).empty());
    index->ApplyChanges({{L"docs\\a.txt", TreeIndex::Change::Modified}});
    EXPECT_EQ(index->Segments().version, before.version + 1);
    const TreeSearchResult a =
        SearchTree(*index, CompileFilter(L"\"a.txt\""), {SortKey::Name, true}, true, 10);
    ASSERT_EQ(a.Size(), 1u);
    EXPECT_EQ(a.Record(0).size, 150u);
}

// A file written again and again (a log), with now and then a new file beside it, makes a batch each
// time, and so does each new file after: the small segments they publish are merged as they come, so the index never asks for a
// rebuild for them, and folder totals kept across the batches stay those of the disk.
TEST(TreeIndexChanges, AFileWrittenAgainAndAgainKeepsFewSegments) {
    TempDir dir;
    MakeTree(dir);
    auto index = Built(dir.Path(), false);
    ASSERT_TRUE(index->Complete());
    const size_t ranked = index->Segments().ranked;
    FolderTotals totals;
    std::set<std::wstring> expected = With(Before, {L"hot.log"}, {});
    size_t mostSegments = 0;
    // Then new files alone, which remove nothing: only the merges change what was published.
    for (int write = 1; write <= 340; ++write) {
        std::vector<TreeIndex::PathChange> told;
        if (write <= 300) {
            ASSERT_FALSE(dir.MakeFile(L"hot.log", std::string(size_t(write), 'h')).empty());
            told.push_back({L"hot.log", TreeIndex::Change::Modified});
        }
        if (write % 7 == 0 || write > 300) {
            // Beside the root's own files, where no folder record changes with it.
            const std::wstring name = L"new" + std::to_wstring(write) + L".txt";
            ASSERT_FALSE(dir.MakeFile(name, "n").empty());
            told.push_back({name, TreeIndex::Change::Named});
            expected.insert(name);
        }
        index->ApplyChanges(told);
        mostSegments = std::max(mostSegments, index->Segments().segments.size() - ranked);
        totals.Update(*index);
        uint64_t bytes = 0;
        ASSERT_TRUE(totals.Total(0, bytes)) << "write " << write;
        ASSERT_EQ(bytes, WalkBytes(dir.Path())) << "write " << write;
    }
    EXPECT_FALSE(index->NeedsRebuild());
    EXPECT_LE(mostSegments, 10u);
    EXPECT_EQ(Everything(*index, true), expected);
    const TreeSearchResult hot = SearchTree(*index, CompileFilter(L"hot"), {SortKey::Name, true}, true, 10);
    ASSERT_EQ(hot.Size(), 1u);
    EXPECT_EQ(hot.Record(0).size, 300u);
    EXPECT_EQ(index->ItemCount(), expected.size());
}

// A file system that refuses to be watched leaves an index that answers as built and says so: it is
// not built again and again, only when the user asks.
TEST(TreeIndexChanges, AnIndexWhoseWatchIsRefusedIsBuiltAgainOnlyWhenAsked) {
    TempDir dir;
    MakeTree(dir);
    int64_t now = 1000000000;
    int starts = 0;
    TreeIndexCache cache([&] { return now; },
                         [&](const std::wstring& root) {
                             ++starts;
                             return TreeIndex::Start(root, true);
                         });
    SetWatchRefusedForTesting(true);
    const bool unwatched = TestSupport::PumpUntil(
        [&] {
            const IndexRef ref = cache.Get(dir.Path(), Fresh::AsIs);
            return ref.settled && ref.index->Unwatched();
        },
        30);
    SetWatchRefusedForTesting(false);
    ASSERT_TRUE(unwatched);
    now += 11 * 1000000000LL; // past any wait between builds
    IndexRef ref = cache.Get(dir.Path(), Fresh::AsIs);
    EXPECT_TRUE(ref.settled);
    EXPECT_FALSE(ref.index->NeedsRebuild());
    EXPECT_EQ(starts, 1);
    const TreeSearchResult result = SearchTree(*ref.index, Filter{}, {SortKey::Name, true}, true, 100000);
    EXPECT_TRUE(result.unwatched);
    EXPECT_EQ(Paths(result), Before);
    // A reload builds it again, with a watch that listens this time.
    cache.Get(dir.Path(), Fresh::Now);
    EXPECT_EQ(starts, 2);
}

// The build never waits for its watch: one that begins to listen only after the build is complete
// (as a large tree's does here) still brings in what changed before it listened.
TEST(TreeIndexChanges, ChangesMadeBeforeTheWatchListensAreReadOnceItDoes) {
    TempDir dir;
    MakeTree(dir);
    HANDLE gate = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ASSERT_NE(gate, nullptr);
    SetWatchGateForTesting(gate);
    auto index = Built(dir.Path(), true);
    SetWatchGateForTesting(nullptr);
    ASSERT_TRUE(index->Complete());
    EXPECT_FALSE(index->Following());
    dir.MakeFile(L"docs\\inner\\early.txt", "e");
    ASSERT_TRUE(DeleteFileW(dir.PathOf(L"secret\\s.txt").c_str()));
    ASSERT_TRUE(Move(dir, L"top.txt", L"moved.txt"));
    SetEvent(gate);
    EXPECT_TRUE(TestSupport::PumpUntil(
        [&] {
            index->WaitForChange(index->Version(), 50);
            return index->Following();
        },
        30));
    CloseHandle(gate);
    EXPECT_EQ(Everything(*index, true),
              With(Before, {L"docs\\inner\\early.txt", L"moved.txt"}, {L"secret\\s.txt", L"top.txt"}));
    EXPECT_EQ(index->ItemCount(), Before.size());
}

// The real watch: a file made, renamed and removed by plain file calls reaches the index, which is
// never built again.
TEST(TreeIndexChanges, TheWatchBringsChangesOnDiskIntoTheIndex) {
    TempDir dir;
    MakeTree(dir);
    auto index = Built(dir.Path(), true);
    ASSERT_TRUE(index->Complete());
    auto holds = [&](const wchar_t* path) { return Everything(*index, true).count(path) != 0; };

    dir.MakeFile(L"docs\\inner\\watched.txt", "w");
    EXPECT_TRUE(TestSupport::PumpUntil([&] { return holds(L"docs\\inner\\watched.txt"); }, 20));
    ASSERT_TRUE(Move(dir, L"docs\\inner\\watched.txt", L"docs\\renamed.txt"));
    EXPECT_TRUE(TestSupport::PumpUntil(
        [&] { return holds(L"docs\\renamed.txt") && !holds(L"docs\\inner\\watched.txt"); }, 20));
    dir.MakeFile(L"made\\below\\x.txt", "x");
    EXPECT_TRUE(TestSupport::PumpUntil([&] { return holds(L"made\\below\\x.txt"); }, 20));
    ASSERT_TRUE(TestSupport::RemoveTree(dir.PathOf(L"made")));
    EXPECT_TRUE(TestSupport::PumpUntil([&] { return !holds(L"made") && !holds(L"made\\below\\x.txt"); }, 20));
    EXPECT_FALSE(index->NeedsRebuild());
    EXPECT_FALSE(index->Unwatched());
}
