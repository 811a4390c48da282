/*
 * Tests file operations carried out through the older shell call, and the planning step before it,
 * against real folders under a temporary directory. A test builds files with Make or the
 * look-alike helpers, records the tree with Snapshot, runs PerformWithFileOperationCall or
 * PlanDestinations, and compares the tree and the reports afterwards. Reports come back through
 * two callbacks: the names already taken in a destination folder, and the exact path whose name
 * ends in a dot or a space. reports_ counts both, so a test can tell that an operation ran without
 * raising either.
 */
#include "app/shell/file_operation_fallback.h"

#include "shell_test_support.h"
#include "support/look_alikes.h"

#include <map>

using namespace App::Shell;
using ShellTest::Snapshot;

namespace {

using Files = std::map<std::wstring, std::string>;

class FileOperationFallbackTest : public ShellTest::ShellFixture {
protected:
    // A path ending in a backslash makes an empty folder. Any other path makes a file with the
    // given content, together with the folders above it that Make was not told about.
    void Make(const Files& files) {
        for (const auto& [path, content] : files) {
            if (path.ends_with(L'\\'))
                temp_.MakeFolder(path.substr(0, path.size() - 1));
            else
                temp_.MakeFile(path, content);
        }
    }

    // Performs through the older call; what it reports as taken lands in taken_ and folder_.
    bool Perform(FileOperationKind kind, const std::vector<std::wstring>& items,
                 const std::wstring& destination, uint32_t flags = CopyMoveFlags) {
        App::Shell::FileOperation operation;
        operation.kind = kind;
        operation.owner = Owner();
        operation.flags = flags;
        for (const std::wstring& item : items)
            operation.items.push_back(temp_.PathOf(item));
        // A rename's destination is only the new name, so only the other kinds have theirs made
        // absolute under the temporary folder.
        operation.destination = kind == FileOperationKind::Rename ? destination : temp_.PathOf(destination);
        // Reset here so each call's reports stand alone and an earlier call or loop pass cannot
        // satisfy a check.
        reports_ = 0;
        taken_.clear();
        exact_.clear();
        return PerformWithFileOperationCall(
            operation,
            [this](HWND, const std::wstring& folder, const std::vector<std::wstring>& names) {
                // Each taken report replaces the folder and names of any earlier one within the
                // same call.
                ++reports_;
                folder_ = folder;
                taken_ = names;
            },
            nullptr, nullptr,
            [this](HWND, const std::wstring& path) {
                ++reports_;
                exact_.push_back(path);
            });
    }

    // Counts taken and exact-path reports together. Zero means the operation raised neither.
    int reports_ = 0;
    std::wstring folder_;
    // Names relative to folder_, in the form the operation reported them.
    std::vector<std::wstring> taken_;
    std::vector<std::wstring> exact_; // the paths named for a name ending in a dot or a space
};

} // namespace

// Every case has at least one destination already in use. Each must fail, leave the tree exactly
// as it was, and give one report naming the taken names. In the first case b.txt is listed first
// and its destination is free, yet it must not move. So the check covers all items before any is
// done.
TEST_F(FileOperationFallbackTest, ATakenDestinationStopsTheWholeOperationBeforeAnythingIsTouched) {
    struct Case {
        const char* name;
        Files files;
        FileOperationKind kind;
        std::vector<std::wstring> items;
        std::wstring destination;
        std::vector<std::wstring> taken;
    };
    // Names are compared without regard to case, and items collide with each other as well as with
    // what is already there. Two a.txt files collide even in an empty dst, and A.TXT, listed
    // second, is the one reported against a.txt. A file and a folder of one name collide too.
    const Case cases[] = {
        {"move onto an existing file",
         {{L"src\\a.txt", "new"}, {L"src\\b.txt", "free"}, {L"dst\\a.txt", "old"}},
         FileOperationKind::Move,
         {L"src\\b.txt", L"src\\a.txt"},
         L"dst",
         {L"a.txt"}},
        {"copy onto an existing file",
         {{L"src\\a.txt", "new"}, {L"dst\\a.txt", "old"}},
         FileOperationKind::Copy,
         {L"src\\a.txt"},
         L"dst",
         {L"a.txt"}},
        {"two files of one name from two folders",
         {{L"one\\a.txt", "first"}, {L"two\\a.txt", "second"}, {L"dst\\", ""}},
         FileOperationKind::Move,
         {L"one\\a.txt", L"two\\a.txt"},
         L"dst",
         {L"a.txt"}},
        {"names that differ only in case",
         {{L"one\\a.txt", "first"}, {L"two\\A.TXT", "second"}, {L"dst\\", ""}},
         FileOperationKind::Copy,
         {L"one\\a.txt", L"two\\A.TXT"},
         L"dst",
         {L"A.TXT"}},
        {"folder onto a folder of its name",
         {{L"src\\sub\\x.txt", "moved"}, {L"dst\\sub\\y.txt", "there"}},
         FileOperationKind::Move,
         {L"src\\sub"},
         L"dst",
         {L"sub"}},
        {"file onto a folder of its name",
         {{L"src\\sub", "file"}, {L"dst\\sub\\y.txt", "there"}},
         FileOperationKind::Copy,
         {L"src\\sub"},
         L"dst",
         {L"sub"}},
        {"rename onto an existing name",
         {{L"dir\\a.txt", "alpha"}, {L"dir\\b.txt", "beta"}},
         FileOperationKind::Rename,
         {L"dir\\a.txt"},
         L"b.txt",
         {L"b.txt"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty temporary folder, so files left by the last case cannot
        // make a name taken.
        TestSupport::RemoveTree(temp_.Path());
        temp_.MakeFolder(L"");
        Make(c.files);
        Files before = Snapshot(temp_.Path());
        EXPECT_FALSE(Perform(c.kind, c.items, c.destination));
        EXPECT_EQ(Snapshot(temp_.Path()), before);
        EXPECT_EQ(reports_, 1);
        EXPECT_EQ(taken_, c.taken);
        // A rename's folder is the item's own folder, since its destination is only a name.
        EXPECT_EQ(folder_,
                  c.kind == FileOperationKind::Rename ? temp_.PathOf(L"dir") : temp_.PathOf(c.destination));
    }
}

// Three items from two folders, one of them a folder with contents, go into a destination that
// already holds an unrelated file. With no collision nothing is reported, d.txt stays, and the
// source folders are left empty.
TEST_F(FileOperationFallbackTest, FreeDestinationsAreCarriedOut) {
    Make({{L"one\\a.txt", "alpha"},
          {L"two\\b.txt", "beta"},
          {L"two\\sub\\c.txt", "gamma"},
          {L"dst\\d.txt", "delta"}});
    EXPECT_TRUE(Perform(FileOperationKind::Move, {L"one\\a.txt", L"two\\b.txt", L"two\\sub"}, L"dst"));
    EXPECT_EQ(Snapshot(temp_.Path()), (Files{{L"one\\", ""},
                                             {L"two\\", ""},
                                             {L"dst\\", ""},
                                             {L"dst\\a.txt", "alpha"},
                                             {L"dst\\b.txt", "beta"},
                                             {L"dst\\d.txt", "delta"},
                                             {L"dst\\sub\\", ""},
                                             {L"dst\\sub\\c.txt", "gamma"}}));
    EXPECT_EQ(reports_, 0);
}

// Only plans, without touching disk. Changing just the case of a.txt does not count as taking the
// name of the item itself, and the planned path keeps the new case.
TEST_F(FileOperationFallbackTest, ARenameThatChangesOnlyTheCaseTakesNoOtherName) {
    Make({{L"dir\\a.txt", "alpha"}});
    App::Shell::FileOperation operation;
    operation.kind = FileOperationKind::Rename;
    operation.items = {temp_.PathOf(L"dir\\a.txt")};
    operation.destination = L"A.txt";
    FallbackPlan plan = PlanDestinations(operation);
    EXPECT_TRUE(plan.taken.empty());
    EXPECT_EQ(plan.destinations, std::vector<std::wstring>{temp_.PathOf(L"dir\\A.txt")});
}

// With CopyIntoOwnFolderFlags each item copied into its own folder gets a " - Copy" name, numbered
// past names present on disk or already planned. "a - Copy.txt" exists, so the first a.txt gets
// (2) and its repeat (3). The suffix goes before the extension of a.txt. It goes after the whole
// name of b, which has none, of the folder v1.0, whose dot stays, and of .hidden, which starts
// with its dot.
TEST_F(FileOperationFallbackTest, RenameOnCollisionGivesEachTakenNameAFreeCopyName) {
    Make({{L"dir\\a.txt", "alpha"},
          {L"dir\\a - Copy.txt", "copy"},
          {L"dir\\b", "beta"},
          {L"dir\\v1.0\\", ""},
          {L"dir\\.hidden", "h"}});
    App::Shell::FileOperation operation;
    operation.kind = FileOperationKind::Copy;
    operation.flags = CopyIntoOwnFolderFlags;
    operation.destination = temp_.PathOf(L"dir");
    for (const wchar_t* item : {L"a.txt", L"a.txt", L"b", L"v1.0", L".hidden"})
        operation.items.push_back(temp_.PathOf(L"dir\\" + std::wstring(item)));
    FallbackPlan plan = PlanDestinations(operation);
    EXPECT_TRUE(plan.taken.empty());
    std::vector<std::wstring> expected;
    for (const wchar_t* name :
         {L"a - Copy (2).txt", L"a - Copy (3).txt", L"b - Copy", L"v1.0 - Copy", L".hidden - Copy"})
        expected.push_back(temp_.PathOf(L"dir\\" + std::wstring(name)));
    EXPECT_EQ(plan.destinations, expected);

    // Without that flag the same items are all refused as taken, and the repeated a.txt appears
    // twice.
    operation.flags = CopyMoveFlags;
    EXPECT_EQ(PlanDestinations(operation).taken,
              (std::vector<std::wstring>{L"a.txt", L"a.txt", L"b", L"v1.0", L".hidden"}));
}

TEST_F(FileOperationFallbackTest, ANameEndingInADotOrASpaceIsRenamedAndDeletedItselfAndNeverCopiedAsItsLookAlike) {
    // The layout is made at the top and again in "second", so the deletes in "second" can be
    // checked against the untouched copy at the top.
    ASSERT_TRUE(TestSupport::MakeLookAlikes(temp_.Path()));
    ASSERT_TRUE(TestSupport::MakeLookAlikes(temp_.MakeFolder(L"second")));
    temp_.MakeFolder(L"dst");
    // expected follows every change the test makes, so each check compares the whole tree.
    Files expected = Snapshot(temp_.Path());

    // The older call would copy or move the look-alike, or report success having done nothing.
    struct Refused {
        const char* name;
        FileOperationKind kind;
        std::wstring item;
        std::wstring destination;
        std::wstring named;
    };
    // The path named is the one at fault. It is the item itself, the destination folder, or the
    // folder the item lies in.
    const Refused refused[] = {
        {"copy of such a name", FileOperationKind::Copy, L"report.", L"dst", L"report."},
        {"move of such a name", FileOperationKind::Move, L"notes ", L"dst", L"notes "},
        {"copy into such a folder", FileOperationKind::Copy, L"report", L"data.", L"data."},
        {"move out of such a folder", FileOperationKind::Move, L"data.\\dotted.txt", L"dst",
         L"data.\\dotted.txt"},
    };
    for (const Refused& r : refused) {
        SCOPED_TRACE(r.name);
        // Each attempt must fail, change nothing, and give only the one exact-path report.
        EXPECT_FALSE(Perform(r.kind, {r.item}, r.destination));
        EXPECT_EQ(Snapshot(temp_.Path()), expected);
        EXPECT_EQ(reports_, 1);
        EXPECT_EQ(exact_, std::vector<std::wstring>{temp_.PathOf(r.named)});
    }

    // The renames act on the exact names. "report." becomes "renamed" with its own content
    // abcdefg, not its look-alike's. A file inside "data." is renamed, then "data." itself, which
    // keeps its inner folder.
    EXPECT_TRUE(Perform(FileOperationKind::Rename, {L"report."}, L"renamed"));
    EXPECT_TRUE(Perform(FileOperationKind::Rename, {L"data.\\dotted.txt"}, L"inside.txt"));
    EXPECT_TRUE(Perform(FileOperationKind::Rename, {L"data."}, L"folder"));
    expected.erase(L"report.");
    expected[L"renamed"] = "abcdefg";
    for (const wchar_t* gone : {L"data.\\", L"data.\\dotted.txt", L"data.\\inner\\"}) expected.erase(gone);
    expected[L"folder\\"] = "";
    expected[L"folder\\inside.txt"] = "dotted";
    expected[L"folder\\inner\\"] = "";
    EXPECT_EQ(Snapshot(temp_.Path()), expected);

    // A taken name stays refused.
    EXPECT_FALSE(Perform(FileOperationKind::Rename, {L"notes "}, L"notes"));
    // A plain "notes" already exists, so this comes back as a taken name rather than an exact
    // path.
    EXPECT_EQ(taken_, std::vector<std::wstring>{L"notes"});
    EXPECT_EQ(Snapshot(temp_.Path()), expected);

    // Removes the exact items in "second", the folder "data." with everything in it, and leaves
    // their look-alikes and the top-level layout alone.
    EXPECT_TRUE(Perform(FileOperationKind::Delete, {L"second\\report.", L"second\\data."}, L"", FOF_NOCONFIRMATION));
    for (const wchar_t* gone :
         {L"second\\report.", L"second\\data.\\", L"second\\data.\\dotted.txt", L"second\\data.\\inner\\"})
        expected.erase(gone);
    EXPECT_EQ(Snapshot(temp_.Path()), expected);
}

// Every level below each item is searched before anything starts. The search stops at the first
// such name in item order, so in the last case "folders" is named ahead of "files".
TEST_F(FileOperationFallbackTest, ACopyOrMoveWithSuchANameAnywhereBelowItsItemsDoesNotStartAndNamesIt) {
    // Each holds one such name, deep down beside its look-alike; "plain" holds none.
    Make({{L"plain\\a.txt", "alpha"},
          {L"files\\one\\two\\deep", "d"},
          {L"folders\\sub\\x.txt", "x"},
          {L"dst\\", ""}});
    // Made by exact path, since ordinary path handling drops a trailing dot or space. "deep." sits
    // beside "deep", and "sub " beside "sub".
    ASSERT_TRUE(TestSupport::MakeExactFile(temp_.Path(), L"files\\one\\two\\deep.", "dotted"));
    ASSERT_TRUE(TestSupport::MakeExactFolder(temp_.Path(), L"folders\\sub "));
    ASSERT_TRUE(TestSupport::MakeExactFile(temp_.Path(), L"folders\\sub \\y.txt", "y"));
    const Files before = Snapshot(temp_.Path());
    struct Case {
        const char* name;
        FileOperationKind kind;
        std::vector<std::wstring> items;
        std::wstring named;
    };
    const Case cases[] = {
        {"copy of a file three levels down", FileOperationKind::Copy, {L"files"}, L"files\\one\\two\\deep."},
        {"move of a folder one level down", FileOperationKind::Move, {L"folders"}, L"folders\\sub "},
        {"copy where only a later item holds one",
         FileOperationKind::Copy,
         {L"plain", L"files"},
         L"files\\one\\two\\deep."},
        {"move of both: the first item's is named",
         FileOperationKind::Move,
         {L"plain", L"folders", L"files"},
         L"folders\\sub "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(Perform(c.kind, c.items, L"dst"));
        EXPECT_EQ(Snapshot(temp_.Path()), before);
        EXPECT_EQ(reports_, 1);
        // These refusals come only as exact-path reports, never as taken names.
        EXPECT_TRUE(taken_.empty());
        EXPECT_EQ(exact_, std::vector<std::wstring>{temp_.PathOf(c.named)});
    }
    // A folder without such names still goes.
    EXPECT_TRUE(Perform(FileOperationKind::Copy, {L"plain"}, L"dst"));
    // When the copy goes ahead, no report of either kind is raised.
    EXPECT_EQ(reports_, 0);
    EXPECT_EQ(ShellTest::Content(temp_.PathOf(L"dst\\plain\\a.txt")), "alpha");
}

// Deleting the folder that holds the look-alike layout removes everything in it, exact-named items
// included, with no report. kept.txt beside it shows the delete went no further.
TEST_F(FileOperationFallbackTest, ADeletedFolderTakesItsNamesEndingInADotOrASpaceWithIt) {
    ASSERT_TRUE(TestSupport::MakeLookAlikes(temp_.MakeFolder(L"holder")));
    temp_.MakeFile(L"kept.txt", "kept");
    EXPECT_TRUE(Perform(FileOperationKind::Delete, {L"holder"}, L"", FOF_NOCONFIRMATION));
    EXPECT_EQ(Snapshot(temp_.Path()), (Files{{L"kept.txt", "kept"}}));
    EXPECT_EQ(reports_, 0);
}
