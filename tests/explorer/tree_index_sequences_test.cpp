// An index kept up to date by changes equals a fresh build of the same tree, after any sequence of
// them: random sequences of file and folder changes are made on disk, and once the index has taken
// them in, every search and every folder total is compared with those of a new build.
//
// By default each change is told to the index as the system's watch tells it (every name that came
// or went, every item written or given other attributes, each item of a deleted folder): the
// compatibility layer's own watch loses changes in folders made or moved while it listens, which
// no index can follow. ZV_INDEX_WATCH=1 runs the same sequences through the real watch.
#include "explorer/filter.h"
#include "explorer/folder_sizes.h"
#include "explorer/name_order.h"
#include "explorer/paths.h"
#include "explorer/tree_index.h"
#include "explorer/tree_search.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

using namespace Zembra::Explorer;
using TestSupport::TempDir;

namespace {

// Generous: a sequence that has not settled by then is a fault, not a slow machine.
constexpr ULONGLONG SettleMs = 30000;

std::string Narrow(std::wstring_view text) {
    std::string out(
        WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0, nullptr, nullptr), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), out.data(), int(out.size()), nullptr,
                        nullptr);
    return out;
}

std::wstring Leaf(const std::wstring& path) {
    const size_t cut = path.rfind(L'\\');
    return cut == std::wstring::npos ? path : path.substr(cut + 1);
}
std::wstring ParentOf(const std::wstring& path) {
    const size_t cut = path.rfind(L'\\');
    return cut == std::wstring::npos ? L"" : path.substr(0, cut);
}

// What is on disk below the root, by relative path, in the order the folders list it.
struct DiskTree {
    std::vector<std::wstring> folders{L""}; // the root first
    std::vector<std::wstring> files;

    static DiskTree Walk(const std::wstring& root) {
        DiskTree tree;
        for (size_t k = 0; k < tree.folders.size(); ++k) {
            const std::wstring folder = tree.folders[k];
            WIN32_FIND_DATAW d;
            HANDLE find = FindFirstFileW(ExtendedPath(JoinPath(JoinPath(root, folder), L"*")).c_str(), &d);
            if (find == INVALID_HANDLE_VALUE) continue;
            do {
                const std::wstring name = d.cFileName;
                if (name == L"." || name == L".." || name.ends_with(L".mark")) continue;
                const std::wstring path = folder.empty() ? name : folder + L"\\" + name;
                (d.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY ? tree.folders : tree.files).push_back(path);
            } while (FindNextFileW(find, &d));
            FindClose(find);
        }
        return tree;
    }
};

// The filters every comparison runs: words, endings, wildcards, alternatives, negations and Korean
// initials, each over names of the pool below.
const wchar_t* const Filters[] = {
    L"",       L"a",  L"alpha", L".txt",  L"*.log",        L"g?mma*",       L"beta | pkg",
    L"a !txt", L"ㄴ", L"über",  L"ÄRGER", L"\"scan.jpg\"", L"docs | 데이터"};

const wchar_t* const FileNames[] = {L"alpha.txt", L"Beta.log", L"gamma.md", L"readme",
                                    L"ärger.TXT", L"노트.txt", L"data.bin", L"photo scan.jpg"};
const wchar_t* const FolderNames[] = {L"pkg", L"docs", L"Backup", L"über", L"데이터", L"src"};

// Names the order may place either way: those it takes for equal, and those that differ only in
// case (the compatibility layer's comparison tells them apart where its sort keys do not).
bool SameOrderName(const std::wstring& a, const std::wstring& b) {
    return CompareNames(a, b) == 0 ||
           CompareStringOrdinal(a.data(), int(a.size()), b.data(), int(b.size()), TRUE) == CSTR_EQUAL;
}

// A search's rows as far as its order fixes them, and everything about each row as a sorted list:
// rows that tie in the order (the same name in two folders) may come in either order.
struct Rows {
    std::vector<std::tuple<bool, uint64_t, std::wstring>> ordered;
    std::vector<std::tuple<std::wstring, uint64_t, int64_t, uint16_t>> content;
    uint64_t found = 0, considered = 0;
    bool operator==(const Rows& other) const {
        return found == other.found && considered == other.considered && content == other.content &&
               SameOrder(ordered, other.ordered);
    }
    // Row by row the same, up to names the order takes for equal.
    static bool SameOrder(const decltype(ordered)& a, const decltype(ordered)& b) {
        if (a.size() != b.size()) return false;
        for (size_t k = 0; k < a.size(); ++k)
            if (std::get<0>(a[k]) != std::get<0>(b[k]) || std::get<1>(a[k]) != std::get<1>(b[k]) ||
                !SameOrderName(std::get<2>(a[k]), std::get<2>(b[k])))
                return false;
        return true;
    }
};

Rows RowsOf(const TreeSearchResult& result, SortOrder order) {
    Rows rows;
    rows.found = result.found;
    rows.considered = result.considered;
    for (size_t row = 0; row < result.Size(); ++row) {
        const ItemRecord& record = result.Record(row);
        const uint64_t value = order.key == SortKey::Size       ? record.size
                               : order.key == SortKey::Modified ? uint64_t(record.modified)
                                                                : 0;
        rows.ordered.emplace_back(result.IsFolder(row), value, result.Name(row));
        rows.content.emplace_back(JoinPath(result.Folder(row), result.Name(row)), record.size,
                                  record.modified, record.attributes);
    }
    std::sort(rows.content.begin(), rows.content.end());
    return rows;
}

std::string Describe(const Rows& rows) {
    std::ostringstream out;
    out << "found " << rows.found << ", considered " << rows.considered << ":";
    for (const auto& [path, size, modified, attributes] : rows.content)
        out << " " << Narrow(path) << "(" << size << "," << attributes << "," << modified % 100000000 << ")";
    out << "\n  in order:";
    for (const auto& [folder, value, name] : rows.ordered)
        out << " " << Narrow(name);
    return out.str();
}

// One folder's totals as the pane shows them.
std::string TotalsBelow(const FolderTotals& totals, const TreeIndex& index, const std::wstring& folder) {
    FolderSizes sizes = totals.SizesBelow(index, folder);
    std::sort(sizes.sizes.begin(), sizes.sizes.end(),
              [](const FolderSize& a, const FolderSize& b) { return a.name < b.name; });
    std::ostringstream out;
    out << "found " << sizes.found << " complete " << sizes.complete << ":";
    for (const FolderSize& size : sizes.sizes)
        out << " " << Narrow(size.name) << "=" << size.bytes;
    return out.str();
}

std::shared_ptr<TreeIndex> Build(const std::wstring& root, bool watch) {
    auto index = TreeIndex::Start(root, watch);
    const ULONGLONG deadline = GetTickCount64() + SettleMs;
    while (!index->Complete() && GetTickCount64() < deadline)
        index->WaitForMore(index->Segments().total, 200);
    return index;
}

bool Holds(const TreeIndex& index, const std::wstring& name) {
    const TreeSearchResult found =
        SearchTree(index, CompileFilter(L"\"" + name + L"\""), {SortKey::Name, true}, true, 100);
    for (size_t row = 0; row < found.Size(); ++row)
        if (found.Folder(row).empty() && found.Name(row) == name) return true;
    return false;
}

class Sequence {
public:
    Sequence(uint32_t seed, bool watch) : random_(seed), watch_(watch) {}

    // Makes the starting tree, builds the watched index, then changes the tree round after round,
    // comparing after each. Failures say what was done.
    void Run(int rounds) {
        for (const wchar_t* folder : {L"pkg", L"docs\\inner", L"über", L"src"})
            dir_.MakeFolder(folder);
        for (int k = 0; k < 10; ++k)
            MakeFile(RandomFolder());
        index_ = Build(dir_.Path(), watch_);
        ASSERT_TRUE(index_->Complete());
        told_.clear();
        // The watch starts beside the build: the changes begin once it follows the disk.
        const ULONGLONG deadline = GetTickCount64() + SettleMs;
        while (watch_ && !index_->Following() && !index_->NeedsRebuild() && GetTickCount64() < deadline)
            index_->WaitForChange(index_->Version(), 50);
        ASSERT_TRUE(!watch_ || index_->Following());
        for (int round = 0; round < rounds && !::testing::Test::HasFailure(); ++round) {
            const int changes = 1 + int(random_() % 7);
            for (int k = 0; k < changes; ++k)
                Change();
            trace_ << "-- compare\n";
            Compare(round);
        }
    }
    std::string Trace() const { return trace_.str(); }

private:
    uint32_t Pick(size_t count) { return uint32_t(random_() % count); }

    std::wstring NewName(const wchar_t* const* pool, size_t count) {
        std::wstring name = pool[Pick(count)];
        if (random_() % 2) {
            const size_t dot = name.rfind(L'.');
            name.insert(dot == std::wstring::npos ? name.size() : dot, std::to_wstring(Pick(4)));
        }
        return name;
    }
    std::wstring Child(const std::wstring& folder, const std::wstring& name) const {
        return folder.empty() ? name : folder + L"\\" + name;
    }
    bool Exists(const std::wstring& relative) const {
        return GetFileAttributesW(ExtendedPath(dir_.PathOf(relative)).c_str()) != INVALID_FILE_ATTRIBUTES;
    }
    std::wstring RandomFolder() {
        const DiskTree tree = DiskTree::Walk(dir_.Path());
        return tree.folders[Pick(tree.folders.size())];
    }
    void Note(const char* what, const std::wstring& a, const std::wstring& b = {}) {
        trace_ << what << " " << Narrow(a);
        if (!b.empty()) trace_ << " -> " << Narrow(b);
        trace_ << "\n";
    }
    // The changes on disk, each noted as the system's watch tells it.
    void Tell(const std::wstring& path, TreeIndex::Change change) { told_.push_back({path, change}); }
    bool Move(const std::wstring& from, const std::wstring& to) {
        Tell(from, TreeIndex::Change::Named);
        Tell(to, TreeIndex::Change::Named);
        return MoveFileExW(ExtendedPath(dir_.PathOf(from)).c_str(), ExtendedPath(dir_.PathOf(to)).c_str(),
                           0) != 0;
    }
    void Write(const std::wstring& path, size_t bytes, char fill) {
        Tell(path, Exists(path) ? TreeIndex::Change::Modified : TreeIndex::Change::Named);
        dir_.MakeFile(path, std::string(bytes, fill));
    }
    void Delete(const std::wstring& path) {
        Tell(path, TreeIndex::Change::Named);
        DeleteFileW(ExtendedPath(dir_.PathOf(path)).c_str());
    }
    // Item by item, deepest first, as the watch tells a folder deleted with what it holds.
    void DeleteTree(const std::wstring& path) {
        const DiskTree inside = DiskTree::Walk(dir_.PathOf(path));
        for (const std::wstring& file : inside.files)
            Tell(Child(path, file), TreeIndex::Change::Named);
        for (size_t k = inside.folders.size(); k-- > 1;)
            Tell(Child(path, inside.folders[k]), TreeIndex::Change::Named);
        Tell(path, TreeIndex::Change::Named);
        TestSupport::RemoveTree(dir_.PathOf(path));
    }
    void MakeFile(const std::wstring& folder) {
        const std::wstring path = Child(folder, NewName(FileNames, std::size(FileNames)));
        if (Exists(path)) return;
        Note("make file", path);
        Write(path, Pick(500), 'x');
    }
    // A folder with a few files, made in place.
    void MakeFolderWithFiles(const std::wstring& path) {
        Tell(path, TreeIndex::Change::Named);
        dir_.MakeFolder(path);
        for (uint32_t k = Pick(4); k > 0; --k) {
            const std::wstring file = Child(path, NewName(FileNames, std::size(FileNames)));
            if (!Exists(file)) Write(file, Pick(300), 'y');
        }
    }

    // The compatibility layer watches each folder by the path it had when the watch found it: in a
    // folder renamed or moved since, it tells changes by the old path or not at all (seen here:
    // a file deleted in a folder renamed into place was never told). No index can follow what is
    // never told, so changes are made only where the watch tells them: in folders not moved, and
    // to a moved folder itself (its parent tells those).
    bool InMoved(const std::wstring& path) const {
        if (!watch_) return false;
        for (const std::wstring& moved : moved_)
            if (path.starts_with(moved + L"\\")) return true;
        return false;
    }
    void Moved(const std::wstring& from, const std::wstring& to) {
        for (std::wstring& moved : moved_)
            if (moved.starts_with(from + L"\\")) moved = to + moved.substr(from.size());
        moved_.push_back(to);
    }
    bool Watched(const std::wstring& folder) const {
        return !watch_ ||
               (!InMoved(folder) && std::find(moved_.begin(), moved_.end(), folder) == moved_.end());
    }

    void Change() {
        DiskTree tree = DiskTree::Walk(dir_.Path());
        std::erase_if(tree.folders, [&](const std::wstring& f) { return !Watched(f); });
        std::erase_if(tree.files, [&](const std::wstring& f) { return InMoved(f) || !Watched(ParentOf(f)); });
        std::vector<std::wstring> subfolders;
        for (const std::wstring& f : DiskTree::Walk(dir_.Path()).folders)
            if (!f.empty() && Watched(ParentOf(f))) subfolders.push_back(f);
        const std::wstring folder = tree.folders[Pick(tree.folders.size())];
        const std::wstring file = tree.files.empty() ? L"" : tree.files[Pick(tree.files.size())];
        const std::wstring sub = subfolders.empty() ? L"" : subfolders[Pick(subfolders.size())];
        const std::wstring item = random_() % 2 && !sub.empty() ? sub : file;
        switch (Pick(14)) {
        case 0:
        case 1:
            MakeFile(folder);
            break;
        case 2:
            if (file.empty()) break;
            Note("delete file", file);
            Delete(file);
            break;
        case 3: { // rename an item in its folder
            if (item.empty()) break;
            const bool isFolder = item == sub;
            const std::wstring to =
                Child(ParentOf(item), isFolder ? NewName(FolderNames, std::size(FolderNames))
                                               : NewName(FileNames, std::size(FileNames)));
            if (Exists(to)) break;
            Note("rename", item, to);
            if (Move(item, to) && isFolder) Moved(item, to);
            break;
        }
        case 4: { // move an item to another folder, never into itself
            if (item.empty()) break;
            const std::wstring to = Child(folder, Leaf(item));
            if (Exists(to) || folder == item || folder.starts_with(item + L"\\")) break;
            Note("move", item, to);
            if (Move(item, to) && item == sub) Moved(item, to);
            break;
        }
        case 5: { // a new folder with files
            const std::wstring path = Child(folder, NewName(FolderNames, std::size(FolderNames)));
            if (Exists(path)) break;
            Note("make folder", path);
            MakeFolderWithFiles(path);
            break;
        }
        case 6:
            if (sub.empty()) break;
            Note("delete folder", sub);
            DeleteTree(sub);
            break;
        case 7: { // replaced by a new one of the same name, as installers do
            if (sub.empty() || Exists(sub + L".tmp") || Exists(sub + L".old")) break;
            Note("replace folder", sub);
            MakeFolderWithFiles(sub + L".tmp");
            Move(sub, sub + L".old");
            if (Move(sub + L".tmp", sub)) Moved(sub + L".tmp", sub);
            DeleteTree(sub + L".old");
            break;
        }
        case 8: { // deleted and made again, maybe with a file of a name it held
            if (sub.empty()) break;
            Note("delete and make again", sub);
            DeleteTree(sub);
            MakeFolderWithFiles(sub);
            break;
        }
        case 9: { // case only, through another name (a rename to itself in other letters is no change here)
            if (item.empty()) break;
            std::wstring to = item;
            wchar_t& first = to[to.size() - Leaf(item).size()];
            const wchar_t upper = wchar_t(uintptr_t(CharUpperW(reinterpret_cast<LPWSTR>(uintptr_t(first)))));
            const wchar_t lower = wchar_t(uintptr_t(CharLowerW(reinterpret_cast<LPWSTR>(uintptr_t(first)))));
            first = first == upper ? lower : upper;
            if (to == item || Exists(L"case.tmp")) break;
            Note("case-only rename", item, to);
            Move(item, L"case.tmp");
            if (Move(L"case.tmp", to) && item == sub) Moved(item, to);
            break;
        }
        case 10: { // hidden or not
            if (item.empty()) break;
            const std::wstring full = ExtendedPath(dir_.PathOf(item));
            const DWORD attributes = GetFileAttributesW(full.c_str());
            if (attributes == INVALID_FILE_ATTRIBUTES) break;
            Note(attributes & FILE_ATTRIBUTE_HIDDEN ? "unhide" : "hide", item);
            Tell(item, TreeIndex::Change::Modified);
            SetFileAttributesW(full.c_str(),
                               (attributes ^ FILE_ATTRIBUTE_HIDDEN) & ~FILE_ATTRIBUTE_DIRECTORY);
            break;
        }
        case 11: { // a burst in one folder, half of it gone again
            Note("burst in", folder);
            std::vector<std::wstring> made;
            for (int k = 0; k < 40; ++k) {
                const std::wstring path = Child(folder, L"burst" + std::to_wstring(k) + L".txt");
                if (Exists(path)) continue;
                Write(path, size_t(k), 'b');
                made.push_back(path);
            }
            for (const std::wstring& path : made)
                if (random_() % 2) Delete(path);
            break;
        }
        case 12: // written again, another size
            if (file.empty()) break;
            Note("rewrite", file);
            Write(file, Pick(2000), 'w');
            break;
        case 13: { // a file replaced through a temporary one, as editors save
            if (file.empty() || Exists(file + L".new")) break;
            Note("save over", file);
            Write(file + L".new", Pick(900), 's');
            Delete(file);
            Move(file + L".new", file);
            break;
        }
        }
    }

    // Waits until the index holds the round's mark: the watch tells changes in order, so once the
    // mark is in, so is everything made before it.
    bool Settle(const std::wstring& mark) {
        const ULONGLONG deadline = GetTickCount64() + SettleMs;
        for (;;) {
            const uint64_t version = index_->Version();
            if (Holds(*index_, mark)) return true;
            if (index_->NeedsRebuild() || GetTickCount64() > deadline) return false;
            index_->WaitForChange(version, 500);
        }
    }

    void Compare(int round) {
        if (watch_) {
            if (!mark_.empty()) DeleteFileW(dir_.PathOf(mark_).c_str());
            mark_ = L"round" + std::to_wstring(round) + L".mark";
            dir_.MakeFile(mark_, "m");
            ASSERT_TRUE(Settle(mark_))
                << "the index never took the changes in (needs a rebuild: " << index_->NeedsRebuild() << ")";
        } else {
            index_->ApplyChanges(told_);
            told_.clear();
        }
        EXPECT_FALSE(index_->NeedsRebuild());
        auto fresh = Build(dir_.Path(), false);
        ASSERT_TRUE(fresh->Complete());

        for (bool showHidden : {false, true})
            for (const wchar_t* text : Filters)
                for (SortOrder order :
                     {SortOrder{SortKey::Name, true}, SortOrder{SortKey::Name, false},
                      SortOrder{SortKey::Size, false}, SortOrder{SortKey::Modified, true}}) {
                    const Filter filter = CompileFilter(text);
                    const Rows kept = RowsOf(SearchTree(*index_, filter, order, showHidden, 100000), order);
                    const Rows built = RowsOf(SearchTree(*fresh, filter, order, showHidden, 100000), order);
                    EXPECT_TRUE(kept == built)
                        << "filter \"" << Narrow(text) << "\" hidden " << showHidden << " order "
                        << int(order.key) << "/" << order.ascending << "\n  kept:  " << Describe(kept)
                        << "\n  built: " << Describe(built);
                    if (::testing::Test::HasFailure()) return;
                }
        // A limit keeps the first rows of the whole order, changes among them.
        const SortOrder byName{SortKey::Name, true};
        EXPECT_TRUE(Rows::SameOrder(RowsOf(SearchTree(*index_, Filter{}, byName, true, 7), byName).ordered,
                                    RowsOf(SearchTree(*fresh, Filter{}, byName, true, 7), byName).ordered))
            << "the first rows of all";

        totals_.Update(*index_);
        FolderTotals freshTotals;
        freshTotals.Update(*fresh);
        for (const std::wstring& folder : DiskTree::Walk(dir_.Path()).folders)
            EXPECT_EQ(TotalsBelow(totals_, *index_, folder), TotalsBelow(freshTotals, *fresh, folder))
                << "totals below \"" << Narrow(folder) << "\"";
        // Counts follow removals, so that the cache weighs the index by what it holds.
        EXPECT_EQ(index_->ItemCount(), fresh->ItemCount()) << "items counted";
        EXPECT_EQ(index_->Segments().total, fresh->Segments().total) << "items published";
    }

    std::mt19937 random_;
    const bool watch_; // the real watch tells the changes, not the test
    std::vector<TreeIndex::PathChange> told_;
    TempDir dir_;
    std::shared_ptr<TreeIndex> index_;
    FolderTotals totals_; // kept across rounds, as a pane keeps them
    std::wstring mark_;
    std::vector<std::wstring> moved_; // folders renamed or moved since the watch began
    std::ostringstream trace_;
};

uint32_t Number(const char* name, uint32_t otherwise) {
    const char* text = std::getenv(name);
    return text && *text ? uint32_t(std::strtoul(text, nullptr, 10)) : otherwise;
}

// The fixed sequences run in a few groups, so that each test stays short.
class IndexSequencesTest : public ::testing::TestWithParam<uint32_t> {};
constexpr uint32_t SequencesPerGroup = 20;
constexpr uint32_t Groups = 3;
constexpr int Rounds = 5;

} // namespace

TEST_P(IndexSequencesTest, AnIndexKeptByChangesEqualsAFreshBuild) {
    std::vector<uint32_t> seeds;
    const uint32_t group = GetParam();
    if (const uint32_t one = Number("ZV_INDEX_SEED", 0)) {
        if (group == 0) seeds = {one};
    } else if (const uint32_t count = Number("ZV_INDEX_SEQUENCES", 0)) {
        std::random_device device;
        for (uint32_t i = 0; i < count; ++i)
            if (i % Groups == group) seeds.push_back(device() | 1);
    } else {
        for (uint32_t i = 0; i < SequencesPerGroup; ++i)
            seeds.push_back((group * SequencesPerGroup + i + 1) * 6007);
    }
    for (uint32_t seed : seeds) {
        Sequence sequence(seed, Number("ZV_INDEX_WATCH", 0) != 0);
        sequence.Run(Rounds);
        if (HasFailure()) {
            ADD_FAILURE() << "replay with ZV_INDEX_SEED=" << seed << "\n" << sequence.Trace();
            return;
        }
        if (Number("ZV_INDEX_TRACE", 0)) std::printf("seed %u\n%s", seed, sequence.Trace().c_str());
    }
}

INSTANTIATE_TEST_SUITE_P(Groups, IndexSequencesTest, ::testing::Range<uint32_t>(0, Groups));
