/*
 * Checks the favorite-folder list: which paths Add takes and how it stores them, the cap of 100,
 * moving entries, and the file text with its forgiving parse. It also covers labels that tell
 * same-named folders apart and syncing through FavoritesState with a file. Paths are compared
 * without regard to letter case, slash direction or a trailing backslash. Add trims outer spaces
 * and quotes but keeps a space that ends a folder name. The sync cases expect a save only after a
 * change, and no save over a file that could not be read.
 */
#include "explorer/favorites.h"

#include "explorer/text_file.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <windows.h>

using namespace Zembra::Explorer;
using Strings = std::vector<std::wstring>;

TEST(Favorites, AddAcceptsFoldersOnDrivesAndSharesOnce) {
    FavoriteList list;
    struct Case {
        const wchar_t* path;
        bool added;
    };
    // "C:" is stored as the root "C:\\", and "C:\\Data\\" without its trailing backslash.
    // "c:/data" and "C:\\data\\" are then refused as that same folder. Relative names, a bare
    // letter and "::pc" are refused too.
    const Case cases[] = {
        {L"C:", true},        {L"::pc", false},          {L"Docs", false},       {L"", false},
        {L"\\\\server\\share", true}, {L"C:\\Data\\", true}, {L"c:/data", false}, {L"C:\\data\\", false},
        {L"D", false},        {L"  \"E:\\Photos\" ", true},
    };
    for (const Case& c : cases) EXPECT_EQ(list.Add(c.path), c.added) << c.path;
    EXPECT_EQ(list.Entries(), (Strings{L"C:\\", L"\\\\server\\share", L"C:\\Data", L"E:\\Photos"}));
    EXPECT_TRUE(FavoriteList::CanAdd(L"C:\\Data"));  // duplicates are not CanAdd's concern
    EXPECT_FALSE(FavoriteList::CanAdd(L"::pc"));
    // Lookup ignores case, finding the third entry.
    EXPECT_EQ(list.IndexOf(L"c:\\DATA"), 2);
    EXPECT_EQ(list.IndexOf(L"C:\\Nope"), -1);
    // Remove compares as loosely as Add, so a second Remove finds nothing.
    EXPECT_TRUE(list.Remove(L"c:/data/"));
    EXPECT_FALSE(list.Remove(L"C:\\Data"));
    EXPECT_EQ(FavoriteList().IndexOf(L"C:\\"), -1);
}

TEST(Favorites, AtMostOneHundred) {
    FavoriteList list;
    for (int i = 0; i < 100; ++i) ASSERT_TRUE(list.Add(L"C:\\f" + std::to_wstring(i)));
    EXPECT_FALSE(list.Add(L"C:\\one-more"));
    std::wstring text = L"zuvirovodazezu-favorites=1\n";
    // The first 120 lines are all different. Parse keeps the first 100 distinct names in order, so
    // the last kept is g99.
    for (int i = 0; i < 150; ++i) text += L"favorite=D:\\g" + std::to_wstring(i % 120) + L"\n";
    FavoriteList parsed;
    parsed.Parse(text);
    ASSERT_EQ(parsed.Count(), 100u);
    EXPECT_EQ(parsed.Entries()[99], L"D:\\g99");
}

TEST(Favorites, Moves) {
    FavoriteList list;
    for (const wchar_t* p : {L"C:\\a", L"C:\\b", L"C:\\c", L"C:\\d", L"C:\\e"}) list.Add(p);
    // MoveBy refuses moves that change nothing: the first entry up, the last down, a zero step, or
    // a path not in the list.
    EXPECT_FALSE(list.MoveBy(L"C:\\a", -1));
    EXPECT_FALSE(list.MoveBy(L"C:\\e", 1));
    EXPECT_FALSE(list.MoveBy(L"C:\\c", 0));
    EXPECT_FALSE(list.MoveBy(L"C:\\zz", 1));
    // A step of 5 moves the first entry only to the second place, as the expected order shows.
    EXPECT_TRUE(list.MoveBy(L"C:\\a", 5));
    EXPECT_EQ(list.Entries(), (Strings{L"C:\\b", L"C:\\a", L"C:\\c", L"C:\\d", L"C:\\e"}));
    // A target index past either end is clamped: 99 puts b last, and -4 puts d first.
    EXPECT_TRUE(list.MoveTo(L"C:\\b", 99));
    EXPECT_EQ(list.Entries(), (Strings{L"C:\\a", L"C:\\c", L"C:\\d", L"C:\\e", L"C:\\b"}));
    EXPECT_TRUE(list.MoveTo(L"C:\\d", -4));
    EXPECT_EQ(list.Entries(), (Strings{L"C:\\d", L"C:\\a", L"C:\\c", L"C:\\e", L"C:\\b"}));
    EXPECT_FALSE(list.MoveTo(L"C:\\d", 0));
    EXPECT_FALSE(list.MoveTo(L"C:\\zz", 0));
}

TEST(Favorites, FileTextRoundTripAndForgivingParse) {
    FavoriteList list;
    list.Add(L"C:\\Users\\Ann");
    list.Add(L"\\\\nas\\media");
    // A header line, then one "favorite=" line per entry in list order, each ended by \n.
    EXPECT_EQ(list.Serialize(), L"zuvirovodazezu-favorites=1\nfavorite=C:\\Users\\Ann\nfavorite=\\\\nas\\media\n");
    FavoriteList parsed;
    // Parse takes CRLF and skips the unknown first line. It also skips lines with a leading space
    // or another case for the key, and entries that Add would refuse. The last line counts without
    // a line end.
    parsed.Parse(L"anything\r\nfavorite=C:\\Users\\Ann\r\n favorite=C:\\Ignored\r\nFavorite=C:\\Also\r\n"
                 L"favorite=::pc\r\nfavorite=relative\r\nfavorite=\\\\nas\\media");
    EXPECT_EQ(parsed.Entries(), list.Entries());

    // A folder name with a line break (possible on some file systems) is never written.
    FavoriteList odd;
    // Whatever Add made of this name, Serialize leaves it out, so it cannot turn into a second
    // favorite line.
    odd.Add(L"C:\\a\nfavorite=C:\\injected");
    odd.Add(L"C:\\b");
    EXPECT_EQ(odd.Serialize(), L"zuvirovodazezu-favorites=1\nfavorite=C:\\b\n");
}

TEST(Favorites, AFolderWhoseNameEndsInASpaceStaysItselfThroughTheFile) {
    FavoriteList list;
    EXPECT_TRUE(list.Add(L"C:\\work\\notes "));
    EXPECT_TRUE(list.Add(L"C:\\work\\notes"));
    EXPECT_TRUE(list.Add(L"C:\\work\\box \\inner "));
    EXPECT_TRUE(list.Add(L" \"D:\\quoted \" "));
    // Without its trailing backslash this is "C:\\work\\notes ", already in the list.
    EXPECT_FALSE(list.Add(L"C:\\work\\notes \\"));
    const Strings expected = {L"C:\\work\\notes ", L"C:\\work\\notes", L"C:\\work\\box \\inner ",
                              L"D:\\quoted "};
    EXPECT_EQ(list.Entries(), expected);
    EXPECT_EQ(list.IndexOf(L"C:\\work\\notes "), 0);
    EXPECT_EQ(list.IndexOf(L"C:\\work\\notes"), 1);
    FavoriteList parsed;
    parsed.Parse(list.Serialize());
    EXPECT_EQ(parsed.Entries(), expected);
    std::wstring crlf = list.Serialize();
    // A \r goes before each \n. Searching again from at + 2 steps past the inserted \r and its \n.
    for (size_t at = crlf.find(L'\n'); at != std::wstring::npos; at = crlf.find(L'\n', at + 2))
        crlf.insert(at, L"\r");
    parsed.Parse(crlf);
    EXPECT_EQ(parsed.Entries(), expected);
}

TEST(Favorites, LabelsTellRepeatedNamesApart) {
    struct Case {
        Strings paths;
        Strings labels;
    };
    // A unique name is its own label, and a drive root shows its whole path. Names repeated in any
    // case get the shortest parent part that differs in brackets, or the whole parent when only
    // the drive differs.
    const Case cases[] = {
        {{L"C:\\Users\\Ann\\Docs"}, {L"Docs"}},
        {{L"C:\\", L"D:\\"}, {L"C:\\", L"D:\\"}},
        {{L"C:\\A\\Docs", L"D:\\B\\Docs"}, {L"Docs (A)", L"Docs (B)"}},
        {{L"C:\\X\\Docs", L"D:\\X\\Docs"}, {L"Docs (C:\\X)", L"Docs (D:\\X)"}},
        {{L"C:\\Docs", L"D:\\Docs"}, {L"Docs (C:\\)", L"Docs (D:\\)"}},
        {{L"C:\\a\\docs", L"C:\\b\\DOCS", L"C:\\Music"}, {L"docs (a)", L"DOCS (b)", L"Music"}},
        {{L"\\\\srv\\share", L"\\\\srv\\share\\x", L"C:\\x"}, {L"\\\\srv\\share", L"x (\\\\srv\\share)", L"x (C:\\)"}},
    };
    for (const Case& c : cases) {
        FavoriteList list;
        for (const auto& p : c.paths) ASSERT_TRUE(list.Add(p));
        EXPECT_EQ(FavoriteLabels(list), c.labels) << c.paths[0];
    }
}

TEST(Favorites, FileSyncWritesOnlyChangesAndNeverLosesTheList) {
    TestSupport::TempDir dir;
    std::wstring path = dir.PathOf(L"favorites.ini");
    FavoritesState state;
    EXPECT_FALSE(ReloadFavorites(state, path)); // no file yet: an empty list, nothing changed
    EXPECT_FALSE(state.readFailed);

    state.list.Add(L"C:\\One");
    SaveFavorites(state, path);
    EXPECT_EQ(ReadTextFile(path).text, state.list.Serialize());

    // Saving twice without a change writes the file once: a file changed behind our back stays.
    WriteTextFileAtomic(path, L"favorite=C:\\Other\n");
    SaveFavorites(state, path);
    EXPECT_EQ(ReadTextFile(path).text, L"favorite=C:\\Other\n");

    // Another window's change arrives on reload.
    EXPECT_TRUE(ReloadFavorites(state, path));
    EXPECT_EQ(state.list.Entries(), (Strings{L"C:\\Other"}));
    EXPECT_FALSE(ReloadFavorites(state, path));

    // The file cannot be read for a moment: the list stays and the file is not saved over.
    state.list.Add(L"C:\\Two");
    // Opening with no sharing makes the favorites file unreadable until the handle is closed.
    HANDLE holder = CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    EXPECT_FALSE(ReloadFavorites(state, path));
    EXPECT_TRUE(state.readFailed);
    EXPECT_EQ(state.list.Count(), 2u);
    CloseHandle(holder);
    SaveFavorites(state, path);
    EXPECT_EQ(ReadTextFile(path).text, L"favorite=C:\\Other\n");

    // Once the file reads again, everything works as before.
    EXPECT_FALSE(ReloadFavorites(state, path));
    EXPECT_FALSE(state.readFailed);
    state.list.Add(L"C:\\Three");
    SaveFavorites(state, path);
    FavoriteList onDisk;
    onDisk.Parse(ReadTextFile(path).text);
    EXPECT_EQ(onDisk.Entries(), (Strings{L"C:\\Other", L"C:\\Two", L"C:\\Three"}));

    // No data directory: nothing is read or written.
    FavoritesState none;
    none.list.Add(L"C:\\x");
    // An empty path stands for having no data directory.
    EXPECT_FALSE(ReloadFavorites(none, L""));
    SaveFavorites(none, L"");
    EXPECT_TRUE(none.fileText.empty());
}
