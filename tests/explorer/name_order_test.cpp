/*
 * Checks how names compare and how rows are chosen and ordered. CompareNames orders names by
 * language, ignoring case and reading digit runs by value. NameSortKey makes zero-terminated byte
 * keys whose strcmp order must match CompareNames. VisibleRows applies the hidden rule and the
 * filter, then sorts the remaining row indices: folders and drives before files, then the chosen
 * key, then names, then listing order. VisibleRowsOfOrdered picks the filtered rows out of an
 * order that was already made. Precomputed NameRanks can be passed to VisibleRows. Most tests show
 * that the direct, key-based and ranked paths all produce the same order.
 */
#include "explorer/name_order.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <string>

using namespace Zembra::Explorer;

namespace {

// Any kind other than File gets FILE_ATTRIBUTE_DIRECTORY added, as the listing gives folders and
// drives.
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

// Turns row indices back into names, so expected orders can be written as names.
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
    // Each case is checked both ways, so results must be exactly -1, 0 or 1 and flip sign when the
    // arguments swap. For example, "a10" and "a2" give 1, because 10 is greater than 2 by value.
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
            // The key ends in a zero byte, so strcmp can read it as a C string. strcmp's sign must
            // equal CompareNames for all 169 ordered pairs of these 13 names.
            ASSERT_EQ(ka.back(), 0);
            int bytes = std::strcmp(reinterpret_cast<const char*>(ka.data()), reinterpret_cast<const char*>(kb.data()));
            int sign = bytes < 0 ? -1 : bytes > 0 ? 1 : 0;
            EXPECT_EQ(sign, CompareNames(a, b)) << a << " " << b;
        }
    }
    // An empty name has no key and leaves the buffer as it was. After the 3000-character name the
    // first byte is expected to still be 7, so the key is written after what the buffer already
    // holds.
    std::vector<uint8_t> buffer = {7};
    EXPECT_FALSE(NameSortKey(L"", buffer));
    EXPECT_EQ(buffer, std::vector<uint8_t>{7});
    std::wstring longName(3000, L'가');
    EXPECT_TRUE(NameSortKey(longName, buffer));
    EXPECT_EQ(buffer[0], 7);
}

TEST(NameOrder, OrderTable) {
    // Three files have sizes 5, 5 and 9 and times 300, 100 and 200. The two folders have size 0
    // and times 50 and 400.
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
    // Each order is checked with hidden items shown and no filter.
    for (const Case& c : cases)
        EXPECT_EQ(Names(entries, VisibleRows(entries, c.order, true, L"")), c.expected)
            << int(c.order.key) << (c.order.ascending ? " up" : " down");
}

TEST(NameOrder, TypeGroupsFilesByExtension) {
    std::vector<FileEntry> entries = {
        Entry(L"b.BMP"), Entry(L"readme"), Entry(L"a.bmp"), Entry(L"z.txt"), Entry(L"c.Bmp"),
        Entry(L"folder", EntryKind::Folder), Entry(L"x.tar.gz"), Entry(L"Drive", EntryKind::Drive),
    };
    // Files without an extension lead when ascending. Extensions compare with case ignored, so the
    // three bmp files form one group, ordered by name. "x.tar.gz" is grouped by "gz". Descending
    // reverses the groups but not the names inside a group, and the drive and folder lead either
    // way.
    EXPECT_EQ(Names(entries, VisibleRows(entries, {SortKey::Type, true}, true, L"")),
              (Names_{L"Drive", L"folder", L"readme", L"a.bmp", L"b.BMP", L"c.Bmp", L"x.tar.gz", L"z.txt"}));
    EXPECT_EQ(Names(entries, VisibleRows(entries, {SortKey::Type, false}, true, L"")),
              (Names_{L"Drive", L"folder", L"z.txt", L"x.tar.gz", L"a.bmp", L"b.BMP", L"c.Bmp", L"readme"}));
}

TEST(NameOrder, EqualNamesKeepTheListingOrderAndDatelessEntriesLead) {
    std::vector<FileEntry> entries = {Entry(L"Readme"), Entry(L"README"), Entry(L"readme")};
    // The three names are equal under CompareNames. They keep their listing order in both
    // directions, so descending does not reverse ties.
    for (bool ascending : {true, false})
        EXPECT_EQ(VisibleRows(entries, {SortKey::Name, ascending}, true, L""), (std::vector<uint32_t>{0, 1, 2}));

    std::vector<FileEntry> drives = {Entry(L"D:\\", EntryKind::Drive, 0, 7), Entry(L"C:\\", EntryKind::Drive, 0, 0)};
    // Ascending by date puts the drive with time 0 (index 1) before the one with time 7.
    EXPECT_EQ(VisibleRows(drives, {SortKey::Modified, true}, true, L""), (std::vector<uint32_t>{1, 0}));
}

TEST(NameOrder, HiddenRuleAndFilterChooseTheRows) {
    std::vector<FileEntry> entries = {
        Entry(L"shown.txt"), Entry(L"hidden.txt", EntryKind::File, 0, 0, FILE_ATTRIBUTE_HIDDEN),
        Entry(L"system.txt", EntryKind::File, 0, 0, FILE_ATTRIBUTE_SYSTEM),
        Entry(L"C:\\", EntryKind::Drive, 0, 0, FILE_ATTRIBUTE_HIDDEN), Entry(L"photo.jpg")};
    entries[3].label = L"Windows (C:)";
    // With hidden items off, only hidden.txt disappears. The system file stays, and so does the
    // drive despite its hidden bit. The default order puts the drive first, then files by name.
    EXPECT_EQ(Names(entries, VisibleRows(entries, {}, false, L"")),
              (Names_{L"C:\\", L"photo.jpg", L"shown.txt", L"system.txt"}));
    EXPECT_EQ(Names(entries, VisibleRows(entries, {}, true, L"")).size(), 5u);
    // The filter keeps the two .txt files other than system.txt. Because hidden items are shown,
    // hidden.txt is among them.
    EXPECT_EQ(Names(entries, VisibleRows(entries, {}, true, L"*.txt !sys")), (Names_{L"hidden.txt", L"shown.txt"}));
    // Drives are filtered by the label they show.
    EXPECT_EQ(Names(entries, VisibleRows(entries, {}, false, L"windows")), (Names_{L"C:\\"}));
}

TEST(NameOrder, SortKeysDoNotChangeTheOrder) {
    // 63 rows compare names directly, 64 through sort keys; the order must be the same.
    std::vector<FileEntry> entries;
    const wchar_t* stems[] = {L"photo", L"Photo", L"사진", L"scan (", L"Ωmega", L"report"};
    for (int i = 0; i < 64; ++i) {
        // Every ninth entry is a folder: indices 0, 9, …, 63, eight in all. Sizes cycle through 0
        // to 3, so size orders have many ties.
        FileEntry e = Entry(std::wstring(stems[i % 6]) + std::to_wstring((i * 37) % 50),
                            i % 9 == 0 ? EntryKind::Folder : EntryKind::File, uint64_t(i % 4));
        entries.push_back(e);
    }
    // The first 63 entries go the direct way. Index 63, the one extra entry, is removed from the
    // keyed result before the two are compared.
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
    // Folders fall on every eleventh index, index 7 is a drive, and every sixth entry is hidden.
    // Mixed .jpg and .png endings give the Type key something to group.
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
            // The full order is made once with every row shown. Picking from it under each hidden
            // rule and filter, including "zzz", which matches nothing, must give what sorting
            // those rows afresh gives.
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
    // Every number from 0 to 2999 comes up four times, each time with a different stem. "photo"
    // and "Photo" make names that CompareNames calls equal, so the tie rule is exercised.
    for (int i = 0; i < 12000; ++i)
        entries.push_back(Entry(std::wstring(stems[i % 7]) + std::to_wstring((i * 7919) % 3000),
                                i % 13 == 0 ? EntryKind::Folder : EntryKind::File, uint64_t(i % 5)));
    for (SortOrder order : {SortOrder{SortKey::Name, true}, SortOrder{SortKey::Name, false},
                            SortOrder{SortKey::Size, false}}) {
        auto rows = VisibleRows(entries, order, true, L"");
        ASSERT_EQ(rows.size(), entries.size());
        // Each neighbouring pair is checked for the required order, rather than comparing against
        // a second sort.
        for (size_t k = 1; k < rows.size(); ++k) {
            const FileEntry& a = entries[rows[k - 1]];
            const FileEntry& b = entries[rows[k]];
            bool fileA = a.kind == EntryKind::File, fileB = b.kind == EntryKind::File;
            // As bools, a non-file is false and a file is true, so a folder after a file fails.
            ASSERT_LE(fileA, fileB) << k;
            if (fileA != fileB) continue;
            if (order.key == SortKey::Size && a.size != b.size) {
                ASSERT_GT(a.size, b.size) << k;
                continue;
            }
            int names = CompareNames(a.name, b.name);
            // Only a descending name order flips the name comparison. Ties in size fall back to
            // ascending names, as in OrderTable.
            if (order.key == SortKey::Name && !order.ascending) names = -names;
            ASSERT_LE(names, 0) << a.name << " before " << b.name;
            if (names == 0) {
                // Names that compare equal must keep their listing order.
                ASSERT_LT(rows[k - 1], rows[k]);
            }
        }
    }
}

TEST(NameOrder, KeptNameOrderIsThePlainComparisonsThroughEdgeNames) {
    // Names at the edges of the comparison: case twins, runs of digits (leading zeros, longer than
    // any integer), long names that differ only at their end, punctuation, scripts other than Latin,
    // characters outside the basic plane, and an empty name.
    const std::wstring longStem(400, L'n');
    const std::wstring edges[] = {
        L"Readme",
        L"README",
        L"readme",
        L"file2",
        L"file10",
        L"file010",
        L"file0010",
        L"file1",
        L"a1b10",
        L"a1b2",
        L"x12345678901234567890",
        L"x9",
        L"x98765432109876543210",
        L"1",
        L"01",
        L"10",
        longStem + L"b",
        longStem + L"a",
        longStem + L"A",
        std::wstring(3000, L'가'),
        L"a b",
        L"a-b",
        L"ab",
        L"a.b",
        L"_ab",
        L"한국",
        L"사진",
        L"Ωmega",
        L"ωmega",
        L"Ärger",
        L"arger",
        L"ärger",
        L"Жук",
        L"жук",
        L"ファイル",
        L"文件",
        L"ملف",
        L"\U0001F600 smile",
        L"\U0001F600",
        L"photo (3)",
        L"photo (12)",
        L"",
    };
    std::vector<FileEntry> entries;
    // 6 copies of 42 names make 252 entries. (k + copy) % 5 makes a different copy of each name a
    // folder, so equal names fall in both groups.
    for (int copy = 0; copy < 6; ++copy)
        for (size_t k = 0; k < std::size(edges); ++k)
            entries.push_back(
                Entry(edges[k], (k + size_t(copy)) % 5 == 0 ? EntryKind::Folder : EntryKind::File,
                      uint64_t(k % 3), int64_t(k % 4) * 10, k % 7 == 3 ? FILE_ATTRIBUTE_HIDDEN : 0));
    ASSERT_GE(entries.size(), SortKeyThreshold);
    // The places are made once for these entries and reused for every order and filter below.
    const NameRanks kept = NameRanks::Make(entries);

    // The plain comparison: folders first, the key, CompareNames, then the listing's order.
    auto plain = [&](SortOrder order, const std::vector<uint32_t>& rows) {
        std::vector<uint32_t> sorted = rows;
        std::sort(sorted.begin(), sorted.end(), [&](uint32_t a, uint32_t b) {
            const FileEntry &ea = entries[a], &eb = entries[b];
            // A folder or drive comes before a file.
            if ((ea.kind == EntryKind::File) != (eb.kind == EntryKind::File))
                return eb.kind == EntryKind::File;
            if (order.key == SortKey::Size && ea.size != eb.size)
                return order.ascending == (ea.size < eb.size);
            if (order.key == SortKey::Modified && ea.modified != eb.modified)
                return order.ascending == (ea.modified < eb.modified);
            const int name = CompareNames(ea.name, eb.name);
            // Equal names fall back to index order. That keeps the comparison strict and the
            // result the same on every run.
            if (name == 0) return a < b;
            return (order.key == SortKey::Name && !order.ascending) ? name > 0 : name < 0;
        });
        return sorted;
    };
    for (SortKey key : {SortKey::Name, SortKey::Size, SortKey::Modified})
        for (bool ascending : {true, false})
            // No filter: the empty name leaves the sort to CompareNames; "a" and "e" pass only named
            // rows, so the kept places decide; "ファ" keeps few enough rows to compare directly.
            for (const wchar_t* filter : {L"", L"a", L"e", L"ファ"}) {
                const SortOrder order{key, ascending};
                SCOPED_TRACE(testing::Message()
                             << int(key) << (ascending ? " up '" : " down '") << filter << "'");
                // Sorting with the kept places must match sorting without them, and must also
                // match the plain reference sort.
                const std::vector<uint32_t> withKept = VisibleRows(entries, order, true, filter, &kept);
                EXPECT_EQ(withKept, VisibleRows(entries, order, true, filter));
                // With an empty filter, VisibleRowsOfOrdered gives back withKept's own rows. plain
                // then sorts them again from scratch.
                EXPECT_EQ(withKept, plain(order, VisibleRowsOfOrdered(entries, withKept, true, L"")));
            }
}

TEST(NameOrder, PlacesGivenForTheEntriesAreUsedAsTheyAre) {
    // Places made for the names in reverse: an order through them is reversed too, which shows that
    // a sort given places makes no sort keys of its own.
    std::vector<FileEntry> entries, reversed;
    for (int i = 0; i < 100; ++i)
        entries.push_back(Entry(L"file" + std::to_wstring(i)));
    for (int i = 0; i < 100; ++i)
        reversed.push_back(entries[size_t(99 - i)]);
    // Place i belongs to entry 99 - i. Index 99 ("file99") therefore gets the first place, whereas
    // by name "file0" would lead.
    const NameRanks places = NameRanks::Make(reversed);
    const std::vector<uint32_t> rows = VisibleRows(entries, {SortKey::Name, true}, true, L"", &places);
    ASSERT_EQ(rows.size(), 100u);
    EXPECT_EQ(rows.front(), 99u);
    EXPECT_EQ(rows.back(), 0u);
    // Places made for a listing of another length are not this listing's: the names decide.
    const NameRanks shorter = NameRanks::Make(std::vector<FileEntry>(reversed.begin(), reversed.end() - 1));
    // The 99 places do not cover 100 entries, so they are ignored and "file0" (index 0) comes
    // first again.
    EXPECT_EQ(VisibleRows(entries, {SortKey::Name, true}, true, L"", &shorter).front(), 0u);
    // A short listing needs none.
    EXPECT_FALSE(NameRanks::Make(std::vector<FileEntry>(entries.begin(), entries.begin() + 63)).Covers(63));
}
