/*
 * Tests the public CopyOrMove, Delete and Rename calls, which finish through a done callback.
 * Await runs one to its end and gives its result. Some calls also pass a button such as IDYES, and
 * one passes a vector that then holds the texts shown, compared with App::FormatText strings. Some
 * tests act on real files under a temporary folder. Others install a FakeBackend with UseBackend
 * and check only the operations handed to it: their kind, flags, owner and items. CopyOrMoveWork
 * is called directly to test the refusal to copy a folder into itself.
 */
#include "app/shell/file_operations.h"

#include "fake_backend.h"
#include "shell_test_support.h"
#include "strings/app_strings.h"
#include "support/look_alikes.h"

#include <map>

using namespace App::Shell;
using ShellTest::Await;
using ShellTest::Content;
using ShellTest::Exists;
using ShellTest::Failed;
using ShellTest::Succeeded;
using ShellTest::FakeBackend;
using ShellTest::UseBackend;

namespace {

class FileOperationsTest : public ShellTest::ShellFixture {
protected:
    std::optional<bool> RunCopyOrMove(std::vector<std::wstring> sources, const std::wstring& target, bool move) {
        return Await([&](auto done) { CopyOrMove(Owner(), sources, target, move, done); });
    }
};

// Counts only the files directly in the folder, not below it. A folder that cannot be listed
// counts as zero.
int FileCount(const std::wstring& folder) {
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return 0;
    int count = 0;
    do {
        // "." and ".." carry the directory attribute, so they are skipped along with real
        // subfolders.
        if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) ++count;
    } while (FindNextFileW(find, &data));
    FindClose(find);
    return count;
}

} // namespace

TEST_F(FileOperationsTest, CopyAndMoveChangeTheFilesOnDisk) {
    for (bool move : {false, true}) {
        SCOPED_TRACE(move ? "move" : "copy");
        // A fresh folder for each pass keeps the copy's results from meeting the move's.
        TestSupport::TempDir temp;
        std::wstring a = temp.MakeFile(L"src\\a.txt", "alpha");
        std::wstring c = temp.MakeFile(L"src\\c.txt", "gamma");
        std::wstring tree = temp.MakeFile(L"src\\sub\\b.txt", "beta");
        std::wstring target = temp.MakeFolder(L"dst");
        EXPECT_EQ(RunCopyOrMove({a, c, temp.PathOf(L"src\\sub")}, target, move), Succeeded);
        EXPECT_EQ(Content(target + L"\\a.txt"), "alpha");
        EXPECT_EQ(Content(target + L"\\c.txt"), "gamma");
        EXPECT_EQ(Exists(c), !move);
        EXPECT_EQ(Content(target + L"\\sub\\b.txt"), "beta");
        EXPECT_EQ(Exists(a), !move);
        EXPECT_EQ(Exists(tree), !move);
    }
}

// The first call copies a.txt and b into the folder they already lie in, and the second copies
// a.txt again. The folder then holds the two originals and three new files, five in all, with the
// originals unchanged.
TEST_F(FileOperationsTest, CopyIntoItsOwnFolderMakesNewFilesUnderNewNames) {
    std::wstring a = temp_.MakeFile(L"a.txt", "alpha");
    std::wstring b = temp_.MakeFile(L"b", "beta");
    EXPECT_EQ(RunCopyOrMove({a, b}, temp_.Path(), false), Succeeded);
    EXPECT_EQ(RunCopyOrMove({a}, temp_.Path(), false), Succeeded);
    EXPECT_EQ(Content(a), "alpha");
    EXPECT_EQ(Content(b), "beta");
    EXPECT_EQ(FileCount(temp_.Path()), 5);
}

// a.txt already lies in dst and b.txt does not, so one call becomes two copies. The copy from
// elsewhere comes first, with CopyMoveFlags, then the copy into its own folder, with
// CopyIntoOwnFolderFlags.
TEST_F(FileOperationsTest, OnlyCopiesIntoTheirOwnFolderAreRenamedOnCollision) {
    FakeBackend backend;
    UseBackend use(backend);
    std::wstring own = temp_.MakeFile(L"dst\\a.txt", "alpha");
    std::wstring other = temp_.MakeFile(L"other\\b.txt", "beta");
    EXPECT_EQ(RunCopyOrMove({own, other}, temp_.PathOf(L"dst"), false), Succeeded);
    ASSERT_EQ(backend.operations.size(), 2u);
    EXPECT_EQ(backend.operations[0].items, std::vector<std::wstring>{other});
    EXPECT_EQ(backend.operations[0].flags, CopyMoveFlags);
    EXPECT_EQ(backend.operations[1].items, std::vector<std::wstring>{own});
    EXPECT_EQ(backend.operations[1].flags, CopyIntoOwnFolderFlags);
    for (const App::Shell::FileOperation& operation : backend.operations) {
        EXPECT_EQ(operation.kind, FileOperationKind::Copy);
        EXPECT_EQ(operation.destination, temp_.PathOf(L"dst"));
    }
}

// The incoming a.txt meets dst's own a.txt, so the whole call is refused. b.txt, which would only
// be copied under a new name, is not copied either, and one message names a.txt and the folder.
TEST_F(FileOperationsTest, ACopyFromElsewhereOntoATakenNameIsNotRenamedButRefused) {
    std::wstring own = temp_.MakeFile(L"dst\\b.txt", "beta");
    temp_.MakeFile(L"dst\\a.txt", "mine");
    std::wstring other = temp_.MakeFile(L"other\\a.txt", "theirs");
    auto before = ShellTest::Snapshot(temp_.Path());
    std::vector<std::wstring> shown;
    auto copy = [&](auto done) { CopyOrMove(Owner(), {own, other}, temp_.PathOf(L"dst"), false, done); };
    EXPECT_EQ(Await(copy, IDOK, &shown), Failed);
    EXPECT_EQ(ShellTest::Snapshot(temp_.Path()), before);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], App::FormatText(App::Str::NamesTakenInFolder, L"a.txt", temp_.PathOf(L"dst")));
}

// Nothing reaches the backend, yet the result is success.
TEST_F(FileOperationsTest, MoveIntoItsOwnFolderDoesNothingAndSucceeds) {
    FakeBackend backend;
    UseBackend use(backend);
    std::wstring a = temp_.MakeFile(L"a.txt", "alpha");
    EXPECT_EQ(RunCopyOrMove({a}, temp_.Path(), true), Succeeded);
    EXPECT_TRUE(backend.operations.empty());
    EXPECT_EQ(Content(a), "alpha");
}

// Only b.txt moves, and a.txt, already in dst, stays as it is.
TEST_F(FileOperationsTest, MoveFromSeveralFoldersMovesThoseNotYetInTheTarget) {
    std::wstring inTarget = temp_.MakeFile(L"dst\\a.txt", "alpha");
    std::wstring elsewhere = temp_.MakeFile(L"other\\b.txt", "beta");
    EXPECT_EQ(RunCopyOrMove({inTarget, elsewhere}, temp_.PathOf(L"dst"), true), Succeeded);
    EXPECT_EQ(Content(inTarget), "alpha");
    EXPECT_EQ(Content(temp_.PathOf(L"dst\\b.txt")), "beta");
    EXPECT_FALSE(Exists(elsewhere));
}

// missing.txt does not exist. With it anywhere in the list, each call fails and a and b are left
// untouched, so the whole list is checked before any item is acted on. A target folder that does
// not exist fails as well.
TEST_F(FileOperationsTest, AnyUnparseablePathFailsTheOperationBeforeAnythingHappens) {
    std::wstring a = temp_.MakeFile(L"a.txt", "alpha");
    std::wstring b = temp_.MakeFile(L"b.txt", "beta");
    std::wstring missing = temp_.PathOf(L"missing.txt");
    std::wstring target = temp_.MakeFolder(L"dst");
    EXPECT_EQ(RunCopyOrMove({a, missing, b}, target, false), Failed);
    EXPECT_EQ(RunCopyOrMove({a, missing, b}, target, true), Failed);
    EXPECT_EQ(FileCount(target), 0);
    EXPECT_EQ(Await([&](auto done) { Delete(Owner(), {a, missing}, true, done); }, IDYES), Failed);
    EXPECT_TRUE(Exists(a));
    EXPECT_TRUE(Exists(b));
    EXPECT_EQ(RunCopyOrMove({a}, temp_.PathOf(L"no such folder"), false), Failed);
}

TEST_F(FileOperationsTest, DeleteRemovesTheFilesToTheRecycleBinOrForGood) {
    for (bool permanently : {false, true}) {
        SCOPED_TRACE(permanently ? "permanently" : "recycle");
        // Names of their own, since the recycle bin is the user's: only these are looked at and removed.
        std::wstring file = ShellTest::UniqueName(L"zv-file-"), tree = ShellTest::UniqueName(L"zv-tree-");
        std::wstring a = temp_.MakeFile(file, "alpha");
        std::wstring inTree = temp_.MakeFile(tree + L"\\b.txt", "beta");
        auto remove = [&](auto done) { Delete(Owner(), {a, temp_.PathOf(tree)}, permanently, done); };
        EXPECT_EQ(Await(remove, IDYES), Succeeded);
        EXPECT_FALSE(Exists(a));
        EXPECT_FALSE(Exists(inTree));
        // RemoveFromRecycleBin must succeed in both passes. After a recycle the names are expected
        // in the bin, and after a permanent delete they are not.
        for (const std::wstring& name : {file, tree}) {
            EXPECT_EQ(ShellTest::InRecycleBin(temp_.Path(), name), !permanently);
            EXPECT_TRUE(ShellTest::RemoveFromRecycleBin(temp_.Path(), name));
        }
    }
}

// Answering IDNO leaves the file as it was and gives a failure.
TEST_F(FileOperationsTest, DeleteTheUserRefusesKeepsTheFileAndFails) {
    std::wstring a = temp_.MakeFile(L"a.txt", "alpha");
    EXPECT_EQ(Await([&](auto done) { Delete(Owner(), {a}, true, done); }, IDNO), Failed);
    EXPECT_EQ(Content(a), "alpha");
}

TEST_F(FileOperationsTest, RenameGivesTheItemItsNewName) {
    std::wstring a = temp_.MakeFile(L"a.txt", "alpha");
    EXPECT_EQ(Await([&](auto done) { Rename(Owner(), a, L"renamed.txt", done); }), Succeeded);
    EXPECT_FALSE(Exists(a));
    EXPECT_EQ(Content(temp_.PathOf(L"renamed.txt")), "alpha");
}

TEST_F(FileOperationsTest, RenameRefusesNamesThatLeaveTheFolder) {
    FakeBackend backend;
    UseBackend use(backend);
    std::wstring a = temp_.MakeFile(L"sub\\a.txt", "alpha");
    // Each name is empty, a dot entry, or holds a separator of either kind. None of them reaches
    // the backend.
    for (const wchar_t* name : {L"", L".", L"..", L"..\\a.txt", L"x\\y.txt", L"x/y.txt", L"\\a.txt"}) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(name)));
        EXPECT_EQ(Await([&](auto done) { Rename(Owner(), a, name, done); }), Failed);
    }
    EXPECT_TRUE(backend.operations.empty());
    EXPECT_TRUE(Exists(a));
    // "..a.txt" only starts with dots and holds no separator, so it is accepted and reaches the
    // backend once.
    EXPECT_EQ(Await([&](auto done) { Rename(Owner(), a, L"..a.txt", done); }), Succeeded);
    EXPECT_EQ(backend.operations.size(), 1u);
}

TEST_F(FileOperationsTest, EachOperationAsksTheShellWithItsFlags) {
    std::wstring a = temp_.MakeFile(L"a.txt");
    std::wstring target = temp_.MakeFolder(L"dst");
    struct Case {
        const char* name;
        std::function<void(std::function<void(bool)>)> start;
        FileOperationKind kind;
        uint32_t flags;
    };
    HWND owner = Owner();
    std::wstring folder = temp_.Path();
    Case cases[] = {
        {"copy", [&](auto done) { CopyOrMove(owner, {a}, target, false, done); }, FileOperationKind::Copy, 0x20000240},
        {"copy into own folder", [&](auto done) { CopyOrMove(owner, {a}, folder, false, done); },
         FileOperationKind::Copy, 0x20000248},
        {"move", [&](auto done) { CopyOrMove(owner, {a}, target, true, done); }, FileOperationKind::Move, 0x20000240},
        {"recycle", [&](auto done) { Delete(owner, {a}, false, done); }, FileOperationKind::Delete, 0x20080040},
        {"delete", [&](auto done) { Delete(owner, {a}, true, done); }, FileOperationKind::Delete, 0},
        {"rename", [&](auto done) { Rename(owner, a, L"b.txt", done); }, FileOperationKind::Rename, 0x20000240},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The result must follow whatever the backend answers, true or false. The flags are fixed
        // per kind, and a permanent delete passes none.
        for (bool answer : {true, false}) {
            FakeBackend backend;
            backend.answer = answer;
            UseBackend use(backend);
            EXPECT_EQ(Await(c.start), std::optional<bool>(answer));
            ASSERT_EQ(backend.operations.size(), 1u);
            EXPECT_EQ(backend.operations[0].kind, c.kind);
            EXPECT_EQ(backend.operations[0].flags, c.flags);
            EXPECT_EQ(backend.operations[0].owner, owner);
            EXPECT_EQ(backend.operations[0].items, std::vector<std::wstring>{a});
        }
    }
}

// Within "renamed", each exact name is renamed and its look-alike stays. "report." (abcdefg)
// becomes "new report" while "report" keeps abc. "notes " (nn) becomes "new notes". "data." is
// renamed, then a file inside it is renamed through its new path.
TEST_F(FileOperationsTest, ANameEndingInADotOrASpaceIsRenamedAndDeletedItselfNotItsLookAlike) {
    using Files = std::map<std::wstring, std::string>;
    const std::wstring renamed = temp_.MakeFolder(L"renamed"), deleted = temp_.MakeFolder(L"deleted");
    ASSERT_TRUE(TestSupport::MakeLookAlikes(renamed));
    ASSERT_TRUE(TestSupport::MakeLookAlikes(deleted));
    const Files fixture = ShellTest::Snapshot(renamed);

    auto rename = [&](const std::wstring& from, const std::wstring& to) {
        return Await([&](auto done) { Rename(Owner(), renamed + L"\\" + from, to, done); });
    };
    EXPECT_EQ(rename(L"report.", L"new report"), Succeeded);
    EXPECT_EQ(rename(L"notes ", L"new notes"), Succeeded);
    EXPECT_EQ(rename(L"data.", L"new data"), Succeeded);
    EXPECT_EQ(rename(L"new data\\dotted.txt", L"moved.txt"), Succeeded);
    EXPECT_EQ(ShellTest::Snapshot(renamed), (Files{{L"report", "abc"},
                                                   {L"new report", "abcdefg"},
                                                   {L"notes", "n"},
                                                   {L"new notes", "nn"},
                                                   {L"data\\", ""},
                                                   {L"data\\plain.txt", "plain"},
                                                   {L"new data\\", ""},
                                                   {L"new data\\moved.txt", "dotted"},
                                                   {L"new data\\inner\\", ""}}));

    // Three exact items, one inside "data.", are deleted together, and only they leave the
    // fixture. Deleting "data." afterwards takes its remaining inner folder with it.
    auto remove = [&](auto done) {
        Delete(Owner(), {deleted + L"\\report.", deleted + L"\\data.\\dotted.txt", deleted + L"\\notes "}, true, done);
    };
    EXPECT_EQ(Await(remove, IDYES), Succeeded);
    Files left = fixture;
    for (const wchar_t* gone : {L"report.", L"data.\\dotted.txt", L"notes "}) left.erase(gone);
    EXPECT_EQ(ShellTest::Snapshot(deleted), left);
    EXPECT_EQ(Await([&](auto done) { Delete(Owner(), {deleted + L"\\data."}, true, done); }, IDYES), Succeeded);
    for (const wchar_t* gone : {L"data.\\", L"data.\\inner\\"}) left.erase(gone);
    EXPECT_EQ(ShellTest::Snapshot(deleted), left);
}

// Calls CopyOrMoveWork directly with the fake backend, so nothing changes on disk. A refused case
// must fail before the backend sees anything and report the source folder once, as given, with a
// trailing separator kept. The match ignores case, including beyond ASCII, a trailing separator on
// the target and the extended-length prefix. It needs a whole path part, so AB is not below A.
TEST_F(FileOperationsTest, AFolderIsNeverCopiedOrMovedIntoItselfOrBelowIt) {
    FakeBackend backend;
    temp_.MakeFile(L"A\\sub\\deep\\x.txt", "x");
    std::wstring file = temp_.MakeFile(L"A\\file.txt", "f");
    temp_.MakeFolder(L"AB");
    const std::wstring a = temp_.PathOf(L"A"), sub = temp_.PathOf(L"A\\sub");
    struct Case {
        const char* name;
        std::vector<std::wstring> sources;
        std::wstring target;
        std::wstring refused; // the folder named to the user; empty when the operation goes ahead
        // False where the item already lies in the target, so a move has nothing to do and reaches
        // no backend, while a copy still does.
        bool movesAnything;
    };
    const Case cases[] = {
        {"the folder itself", {a}, a, a, true},
        {"its child", {a}, sub, a, true},
        {"its grandchild", {a}, temp_.PathOf(L"A\\sub\\deep"), a, true},
        {"the child in other case", {a}, temp_.PathOf(L"a\\SUB"), a, true},
        {"a letter beyond ASCII in other case", {temp_.PathOf(L"\u00C4")}, temp_.PathOf(L"\u00E4\\sub"),
         temp_.PathOf(L"\u00C4"), true},
        {"a separator after the source", {a + L"\\"}, sub, a + L"\\", true},
        {"a separator after the target", {a}, sub + L"\\", a, true},
        {"the target in the extended form", {a}, L"\\\\?\\" + sub, a, true},
        {"one folder among several", {temp_.PathOf(L"AB"), a}, sub, a, true},
        {"a sibling whose name starts with the folder's", {a}, temp_.PathOf(L"AB"), L"", true},
        {"a folder above it", {sub}, temp_.Path(), L"", true},
        {"a file into its own folder", {file}, a, L"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (bool move : {false, true}) {
            SCOPED_TRACE(move ? "move" : "copy");
            backend.operations.clear();
            std::vector<std::wstring> reported;
            bool ok = CopyOrMoveWork(backend, Owner(), c.sources, c.target, move, nullptr,
                                     [&](HWND, const std::wstring& folder) { reported.push_back(folder); });
            if (!c.refused.empty()) {
                EXPECT_FALSE(ok);
                EXPECT_TRUE(backend.operations.empty());
                EXPECT_EQ(reported, std::vector<std::wstring>{c.refused});
            } else {
                EXPECT_TRUE(ok);
                EXPECT_EQ(backend.operations.empty(), move && !c.movesAnything);
                EXPECT_TRUE(reported.empty());
            }
        }
    }
}

// Through the public call, the same refusal shows one message naming the folder and leaves the
// tree as it was, for copy and move alike.
TEST_F(FileOperationsTest, CopyingOrMovingAFolderIntoItsOwnSubfolderChangesNothingOnDisk) {
    temp_.MakeFile(L"A\\a.txt", "alpha");
    temp_.MakeFile(L"A\\sub\\b.txt", "beta");
    const std::wstring a = temp_.PathOf(L"A");
    const auto before = ShellTest::Snapshot(temp_.Path());
    for (bool move : {false, true}) {
        SCOPED_TRACE(move ? "move" : "copy");
        std::vector<std::wstring> shown;
        auto start = [&](auto done) { CopyOrMove(Owner(), {a}, temp_.PathOf(L"A\\sub"), move, done); };
        EXPECT_EQ(Await(start, IDOK, &shown), Failed);
        EXPECT_EQ(ShellTest::Snapshot(temp_.Path()), before);
        EXPECT_EQ(shown, std::vector<std::wstring>{App::FormatText(App::Str::FolderIntoItself, a)});
    }
}
