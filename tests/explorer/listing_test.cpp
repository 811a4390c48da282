/*
 * Checks the folder listing functions against real trees built in a temporary directory.
 * ListLocation and ListFolder turn a path into entries carrying kind, size, write time, key and
 * attributes, or into an error code with no entries. ListSubfolders and HasSubfolders report the
 * child folders and whether those hold folders of their own. LabelDrives, TypeName and
 * DriveTypeName supply the display text. Each test makes its own TempDir, so no state passes from
 * one test to another. Find and MakeLargeFile are the local helpers.
 */
#include "explorer/listing.h"

#include "explorer/paths.h"
#include "strings/app_strings.h"
#include "support/look_alikes.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>

using namespace Zembra::Explorer;
using TestSupport::TempDir;

namespace {

// Linear search for the first entry whose name matches exactly, with case counted. It returns null
// when there is none, so callers assert before dereferencing.
const FileEntry* Find(const Listing& listing, std::wstring_view name) {
    for (const FileEntry& e : listing.entries)
        if (e.name == name) return &e;
    return nullptr;
}

// A file whose end lies far beyond its data; the file system keeps it sparse.
bool MakeLargeFile(const std::wstring& path, uint64_t size) {
    // CREATE_ALWAYS replaces any file already at path. Share mode 0 keeps other openers out until
    // the handle is closed.
    HANDLE file = CreateFileW(ExtendedPath(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD returned = 0;
    // The sparse request's result is ignored, so only the two end-of-file steps decide what the
    // function returns.
    DeviceIoControl(file, FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &returned, nullptr);
    LARGE_INTEGER end;
    end.QuadPart = static_cast<LONGLONG>(size);
    // Moving the pointer to size and setting the end there gives the file that length without
    // writing any data. The && skips SetEndOfFile if the move fails.
    bool ok = SetFilePointerEx(file, end, nullptr, FILE_BEGIN) && SetEndOfFile(file);
    CloseHandle(file);
    return ok;
}

} // namespace

TEST(Listing, FilesAndFoldersWithTheirFields) {
    TempDir dir;
    dir.MakeFile(L"notes.txt", "hello");
    dir.MakeFolder(L"Sub");
    // 5 GiB plus 3 is 0x1'4000'0003 bytes. The high half of the size is 1 and the low half is
    // 0x40000003, so a listing that dropped the high half would report 0x40000003.
    ASSERT_TRUE(MakeLargeFile(dir.PathOf(L"big.bin"), (5ull << 30) + 3));
    // The fields are in SYSTEMTIME order: year, month, day of week, day, hour, minute, second,
    // milliseconds. SystemTimeToFileTime ignores the day of week, so 0 there is harmless.
    SYSTEMTIME st = {2021, 6, 0, 15, 10, 30, 0, 0};
    FILETIME ft;
    SystemTimeToFileTime(&st, &ft);
    // FILE_WRITE_ATTRIBUTES is enough to change times. The third time given to SetFileTime is the
    // last write time, and that is what the listing's modified field is compared with.
    HANDLE h = CreateFileW(dir.PathOf(L"notes.txt").c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0,
                           nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    SetFileTime(h, nullptr, nullptr, &ft);
    CloseHandle(h);

    // A plain folder path goes through ListLocation. The location comes back exactly as it was
    // passed.
    Listing listing = ListLocation(dir.Path());
    EXPECT_EQ(listing.error, 0);
    EXPECT_EQ(listing.location, dir.Path());
    ASSERT_EQ(listing.entries.size(), 3u);
    // Panes keep listings as they come: the vector's growth leaves no spare room behind.
    EXPECT_EQ(listing.entries.capacity(), listing.entries.size());

    const FileEntry* notes = Find(listing, L"notes.txt");
    ASSERT_NE(notes, nullptr);
    EXPECT_EQ(notes->kind, EntryKind::File);
    EXPECT_EQ(notes->size, 5u);
    // modified is the FILETIME as one 64-bit count, with the high half shifted up by 32.
    EXPECT_EQ(notes->modified, (int64_t(ft.dwHighDateTime) << 32) | ft.dwLowDateTime);
    // The key equals NameKey of the name in capitals, so the case of "notes.txt" does not reach
    // its key.
    EXPECT_EQ(notes->key, NameKey(L"NOTES.TXT"));
    // A file in a folder listing leaves label, folder and drive type empty or zero.
    EXPECT_TRUE(notes->label.empty() && notes->folder.empty());
    EXPECT_EQ(notes->driveType, 0u);

    const FileEntry* sub = Find(listing, L"Sub");
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(sub->kind, EntryKind::Folder);
    // A folder reports size 0 whatever it holds.
    EXPECT_EQ(sub->size, 0u);
    EXPECT_TRUE(sub->attributes & FILE_ATTRIBUTE_DIRECTORY);

    const FileEntry* big = Find(listing, L"big.bin");
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(big->size, (5ull << 30) + 3); // both halves of the size combined
}

TEST(Listing, EmptyMissingAndDeepFolders) {
    TempDir dir;
    Listing empty = ListFolder(dir.MakeFolder(L"empty"));
    EXPECT_EQ(empty.error, 0);
    EXPECT_TRUE(empty.entries.empty());

    Listing missing = ListFolder(dir.PathOf(L"missing"));
    // A missing folder yields ERROR_PATH_NOT_FOUND in particular, and an empty entry list.
    EXPECT_EQ(missing.error, ERROR_PATH_NOT_FOUND);
    EXPECT_TRUE(missing.entries.empty());

    Listing notAFolder = ListFolder(dir.MakeFile(L"file.txt"));
    // Listing a file as a folder must fail, but no particular error code is required.
    EXPECT_NE(notAFolder.error, 0);

    std::wstring deep;
    // Ten parts of 30 copies of one letter, 'a' through 'j', are joined by nine backslashes: 309
    // characters before the temp directory's own path. That is beyond the 260 characters of a
    // plain Win32 path.
    for (int i = 0; i < 10; ++i) deep += (i ? L"\\" : L"") + std::wstring(30, wchar_t(L'a' + i));
    std::wstring deepFolder = dir.MakeFolder(deep);
    dir.MakeFile(deep + L"\\inside.txt", "x");
    ASSERT_GT(deepFolder.size(), 260u);
    Listing deepListing = ListFolder(deepFolder);
    EXPECT_EQ(deepListing.error, 0);
    ASSERT_EQ(deepListing.entries.size(), 1u);
    EXPECT_EQ(deepListing.entries[0].name, L"inside.txt");
}

TEST(Listing, NamesEndingInADotOrASpaceAreListedWithWhatTheyHold) {
    TempDir dir;
    // Plain Win32 paths drop a trailing dot or space, so "report." would otherwise open "report".
    // The different sizes (3 and 7, 1 and 2) show which file of each pair was actually read.
    ASSERT_TRUE(TestSupport::MakeLookAlikes(dir.Path()));
    struct Expected {
        const wchar_t* name;
        EntryKind kind;
        uint64_t size;
    };
    const Expected top[] = {
        {L"report", EntryKind::File, 3}, {L"report.", EntryKind::File, 7}, {L"notes", EntryKind::File, 1},
        {L"notes ", EntryKind::File, 2}, {L"data", EntryKind::Folder, 0}, {L"data.", EntryKind::Folder, 0},
    };
    Listing listing = ListFolder(dir.Path());
    EXPECT_EQ(listing.error, 0);
    // Exactly six entries, so neither look-alike was listed twice or merged with its twin.
    EXPECT_EQ(listing.entries.size(), std::size(top));
    for (const Expected& e : top) {
        const FileEntry* entry = Find(listing, e.name);
        ASSERT_NE(entry, nullptr) << e.name;
        EXPECT_EQ(entry->kind, e.kind) << e.name;
        EXPECT_EQ(entry->size, e.size) << e.name;
    }

    // Inside the folders: each its own items, not its look-alike's.
    Listing dotted = ListFolder(dir.PathOf(L"data."));
    EXPECT_EQ(dotted.error, 0);
    ASSERT_EQ(dotted.entries.size(), 2u);
    ASSERT_NE(Find(dotted, L"dotted.txt"), nullptr);
    EXPECT_EQ(Find(dotted, L"dotted.txt")->size, 6u);
    EXPECT_NE(Find(dotted, L"inner"), nullptr);
    Listing plain = ListFolder(dir.PathOf(L"data"));
    ASSERT_EQ(plain.entries.size(), 1u);
    EXPECT_EQ(plain.entries[0].name, L"plain.txt");

    // HasSubfolders must also keep the trailing dot. Only "data." holds the folder "inner".
    EXPECT_TRUE(HasSubfolders(dir.PathOf(L"data.")));
    EXPECT_FALSE(HasSubfolders(dir.PathOf(L"data")));
    SubfolderListing subfolders = ListSubfolders(dir.Path(), 10);
    ASSERT_EQ(subfolders.children.size(), 2u);
    for (const FolderChild& child : subfolders.children)
        EXPECT_EQ(child.hasChildren, child.name == L"data.") << child.name;
    SubfolderListing below = ListSubfolders(dir.PathOf(L"data."), 10);
    ASSERT_EQ(below.children.size(), 1u);
    EXPECT_EQ(below.children[0].name, L"inner");
}

TEST(Listing, HiddenAndSystemItemsAreListedWithTheirAttributes) {
    TempDir dir;
    dir.MakeFile(L".dotfile", "x"); // dot-files come back hidden on this system's Linux side
    std::wstring marked = dir.MakeFile(L"marked.txt", "x");
    SetFileAttributesW(marked.c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
    Listing listing = ListFolder(dir.Path());
    ASSERT_EQ(listing.entries.size(), 2u);
    // Each entry's attributes equal what GetFileAttributesW reports for the item. Hidden and
    // system items are therefore listed, with those bits passed through unchanged.
    for (const FileEntry& e : listing.entries)
        EXPECT_EQ(e.attributes, GetFileAttributesW(dir.PathOf(e.name).c_str())) << e.name;
    const FileEntry* dot = Find(listing, L".dotfile");
    ASSERT_NE(dot, nullptr);
    EXPECT_TRUE(dot->attributes & FILE_ATTRIBUTE_HIDDEN);
}

TEST(Listing, ThisPcListsTheDrives) {
    // "::pc" names the drive list rather than a folder.
    Listing drives = ListLocation(L"::pc");
    EXPECT_EQ(drives.location, L"::pc");
    EXPECT_EQ(drives.error, 0);
    const FileEntry* c = Find(drives, L"C:\\");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->kind, EntryKind::Drive);
    // A drive reports only the directory bit, a nonzero size that freeBytes does not exceed, and
    // no write time.
    EXPECT_EQ(c->attributes, uint32_t(FILE_ATTRIBUTE_DIRECTORY));
    EXPECT_EQ(c->driveType, uint32_t(DRIVE_FIXED));
    EXPECT_GT(c->size, 0u);
    EXPECT_LE(c->freeBytes, c->size);
    EXPECT_EQ(c->modified, 0);
    EXPECT_EQ(c->key, NameKey(L"C:\\"));
    // Drives are in plain character order of their names, so "C:\" comes before "D:\".
    EXPECT_TRUE(std::is_sorted(drives.entries.begin(), drives.entries.end(),
                               [](const FileEntry& a, const FileEntry& b) { return a.name < b.name; }));
}

TEST(Listing, DriveLabels) {
    auto drive = [](const wchar_t* name, const wchar_t* label, uint32_t type) {
        FileEntry e;
        e.name = name;
        e.label = label;
        e.driveType = type;
        e.kind = EntryKind::Drive;
        return e;
    };
    std::vector<FileEntry> entries = {
        drive(L"C:\\", L"Windows", DRIVE_FIXED),   drive(L"D:\\", L"", DRIVE_FIXED),
        drive(L"E:\\", L"", DRIVE_REMOVABLE),      drive(L"F:\\", L"", DRIVE_CDROM),
        drive(L"R:\\", L"", DRIVE_RAMDISK),        drive(L"Z:\\", L"", DRIVE_REMOTE),
        drive(L"U:\\", L"", DRIVE_UNKNOWN),
    };
    FileEntry file;
    file.name = L"a.txt";
    entries.push_back(file);
    // LabelDrives rewrites labels in place. A drive with a label becomes "label (X:)". A drive
    // without one gets its type's text with the letter. The file entry is left with an empty
    // label.
    LabelDrives(entries);
    // App::Text is wrapped in std::wstring so that + can append the letter part.
    auto text = [](App::Str id) { return std::wstring(App::Text(id)); };
    EXPECT_EQ(entries[0].label, L"Windows (C:)");
    EXPECT_EQ(entries[1].label, text(App::Str::LocalDisk) + L" (D:)");
    EXPECT_EQ(entries[2].label, text(App::Str::RemovableDisk) + L" (E:)");
    EXPECT_EQ(entries[3].label, text(App::Str::CdDrive) + L" (F:)");
    EXPECT_EQ(entries[4].label, text(App::Str::RamDisk) + L" (R:)");
    EXPECT_EQ(entries[5].label, text(App::Str::NetworkDrive) + L" (Z:)");
    // An unknown drive type gets the same text as a fixed disk.
    EXPECT_EQ(entries[6].label, text(App::Str::LocalDisk) + L" (U:)");
    EXPECT_EQ(entries[7].label, L""); // files keep no label
}

TEST(Listing, SubfoldersAreSortedAndProbed) {
    TempDir dir;
    dir.MakeFile(L"onlyfiles\\a.txt");
    dir.MakeFolder(L"root\\folder10\\inner");
    dir.MakeFolder(L"root\\Folder2");
    // The lowercase path reaches the folder created as "Folder2", because file names ignore case.
    // So Folder2 holds only a file, and no folder.
    dir.MakeFile(L"root\\folder2\\file.txt");
    dir.MakeFolder(L"root\\apple");
    dir.MakeFile(L"root\\loose.txt");
    // "many" holds 2001 files and no folder. The checks below still count it as having children,
    // and HasSubfolders agrees, so a folder with that many entries is reported as having
    // subfolders instead of being read to its end.
    for (int i = 0; i < 2001; ++i) dir.MakeFile(L"root\\many\\f" + std::to_wstring(i));
    dir.MakeFolder(L"root\\zeta\\deeper");

    // A folder holding only files has no children at all.
    EXPECT_TRUE(ListSubfolders(dir.PathOf(L"onlyfiles"), 2000).children.empty());

    SubfolderListing listing = ListSubfolders(dir.PathOf(L"root"), 2000);
    EXPECT_EQ(listing.error, 0);
    std::vector<std::wstring> names;
    std::vector<bool> hasChildren;
    for (const FolderChild& c : listing.children) {
        names.push_back(c.name);
        hasChildren.push_back(c.hasChildren);
    }
    // Children are ordered with case ignored ("apple" before "Folder2") and digit runs by value
    // ("Folder2" before "folder10"). Each name keeps the case it has on disk.
    EXPECT_EQ(names, (std::vector<std::wstring>{L"apple", L"Folder2", L"folder10", L"many", L"zeta"}));
    EXPECT_EQ(hasChildren, (std::vector<bool>{false, false, true, true, true}));

    // Children past the probe count are assumed to have subfolders.
    SubfolderListing probed = ListSubfolders(dir.PathOf(L"root"), 1);
    ASSERT_EQ(probed.children.size(), 5u);
    // With a probe count of 1 only "apple" is examined. "Folder2" is reported as having children
    // even though it holds only a file.
    EXPECT_FALSE(probed.children[0].hasChildren);
    EXPECT_TRUE(probed.children[1].hasChildren);

    EXPECT_FALSE(HasSubfolders(dir.PathOf(L"onlyfiles")));
    // A missing folder gives false from HasSubfolders but a nonzero error from ListSubfolders.
    EXPECT_FALSE(HasSubfolders(dir.PathOf(L"missing")));
    EXPECT_TRUE(HasSubfolders(dir.PathOf(L"root\\many")));
    EXPECT_NE(ListSubfolders(dir.PathOf(L"missing"), 10).error, 0);
}

TEST(Listing, TypeNames) {
    // An empty extension gives the generic file text.
    EXPECT_EQ(TypeName(L""), App::Text(App::Str::GenericFile));
    std::wstring text = TypeName(L".txt");
    EXPECT_FALSE(text.empty());
    EXPECT_EQ(TypeName(L".txt"), text); // cached
    // An extension with no registered type still gets some nonempty text.
    EXPECT_FALSE(TypeName(L".zvunregistered").empty());
    EXPECT_EQ(DriveTypeName(DRIVE_FIXED), App::Text(App::Str::LocalDisk));
    EXPECT_EQ(DriveTypeName(DRIVE_REMOTE), App::Text(App::Str::NetworkDrive));
}
