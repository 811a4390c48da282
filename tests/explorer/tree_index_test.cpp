#include "explorer/tree_index.h"
#include "explorer/tree_index_cache.h"
#include "explorer/tree_search.h"

#include "explorer/name_order.h"
#include "explorer/paths.h"
#include "index_checks.h"
#include "support/look_alikes.h"
#include "support/temp_dir.h"
#include "support/ui_loop.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <map>
#include <set>

using namespace Zembra::Explorer;
using TestSupport::TempDir;
using Fresh = TreeIndexCache::Fresh;
using IndexChecks::Paths;

namespace {

// Waits (bounded) until the cache says the root's index is settled.
IndexRef Settle(TreeIndexCache& cache, const std::wstring& root) {
    IndexRef ref;
    TestSupport::PumpUntil([&] {
        ref = cache.Get(root, Fresh::AsIs);
        if (!ref.settled && ref.index) ref.index->WaitForMore(ref.index->Segments().total, 50);
        return ref.settled;
    });
    return ref;
}

using Item = TreeIndex::TestItem;

// A folder the test set-up made on the host side, as a Windows path.
std::wstring HostTree(std::wstring path) {
    if (!path.empty() && path[0] == L'/') path = L"Z:" + path;
    for (wchar_t& c : path)
        if (c == L'/') c = L'\\';
    return path;
}

double Seconds() {
    return GetTickCount64() / 1000.0;
}

} // namespace

TEST(TreeIndex, BuildsInTheBackgroundAndSettles) {
    TempDir dir;
    dir.MakeFile(L"top.txt", "abc");
    dir.MakeFile(L"photos\\photo1.jpg", "x");
    dir.MakeFile(L"photos\\2024\\photo2.jpg", "xy");
    dir.MakeFolder(L"photos\\empty");
    dir.MakeFile(L".hidden\\photo3.jpg", "x"); // a dot-named folder is hidden here

    TreeIndexCache cache;
    IndexRef first = cache.Get(dir.Path(), Fresh::AsIs);
    ASSERT_TRUE(first.index);
    IndexRef ref = Settle(cache, dir.Path());
    ASSERT_TRUE(ref.settled);
    EXPECT_EQ(ref.index, first.index); // promoted, not rebuilt
    EXPECT_TRUE(ref.index->Complete());
    EXPECT_EQ(ref.index->ItemCount(), 8u);

    TreeSearchResult shown = SearchTree(*ref.index, CompileFilter(L"photo"), {}, false, 100000);
    EXPECT_TRUE(shown.complete);
    EXPECT_EQ(shown.indexed, 8u);
    EXPECT_EQ(Paths(shown),
              (std::set<std::wstring>{L"photos", L"photos\\photo1.jpg", L"photos\\2024\\photo2.jpg"}));
    EXPECT_TRUE(shown.IsFolder(0));
    EXPECT_EQ(shown.Key(0), EntryKey(L"", L"photos"));
    EXPECT_EQ(shown.considered, 6u); // the hidden folder and what it holds are not considered

    // A file inside a hidden folder is found only with hidden files shown.
    TreeSearchResult all = SearchTree(*ref.index, CompileFilter(L"photo3"), {}, true, 100000);
    EXPECT_EQ(Paths(all), (std::set<std::wstring>{L".hidden\\photo3.jpg"}));
    EXPECT_TRUE(SearchTree(*ref.index, CompileFilter(L"photo3"), {}, false, 100000).hits.empty());

    // More typing reuses the same complete index.
    EXPECT_EQ(cache.Get(dir.Path(), Fresh::AsIs).index, ref.index);

    // An unreadable root completes with nothing in it.
    IndexRef missing = Settle(cache, dir.PathOf(L"missing"));
    EXPECT_TRUE(missing.index->Complete());
    EXPECT_EQ(SearchTree(*missing.index, CompileFilter(L"*"), {}, true, 10).found, 0u);
}

TEST(TreeIndex, NamesEndingInADotOrASpaceAreIndexedWithWhatTheyHold) {
    TempDir dir;
    ASSERT_TRUE(TestSupport::MakeLookAlikes(dir.Path()));
    TreeIndexCache cache;
    IndexRef ref = Settle(cache, dir.Path());
    ASSERT_TRUE(ref.settled);
    // Every item's path below the root with its size (-1 for folders).
    std::map<std::wstring, int64_t> found;
    for (const std::shared_ptr<Segment>& segment : ref.index->Segments().segments) {
        for (uint32_t k = 0; k < segment->records.size(); ++k) {
            const ItemRecord& r = segment->records[k];
            std::wstring path =
                JoinPath(ref.index->Folder(segment->Folder(k)).relativePath, segment->Name(k));
            found[path] = (r.attributes & FILE_ATTRIBUTE_DIRECTORY) ? -1 : int64_t(r.size);
        }
    }
    EXPECT_EQ(found, (std::map<std::wstring, int64_t>{{L"report", 3},
                                                      {L"report.", 7},
                                                      {L"notes", 1},
                                                      {L"notes ", 2},
                                                      {L"data", -1},
                                                      {L"data\\plain.txt", 5},
                                                      {L"data.", -1},
                                                      {L"data.\\dotted.txt", 6},
                                                      {L"data.\\inner", -1}}));
}

TEST(TreeIndex, LinksAreListedButNotFollowed) {
    // The test set-up made a tree whose a\b\loop links back to its root: following it never ends.
    const std::wstring root = HostTree(ZV_LINKED_TREE);
    DWORD attributes = GetFileAttributesW(JoinPath(root, L"a\\b\\loop").c_str());
    ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES) << "the linked tree is missing";
    ASSERT_TRUE(attributes & FILE_ATTRIBUTE_REPARSE_POINT);

    TreeIndexCache cache;
    IndexRef ref = Settle(cache, root);
    ASSERT_TRUE(ref.index->Complete());
    TreeSearchResult result = SearchTree(*ref.index, CompileFilter(L"*"), {}, true, 100000);
    EXPECT_EQ(Paths(result), (std::set<std::wstring>{L"a", L"a\\b", L"a\\b\\deep.txt", L"a\\b\\loop"}));
}

TEST(TreeIndex, EverySortOrderAgreesWithAFolderListing) {
    std::vector<FolderRecord> folders = {{L"", false}, {L"sub", false}};
    std::vector<Item> items = {
        {L"b.txt", 0, 0, 300, 5},
        {L"A.jpg", 0, 0, 100, 9},
        {L"c10.TXT", 1, 0, 100, 1},
        {L"c2.txt", 1, 0, 200, 9},
        {L"readme", 1, 0, 100, 3},
        {L"sub", 0, FILE_ATTRIBUTE_DIRECTORY, 0, 4},
        {L"Zeta", 1, FILE_ATTRIBUTE_DIRECTORY, 0, 2},
        {L"d.bmp", 0, 0, 0, 7},
        {L"e.BMP", 1, 0, 50, 7},
    };
    auto index = TreeIndex::FromItemsForTesting(L"C:\\root", folders, items, true);
    std::vector<FileEntry> listing;
    for (const Item& item : items) {
        FileEntry e;
        e.name = item.name;
        e.size = item.size;
        e.modified = item.modified;
        e.attributes = item.attributes;
        e.kind = item.attributes & FILE_ATTRIBUTE_DIRECTORY ? EntryKind::Folder : EntryKind::File;
        listing.push_back(e);
    }
    for (SortKey key : {SortKey::Name, SortKey::Modified, SortKey::Type, SortKey::Size}) {
        for (bool ascending : {true, false}) {
            SortOrder order{key, ascending};
            std::vector<std::wstring> expected, searched;
            for (uint32_t row : VisibleRows(listing, order, true, L""))
                expected.push_back(listing[row].name);
            TreeSearchResult result = SearchTree(*index, Filter{}, order, true, 1000);
            for (size_t row = 0; row < result.Size(); ++row)
                searched.emplace_back(result.Name(row));
            EXPECT_EQ(searched, expected) << int(key) << (ascending ? " up" : " down");
        }
    }
}

TEST(TreeIndex, LimitsCountEveryMatch) {
    std::vector<Item> items;
    for (int i = 0; i < 10; ++i)
        items.push_back({L"folder" + std::to_wstring(i), 0, FILE_ATTRIBUTE_DIRECTORY});
    for (int i = 0; i < 150000; ++i)
        items.push_back({L"file" + std::to_wstring(i) + L".dat", 0, 0, uint64_t(i)});
    auto complete = TreeIndex::FromItemsForTesting(L"C:\\big", {{L"", false}}, items, true);
    TreeSearchResult result = SearchTree(*complete, CompileFilter(L"*"), {}, false, 100000);
    EXPECT_EQ(result.found, 150010u);
    ASSERT_EQ(result.Size(), 100000u);
    EXPECT_EQ(result.Name(9), L"folder9");
    EXPECT_EQ(result.Name(10), L"file0.dat");
    EXPECT_EQ(result.Name(11), L"file1.dat"); // numbers compare by value
    EXPECT_TRUE(result.complete);

    // While an index is still being built, at most 5,000 folders and 5,000 files are ordered: the
    // first ones of the index, however many threads searched it.
    SetSearchThreads(4);
    auto partial = TreeIndex::FromItemsForTesting(L"C:\\big", {{L"", false}}, items, false);
    TreeSearchResult early = SearchTree(*partial, CompileFilter(L"*"), {SortKey::Name, false}, false, 100000);
    EXPECT_FALSE(early.complete);
    EXPECT_EQ(early.found, 150010u);
    EXPECT_EQ(early.Size(), 5010u);
    EXPECT_EQ(early.Name(0), L"folder9"); // descending names even without ranks
    EXPECT_EQ(early.Name(10), L"file4999.dat");
    SetSearchThreads(0);

    // A cancelled search returns nothing.
    TreeSearchResult cancelled =
        SearchTree(*complete, CompileFilter(L"*"), {}, false, 10, [] { return true; });
    EXPECT_TRUE(cancelled.hits.empty());
    EXPECT_EQ(SearchThreadsFor(49999), 1);
    EXPECT_GE(SearchThreadsFor(50000), 2);
}

namespace {

// Where a search through the names' storage finds the filter's words, walking the segments as
// SearchTree does: from the start of a segment, and after each place found, from the end of the
// name that holds it. The locator compares 8 units at a time from where it starts looking, as
// long as a whole block and the unit after it lie in the segment; the units after the last such
// block are looked at one by one.
struct LocatorReach {
    bool blockEnd = false;            // a word found in the last unit of a block
    bool lastUnitInBlock = false;     // a one-unit word found in a segment's last unit, in a block
    bool lastUnitAfterBlocks = false; // the same, after the last block
};

// The reach over the names kept at one byte a unit (blocks of 16) or over the others (blocks of 8).
LocatorReach Reach(const TreeIndex& index, const Filter& filter, bool narrow) {
    FilterLocator locator(filter);
    LocatorReach reach;
    for (const auto& segment : index.Segments().segments) {
        const size_t units = narrow ? segment->narrowNames.size() : segment->wideNames.size();
        const size_t block = narrow ? 16 : 8;
        auto next = [&](size_t from) {
            return narrow ? locator.Next(segment->narrowNames.data(), units, from)
                          : locator.Next(std::wstring_view(segment->wideNames.data(), units), from);
        };
        uint32_t r = narrow ? 0 : segment->narrowCount;
        size_t start = 0;
        for (size_t from = 0, at; (at = next(from)) < units;) {
            const size_t blockAt = from + (at - from) / block * block;
            if ((at - from) % block == block - 1 && blockAt + block + 1 <= units) reach.blockEnd = true;
            if (at + 1 == units)
                ((units - from) % block == 0 ? reach.lastUnitInBlock : reach.lastUnitAfterBlocks) = true;
            while (start + segment->nameLengths[r] <= at)
                start += segment->nameLengths[r++];
            from = start + segment->nameLengths[r];
        }
    }
    return reach;
}

std::wstring Digits(size_t count, size_t seed) {
    std::wstring digits;
    for (size_t k = 0; k < count; ++k)
        digits += static_cast<wchar_t>(L'0' + (seed + k) % 10);
    return digits;
}

} // namespace

TEST(TreeIndex, SearchesFindWhatMatchingEachNameFinds) {
    // Names that hold a filter's word are found through the names' storage; the rest are passed
    // over unseen. Words that run from one name into the next, words in the last unit of the
    // locator's blocks (16 one-byte units, 8 wide ones), hidden items, the last name of a segment,
    // names kept one byte a unit beside wide ones (Latin-1 letters among them, and words whose
    // other spellings lie beyond one byte) and filters that cannot be searched that way must all
    // give what matching each name on its own gives.
    std::vector<FolderRecord> folders = {{L"", false}, {L"H", true}};
    std::vector<Item> items;
    const wchar_t* parts[] = {L"ph",     L"oto",    L"Photo", L"scan",        L"x.jpg",  L"사진",
                              L"서재",   L"ㅅ",     L"K",     L"\u212Aelvin", L"kelvin", L"a",
                              L"sc",     L"an.JPG", L"Ωmega", L"q",           L"ohm",    L"ΩMEGA1",
                              L"Éclair", L"5µm",    L"ÿes",   L"ſcan"};
    constexpr int Parts = int(std::size(parts));
    for (int i = 0; i < 20000; ++i) {
        // Digits of every length before the words put them at every place of a block; neighbouring
        // names often end and begin with the two halves of a word.
        std::wstring name = Digits((i / Parts + i / 5) % 37, i) + parts[i % Parts];
        if (i % 7 == 0) name += parts[(i / 7) % Parts];
        uint32_t attributes = i % 11 == 0 ? FILE_ATTRIBUTE_HIDDEN : 0;
        if (i % 13 == 0) attributes |= FILE_ATTRIBUTE_DIRECTORY;
        items.push_back({name, uint32_t(i % 5 == 0 ? 1 : 0), attributes, uint64_t(i)});
    }
    // Segments hold 8,192 records, one-byte names first: the last name of each kind ends with a
    // one-unit word, right after a name with a word, so that it fills a whole block (16 bytes, 8
    // wide units) or ends after the last block.
    items[8190] = {L"q", 0, 0, 8190};
    items[8191] = {Digits(15, 1) + L"q", 0, 0, 8191};
    items[16382] = {L"ㅅ", 0, 0, 16382};
    items[16383] = {Digits(3, 2) + L"ㅅ", 0, 0, 16383};
    items.push_back({L"ㅅ", 0, 0, 20000});
    items.push_back({Digits(7, 4) + L"ㅅ", 0, 0, 20001});
    items.push_back({L"endphoto", 0, 0, 20002}); // the very last units of the last segment
    items.push_back({Digits(6, 3) + L"a", 0, 0, 20003});
    auto index = TreeIndex::FromItemsForTesting(L"C:\\names", folders, items, true);
    ASSERT_EQ(index->Segments().segments.size(), 3u);

    // The fixture reaches the edges of the blocks in every way of finding words, in both kinds of
    // names where a word can lie in both.
    for (const wchar_t* text : {L"photo", L"*.jpg", L"kelvin", L"q", L"o | a | ㅅ", L"éclair"})
        EXPECT_TRUE(Reach(*index, CompileFilter(text), true).blockEnd) << text;
    for (const wchar_t* text : {L"photo", L"*.jpg", L"kelvin", L"ㅅㅈ", L"q", L"o | a | ㅅ"})
        EXPECT_TRUE(Reach(*index, CompileFilter(text), false).blockEnd) << text;
    for (bool narrow : {true, false}) {
        LocatorReach q = Reach(*index, CompileFilter(L"q"), narrow),
                     single = Reach(*index, CompileFilter(L"o | a | ㅅ"), narrow);
        EXPECT_TRUE(q.lastUnitInBlock || single.lastUnitInBlock) << narrow;
        EXPECT_TRUE(q.lastUnitAfterBlocks || single.lastUnitAfterBlocks) << narrow;
    }

    for (const wchar_t* text : {L"photo",      L"PHOTO",      L"ph",     L"photo | scan !.jpg",
                                L"ㅅㅈ",       L"사ㅈ",       L"ㅅ",     L"kelvin",
                                L"Ωmega",      L"*.jpg",      L"a*b*c",  L"!photo",
                                L"\"oto\" ph", L"sca*",       L"*an.j*", L"zzz",
                                L"endphoto",   L"o | a | ㅅ", L"q",      L"ÉCLAIR",
                                L"μm",         L"ŸES",        L"scan",   L"ſ",
                                L"5µ*"}) {
        Filter filter = CompileFilter(text);
        for (bool showHidden : {false, true}) {
            std::set<std::wstring> expected;
            uint64_t considered = 0;
            for (const Item& item : items) {
                bool hidden = (item.attributes & FILE_ATTRIBUTE_HIDDEN) || folders[item.folder].hidden;
                if (hidden && !showHidden) continue;
                ++considered;
                if (filter.Matches(item.name))
                    expected.insert(JoinPath(folders[item.folder].relativePath, item.name) + L"#" +
                                    std::to_wstring(item.size));
            }
            TreeSearchResult result = SearchTree(*index, filter, {SortKey::Size, true}, showHidden, 100000);
            std::set<std::wstring> found;
            for (size_t row = 0; row < result.Size(); ++row) {
                const std::wstring folder(result.Folder(row)), name(result.Name(row));
                found.insert(JoinPath(folder, name) + L"#" + std::to_wstring(result.Record(row).size));
                EXPECT_EQ(result.Key(row), EntryKey(folder, name)) << folder << L"\\" << name;
            }
            EXPECT_EQ(found, expected) << text << (showHidden ? " with hidden" : "");
            EXPECT_EQ(result.found, expected.size()) << text;
            EXPECT_EQ(result.considered, considered) << text;
        }
    }
}

TEST(TreeIndex, RanksFollowTheNameOrderEvenForLongNames) {
    // Keys longer than the room reserved per item make the key buffer grow while it is filled.
    std::vector<Item> items;
    for (int i = 0; i < 3000; ++i)
        items.push_back(
            {std::wstring(180, wchar_t(L'a' + (i * 7) % 26)) + std::to_wstring((i * 7919) % 3000)});
    auto index = TreeIndex::FromItemsForTesting(L"C:\\long", {{L"", false}}, items, true);
    TreeSearchResult result = SearchTree(*index, Filter{}, {}, true, 10000);
    ASSERT_EQ(result.Size(), items.size());
    for (size_t i = 1; i < result.Size(); ++i)
        ASSERT_LE(CompareNames(result.Name(i - 1), result.Name(i)), 0) << i;
}

namespace {

// Checks that the complete index's ranks number its items 0 .. n-1 in the order of CompareNames,
// equal names in the order of their records (segment, then record).
void ExpectRanksInNameOrder(const TreeIndex& index, const std::vector<Item>& items) {
    TreeIndex::Snapshot snapshot = index.Segments();
    ASSERT_TRUE(snapshot.complete);
    struct Ranked {
        std::wstring name;
        size_t place = SIZE_MAX; // the record's place through the segments
    };
    std::vector<Ranked> byRank(items.size());
    size_t place = 0;
    for (const auto& segment : snapshot.segments) {
        ASSERT_EQ(segment->ranks.size(), segment->records.size());
        for (uint32_t r = 0; r < segment->records.size(); ++r) {
            const uint32_t rank = segment->ranks[r];
            ASSERT_LT(rank, items.size());
            ASSERT_EQ(byRank[rank].place, SIZE_MAX) << "rank " << rank << " given twice";
            byRank[rank] = {segment->Name(r), place++};
        }
    }
    ASSERT_EQ(place, items.size());
    for (size_t p = 1; p < byRank.size(); ++p) {
        const Ranked& a = byRank[p - 1];
        const Ranked& b = byRank[p];
        int c = CompareNames(a.name, b.name);
        ASSERT_TRUE(c < 0 || (c == 0 && a.place < b.place)) << p << ": " << a.name << L" before " << b.name;
    }
}

} // namespace

TEST(TreeIndex, RanksFollowTheNameOrderWhereverTheKeysDiffer) {
    // Keys that agree in their first 8, 16, ... bytes and differ further on, in runs long and
    // short; equal names and names that differ only in case (equal keys); enough items for the
    // ranking to split them between threads, and few enough for one.
    std::vector<Item> items;
    const std::wstring stems[] = {L"a",
                                  L"photo",
                                  L"photo_scan_",
                                  L"report invoice v",
                                  std::wstring(40, L'z'),
                                  std::wstring(70, L'\uC0AC')};
    for (int i = 0; i < 60000; ++i) {
        const std::wstring& stem = stems[(i * 7) % 6];
        std::wstring name = stem + std::to_wstring((i * 7919) % 20000);
        if (i % 5 == 0) name = stem + L" (" + std::to_wstring(i % 300) + L")";
        if (i % 11 == 0) name = L"PHOTO" + std::to_wstring(i % 50);          // equal to others but for case
        if (i % 13 == 0) name = stem + std::wstring(i % 30, L'x') + L".txt"; // runs that end at every depth
        items.push_back({name, 0, 0, uint64_t(i)});
    }
    ExpectRanksInNameOrder(*TreeIndex::FromItemsForTesting(L"C:\\ranks", {{L"", false}}, items, true), items);
    std::vector<Item> few(items.begin(), items.begin() + 20000);
    ExpectRanksInNameOrder(*TreeIndex::FromItemsForTesting(L"C:\\ranks", {{L"", false}}, few, true), few);

    // When the keys do not fit in the room allowed for them (one chunk of 4 MiB), names are
    // ordered one by one.
    size_t keyBytes = 0;
    std::vector<uint8_t> key;
    for (Item& item : items) {
        item.name += std::wstring(60, L'y');
        key.clear();
        ASSERT_TRUE(NameSortKey(item.name, key));
        keyBytes += (key.size() + 7) / 8 * 8;
    }
    ASSERT_GT(keyBytes, size_t(4) << 20);
    SetSortKeyChunksForTesting(1);
    ExpectRanksInNameOrder(*TreeIndex::FromItemsForTesting(L"C:\\ranks", {{L"", false}}, items, true), items);
    SetSortKeyChunksForTesting(0);
}

TEST(TreeIndex, ABuiltIndexRanksEveryNameInOrder) {
    // Enough names for the ranking to run on several threads, with keys made partly while the scan
    // goes on and partly after it.
    auto index = TreeIndex::Start(HostTree(ZV_NAMED_TREE));
    TestSupport::PumpUntil([&] {
        index->WaitForMore(index->Segments().total, 100);
        return index->Complete();
    });
    ASSERT_TRUE(index->Complete());
    TreeSearchResult result = SearchTree(*index, Filter{}, {}, true, 100000);
    ASSERT_EQ(result.Size(), 52004u);
    for (size_t i = 5; i < result.Size(); ++i)
        ASSERT_LE(CompareNames(result.Name(i - 1), result.Name(i)), 0)
            << std::wstring(result.Name(i - 1)) << L" > " << std::wstring(result.Name(i));
}

TEST(TreeIndexCache, RebuildsAreThrottledByTheLastBuildTime) {
    int64_t now = 0;
    int starts = 0;
    double buildSeconds = 1.0;
    TreeIndexCache cache(
        [&] { return now; },
        [&](const std::wstring& root) {
            ++starts;
            return TreeIndex::FromItemsForTesting(root, {{L"", false}}, {{L"x"}}, true, buildSeconds);
        });
    constexpr int64_t S = 1000000000;
    IndexRef ref = cache.Get(L"C:\\r", Fresh::AsIs);
    EXPECT_EQ(starts, 1);
    EXPECT_FALSE(ref.settled); // building
    now = 1 * S;
    ref = cache.Get(L"C:\\r", Fresh::AsIs); // promoted at 1 s
    EXPECT_TRUE(ref.settled);

    now = S + S / 5;
    ref = cache.Get(L"c:\\R\\", Fresh::Now); // the same folder; a rebuild is asked for but must wait 3 s
    EXPECT_EQ(starts, 1);
    EXPECT_FALSE(ref.settled);
    now = 3 * S + S * 9 / 10;
    cache.Get(L"C:\\r", Fresh::AsIs);
    EXPECT_EQ(starts, 1);
    now = 4 * S + S / 10;
    ref = cache.Get(L"C:\\r", Fresh::AsIs);
    EXPECT_EQ(starts, 2);
    EXPECT_FALSE(ref.settled);

    // A stale index is refreshed on IfStale; a quick build still waits at least half a second.
    buildSeconds = 0.01;
    now = 5 * S;
    ref = cache.Get(L"C:\\r", Fresh::AsIs); // promotes the second build at 5 s
    EXPECT_TRUE(ref.settled);
    now = 7 * S;
    EXPECT_TRUE(cache.Get(L"C:\\r", Fresh::IfStale).settled); // not stale yet
    now = 8 * S + S / 10;
    cache.Get(L"C:\\r", Fresh::IfStale); // stale: asked, and more than 0.5 s since installed
    EXPECT_EQ(starts, 3);
}

TEST(TreeIndexCache, EvictsTheLeastRecentlyUsedIdleRoot) {
    int64_t now = 0;
    std::vector<std::wstring> started;
    uint64_t reported = 0;
    TreeIndexCache cache(
        [&] { return now; },
        [&](const std::wstring& root) {
            started.push_back(root);
            return TreeIndex::FromItemsForTesting(root, {{L"", false}}, {{L"x"}}, true, 0, reported);
        });
    for (const wchar_t* root : {L"C:\\1", L"C:\\2", L"C:\\3", L"C:\\4"}) {
        ++now;
        cache.Get(root, Fresh::AsIs);
    }
    // A pane is still searching the oldest root: the next oldest goes instead.
    IndexRef searching = cache.Get(L"C:\\1", Fresh::AsIs);
    ++now;
    cache.Get(L"C:\\5", Fresh::AsIs);
    EXPECT_EQ(cache.EntryCountForTesting(), 4u);
    size_t before = started.size();
    cache.Get(L"C:\\1", Fresh::AsIs);
    EXPECT_EQ(started.size(), before); // kept
    cache.Get(L"C:\\2", Fresh::AsIs);
    EXPECT_EQ(started.size(), before + 1); // evicted earlier, built again

    // Two roots of 3,000,000 items each are too many together: the older one goes.
    TreeIndexCache big(
        [&] { return now; },
        [&](const std::wstring& root) {
            return TreeIndex::FromItemsForTesting(root, {{L"", false}}, {{L"x"}}, true, 0, 3000000);
        });
    ++now;
    big.Get(L"C:\\a", Fresh::AsIs);
    ++now;
    big.Get(L"C:\\b", Fresh::AsIs);
    EXPECT_EQ(big.EntryCountForTesting(), 1u);
    (void)searching;
}

TEST(TreeIndexCache, ASettledRootGoesBeforeAnOlderOneStillBuilding) {
    int64_t now = 0;
    std::vector<std::wstring> started;
    TreeIndexCache cache(
        [&] { return now; },
        [&](const std::wstring& root) {
            started.push_back(root);
            // The build of C:\1 never ends; the others are complete at once.
            return TreeIndex::FromItemsForTesting(root, {{L"", false}}, {{L"x"}}, root != L"C:\\1");
        });
    for (const wchar_t* root : {L"C:\\1", L"C:\\2", L"C:\\3", L"C:\\4"}) {
        ++now;
        EXPECT_FALSE(cache.Get(root, Fresh::AsIs).settled);
    }
    for (const wchar_t* root : {L"C:\\2", L"C:\\3", L"C:\\4"}) {
        ++now;
        EXPECT_TRUE(cache.Get(root, Fresh::AsIs).settled); // promoted
    }
    // C:\1 is the least recently used, but a pane may still wait for its build: the settled C:\2
    // goes instead.
    ++now;
    cache.Get(L"C:\\5", Fresh::AsIs);
    EXPECT_EQ(cache.EntryCountForTesting(), 4u);
    ASSERT_EQ(started.size(), 5u);
    ++now;
    IndexRef building = cache.Get(L"C:\\1", Fresh::AsIs);
    EXPECT_EQ(started.size(), 5u); // kept, with its build
    ASSERT_TRUE(building.index);
    EXPECT_FALSE(building.index->Cancelled());
    EXPECT_FALSE(building.settled);
    building = {};
    ++now;
    cache.Get(L"C:\\2", Fresh::AsIs);
    ASSERT_EQ(started.size(), 6u); // evicted earlier, built again
    EXPECT_EQ(started.back(), L"C:\\2");
}

TEST(TreeIndex, ACancelledBuildIsNeverComplete) {
    // Cancelled before the first segment and while the scan goes on: the build's threads end, the
    // index never becomes complete, and waiting for it returns at once.
    const std::wstring root = HostTree(ZV_WIDE_TREE);
    for (int segments : {0, 1, 3}) {
        auto index = TreeIndex::Start(root);
        for (int k = 0; k < segments; ++k)
            index->WaitForMore(index->Segments().total, 10000);
        EXPECT_LT(index->ItemCount(), 60420u) << segments;
        index->Cancel();
        EXPECT_TRUE(TestSupport::PumpUntil([] { return IndexThreadsRunning() == 0; }, 30)) << segments;
        EXPECT_TRUE(index->Cancelled());
        EXPECT_FALSE(index->Complete()) << segments;
        EXPECT_FALSE(index->Segments().complete) << segments;
        double start = Seconds();
        index->WaitForMore(~uint64_t(0), 5000);
        EXPECT_LT(Seconds() - start, 1.0);
    }
}

TEST(TreeIndex, WaitForMoreWakesWhenTheIndexGrows) {
    // The tree's 400 folders are published in many segments while the scan goes on: a wait for
    // more than nothing ends with the first of them, long before the scan is over.
    auto index = TreeIndex::Start(HostTree(ZV_WIDE_TREE));
    index->WaitForMore(0, 60000);
    const uint64_t first = index->Segments().total;
    EXPECT_GT(first, 0u);
    TestSupport::PumpUntil(
        [&] {
            index->WaitForMore(index->Segments().total, 100);
            return index->Complete();
        },
        60);
    ASSERT_TRUE(index->Complete());
    EXPECT_EQ(index->Segments().total, 60420u);
    EXPECT_LT(first, 60420u / 2);
}

TEST(TreeIndex, DroppingTheLastHandleWhileTheScanGoesOnEndsEveryThread) {
    // How long a whole build of the tree takes here.
    const std::wstring root = HostTree(ZV_WIDE_TREE);
    double start = Seconds();
    {
        auto index = TreeIndex::Start(root);
        TestSupport::PumpUntil(
            [&] {
                index->WaitForMore(index->Segments().total, 100);
                return index->Complete();
            },
            60);
        ASSERT_TRUE(index->Complete());
    }
    const double whole = Seconds() - start;
    ASSERT_TRUE(TestSupport::PumpUntil([] { return IndexThreadsRunning() == 0; }, 30));

    // The same build, its last handle dropped once the first segment is out: every thread ends
    // soon, long before the build would have.
    {
        auto index = TreeIndex::Start(root);
        index->WaitForMore(0, 60000);
        ASSERT_LT(index->ItemCount(), 60420u / 2) << "the scan is over too soon to be cut short";
    }
    start = Seconds();
    while (IndexThreadsRunning() > 0 && Seconds() - start < 30)
        Sleep(1);
    EXPECT_EQ(IndexThreadsRunning(), 0);
    EXPECT_LT(Seconds() - start, whole / 3) << "a whole build took " << whole << " s";
}

TEST(TreeIndex, DroppingTheLastHandleEndsEveryThread) {
    TempDir dir;
    for (int f = 0; f < 40; ++f)
        for (int i = 0; i < 20; ++i)
            dir.MakeFile(L"d" + std::to_wstring(f) + L"\\s\\f" + std::to_wstring(i), "");
    SetIndexBuildThreads(4);
    {
        auto index = TreeIndex::Start(dir.Path());
        index->WaitForMore(0, 1000);
    }
    SetIndexBuildThreads(0);
    EXPECT_TRUE(TestSupport::PumpUntil([] { return IndexThreadsRunning() == 0; }, 30));
    EXPECT_EQ(IndexThreadsRunning(), 0);
}
