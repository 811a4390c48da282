// The file list source's texts, paths and lookups, and the details view's own hooks.
#include "../../widget/core/test_widgets.h"
#include "app/icons/file_icons.h"
#include "app/views/file_list_source.h"
#include "app/views/file_list_view.h"
#include "explorer/display_format.h"
#include "explorer/paths.h"
#include "explorer/tree_search.h"
#include "strings/app_strings.h"

#include <gtest/gtest.h>

#include <windows.h>

using namespace App;
using namespace TestWidgets;
using Zembra::Explorer::EntryKind;
using Zembra::Explorer::FileEntry;

namespace {

FileEntry Entry(std::wstring name, EntryKind kind = EntryKind::File, uint64_t size = 0) {
    FileEntry e;
    e.name = std::move(name);
    e.kind = kind;
    e.size = size;
    e.modified = 133000000000000000;
    e.key = Zembra::Explorer::NameKey(e.name);
    return e;
}

ListingState Sample() {
    ListingState s;
    s.location = L"C:\\data";
    s.entries = {Entry(L"a.TXT", EntryKind::File, 1500), Entry(L".profile"), Entry(L"ends."),
                 Entry(L"docs", EntryKind::Folder), Entry(L"b.txt", EntryKind::File, 1)};
    FileEntry drive = Entry(L"D:\\", EntryKind::Drive, 0);
    drive.label = L"Work (D:)";
    drive.size = 2048ull << 30;
    drive.freeBytes = 512ull << 30;
    drive.driveType = DRIVE_FIXED;
    s.entries.push_back(drive);
    FileEntry found = Entry(L"deep.txt");
    found.folder = L"x\\y";
    found.key = Zembra::Explorer::EntryKey(L"x\\y", L"deep.txt");
    s.entries.push_back(found);
    s.rows = {6, 5, 4, 3, 2, 1, 0};
    return s;
}

} // namespace

TEST(FileListSource, CellsPathsAndLookups) {
    ListingState state = Sample();
    FileListSource source;
    EXPECT_EQ(source.RowCount(), 0u);
    EXPECT_EQ(source.CellText(0, NameColumn), L"");
    source.SetState(&state);
    ASSERT_EQ(source.RowCount(), 7u);
    auto text = [&](int64_t row, int32_t column) { return std::wstring(source.CellText(row, column)); };
    // Names, with a drive's label.
    EXPECT_EQ(text(1, NameColumn), L"Work (D:)");
    EXPECT_EQ(text(6, NameColumn), L"a.TXT");
    // Types: a leading dot or a trailing one is no extension; case does not matter.
    const std::wstring generic = Text(Str::GenericFile);
    EXPECT_EQ(text(5, TypeColumn), generic);
    EXPECT_EQ(text(4, TypeColumn), generic);
    EXPECT_EQ(text(6, TypeColumn), text(2, TypeColumn));
    EXPECT_EQ(text(3, TypeColumn), Text(Str::FileFolder));
    EXPECT_EQ(text(1, TypeColumn), Text(Str::LocalDisk));
    // Sizes: kilobytes for files, nothing for folders, free of total for drives.
    EXPECT_EQ(text(6, SizeColumn), Zembra::Explorer::FormatKilobytes(1500));
    EXPECT_EQ(text(3, SizeColumn), L"");
    EXPECT_EQ(text(1, SizeColumn),
              FormatText(Str::FreeOfTotal, Zembra::Explorer::FormatSize(512ull << 30, L"B"),
                         Zembra::Explorer::FormatSize(2048ull << 30, L"B")));
    EXPECT_EQ(text(6, DateColumn), Zembra::Explorer::FormatDateTime(133000000000000000));
    EXPECT_EQ(text(0, LocationColumn), L"x\\y");
    EXPECT_EQ(text(0, 99), L"");
    EXPECT_EQ(text(7, NameColumn), L"");
    // Paths: drives as they are, search results through their folder.
    EXPECT_EQ(source.FullPath(1), L"D:\\");
    EXPECT_EQ(source.FullPath(0), L"C:\\data\\x\\y\\deep.txt");
    EXPECT_EQ(source.FullPath(3), L"C:\\data\\docs");
    // Keys and names.
    EXPECT_EQ(source.RowOfName(L"docs"), 3);
    EXPECT_EQ(source.RowOfName(L"A.txt"), 6);
    EXPECT_EQ(source.RowOfKey(state.entries[6].key), 0);
    EXPECT_EQ(source.RowOfName(L"missing"), -1);
    // After the rows change the lookups follow them.
    state.rows = {3, 0};
    source.RowsChanged();
    EXPECT_EQ(source.RowOfName(L"docs"), 0);
    EXPECT_EQ(source.RowOfName(L"b.txt"), -1);
    // Even a change nobody announced does not send a lookup to another entry.
    state.rows = {0, 3};
    EXPECT_EQ(source.RowOfName(L"docs"), 1);
    // Columns: Location sits after Name and is hidden; Size is trailing.
    const auto columns = FileListColumns();
    ASSERT_EQ(columns.size(), 5u);
    EXPECT_EQ(columns[1].id, LocationColumn);
    EXPECT_FALSE(columns[1].visible);
    EXPECT_EQ(columns[4].alignment, 2);
    EXPECT_TRUE(columns[0].hasIcon);
}

TEST(FileListSource, SearchRowsReadTheIndex) {
    using namespace Zembra::Explorer;
    constexpr int64_t When = 133000000000000000;
    std::vector<FolderRecord> folders = {{L"", false}, {L"x\\y", false}};
    std::vector<TreeIndex::TestItem> items = {
        {L"deep.txt", 1, FILE_ATTRIBUTE_ARCHIVE, 1500, When},
        {L"docs", 0, FILE_ATTRIBUTE_DIRECTORY, 0, When + 1},
        {L"a.TXT", 0, 0, 1, When + 2},
        {L"docs", 1, FILE_ATTRIBUTE_DIRECTORY, 0, When + 3}, // the same name in another folder
    };
    auto index = TreeIndex::FromItemsForTesting(L"E:\\root", folders, items, true);
    auto result = std::make_shared<TreeSearchResult>(SearchTree(*index, Filter{}, {}, true, 100));
    index.reset(); // the result keeps what it reads

    ListingState state = Sample();
    FileListSource source;
    source.SetState(&state);
    source.SetSearchResult(result, L"E:\\root");
    EXPECT_EQ(source.SearchResult(), result.get());
    EXPECT_EQ(source.Location(), L"E:\\root");
    ASSERT_EQ(source.RowCount(), 4u);
    auto text = [&](int64_t row, int32_t column) { return std::wstring(source.CellText(row, column)); };
    // Folders first, then files, each by name; the same name in two folders sorts by its rank.
    struct Row {
        const wchar_t *name, *location, *path;
        size_t item;
    };
    const Row rows[] = {{L"docs", L"", L"E:\\root\\docs", 1},
                        {L"docs", L"x\\y", L"E:\\root\\x\\y\\docs", 3},
                        {L"a.TXT", L"", L"E:\\root\\a.TXT", 2},
                        {L"deep.txt", L"x\\y", L"E:\\root\\x\\y\\deep.txt", 0}};
    for (int64_t row = 0; row < 4; ++row) {
        const Row& r = rows[row];
        const TreeIndex::TestItem& item = items[r.item];
        const bool folder = item.attributes & FILE_ATTRIBUTE_DIRECTORY;
        EXPECT_EQ(text(row, NameColumn), r.name) << row;
        EXPECT_EQ(text(row, LocationColumn), r.location) << row;
        EXPECT_EQ(text(row, DateColumn), FormatDateTime(item.modified)) << row;
        EXPECT_EQ(text(row, TypeColumn), folder ? std::wstring(Text(Str::FileFolder)) : FileTypeText(r.name))
            << row;
        EXPECT_EQ(text(row, SizeColumn), folder ? L"" : FormatKilobytes(item.size)) << row;
        EXPECT_EQ(source.FullPath(row), r.path) << row;
        const uint64_t key = EntryKey(r.location, r.name);
        EXPECT_EQ(source.KeyOfRow(row), key) << row;
        EXPECT_EQ(source.RowOfKey(key), row) << row;
        const FileEntry* e = source.EntryAt(row);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->name, r.name);
        EXPECT_EQ(e->folder, r.location);
        EXPECT_EQ(e->size, item.size);
        EXPECT_EQ(e->modified, item.modified);
        EXPECT_EQ(e->attributes, item.attributes);
        EXPECT_EQ(e->kind, folder ? EntryKind::Folder : EntryKind::File);
        EXPECT_EQ(e->key, key);
    }
    // An entry asked for after another is that row's, not the one made before.
    EXPECT_EQ(source.EntryAt(3)->name, L"deep.txt");
    EXPECT_EQ(source.EntryAt(2)->name, L"a.TXT");
    // Names find the rows directly in the root; the texts outside the rows are empty.
    EXPECT_EQ(source.RowOfName(L"DOCS"), 0);
    EXPECT_EQ(source.RowOfName(L"deep.txt"), -1);
    EXPECT_EQ(source.RowOfName(L"b.txt"), -1) << "the record's rows are not shown";
    for (int64_t row : {int64_t(-1), int64_t(4)}) {
        EXPECT_EQ(text(row, NameColumn), L"");
        EXPECT_EQ(source.EntryAt(row), nullptr);
        EXPECT_EQ(source.KeyOfRow(row), 0u);
        EXPECT_EQ(source.FullPath(row), L"");
    }
    EXPECT_EQ(text(0, 99), L"");

    // The record again.
    source.SetState(&state);
    EXPECT_EQ(source.SearchResult(), nullptr);
    EXPECT_EQ(source.RowCount(), 7u);
    EXPECT_EQ(source.RowOfName(L"docs"), 3) << "the record's rows again";
}

TEST(FileListSource, NamesThatDifferOnlyInCaseAreTwoRows) {
    using Zembra::Explorer::ExactEntryKey;
    using Zembra::Explorer::NameKey;
    // Both orders: whichever twin stands first, each name finds its own row.
    for (bool upperFirst : {true, false}) {
        SCOPED_TRACE(upperFirst);
        ListingState state;
        state.location = L"Z:\twins";
        state.entries = {Entry(L"0.txt"), Entry(upperFirst ? L"A.txt" : L"a.txt"),
                         Entry(upperFirst ? L"a.txt" : L"A.txt")};
        state.rows = {0, 1, 2};
        FileListSource source;
        source.SetState(&state);
        const int64_t upper = upperFirst ? 1 : 2, lower = upperFirst ? 2 : 1;
        EXPECT_EQ(source.KeyOfRow(1), source.KeyOfRow(2));
        EXPECT_NE(source.ExactKeyOfRow(1), source.ExactKeyOfRow(2));
        EXPECT_EQ(source.RowOfName(L"A.txt"), upper);
        EXPECT_EQ(source.RowOfName(L"a.txt"), lower);
        EXPECT_EQ(source.RowOfKey(NameKey(L"a.txt"), ExactEntryKey(L"", L"a.txt")), lower);
        // A name no row has exactly finds the first with its key; without an exact identity the
        // key alone decides.
        EXPECT_EQ(source.RowOfName(L"A.TXT"), 1);
        EXPECT_EQ(source.RowOfKey(NameKey(L"a.txt")), 1);
        EXPECT_EQ(source.RowOfName(L"b.txt"), -1);
    }

    // Many rows, each name in three spellings standing apart and in no order of their own: the key
    // alone always finds the first of its spellings in display order.
    {
        ListingState state;
        state.location = L"Z:\\many";
        const wchar_t* spellings[] = {L"File%d.txt", L"file%d.TXT", L"FILE%d.txt"};
        for (int s = 0; s < 3; ++s)
            for (int i = 0; i < 300; ++i) {
                wchar_t name[32];
                swprintf(name, 32, spellings[s], i);
                state.entries.push_back(Entry(name));
            }
        for (uint32_t i = 0; i < state.entries.size(); ++i)
            state.rows.push_back(uint32_t((i * 397) % state.entries.size()));
        FileListSource source;
        source.SetState(&state);
        for (int i = 0; i < 300; ++i) {
            const uint64_t key = state.entries[size_t(i)].key;
            int64_t first = -1;
            for (size_t row = 0; row < state.rows.size() && first < 0; ++row)
                if (state.entries[state.rows[row]].key == key) first = int64_t(row);
            ASSERT_EQ(source.RowOfKey(key), first) << i;
            for (int s = 0; s < 3; ++s) {
                const FileEntry& e = state.entries[size_t(s * 300 + i)];
                EXPECT_EQ(source.EntryAt(source.RowOfName(e.name))->name, e.name) << i;
            }
        }
    }

    // Search results: twins in a subfolder, and their folder's own twin.
    using namespace Zembra::Explorer;
    std::vector<FolderRecord> folders = {{L"", false}, {L"Sub", false}, {L"sub", false}};
    std::vector<TreeIndex::TestItem> items = {
        {L"Docs", 1, FILE_ATTRIBUTE_DIRECTORY, 0, 1},
        {L"docs", 1, FILE_ATTRIBUTE_DIRECTORY, 0, 2},
        {L"docs", 2, FILE_ATTRIBUTE_DIRECTORY, 0, 3},
    };
    auto index = TreeIndex::FromItemsForTesting(L"E:\root", folders, items, true);
    auto result = std::make_shared<TreeSearchResult>(SearchTree(*index, Filter{}, {}, true, 100));
    FileListSource source;
    source.SetSearchResult(result, L"E:\root");
    ASSERT_EQ(source.RowCount(), 3u);
    for (const auto& [folder, name] : {std::pair{L"Sub", L"Docs"}, {L"Sub", L"docs"}, {L"sub", L"docs"}}) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(folder) + L"\\" + name));
        const int64_t row = source.RowOfKey(EntryKey(folder, name), ExactEntryKey(folder, name));
        ASSERT_GE(row, 0);
        EXPECT_EQ(source.EntryAt(row)->folder, folder);
        EXPECT_EQ(source.EntryAt(row)->name, name);
    }
}

