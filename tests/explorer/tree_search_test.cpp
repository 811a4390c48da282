// A search's hits read back from the index: what each row shows, how long the result stays
// readable, and results taken while the index is still being built.
#include "explorer/tree_search.h"

#include "explorer/paths.h"
#include "support/ui_loop.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <map>
#include <set>

using namespace Zembra::Explorer;
using Item = TreeIndex::TestItem;

namespace {

// A row's identity worked out here on its own: 64-bit FNV-1a over the units of "folder\name" (or
// of the name alone in the root), ASCII letters lowered, each unit low byte first; never 0.
uint64_t ExpectedKey(std::wstring_view folder, std::wstring_view name) {
    std::wstring text =
        folder.empty() ? std::wstring(name) : std::wstring(folder) + L"\\" + std::wstring(name);
    uint64_t hash = 0xcbf29ce484222325ull;
    for (wchar_t unit : text) {
        if (unit >= L'A' && unit <= L'Z') unit = wchar_t(unit - L'A' + L'a');
        for (uint8_t byte : {uint8_t(unit & 0xFF), uint8_t(unit >> 8)})
            hash = (hash ^ byte) * 0x100000001b3ull;
    }
    return hash ? hash : 1;
}

// A folder the test set-up made on the host side, as a Windows path.
std::wstring HostTree(std::wstring path) {
    if (!path.empty() && path[0] == L'/') path = L"Z:" + path;
    for (wchar_t& c : path)
        if (c == L'/') c = L'\\';
    return path;
}

// Every row as "folder\name#key", read through the result's accessors.
std::vector<std::wstring> Rows(const TreeSearchResult& result) {
    std::vector<std::wstring> rows;
    for (size_t row = 0; row < result.Size(); ++row)
        rows.push_back(JoinPath(result.Folder(row), result.Name(row)) + L"#" +
                       std::to_wstring(result.Key(row)));
    return rows;
}

// Gives memory freed a moment ago to new blocks filled with other units, so that reading freed
// memory shows.
void ReuseFreedMemory() {
    std::vector<std::vector<wchar_t>> blocks;
    for (size_t bytes = 64; bytes <= (size_t(1) << 20); bytes *= 2)
        for (int k = 0; k < 64; ++k)
            blocks.emplace_back(bytes / sizeof(wchar_t), L'#');
}

} // namespace

TEST(TreeSearch, HitsReadBackAsTheItemsTheyFound) {
    std::vector<FolderRecord> folders = {
        {L"", false}, {L"Docs", false}, {L"Docs\\Ünï 폴더", false}, {L"h", true}};
    const std::wstring longName = std::wstring(250, L'L') + L".dat";
    struct Case {
        Item item;
        uint32_t attributes; // as the row reports them: the low 16 bits
    };
    const Case cases[] = {
        {{L"a", 0, 0, 0, 0}, 0},
        {{L"Readme.TXT", 0, FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE, 5ull << 32, 133000000000000000},
         FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE},
        {{L"Docs", 0, FILE_ATTRIBUTE_DIRECTORY, 0, 1}, FILE_ATTRIBUTE_DIRECTORY},
        {{L"Ünï 폴더", 1, FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN, 0, 2},
         FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN},
        {{L"사진.jpg", 2, 0x400000 | FILE_ATTRIBUTE_OFFLINE, 123456789, -1}, FILE_ATTRIBUTE_OFFLINE},
        {{longName, 2, 0, 7, INT64_MAX}, 0},
        {{L".profile", 3, 0, 3, 9}, 0},
        {{L"x", 1, 0, ~uint64_t(0), 4}, 0},
    };
    std::vector<Item> items;
    for (const Case& c : cases)
        items.push_back(c.item);
    // Fillers after them put hits in later segments and later records too, among names kept at one
    // byte a unit and wide ones (each kind has its place in a segment).
    for (int i = 0; i < 9000; ++i)
        items.push_back({(i % 2 ? L"filler" : L"채움") + std::to_wstring(i) + std::wstring(i % 17, L'z'),
                         uint32_t(i % 3), 0, uint64_t(i)});
    items.push_back({L"zz last", 1, 0, 99, 99});

    for (bool complete : {true, false}) {
        auto index = TreeIndex::FromItemsForTesting(L"C:\\root", folders, items, complete);
        TreeSearchResult result = SearchTree(*index, Filter{}, {}, true, 100000);
        ASSERT_EQ(result.Size(), complete ? items.size() : 5002u) << complete;
        ASSERT_EQ(result.found, items.size());
        std::map<std::wstring, const Case*> byPath;
        for (const Case& c : cases)
            byPath[JoinPath(folders[c.item.folder].relativePath, c.item.name)] = &c;
        size_t seen = 0;
        bool files = false;
        FileEntry entry;
        entry.label = L"left over";
        entry.freeBytes = entry.driveType = 7;
        for (size_t row = 0; row < result.Size(); ++row) {
            const std::wstring folder(result.Folder(row)), name(result.Name(row));
            files = files || !result.IsFolder(row);
            EXPECT_FALSE(files && result.IsFolder(row)) << "a folder after the files, row " << row;
            EXPECT_EQ(result.Key(row), ExpectedKey(folder, name)) << folder << L"\\" << name;
            auto found = byPath.find(JoinPath(folder, name));
            if (found == byPath.end()) continue;
            ++seen;
            const Item& item = found->second->item;
            const bool isFolder = item.attributes & FILE_ATTRIBUTE_DIRECTORY;
            EXPECT_EQ(result.Record(row).size, item.size) << name;
            EXPECT_EQ(result.Record(row).modified, item.modified) << name;
            EXPECT_EQ(result.Record(row).attributes, found->second->attributes) << name;
            EXPECT_EQ(result.IsFolder(row), isFolder) << name;
            // The entry a row makes is the one a listing of its folder would show, with the folder.
            result.MakeEntry(row, entry);
            EXPECT_EQ(entry.name, item.name);
            EXPECT_EQ(entry.folder, folders[item.folder].relativePath);
            EXPECT_EQ(entry.label, L"");
            EXPECT_EQ(entry.size, item.size);
            EXPECT_EQ(entry.freeBytes, 0u);
            EXPECT_EQ(entry.modified, item.modified);
            EXPECT_EQ(entry.attributes, found->second->attributes);
            EXPECT_EQ(entry.driveType, 0u);
            EXPECT_EQ(entry.kind, isFolder ? EntryKind::Folder : EntryKind::File);
            EXPECT_EQ(entry.key, ExpectedKey(folders[item.folder].relativePath, item.name)) << name;
        }
        EXPECT_EQ(seen, std::size(cases)) << complete;
    }
}

TEST(TreeSearch, AResultStaysReadableAfterItsIndexIsGone) {
    // The last handle going away cancels the build; its threads end and the index's own data goes
    // with them, but not what a result still reads.
    const std::wstring root = HostTree(ZV_WIDE_TREE);
    TreeSearchResult result;
    std::vector<std::wstring> rows;
    {
        auto index = TreeIndex::Start(root);
        index->WaitForMore(0, 60000);
        result = SearchTree(*index, CompileFilter(L"item"), {}, false, 100000);
        rows = Rows(result);
        ASSERT_FALSE(result.complete) << "the build ended too soon to be cut short";
    }
    ASSERT_TRUE(TestSupport::PumpUntil([] { return IndexThreadsRunning() == 0; }, 30));
    ReuseFreedMemory();
    ASSERT_GT(rows.size(), 0u);
    EXPECT_EQ(Rows(result), rows);
    for (size_t row = 0; row < result.Size(); ++row)
        ASSERT_NE(GetFileAttributesW(JoinPath(JoinPath(root, result.Folder(row)), result.Name(row)).c_str()),
                  INVALID_FILE_ATTRIBUTES)
            << rows[row];

    // A result of a finished index, copied and kept alone, too.
    auto index = TreeIndex::FromItemsForTesting(L"C:\\r", {{L"", false}, {L"sub\\deeper", false}},
                                                {{L"one.txt", 1, 0, 1, 1}, {L"two.txt", 0, 0, 2, 2}}, true);
    auto kept = std::make_shared<const TreeSearchResult>(SearchTree(*index, Filter{}, {}, true, 10));
    index.reset();
    ReuseFreedMemory();
    EXPECT_EQ(Rows(*kept),
              (std::vector<std::wstring>{L"sub\\deeper\\one.txt#" +
                                             std::to_wstring(ExpectedKey(L"sub\\deeper", L"one.txt")),
                                         L"two.txt#" + std::to_wstring(ExpectedKey(L"", L"two.txt"))}));
}

TEST(TreeSearch, APartialResultIsReadWhileTheBuildGoesOn) {
    const std::wstring root = HostTree(ZV_WIDE_TREE);
    auto index = TreeIndex::Start(root);
    index->WaitForMore(0, 60000);
    const Filter filter = CompileFilter(L"item");
    TreeSearchResult partial = SearchTree(*index, filter, {}, false, 100000);
    ASSERT_FALSE(partial.complete) << "the build ended too soon";
    ASSERT_GT(partial.Size(), 0u);
    EXPECT_LE(partial.Size(), 2 * PartialHitLimit);
    EXPECT_GE(partial.found, partial.Size());
    EXPECT_LT(partial.indexed, 60420u);
    // Read while the scan goes on (and the ranks are filled in): each row names an item on disk
    // that matches, in name order.
    const std::vector<std::wstring> early = Rows(partial);
    for (size_t row = 0; row < partial.Size(); ++row) {
        EXPECT_TRUE(filter.Matches(partial.Name(row))) << early[row];
        EXPECT_NE(
            GetFileAttributesW(JoinPath(JoinPath(root, partial.Folder(row)), partial.Name(row)).c_str()),
            INVALID_FILE_ATTRIBUTES)
            << early[row];
        if (row > 0) {
            EXPECT_LE(CompareNames(partial.Name(row - 1), partial.Name(row)), 0) << early[row];
        }
    }
    TestSupport::PumpUntil(
        [&] {
            index->WaitForMore(index->Segments().total, 100);
            return index->Complete();
        },
        60);
    ASSERT_TRUE(index->Complete());
    EXPECT_EQ(Rows(partial), early) << "the rows changed as the build went on";
    // The finished index finds all of them again, and more.
    TreeSearchResult whole = SearchTree(*index, filter, {}, false, 100000);
    EXPECT_TRUE(whole.complete);
    const std::vector<std::wstring> all = Rows(whole);
    const std::set<std::wstring> allSet(all.begin(), all.end());
    EXPECT_GT(all.size(), early.size());
    for (const std::wstring& row : early)
        EXPECT_TRUE(allSet.count(row)) << row;
}

TEST(TreeSearch, EveryThreadCountOrdersAndLimitsAsAListingDoes) {
    // Sizes and dates that many items share, so that names decide between them; folders and files
    // in every segment, so that each thread's lists hold some of both.
    std::vector<Item> items;
    std::vector<FileEntry> listing;
    for (int i = 0; i < 30000; ++i) {
        const bool folder = i % 9 == 0;
        Item item{
            L"n" + std::to_wstring((i * 7919) % 30000) + (folder ? L"" : L".t" + std::to_wstring(i % 4)), 0,
            folder ? uint32_t(FILE_ATTRIBUTE_DIRECTORY) : 0u, folder ? 0 : uint64_t(i % 97), int64_t(i % 89)};
        items.push_back(item);
        FileEntry e;
        e.name = item.name;
        e.size = item.size;
        e.modified = item.modified;
        e.attributes = item.attributes;
        e.kind = folder ? EntryKind::Folder : EntryKind::File;
        listing.push_back(e);
    }
    auto index = TreeIndex::FromItemsForTesting(L"C:\\many", {{L"", false}}, items, true);
    ASSERT_GT(index->Segments().segments.size(), 3u);
    const size_t folders = (30000 + 8) / 9;
    for (SortKey key : {SortKey::Name, SortKey::Modified, SortKey::Type, SortKey::Size}) {
        for (bool ascending : {true, false}) {
            const SortOrder order{key, ascending};
            std::vector<std::wstring> expected;
            for (uint32_t row : VisibleRows(listing, order, true, L""))
                expected.push_back(listing[row].name);
            for (uint64_t limit : {uint64_t(100000), uint64_t(folders + 5), uint64_t(7)}) {
                // The folders come first: a limit keeps the best of them, then the best files.
                std::vector<std::wstring> kept;
                size_t foldersKept = 0, filesKept = 0;
                for (size_t k = 0; k < expected.size(); ++k) {
                    const bool folder = k < folders;
                    if (folder ? foldersKept < limit : foldersKept + filesKept < limit) {
                        kept.push_back(expected[k]);
                        ++(folder ? foldersKept : filesKept);
                    }
                }
                for (int threads : {1, 3, 4}) {
                    SetSearchThreads(threads);
                    TreeSearchResult result = SearchTree(*index, Filter{}, order, true, limit);
                    std::vector<std::wstring> searched;
                    for (size_t row = 0; row < result.Size(); ++row)
                        searched.emplace_back(result.Name(row));
                    EXPECT_EQ(result.found, items.size());
                    EXPECT_TRUE(searched == kept) << int(key) << (ascending ? " up, " : " down, ") << limit
                                                  << " rows, " << threads << " threads";
                }
            }
        }
    }
    SetSearchThreads(0);
}
