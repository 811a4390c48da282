/*
 * Checks the shell-item helpers against real folders. Known folder IDs and names must resolve to
 * existing paths, display names must parse to ID lists and back, and shell items must round-trip
 * their paths. COM is set up once for the suite before any test calls these helpers. Files are
 * made in a temporary folder, including names ending in a dot or a space that sit beside
 * look-alikes without them. Results are compared with SameLocation rather than as exact text.
 */
#include "platform/shell_items.h"

#include "explorer/paths.h"
#include "support/look_alikes.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <knownfolders.h>

using namespace Zembra;

class ShellItems : public ::testing::Test {
protected:
    // Runs once, on the thread that runs the tests, before any of them.
    static void SetUpTestSuite() { EnsureThreadCom(); }
};

TEST_F(ShellItems, KnownFoldersAreExistingFolders) {
    for (const KNOWNFOLDERID* id : {&FOLDERID_Profile, &FOLDERID_Documents, &FOLDERID_Desktop}) {
        std::wstring path = KnownFolderPath(*id);
        ASSERT_FALSE(path.empty());
        // This is the same kind that the command-line test requires of the Downloads folder.
        EXPECT_EQ(Explorer::PathKind(path), 2);
    }
}

TEST_F(ShellItems, NamesParseToTheirFolders) {
    // The lookup is by name: "Personal" must give the Documents folder's path.
    EXPECT_TRUE(Explorer::SameLocation(KnownFolderPathByName(L"Downloads"), KnownFolderPath(FOLDERID_Downloads)));
    EXPECT_TRUE(Explorer::SameLocation(KnownFolderPathByName(L"Personal"), KnownFolderPath(FOLDERID_Documents)));
    // Unknown names and the empty name give an empty path rather than failing.
    EXPECT_EQ(KnownFolderPathByName(L"NoSuchFolderName"), L"");
    EXPECT_EQ(KnownFolderPathByName(L""), L"");

    std::wstring profile = KnownFolderPath(FOLDERID_Profile);
    ItemIdList list = ParseDisplayName(profile);
    ASSERT_TRUE(list);
    EXPECT_TRUE(Explorer::SameLocation(PathFromIdList(list.get()), profile));
    // The one-argument form and the form given 32768 must both give the profile path.
    EXPECT_TRUE(Explorer::SameLocation(PathFromIdList(list.get(), 32768), profile));

    // This PC is a place without a file-system path.
    ItemIdList thisPc = ParseDisplayName(L"::{20D04FE0-3AEA-1069-A2D8-08002B30309D}");
    ASSERT_TRUE(thisPc);
    EXPECT_EQ(PathFromIdList(thisPc.get()), L"");

    // A path under the profile that does not exist gives no list.
    EXPECT_FALSE(ParseDisplayName(profile + L"\\no\\such\\folder"));
    // A null list gives an empty path.
    EXPECT_EQ(PathFromIdList(nullptr), L"");
}

TEST_F(ShellItems, ItemsRoundTripTheirPaths) {
    TestSupport::TempDir dir;
    std::wstring file = dir.MakeFile(L"sub\\note.txt", "x");
    ComPtr<IShellItem> item = ShellItemFromPath(file);
    ASSERT_TRUE(item);
    EXPECT_TRUE(Explorer::SameLocation(ShellItemPath(item.Get()), file));

    ItemIdList list = ParseDisplayName(dir.PathOf(L"sub"));
    ASSERT_TRUE(list);
    ComPtr<IShellItem> folder = ShellItemFromIdList(list.get());
    ASSERT_TRUE(folder);
    EXPECT_TRUE(Explorer::SameLocation(ShellItemPath(folder.Get()), dir.PathOf(L"sub")));

    // Missing and empty paths give no item, and a null item gives an empty path.
    EXPECT_FALSE(ShellItemFromPath(dir.PathOf(L"missing\\nothing.txt")));
    EXPECT_FALSE(ShellItemFromPath(L""));
    EXPECT_EQ(ShellItemPath(nullptr), L"");
}

TEST_F(ShellItems, NamesEndingInADotOrASpaceParseToThemselvesNotTheirLookAlikes) {
    TestSupport::TempDir dir;
    // The look-alikes must exist before the cases run, because each case has to pick its exact
    // name from among them.
    ASSERT_TRUE(TestSupport::MakeLookAlikes(dir.Path()));
    dir.MakeFile(L"solo", "s");
    struct Case {
        const wchar_t* name;
        bool folder;
    };
    const Case cases[] = {
        {L"report.", false}, {L"notes ", false}, {L"data.", true}, {L"data.\\dotted.txt", false},
        {L"data.\\inner", true},
    };
    for (const Case& c : cases) {
        const std::wstring path = dir.PathOf(c.name);
        SCOPED_TRACE(testing::PrintToString(path));
        // Each name is tried both as given and in the extended form from Explorer::ExtendedPath,
        // and both must reach the same exact path.
        for (const std::wstring& given : {path, Explorer::ExtendedPath(path)}) {
            ItemIdList list = ParseDisplayName(given);
            ASSERT_TRUE(list);
            EXPECT_TRUE(Explorer::SameLocation(PathFromIdList(list.get(), 32768), path));
        }
        ComPtr<IShellItem> item = ShellItemFromPath(path);
        ASSERT_TRUE(item);
        EXPECT_TRUE(Explorer::SameLocation(ShellItemPath(item.Get()), path));
        SFGAOF attributes = 0;
        // Only SFGAO_FOLDER is asked for, so it tells whether the item found is the file or the
        // folder the case expects; for example, "data." must be a folder.
        EXPECT_TRUE(SUCCEEDED(item->GetAttributes(SFGAO_FOLDER, &attributes)));
        EXPECT_EQ((attributes & SFGAO_FOLDER) != 0, c.folder);
    }
    // Where only the look-alike exists the name is missing.
    for (const wchar_t* missing : {L"solo.", L"solo ", L"data.\\plain.txt", L"data.\\no such."}) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(missing)));
        // Neither parsing nor item creation may fall back to the look-alike, for example "solo"
        // for "solo.".
        EXPECT_FALSE(ParseDisplayName(dir.PathOf(missing)));
        EXPECT_FALSE(ShellItemFromPath(dir.PathOf(missing)));
    }
}
