#include "explorer/name_order.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <string>

using namespace Zembra::Explorer;

namespace {

FileEntry Entry(std::wstring name, EntryKind kind = EntryKind::File, uint64_t size = 0, int64_t modified = 0,
                uint32_t attributes = 0) {
    FileEntry e;
    e.name = std::move(name);
    e.kind = kind;
    e.size = size;
    e.modified = modified;
    e.attributes = attributes | (kind == EntryKind::File ? 0u : uint32_t(FILE_ATTRIBUTE_DIRECTORY));
    return e;
}

std::vector<std::wstring> Names(const std::vector<FileEntry>& entries, const std::vector<uint32_t>& rows) {
    std::vector<std::wstring> names;
    for (uint32_t r : rows) names.push_back(entries[r].name);
    return names;
}

using Names_ = std::vector<std::wstring>;

} // namespace

TEST(NameOrder, NamesCompareByLanguageWithNumbersByValue) {
    struct Case {
        const wchar_t* a;
        const wchar_t* b;
        int expected;
    };
    const Case cases[] = {
        {L"file2", L"file10", -1}, {L"apple", L"Banana", -1}, {L"ABC", L"abc", 0},
        {L"a10", L"a2", 1},        {L"", L"a", -1},           {L"x", L"x", 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CompareNames(c.a, c.b), c.expected) << c.a << " " << c.b;
        EXPECT_EQ(CompareNames(c.b, c.a), -c.expected) << c.b << " " << c.a;
    }
}

TEST(NameOrder, SortKeysOrderLikeTheComparison) {
    const wchar_t* names[] = {L"file2", L"file10", L"File1", L"apple", L"Banana", L"한국", L"ωmega", L"Ωmega",
                              L"a b", L"ab", L"z", L"photo (3)", L"photo (12)"};
    for (const wchar_t* a : names) {
        for (const wchar_t* b : names) {
            std::vector<uint8_t> ka, kb;
            ASSERT_TRUE(NameSortKey(a, ka));
            ASSERT_TRUE(NameSortKey(b, kb));
            ASSERT_EQ(ka.back(), 0);
            int bytes = std::strcmp(reinterpret_cast<const char*>(ka.data()), reinterpret_cast<const char*>(kb.data()));
            int sign = bytes < 0 ? -1 : bytes > 0 ? 1 : 0;
            EXPECT_EQ(sign, CompareNames(a, b)) << a << " " << b;
        }
    }
    std::vector<uint8_t> buffer = {7};
    EXPECT_FALSE(NameSortKey(L"", buffer));
    EXPECT_EQ(buffer, std::vector<uint8_t>{7});
    std::wstring longName(3000, L'가');
    EXPECT_TRUE(NameSortKey(longName, buffer));
    EXPECT_EQ(buffer[0], 7);
}

TEST(NameOrder, OrderTable) {
    std::vector<FileEntry> entries = {
        Entry(L"a10", EntryKind::File, 5, 300),  Entry(L"a2", EntryKind::File, 5, 100),
        Entry(L"A1", EntryKind::File, 9, 200),   Entry(L"zdir", EntryKind::Folder, 0, 50),
        Entry(L"bdir", EntryKind::Folder, 0, 400),
    };
    struct Case {
        SortOrder order;
        Names_ expected;
    };
    const Case cases[] = {
        {{SortKey::Name, true}, {L"bdir", L"zdir", L"A1", L"a2", L"a10"}},
        {{SortKey::Name, false}, {L"zdir", L"bdir", L"a10", L"a2", L"A1"}},
        // Equal sizes fall back to ascending names in both directions.
        {{SortKey::Size, true}, {L"bdir", L"zdir", L"a2", L"a10", L"A1"}},
        {{SortKey::Size, false}, {L"bdir", L"zdir", L"A1", L"a2", L"a10"}},
        {{SortKey::Modified, true}, {L"zdir", L"bdir", L"a2", L"A1", L"a10"}},
        {{SortKey::Modified, false}, {L"bdir", L"zdir", L"a10", L"A1", L"a2"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Names(entries, VisibleRows(entries, c.order, true, L"")), c.expected)
            << int(c.order.key) << (c.order.ascending ? " up" : " down");
}

TEST(NameOrder, TypeGroupsFilesByExtension) {
    std::vector<FileEntry> entries = {
        Entry(L"b.BMP"), Entry(L"readme"), Entry(L"a.bmp"), Entry(L"z.txt"), Entry(L"c.Bmp"),
        Entry(L"folder", EntryKind::Folder), Entry(L"x.tar.gz"), Entry(L"Drive", EntryKind::Drive),
    };
    EXPECT_EQ(Names(entries, VisibleRows(entries, {SortKey::Type, true}, true, L"")),
              (Names_{L"Drive", L"folder", L"readme", L"a.bmp", L"b.BMP", L"c.Bmp", L"x.tar.gz", L"z.txt"}));
    EXPECT_EQ(Names(entries, VisibleRows(entries, {SortKey::Type, false}, true, L"")),
              (Names_{L"Drive", L"folder", L"z.txt", L"x.tar.gz", L"a.bmp", L"b.BMP", L"c.Bmp", L"readme"}));
}

TEST(NameOrder, EqualNamesKeepTheListingOrderAndDatelessEntriesLead) {
    std::vector<FileEntry> entries = {Entry(L"Readme"), Entry(L"README"), Entry(L"readme")};
    for (bool ascending : {true, false})
        EXPECT_EQ(VisibleRows(entries, {SortKey::Name, ascending}, true, L""), (std::vector<uint32_t>{0, 1, 2}));

    std::vector<FileEntry> drives = {Entry(L"D:\\", EntryKind::Drive, 0, 7), Entry(L"C:\\", EntryKind::Drive, 0, 0)};
    EXPECT_EQ(VisibleRows(drives, {SortKey::Modified, true}, true, L""), (std::vector<uint32_t>{1, 0}));
}

TEST(NameOrder, HiddenRuleAndFilterChooseTheRows) {
    std::vector<FileEntry> entries = {
        Entry(L"shown.txt"), Entry(L"hidden.txt", EntryKind::File, 0, 0, FILE_ATTRIBUTE_HIDDEN),
        Entry(L"system.txt", EntryKind::File, 0, 0, FILE_ATTRIBUTE_SYSTEM),
        Entry(L"C:\\", EntryKind::Drive, 0, 0, FILE_ATTRIBUTE_HIDDEN), Entry(L"photo.jpg")};
    entries[3].label = L"Windows (C:)";
    EXPECT_EQ(Names(entries, VisibleRows(entries, {}, false, L"")),
              (Names_{L"C:\\", L"photo.jpg", L"shown.txt", L"system.txt"}));
    EXPECT_EQ(Names(entries, VisibleRows(entries, {}, true, L"")).size(), 5u);
    EXPECT_EQ(Names(entries, VisibleRows(entries, {}, true, L"*.txt !sys")), (Names_{L"hidden.txt", L"shown.txt"}));
    // Drives are filtered by the label they show.
    EXPECT_EQ(Names(entries, VisibleRows(entries, {}, false, L"windows")), (Names_{L"C:\\"}));
}

TEST(NameOrder, SortKeysDoNotChangeTheOrder) {
    // 63 rows compare names directly, 64 through sort keys; the order must be the same.
    std::vector<FileEntry> entries;
    const wchar_t* stems[] = {L"photo", L"Photo", L"사진", L"scan (", L"Ωmega", L"report"};
    for (int i = 0; i < 64; ++i) {
        FileEntry e = Entry(std::wstring(stems[i % 6]) + std::to_wstring((i * 37) % 50),
                            i % 9 == 0 ? EntryKind::Folder : EntryKind::File, uint64_t(i % 4));
        entries.push_back(e);
    }
    std::vector<FileEntry> first63(entries.begin(), entries.begin() + 63);
    for (SortOrder order : {SortOrder{SortKey::Name, true}, SortOrder{SortKey::Name, false},
                            SortOrder{SortKey::Size, true}, SortOrder{SortKey::Size, false}}) {
        auto direct = VisibleRows(first63, order, true, L"");
        auto keyed = VisibleRows(entries, order, true, L"");
        keyed.erase(std::find(keyed.begin(), keyed.end(), 63u));
        EXPECT_EQ(direct, keyed);
    }
    // An empty name cannot have a sort key: the sort still works, by comparison.
    entries[10].name = L"";
    auto rows = VisibleRows(entries, {SortKey::Name, true}, true, L"");
    EXPECT_EQ(rows.size(), 64u);
    // Eight folders lead (every ninth entry); the empty name is the first file.
    EXPECT_EQ(rows[8], 10u);
}

TEST(NameOrder, PickingFromTheWholeOrderGivesTheRowsSortingWould) {
    // Enough entries that the whole order goes through sort keys while a narrow filter's rows
    // compare names directly; equal names, equal sizes and dates, hidden items and drives.
    std::vector<FileEntry> entries;
    const wchar_t* stems[] = {L"photo", L"Photo", L"사진", L"scan", L"Ωmega", L"report.txt", L"a.b.c"};
    for (int i = 0; i < 300; ++i) {
        const EntryKind kind = i % 11 == 0 ? EntryKind::Folder : i == 7 ? EntryKind::Drive : EntryKind::File;
        entries.push_back(
            Entry(std::wstring(stems[i % 7]) + std::to_wstring((i * 37) % 40) + (i % 3 ? L".jpg" : L".png"),
                  kind, uint64_t(i % 5), int64_t(i % 4) * 1000, i % 6 == 0 ? FILE_ATTRIBUTE_HIDDEN : 0));
    }
    for (SortKey key : {SortKey::Name, SortKey::Modified, SortKey::Type, SortKey::Size})
        for (bool ascending : {true, false}) {
            const SortOrder order{key, ascending};
            const std::vector<uint32_t> whole = VisibleRows(entries, order, true, L"");
            for (bool showHidden : {true, false})
                for (const wchar_t* filter : {L"", L"photo", L"*.png", L"사", L"zzz", L"1"})
                    EXPECT_EQ(VisibleRowsOfOrdered(entries, whole, showHidden, filter),
                              VisibleRows(entries, order, showHidden, filter))
                        << int(key) << " " << ascending << " " << showHidden << " '" << filter << "'";
        }
}

TEST(NameOrder, LargeListsSortedThroughKeysOnSeveralThreadsAreInOrder) {
    std::vector<FileEntry> entries;
    const wchar_t* stems[] = {L"photo", L"Photo", L"사진", L"scan (", L"Ωmega", L"report", L"IMG_"};
    for (int i = 0; i < 12000; ++i)
        entries.push_back(Entry(std::wstring(stems[i % 7]) + std::to_wstring((i * 7919) % 3000),
                                i % 13 == 0 ? EntryKind::Folder : EntryKind::File, uint64_t(i % 5)));
    for (SortOrder order : {SortOrder{SortKey::Name, true}, SortOrder{SortKey::Name, false},
                            SortOrder{SortKey::Size, false}}) {
        auto rows = VisibleRows(entries, order, true, L"");
        ASSERT_EQ(rows.size(), entries.size());
        for (size_t k = 1; k < rows.size(); ++k) {
            const FileEntry& a = entries[rows[k - 1]];
            const FileEntry& b = entries[rows[k]];
            bool fileA = a.kind == EntryKind::File, fileB = b.kind == EntryKind::File;
            ASSERT_LE(fileA, fileB) << k;
            if (fileA != fileB) continue;
            if (order.key == SortKey::Size && a.size != b.size) {
                ASSERT_GT(a.size, b.size) << k;
                continue;
            }
            int names = CompareNames(a.name, b.name);
            if (order.key == SortKey::Name && !order.ascending) names = -names;
            ASSERT_LE(names, 0) << a.name << " before " << b.name;
            if (names == 0) {
                ASSERT_LT(rows[k - 1], rows[k]);
            }
        }
    }
}
