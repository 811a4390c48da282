/*
 * Tests the explorer's path helpers: cleaning typed location text, adding and dropping the
 * extended-length prefix, resolving typed text against a current folder and the disk, breadcrumbs,
 * roots, containment and name keys. Most tests are table-driven: each row pairs an input with its
 * expected result, and the loop streams the input on failure so the failing row is named. Several
 * tests build real entries in a TestSupport scratch folder, including exact names ending in a dot
 * or a space that ordinary Win32 paths cannot reach. One test changes the process's current
 * directory and sets it back at its end.
 */
#include "explorer/paths.h"

#include "platform/shell_items.h"
#include "support/look_alikes.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <knownfolders.h>
#include <windows.h>

#include <set>

using namespace Zembra::Explorer;

namespace {
// One table row: the text given to the helper and the result it must return.
struct Case {
    std::wstring input;
    std::wstring expected;
};
} // namespace

TEST(Paths, NormalizeLocation) {
    // The rows show quotes and surrounding whitespace removed, forward slashes turned to
    // backslashes, and trailing separators dropped except the one a drive root keeps, so "c:"
    // gains its backslash while "1:", which is no drive letter, stays as typed.
    const Case cases[] = {
        {L"  \"C:/Users/\" ", L"C:\\Users"},
        {L"c:", L"c:\\"},
        {L"C:\\\\\\", L"C:\\"},
        {L"\\\\server\\share\\", L"\\\\server\\share"},
        {L"\t\r\n::pc\n", L"::pc"},
        {L" ::PC ", L"::PC"},
        {L"", L""},
        {L"\"\"", L""},
        {L"1:", L"1:"},
        {L"D:\\Data\\\\", L"D:\\Data"},
        {L"relative/dir/", L"relative\\dir"},
        // Dropping separators uncovers more to trim.
        {L"C:\\ \\", L"C:\\"},
        {L"C: \\", L"C:\\"},
        {L"D:\\a\\ \" \\/", L"D:\\a"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NormalizeLocation(c.input), c.expected) << c.input;
        // Feeding each expected value back in must return it unchanged, so NormalizeLocation is
        // idempotent on every row.
        EXPECT_EQ(NormalizeLocation(c.expected), c.expected) << c.input;
    }
}

TEST(Paths, ExtendedPathAddsThePrefixFrom240Characters) {
    // The sizes put the threshold exactly: 3 + 236 = 239 characters stay plain, 3 + 237 = 240 get
    // the prefix, and the share path is 15 + 225 = 240.
    std::wstring short239 = L"C:\\" + std::wstring(236, L'a');
    std::wstring drive240 = L"C:\\" + std::wstring(237, L'a');
    std::wstring unc240 = L"\\\\server\\share\\" + std::wstring(225, L'b');
    ASSERT_EQ(short239.size(), 239u);
    ASSERT_EQ(drive240.size(), 240u);
    ASSERT_EQ(unc240.size(), 240u);
    EXPECT_EQ(ExtendedPath(short239), short239);
    EXPECT_EQ(ExtendedPath(drive240), L"\\\\?\\" + drive240);
    // A share path takes the "\\?\UNC\" form, which replaces its two leading backslashes, hence
    // substr(2).
    EXPECT_EQ(ExtendedPath(unc240), L"\\\\?\\UNC\\" + unc240.substr(2));
    // Text that already carries the prefix is returned unchanged rather than prefixed twice.
    EXPECT_EQ(ExtendedPath(L"\\\\?\\" + drive240), L"\\\\?\\" + drive240);
}

// These names need the extended form at any length, since a plain path loses a trailing dot or
// space on its way to the file system.
TEST(Paths, ExtendedPathReachesNamesEndingInADotOrASpace) {
    const std::wstring longName(250, L'a');
    const Case changed[] = {
        {L"C:\\data\\report.", L"\\\\?\\C:\\data\\report."},
        {L"C:\\data\\notes ", L"\\\\?\\C:\\data\\notes "},
        {L"C:\\data.\\report.txt", L"\\\\?\\C:\\data.\\report.txt"},
        {L"C:\\one \\two", L"\\\\?\\C:\\one \\two"},
        {L"C:\\...", L"\\\\?\\C:\\..."},
        // The extended form is taken verbatim: backslashes only, "." and ".." resolved.
        {L"c:/data./x", L"\\\\?\\c:\\data.\\x"},
        {L"C:\\a\\.\\b\\..\\data.\\", L"\\\\?\\C:\\a\\data."},
        {L"C:\\..\\x.", L"\\\\?\\C:\\x."},
        {L"C:\\a.\\..", L"\\\\?\\C:\\"},
        {L"\\\\server\\share\\data.\\x", L"\\\\?\\UNC\\server\\share\\data.\\x"},
        {L"//server/share/x ", L"\\\\?\\UNC\\server\\share\\x "},
        {L"C:/" + longName + L"/./b", L"\\\\?\\C:\\" + longName + L"\\b"},
    };
    for (const Case& c : changed) {
        EXPECT_EQ(ExtendedPath(c.input), c.expected) << c.input;
        EXPECT_EQ(ExtendedPath(c.expected), c.expected) << c.input;
        // PlainPath must undo each conversion: an "\\?\UNC\" result drops those 8 characters and
        // gets "\\" back, any other drops the 4-character "\\?\".
        EXPECT_EQ(Zembra::PlainPath(c.expected), c.expected.starts_with(L"\\\\?\\UNC\\")
                                                     ? L"\\\\" + c.expected.substr(8)
                                                     : c.expected.substr(4))
            << c.input;
    }
    // Left alone: names whose segments end in neither a dot nor a space, text already prefixed,
    // relative and drive-relative text, shell names, device paths and the empty string.
    const std::wstring unchanged[] = {
        L"C:\\data\\report.txt", L"C:\\a\\..\\b", L"C:\\a\\.\\b", L"C:\\", L"\\\\server\\share", L"C:\\.hidden",
        L"\\\\?\\C:\\data.", L"\\\\?\\UNC\\server\\share\\x ", L"data.", L"data.\\x", L"::pc", L"C:data.",
        L"\\\\.\\con.", L"",
    };
    for (const std::wstring& path : unchanged) EXPECT_EQ(ExtendedPath(path), path) << path;
}

TEST(Paths, KindAndResolvingReachTheExactName) {
    TestSupport::TempDir dir;
    ASSERT_TRUE(TestSupport::MakeLookAlikes(dir.Path()));
    dir.MakeFile(L"solo", "s");
    // PathKind answers 0 for missing, 1 for a file and 2 for a folder.
    EXPECT_EQ(PathKind(dir.PathOf(L"data.")), 2);
    EXPECT_EQ(PathKind(dir.PathOf(L"report.")), 1);
    EXPECT_EQ(PathKind(dir.PathOf(L"notes ")), 1);
    EXPECT_EQ(PathKind(dir.PathOf(L"data.\\dotted.txt")), 1);
    EXPECT_EQ(PathKind(dir.PathOf(L"data.\\inner")), 2);
    // Only the look-alikes exist: the names are missing.
    EXPECT_EQ(PathKind(dir.PathOf(L"solo.")), 0);
    EXPECT_EQ(PathKind(dir.PathOf(L"data.\\plain.txt")), 0);

    // With an empty current folder an absolute location comes back as given, its trailing dot
    // kept.
    EXPECT_EQ(ResolveLocation(dir.PathOf(L"data."), L""), dir.PathOf(L"data."));
    EXPECT_EQ(ResolveLocation(L"data.", dir.Path()), dir.PathOf(L"data."));
    // ".." is resolved in the text, so "inner\.." cancels out while the dotted folder name
    // survives.
    EXPECT_EQ(ResolveLocation(L"data.\\inner\\..\\dotted.txt", dir.Path()), dir.PathOf(L"data.\\dotted.txt"));
    // A typed name that exists only without its dot still leads to the folder the system finds.
    EXPECT_EQ(ResolveLocation(L"solo.", dir.Path()), dir.PathOf(L"solo"));
}

TEST(Paths, TextAsGivenMeansTheItemItNamesNotItsLookAlike) {
    TestSupport::TempDir dir;
    ASSERT_TRUE(TestSupport::MakeLookAlikes(dir.Path()));
    ASSERT_TRUE(TestSupport::MakeExactFile(dir.Path(), L" lead", "l"));
    ASSERT_TRUE(TestSupport::MakeExactFile(dir.Path(), L"lead", "l"));
    dir.MakeFile(L"solo", "s");
    // drive takes the drive letter and colon of the scratch folder, rooted the rest from its first
    // backslash, to build drive-relative and root-relative text.
    const std::wstring drive = dir.Path().substr(0, 2), rooted = dir.Path().substr(2);
    wchar_t saved[MAX_PATH] = {};
    // The current directory is saved here and restored at the end of the test, since the cases
    // below change it.
    ASSERT_GT(GetCurrentDirectoryW(MAX_PATH, saved), 0u);
    // Drive- and root-relative text resolves against the current directory, as the system does.
    ASSERT_TRUE(SetCurrentDirectoryW(dir.Path().c_str()));
    struct TypedCase {
        // The folder the text is resolved against: empty for none, or a shell name such as "::pc".
        std::wstring text;
        std::wstring current;
        std::wstring expected; // relative to the scratch folder
    };
    // Both " lead" and "lead" exist, so a leading space is kept when the exact name is there;
    // "solo " and " solo" trim only because no exact match exists. Root-relative rows take the
    // drive from the process's current directory even when current is "::pc".
    const TypedCase cases[] = {
        {dir.PathOf(L"notes "), L"", L"notes "},
        {L"notes ", dir.Path(), L"notes "},
        {L"notes", dir.Path(), L"notes"},
        {L"\"" + dir.PathOf(L"notes ") + L"\"", L"", L"notes "},
        {L"  \"" + dir.PathOf(L"notes ") + L"\" \r\n", L"", L"notes "},
        // Spaces outside the quotes are no part of the name.
        {L"\"" + dir.PathOf(L"notes") + L"\"  ", L"", L"notes"},
        {L" lead", dir.Path(), L" lead"},
        {L"lead", dir.Path(), L"lead"},
        // Only the look-alike exists: the trimmed text still finds it.
        {L"solo ", dir.Path(), L"solo"},
        {L" solo", dir.Path(), L"solo"},
        {drive + L"data.", L"", L"data."},
        {drive + L"data.\\dotted.txt", L"", L"data.\\dotted.txt"},
        {drive + L"data", L"", L"data"},
        {rooted + L"\\data.", L"", L"data."},
        {rooted + L"\\report.", L"::pc", L"report."},
        {rooted + L"\\report", L"", L"report"},
        {L"report.", L"", L"report."},
    };
    for (const TypedCase& c : cases) {
        EXPECT_EQ(ResolveLocation(c.text, c.current), dir.PathOf(c.expected))
            << testing::PrintToString(c.text) << " from " << testing::PrintToString(c.current);
    }
    SetCurrentDirectoryW(saved);
}

TEST(Paths, JoinLeafAndExtension) {
    // A backslash is added only when the base does not already end in a separator, and an empty
    // base returns the leaf alone.
    EXPECT_EQ(JoinPath(L"C:\\", L"x"), L"C:\\x");
    EXPECT_EQ(JoinPath(L"C:\\a", L"x"), L"C:\\a\\x");
    EXPECT_EQ(JoinPath(L"C:/a/", L"x"), L"C:/a/x");
    EXPECT_EQ(JoinPath(L"", L"x"), L"x");

    // A drive root's leaf is its drive "C:", a share root's leaf is the whole share, and a
    // trailing separator is ignored.
    const Case leaves[] = {
        {L"C:\\Users\\Ann", L"Ann"}, {L"C:\\Users\\Ann\\", L"Ann"},  {L"C:\\", L"C:"},
        {L"\\\\server\\share\\", L"\\\\server\\share"},              {L"\\\\server\\share\\a", L"a"},
        {L"plain", L"plain"},        {L"a/b", L"b"},
    };
    for (const Case& c : leaves) EXPECT_EQ(LeafName(c.input), c.expected) << c.input;

    // Extension keeps only the last dot's suffix, lowering ASCII letters alone, so "a.ÄB" gives
    // ".Äb"; a leading-dot name or a trailing dot gives none.
    const Case extensions[] = {
        {L"README", L""},          {L".profile", L""},        {L"photo.JPG", L".jpg"},
        {L"archive.TAR.GZ", L".gz"}, {L"name.", L""},          {L"a.ÄB", L".Äb"},
        {L"x.y.Txt", L".txt"},
    };
    for (const Case& c : extensions) EXPECT_EQ(Extension(c.input), c.expected) << c.input;
}

TEST(Paths, ParentLocation) {
    // Roots and a bare relative name go up to "::pc", while "::pc" and empty text have no parent.
    const Case cases[] = {
        {L"C:\\", L"::pc"},
        {L"C:\\Users", L"C:\\"},
        {L"C:\\Users\\Ann\\", L"C:\\Users"},
        {L"\\\\server\\share\\dir", L"\\\\server\\share"},
        {L"\\\\server\\share", L"::pc"},
        {L"::pc", L""},
        {L"", L""},
        {L"name", L"::pc"},
    };
    for (const Case& c : cases) EXPECT_EQ(ParentLocation(c.input), c.expected) << c.input;
}

TEST(Paths, RootsAndNetworkShares) {
    struct RootCase {
        std::wstring path;
        bool root;
        size_t uncLength;
    };
    // uncLength is the length of the share root, 14 for "\\server\share" (2 + 6 + 1 + 5); device
    // paths, extended paths and incomplete shares give 0 and are no roots.
    const RootCase cases[] = {
        {L"C:\\", true, 0},
        {L"c:", true, 0},
        {L"C:\\Users", false, 0},
        {L"\\\\?\\C:\\", false, 0},
        {L"\\\\.\\pipe", false, 0},
        {L"\\\\server\\share", true, 14},
        {L"\\\\server\\share\\", true, 14},
        {L"//server/share", true, 14},
        {L"\\\\server\\share\\a", false, 14},
        {L"\\\\server\\", false, 0},
        {L"\\\\server", false, 0},
        {L"\\\\\\share", false, 0},
        {L"", false, 0},
    };
    for (const RootCase& c : cases) {
        EXPECT_EQ(IsRoot(c.path), c.root) << c.path;
        EXPECT_EQ(UncRootLength(c.path), c.uncLength) << c.path;
    }
}

TEST(Paths, SameOrInside) {
    struct Case {
        const wchar_t* location;
        const wchar_t* folder;
        bool inside;
        // PathBelow gives the remainder below folder, empty when the two are the same place, and
        // nullopt when location is not inside.
        const wchar_t* below = L""; // the path below folder, when inside
    } cases[] = {
        {L"C:\\a\\b\\c", L"C:\\a", true, L"b\\c"},
        {L"c:/A/b", L"C:\\a\\", true, L"b"},
        {L"C:\\a", L"C:\\a", true},
        {L"C:\\ab", L"C:\\a", false},
        {L"C:\\a", L"C:\\a\\b", false},
        {L"C:\\x", L"C:\\", true, L"x"},
        {L"\\\\srv\\share\\d", L"\\\\srv\\share", true, L"d"},
        {L"D:\\a", L"C:\\a", false},
        {L"", L"C:\\", false},
        {L"C:\\a", L"", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsSameOrInside(c.location, c.folder), c.inside) << c.location << " in " << c.folder;
        EXPECT_EQ(PathBelow(c.location, c.folder), c.inside ? std::optional<std::wstring>(c.below) : std::nullopt)
            << c.location << " in " << c.folder;
    }
}

TEST(Paths, SameLocationFoldsAsciiOnly) {
    // Case, slash style and a trailing separator are ignored, and "C:" equals "C:\", but non-ASCII
    // letters must match exactly.
    EXPECT_TRUE(SameLocation(L"C:\\Users", L"c:/users/"));
    EXPECT_FALSE(SameLocation(L"C:\\Users", L"C:\\Users2"));
    EXPECT_FALSE(SameLocation(L"C:\\Ä", L"C:\\ä"));
    EXPECT_TRUE(SameLocation(L"::pc", L"::pc"));
    EXPECT_TRUE(SameLocation(L"C:\\", L"C:"));
    EXPECT_FALSE(SameLocation(L"C:\\a", L"C:\\b"));
}

TEST(Paths, SplitPathGivesBreadcrumbs) {
    auto parts = SplitPath(L"C:\\Users\\Ann");
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_EQ(parts[0].label, L"C:");
    EXPECT_EQ(parts[0].path, L"C:\\");
    EXPECT_EQ(parts[1].label, L"Users");
    EXPECT_EQ(parts[1].path, L"C:\\Users");
    EXPECT_EQ(parts[2].label, L"Ann");
    EXPECT_EQ(parts[2].path, L"C:\\Users\\Ann");

    // A share root is one crumb whose label is the whole "\\server\share", and the trailing
    // separator yields no empty crumb.
    parts = SplitPath(L"\\\\server\\share\\a\\");
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[0].label, L"\\\\server\\share");
    EXPECT_EQ(parts[0].path, L"\\\\server\\share");
    EXPECT_EQ(parts[1].label, L"a");
    EXPECT_EQ(parts[1].path, L"\\\\server\\share\\a");

    parts = SplitPath(L"D:\\");
    ASSERT_EQ(parts.size(), 1u);
    EXPECT_EQ(parts[0].path, L"D:\\");
    EXPECT_TRUE(SplitPath(L"::pc").empty());
    EXPECT_TRUE(SplitPath(L"").empty());
}

TEST(Paths, ResolveLocation) {
    // COM is set up on this thread before shell names and known folders are looked up below.
    Zembra::EnsureThreadCom();
    // Relative text is joined to the current folder, so "..\x" from "C:\a\b" gives "C:\a\x".
    EXPECT_EQ(ResolveLocation(L"..\\x", L"C:\\a\\b"), L"C:\\a\\x");
    EXPECT_EQ(ResolveLocation(L"  C:/a/./b/../c/ ", L""), L"C:\\a\\c");
    EXPECT_EQ(ResolveLocation(L"", L"C:\\a"), L"");
    EXPECT_EQ(ResolveLocation(L"::pc", L"C:\\a"), L"::pc");
    EXPECT_EQ(ResolveLocation(L"D:\\abs", L"C:\\a"), L"D:\\abs");

    wchar_t windows[MAX_PATH] = {};
    ASSERT_GT(GetWindowsDirectoryW(windows, MAX_PATH), 0u);
    // Environment variables are expanded; SameLocation allows the case of the Windows folder to
    // differ.
    EXPECT_TRUE(SameLocation(ResolveLocation(L"%WINDIR%", L""), windows));
    EXPECT_TRUE(SameLocation(ResolveLocation(L"%SystemRoot%\\System32", L"C:\\x"),
                             std::wstring(windows) + L"\\System32"));

    std::wstring downloads = Zembra::KnownFolderPath(FOLDERID_Downloads);
    ASSERT_FALSE(downloads.empty());
    EXPECT_TRUE(SameLocation(ResolveLocation(L"shell:Downloads", L"C:\\a"), downloads));
    EXPECT_TRUE(SameLocation(ResolveLocation(L"shell:Downloads\\sub", L""), downloads + L"\\sub"));
    // A virtual place has no file-system path: the text stays as typed.
    EXPECT_EQ(ResolveLocation(L"::{20D04FE0-3AEA-1069-A2D8-08002B30309D}", L""),
              L"::{20D04FE0-3AEA-1069-A2D8-08002B30309D}");
    // A shell name that does not parse stays as typed.
    EXPECT_EQ(ResolveLocation(L"shell:NoSuchFolderName", L"C:\\a"), L"shell:NoSuchFolderName");

    // Locations never carry the extended prefix: typed, it gives the plain folder and its crumbs.
    EXPECT_EQ(ResolveLocation(L"\\\\?\\C:\\a\\b", L"D:\\x"), L"C:\\a\\b");
    EXPECT_EQ(ResolveLocation(L"\\\\?\\C:\\", L"D:\\x"), L"C:\\");
    EXPECT_EQ(ResolveLocation(L"\\\\?\\UNC\\server\\share\\dir", L""), L"\\\\server\\share\\dir");
    const std::vector<PathPart> crumbs = SplitPath(ResolveLocation(L"\\\\?\\C:\\a\\b", L""));
    ASSERT_EQ(crumbs.size(), 3u);
    EXPECT_EQ(crumbs[0].label, L"C:");
    EXPECT_EQ(crumbs[0].path, L"C:\\");
    EXPECT_EQ(crumbs[2].label, L"b");
    EXPECT_EQ(crumbs[2].path, L"C:\\a\\b");

    TestSupport::TempDir dir;
    // A name that does not exist still resolves to the current folder joined with it, which
    // PathKind then reports as missing.
    std::wstring missing = ResolveLocation(L"does-not-exist", dir.Path());
    EXPECT_EQ(missing, dir.Path() + L"\\does-not-exist");
    EXPECT_EQ(PathKind(missing), 0);
}

TEST(Paths, PathKindIncludingFoldersBeyondTheOldLimit) {
    TestSupport::TempDir dir;
    std::wstring file = dir.MakeFile(L"f.txt", "data");
    EXPECT_EQ(PathKind(dir.Path()), 2);
    EXPECT_EQ(PathKind(file), 1);
    EXPECT_EQ(PathKind(dir.PathOf(L"nothing")), 0);
    EXPECT_EQ(PathKind(L"::pc"), 0);

    std::wstring deep;
    // Twelve 30-character segments with 11 separators add 371 characters, carrying the folder well
    // past MAX_PATH.
    for (int i = 0; i < 12; ++i) deep += (i ? L"\\" : L"") + std::wstring(30, wchar_t(L'a' + i));
    std::wstring deepFolder = dir.MakeFolder(deep);
    ASSERT_GT(deepFolder.size(), 300u);
    EXPECT_EQ(PathKind(deepFolder), 2);
    EXPECT_EQ(PathKind(dir.MakeFile(deep + L"\\leaf.txt", "x")), 1);
}

TEST(Paths, NameKeysFoldAsciiCaseAndAreNeverZero) {
    EXPECT_EQ(NameKey(L"ABC"), NameKey(L"abc"));
    EXPECT_NE(NameKey(L"Ä"), NameKey(L"ä"));
    EXPECT_NE(NameKey(L"abc"), NameKey(L"abd"));
    EXPECT_NE(NameKey(L""), 0u);
    // FNV-1a of the empty text is its offset basis; of "a" it is a known constant.
    EXPECT_EQ(NameKey(L""), 14695981039346656037ull);
    // Each UTF-16 unit is hashed as two bytes, low byte first: "a" XORs in 0x61 and multiplies by
    // the FNV prime, then XORs in 0 and multiplies again.
    EXPECT_EQ(NameKey(L"a"), (((14695981039346656037ull ^ 0x61) * 1099511628211ull) ^ 0) * 1099511628211ull);

    // EntryKey joins folder and name with a backslash before hashing; an empty folder adds no
    // separator, so it equals the name's key.
    EXPECT_EQ(EntryKey(L"", L"Name.txt"), NameKey(L"name.TXT"));
    EXPECT_EQ(EntryKey(L"Sub\\Dir", L"Name.txt"), NameKey(L"sub\\dir\\name.txt"));
    EXPECT_NE(EntryKey(L"a", L"b"), EntryKey(L"", L"b"));
    // EntryKeyFolderPart hashes the folder once so that EntryKeyFromFolder, given each name,
    // reaches the same key as EntryKey.
    for (const wchar_t* folder : {L"", L"Sub", L"a\\b\\c"})
        EXPECT_EQ(EntryKeyFromFolder(EntryKeyFolderPart(folder), L"Name.txt"), EntryKey(folder, L"Name.txt"));

    std::set<uint64_t> keys;
    // Twenty thousand similar names must give twenty thousand distinct keys, none of them zero.
    for (int i = 0; i < 20000; ++i) keys.insert(NameKey(L"file" + std::to_wstring(i)));
    EXPECT_EQ(keys.size(), 20000u);
    EXPECT_EQ(keys.count(0), 0u);
}

TEST(Paths, KnownPlacesAreFolders) {
    Zembra::EnsureThreadCom();
    // Each place must resolve to an existing folder on this machine.
    for (KnownPlace place : {KnownPlace::Desktop, KnownPlace::Documents, KnownPlace::Downloads, KnownPlace::Home})
        EXPECT_EQ(PathKind(KnownPlaceLocation(place)), 2);
}
