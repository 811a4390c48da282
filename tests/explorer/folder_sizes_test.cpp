// Folder totals from a search index: summed against a plain walk of the same trees on disk, known
// only for subtrees read to the end, and growing one whole subtree at a time while a build goes on.
#include "explorer/folder_sizes.h"
#include "explorer/tree_index_cache.h"

#include "explorer/paths.h"
#include "index_checks.h"
#include "support/look_alikes.h"
#include "support/temp_dir.h"
#include "support/ui_loop.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <map>
#include <string>
#include <vector>

using namespace Zembra::Explorer;
using TestSupport::TempDir;
using Fresh = TreeIndexCache::Fresh;
using Item = TreeIndex::TestItem;
using IndexChecks::WalkBytes;

namespace {

std::shared_ptr<TreeIndex> Built(TreeIndexCache& cache, const std::wstring& root) {
    IndexRef ref;
    TestSupport::PumpUntil([&] {
        ref = cache.Get(root, Fresh::AsIs);
        if (ref.index && !ref.index->Complete()) ref.index->WaitForMore(ref.index->Segments().total, 50);
        return ref.settled && ref.index && ref.index->Complete();
    });
    return ref.index && ref.index->Complete() ? ref.index : nullptr;
}

std::map<std::wstring, uint64_t> AsMap(const FolderSizes& sizes) {
    std::map<std::wstring, uint64_t> map;
    for (const FolderSize& s : sizes.sizes)
        map[s.name] = s.bytes;
    return map;
}

// A folder the test set-up made on the host side, as a Windows path.
std::wstring HostTree(std::wstring path) {
    if (!path.empty() && path[0] == L'/') path = L"Z:" + path;
    for (wchar_t& c : path)
        if (c == L'/') c = L'\\';
    return path;
}

} // namespace

TEST(FolderSizes, TotalsAgreeWithAWalkOfTheTree) {
    TempDir dir;
    dir.MakeFile(L"top.txt", "abc");
    dir.MakeFile(L"photos\\a.jpg", std::string(1000, 'x'));
    dir.MakeFile(L"photos\\2024\\b.jpg", std::string(2500, 'x'));
    dir.MakeFile(L"photos\\2024\\deep\\c.jpg", "1234567");
    dir.MakeFolder(L"photos\\empty");
    dir.MakeFile(L".hidden\\secret.txt", std::string(40, 'x')); // dot-named: hidden here, and counted
    dir.MakeFile(L"docs\\readme.md", "0123456789ab");
    dir.MakeFile(L"docs\\notes\\nothing.txt");
    // Names that differ only by a trailing dot or space, each folder with its own contents.
    ASSERT_TRUE(TestSupport::MakeLookAlikes(dir.MakeFolder(L"alike")));

    TreeIndexCache cache;
    auto index = Built(cache, dir.Path());
    ASSERT_TRUE(index);
    FolderTotals totals;
    EXPECT_TRUE(totals.Update(*index));

    const wchar_t* folders[] = {L"",
                                L"photos",
                                L"photos\\2024",
                                L"photos\\2024\\deep",
                                L"photos\\empty",
                                L".hidden",
                                L"docs",
                                L"docs\\notes",
                                L"alike",
                                L"alike\\data",
                                L"alike\\data.",
                                L"alike\\data.\\inner"};
    for (const wchar_t* folder : folders) {
        const int64_t number = totals.Find(*index, folder);
        ASSERT_GE(number, 0) << folder;
        uint64_t bytes = 0;
        ASSERT_TRUE(totals.Total(uint32_t(number), bytes)) << folder;
        EXPECT_EQ(bytes, WalkBytes(JoinPath(dir.Path(), folder))) << folder;
    }
    uint64_t all = 0;
    ASSERT_TRUE(totals.Total(0, all));
    EXPECT_EQ(all, 3u + 1000 + 2500 + 7 + 40 + 12 + (3 + 7 + 1 + 2 + 5 + 6));

    FolderSizes top = totals.SizesBelow(*index, L"");
    EXPECT_TRUE(top.found);
    EXPECT_TRUE(top.complete);
    EXPECT_EQ(AsMap(top), (std::map<std::wstring, uint64_t>{
                              {L".hidden", 40}, {L"alike", 24}, {L"docs", 12}, {L"photos", 3507}}));
    // A path typed in other letters still finds its folder.
    FolderSizes photos = totals.SizesBelow(*index, L"PHOTOS");
    EXPECT_TRUE(photos.complete);
    EXPECT_EQ(AsMap(photos), (std::map<std::wstring, uint64_t>{{L"2024", 2507}, {L"empty", 0}}));
    EXPECT_EQ(AsMap(totals.SizesBelow(*index, L"alike")),
              (std::map<std::wstring, uint64_t>{{L"data", 5}, {L"data.", 6}}));
    EXPECT_FALSE(totals.SizesBelow(*index, L"missing").found);
}

TEST(FolderSizes, ALinkIsCountedAsNothingAndNotFollowed) {
    // The test set-up made a tree whose a\b\loop links back to its root.
    const std::wstring root = HostTree(ZV_LINKED_TREE);
    ASSERT_NE(GetFileAttributesW(JoinPath(root, L"a\\b\\loop").c_str()), INVALID_FILE_ATTRIBUTES)
        << "the linked tree is missing";
    TreeIndexCache cache;
    auto index = Built(cache, root);
    ASSERT_TRUE(index);
    FolderTotals totals;
    totals.Update(*index);
    FolderSizes top = totals.SizesBelow(*index, L"");
    EXPECT_TRUE(top.complete);
    EXPECT_EQ(AsMap(top), (std::map<std::wstring, uint64_t>{{L"a", WalkBytes(JoinPath(root, L"a"))}}));
    EXPECT_EQ(AsMap(top).at(L"a"), 2u); // "x" and a line end
}

TEST(FolderSizes, OnlySubtreesReadToTheEndHaveTotals) {
    // Read so far: the root, a, a\x and c; b is named in the root but not read yet. The link is never
    // read and keeps nothing waiting.
    const std::vector<FolderRecord> folders = {{L"", false}, {L"a", false}, {L"a\\x", false}, {L"c", false}};
    std::vector<Item> items = {{L"a", 0, FILE_ATTRIBUTE_DIRECTORY},
                               {L"b", 0, FILE_ATTRIBUTE_DIRECTORY},
                               {L"c", 0, FILE_ATTRIBUTE_DIRECTORY},
                               {L"link", 0, FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT},
                               {L"f.txt", 0, 0, 100},
                               {L"x", 1, FILE_ATTRIBUTE_DIRECTORY},
                               {L"g.txt", 1, 0, 10},
                               {L"h.txt", 2, FILE_ATTRIBUTE_HIDDEN, 5}};
    struct Case {
        const wchar_t* what;
        bool bRead;
        std::map<std::wstring, uint64_t> belowRoot;
        bool rootWhole;
    } cases[] = {
        {L"b not read", false, {{L"a", 15}, {L"c", 0}}, false},
        {L"b read", true, {{L"a", 15}, {L"b", 1}, {L"c", 0}}, true},
    };
    for (const Case& c : cases) {
        std::vector<FolderRecord> read = folders;
        std::vector<Item> all = items;
        if (c.bRead) {
            read.push_back({L"b", false});
            all.push_back({L"one.txt", 4, 0, 1});
        }
        auto index = TreeIndex::FromItemsForTesting(L"C:\\r", read, all, c.bRead);
        FolderTotals totals;
        totals.Update(*index);
        const FolderSizes below = totals.SizesBelow(*index, L"");
        EXPECT_TRUE(below.found) << c.what;
        EXPECT_EQ(below.complete, c.rootWhole) << c.what;
        EXPECT_EQ(AsMap(below), c.belowRoot) << c.what;
        uint64_t bytes = 0;
        EXPECT_EQ(totals.Total(0, bytes), c.rootWhole) << c.what;
        if (c.rootWhole) {
            EXPECT_EQ(bytes, 116u) << c.what;
        }
        EXPECT_EQ(AsMap(totals.SizesBelow(*index, L"a")), (std::map<std::wstring, uint64_t>{{L"x", 5}}))
            << c.what;
        EXPECT_EQ(totals.SizesBelow(*index, L"b").found, c.bRead) << c.what;
    }
}

TEST(FolderSizes, TotalsArriveOneWholeSubtreeAtATimeWhileTheBuildGoesOn) {
    const std::wstring root = HostTree(ZV_WIDE_TREE);
    // Every box and part by a walk, before the index reads the same tree.
    std::map<std::wstring, uint64_t> walked;
    for (int part = 0; part < 20; ++part) {
        const std::wstring partPath = L"part" + std::to_wstring(part);
        walked[partPath] = WalkBytes(JoinPath(root, partPath));
        for (int box = 0; box < 20; ++box) {
            const std::wstring boxPath = partPath + L"\\box" + std::to_wstring(box);
            walked[boxPath] = WalkBytes(JoinPath(root, boxPath));
        }
    }
    ASSERT_GT(walked[L"part3"], 0u) << "the wide tree's files hold nothing";

    auto index = TreeIndex::Start(root);
    index->WaitForMore(0, 60000);
    FolderTotals totals;
    bool sawSome = false; // some totals known while the build went on
    bool complete = false;
    for (int round = 0; round < 6000 && !complete; ++round) {
        complete = totals.Update(*index);
        size_t known = 0;
        for (const auto& [path, bytes] : walked) {
            const int64_t number = totals.Find(*index, path);
            uint64_t total = 0;
            if (number < 0 || !totals.Total(uint32_t(number), total)) continue;
            ++known;
            // A total, once shown, is the whole subtree's: never a part of it.
            ASSERT_EQ(total, bytes) << path << " in round " << round;
        }
        if (!complete && known > 0) sawSome = true;
        if (complete) {
            EXPECT_EQ(known, walked.size());
        }
        if (!complete) index->WaitForMore(index->Segments().total, 100);
    }
    ASSERT_TRUE(complete);
    EXPECT_TRUE(sawSome) << "the build ended before any total could be seen on the way";
    uint64_t all = 0;
    ASSERT_TRUE(totals.Total(0, all));
    EXPECT_EQ(all, WalkBytes(root));
}
