// Undo and redo of each kind of operation in a scratch folder, through the operations the window
// starts and the backend the program uses (a bin folder of the test's stands in for the recycle
// bin), and what undo leaves alone: a place taken again, an item changed since.
#include "app/shell/operation_undo.h"

#include "app/shell/file_operations.h"
#include "app/shell/new_folder.h"
#include "fake_backend.h"
#include "scratch_bin_backend.h"
#include "shell_test_support.h"
#include "support/ui_loop.h"

#include <functional>

using namespace App::Shell;
using ShellTest::Await;
using ShellTest::Content;
using ShellTest::Exists;
using ShellTest::Snapshot;

namespace {

using Start = std::function<void(std::function<void(bool)> done, OperationRecorder record)>;

// A folder with src\a.txt, src\sub\b.txt and an empty dst, made afresh for each case.
struct Work {
    // The members are initialized in declaration order, so the temporary folder exists before any
    // file is made in it.
    TestSupport::TempDir dir;
    std::wstring src = dir.MakeFolder(L"src");
    std::wstring a = dir.MakeFile(L"src\\a.txt", "alpha");
    // The comma operator first makes src\sub\b.txt, which also creates src\sub, and then yields
    // the path of the sub folder.
    std::wstring sub = (dir.MakeFile(L"src\\sub\\b.txt", "beta"), dir.PathOf(L"src\\sub"));
    std::wstring dst = dir.MakeFolder(L"dst");
    // Takes a snapshot of the whole work folder so that whole states can be compared before and
    // after each step.
    std::map<std::wstring, std::string> Disk() const { return Snapshot(dir.Path()); }
};

bool Write(const std::wstring& path, const std::string& content) {
    // CREATE_ALWAYS creates the file or truncates an existing one. The function reports success
    // only if every byte was written.
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    const bool ok = WriteFile(file, content.data(), DWORD(content.size()), &written, nullptr) != FALSE;
    CloseHandle(file);
    return ok && written == content.size();
}

class OperationUndoTest : public ShellTest::ShellFixture {
protected:
    // Runs an operation as the window does and returns what it recorded; empty when nothing was.
    std::optional<RecordedOperation> Run(const Start& start, int answer = 0) {
        // The recorder keeps the last operation handed to it, so the function returns empty when
        // the operation recorded nothing. The answer is passed through to Await unchanged; one
        // test passes IDOK.
        std::optional<RecordedOperation> recorded;
        const auto result = Await(
            [&](auto done) {
                start(done, [&](RecordedOperation operation) { recorded = std::move(operation); });
            },
            answer);
        EXPECT_TRUE(result.has_value()) << "done came exactly once";
        return recorded;
    }
    // Starts Undo or Redo the way the window does and waits for it. It returns the outcome, or
    // empty if done did not come within the limit given to PumpUntil.
    std::optional<UndoOutcome> Turn(bool redo, RecordedOperation operation) {
        std::optional<UndoOutcome> outcome;
        int calls = 0;
        auto done = [&](UndoOutcome o) {
            ++calls;
            outcome = std::move(o);
        };
        if (redo)
            Redo(Owner(), std::move(operation), done);
        else
            Undo(Owner(), std::move(operation), done);
        // The function also waits for RunningOperations to reach zero, so the next step never
        // starts while an operation is still running.
        if (!TestSupport::PumpUntil([&] { return calls > 0 && RunningOperations() == 0; }, 30))
            return std::nullopt;
        // The done callback must come exactly once per undo or redo.
        EXPECT_EQ(calls, 1);
        return outcome;
    }

    // Declaration order matters: bin_ must exist before backend_ is built from its path. use_,
    // built last from backend_, makes the operations of each test go through backend_ while the
    // fixture lives.
    TestSupport::TempDir bin_;
    ShellTest::ScratchBinBackend backend_{bin_.Path()};
    ShellTest::UseBackend use_{backend_};
};

using Paths = std::vector<std::wstring>;

} // namespace

TEST_F(OperationUndoTest, EachKindIsUndoneToTheFolderAsItWasAndRedoneToTheFolderItMade) {
    struct Case {
        const char* name;
        std::function<void(const Work&, std::function<void(bool)>, OperationRecorder)> start;
        RecordedKind kind;
        size_t items;
    };
    const HWND owner = Owner();
    // Copying into its own folder makes "- Copy" names beside the originals, so undo there must
    // remove the copies and not the originals.
    const Case cases[] = {
        {"copy from another folder",
         [&](const Work& w, auto done, auto record) {
             CopyOrMove(owner, {w.a, w.sub}, w.dst, false, done, record);
         },
         RecordedKind::Copy, 2},
        {"copy into its own folder",
         [&](const Work& w, auto done, auto record) {
             CopyOrMove(owner, {w.a, w.sub}, w.src, false, done, record);
         },
         RecordedKind::Copy, 2},
        {"move",
         [&](const Work& w, auto done, auto record) {
             CopyOrMove(owner, {w.a, w.sub}, w.dst, true, done, record);
         },
         RecordedKind::Move, 2},
        {"rename of a file",
         [&](const Work& w, auto done, auto record) { Rename(owner, w.a, L"renamed.txt", done, record); },
         RecordedKind::Rename, 1},
        {"rename of a folder",
         [&](const Work& w, auto done, auto record) { Rename(owner, w.sub, L"folder", done, record); },
         RecordedKind::Rename, 1},
        {"delete to the recycle bin",
         [&](const Work& w, auto done, auto record) {
             Delete(owner, {w.a, w.sub}, false, done, record);
         },
         RecordedKind::Recycle, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Work w;
        const auto before = w.Disk();
        std::optional<RecordedOperation> done =
            Run([&](auto finished, auto record) { c.start(w, finished, record); });
        ASSERT_TRUE(done.has_value());
        EXPECT_EQ(done->kind, c.kind);
        EXPECT_EQ(done->items.size(), c.items);
        const auto after = w.Disk();
        ASSERT_NE(after, before);

        // Undone, redone, and undone once more: each time exactly the folder of that moment.
        std::optional<UndoOutcome> undone = Turn(false, *done);
        ASSERT_TRUE(undone.has_value());
        EXPECT_EQ(undone->left, Paths{});
        EXPECT_EQ(w.Disk(), before);
        EXPECT_EQ(undone->changed.items.size(), c.items);
        // Redo is given the operation that undo returned in changed, not the first record, and the
        // second undo likewise takes redo's changed.
        std::optional<UndoOutcome> redone = Turn(true, undone->changed);
        ASSERT_TRUE(redone.has_value());
        EXPECT_EQ(redone->left, Paths{});
        EXPECT_EQ(w.Disk(), after);
        std::optional<UndoOutcome> again = Turn(false, redone->changed);
        ASSERT_TRUE(again.has_value());
        EXPECT_EQ(again->left, Paths{});
        EXPECT_EQ(w.Disk(), before);
    }
}

TEST_F(OperationUndoTest, ACopyIsUndoneByRecyclingExactlyTheCopiesMade) {
    Work w;
    // own.txt already lives in dst, so copying it there makes "own - Copy.txt". Undo must recycle
    // that copy and leave own.txt in place.
    const std::wstring own = w.dir.MakeFile(L"dst\\own.txt", "mine");
    std::optional<RecordedOperation> done = Run([&](auto finished, auto record) {
        CopyOrMove(Owner(), {w.a, own}, w.dst, false, finished, record);
    });
    ASSERT_TRUE(done.has_value());
    ASSERT_TRUE(Exists(w.dir.PathOf(L"dst\\a.txt")));
    ASSERT_TRUE(Exists(w.dir.PathOf(L"dst\\own - Copy.txt")));
    ASSERT_TRUE(Turn(false, *done).has_value());
    // The copies went to the bin; the file the copy was made of, in the same folder, stayed.
    ASSERT_FALSE(backend_.operations.empty());
    // The recycle done by undo is the last operation the backend was given.
    const App::Shell::FileOperation& recycle = backend_.operations.back();
    EXPECT_EQ(recycle.kind, FileOperationKind::Delete);
    // The user who chose Undo is not asked again to recycle; but where the bin cannot take an item
    // (a share, a removable drive, the bin turned off) the engine would delete it for good, and must
    // ask before that. This engine is not here to ask: its flags are what the system honours.
    EXPECT_TRUE(recycle.flags & FOFX_RECYCLEONDELETE);
    EXPECT_TRUE(recycle.flags & FOF_ALLOWUNDO);
    EXPECT_TRUE(!(recycle.flags & FOF_NOCONFIRMATION) || (recycle.flags & FOF_WANTNUKEWARNING))
        << "a permanent delete answered yes without the user";
    // Exactly the two copies were sent to the bin, nothing else.
    EXPECT_EQ(recycle.items, (Paths{w.dir.PathOf(L"dst\\a.txt"), w.dir.PathOf(L"dst\\own - Copy.txt")}));
    EXPECT_EQ(Content(own), "mine");
    EXPECT_EQ(Content(w.a), "alpha");
}

TEST_F(OperationUndoTest, UndoLeavesAnItemWhosePlaceIsTakenOrThatChangedAndNamesIt) {
    struct Case {
        const char* name;
        std::function<void(const Work&, std::function<void(bool)>, OperationRecorder)> start;
        // What happens behind the program's back between the operation and the undo.
        std::function<bool(const Work&)> meddle;
        std::function<Paths(const Work&)> left;
    };
    const HWND owner = Owner();
    auto copyToDst = [&](const Work& w, auto done, auto record) {
        CopyOrMove(owner, {w.a}, w.dst, false, done, record);
    };
    auto moveToDst = [&](const Work& w, auto done, auto record) {
        CopyOrMove(owner, {w.a}, w.dst, true, done, record);
    };
    auto rename = [&](const Work& w, auto done, auto record) {
        Rename(owner, w.a, L"renamed.txt", done, record);
    };
    auto recycle = [&](const Work& w, auto done, auto record) { Delete(owner, {w.a}, false, done, record); };
    const Case cases[] = {
        {"a copy written to since", copyToDst,
         [](const Work& w) { return Write(w.dir.PathOf(L"dst\\a.txt"), "alpha and more"); },
         [](const Work& w) { return Paths{w.dir.PathOf(L"dst\\a.txt")}; }},
        {"a copy replaced by another file of its name", copyToDst,
         [](const Work& w) {
             // The copy's name now belongs to a different file, so the path alone does not show
             // the item is the same one.
             return DeleteFileW(w.dir.PathOf(L"dst\\a.txt").c_str()) &&
                    Write(w.dir.PathOf(L"dst\\a.txt"), "another");
         },
         [](const Work& w) { return Paths{w.dir.PathOf(L"dst\\a.txt")}; }},
        {"a moved item whose place is taken again", moveToDst,
         [](const Work& w) { return Write(w.a, "new"); },
         [](const Work& w) { return Paths{w.dir.PathOf(L"dst\\a.txt")}; }},
        {"a moved item changed since", moveToDst,
         [](const Work& w) { return Write(w.dir.PathOf(L"dst\\a.txt"), "changed"); },
         [](const Work& w) { return Paths{w.dir.PathOf(L"dst\\a.txt")}; }},
        {"a renamed item whose old name is taken", rename, [](const Work& w) { return Write(w.a, "new"); },
         [](const Work& w) { return Paths{w.dir.PathOf(L"src\\renamed.txt")}; }},
        {"a renamed item changed since", rename,
         [](const Work& w) { return Write(w.dir.PathOf(L"src\\renamed.txt"), "changed"); },
         [](const Work& w) { return Paths{w.dir.PathOf(L"src\\renamed.txt")}; }},
        {"a deleted item whose place is taken again", recycle,
         [](const Work& w) { return Write(w.a, "new"); }, [](const Work& w) { return Paths{w.a}; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Work w;
        std::optional<RecordedOperation> done =
            Run([&](auto finished, auto record) { c.start(w, finished, record); });
        ASSERT_TRUE(done.has_value());
        ASSERT_TRUE(c.meddle(w));
        const auto meddled = w.Disk();
        // The count of restores is taken before the undo, so a restore from the bin during the
        // undo would show as a difference.
        const size_t restores = backend_.restored.size();
        std::optional<UndoOutcome> undone = Turn(false, *done);
        ASSERT_TRUE(undone.has_value());
        // The path named is where the item is now, such as dst\a.txt after a copy or move or
        // src\renamed.txt after a rename. For a delete it is the original place, whose new
        // occupant blocks the restore.
        EXPECT_EQ(undone->left, c.left(w));
        EXPECT_TRUE(undone->changed.items.empty());
        EXPECT_EQ(w.Disk(), meddled) << "nothing was touched";
        EXPECT_EQ(backend_.restored.size(), restores) << "nothing was taken out of the bin";
    }
}

TEST_F(OperationUndoTest, ItemsLeftDoNotKeepTheOthersFromBeingUndone) {
    Work w;
    std::optional<RecordedOperation> done = Run([&](auto finished, auto record) {
        CopyOrMove(Owner(), {w.a, w.sub}, w.dst, false, finished, record);
    });
    ASSERT_TRUE(done.has_value());
    ASSERT_TRUE(Write(w.dir.PathOf(L"dst\\a.txt"), "changed"));
    std::optional<UndoOutcome> undone = Turn(false, *done);
    ASSERT_TRUE(undone.has_value());
    // Only the changed copy is named; the sub folder copy is still undone, and changed keeps just
    // that item so a redo would bring back only it.
    EXPECT_EQ(undone->left, Paths{w.dir.PathOf(L"dst\\a.txt")});
    ASSERT_EQ(undone->changed.items.size(), 1u);
    EXPECT_EQ(undone->changed.items[0].current, w.dir.PathOf(L"dst\\sub"));
    EXPECT_FALSE(Exists(w.dir.PathOf(L"dst\\sub")));
    EXPECT_EQ(Content(w.dir.PathOf(L"dst\\a.txt")), "changed");
}

TEST_F(OperationUndoTest, ANewFolderGoesOnlyWhileEmptyAndComesBackOnRedo) {
    for (bool filled : {false, true}) {
        SCOPED_TRACE(filled ? "something put in it" : "still empty");
        Work w;
        uint32_t error = 0;
        const std::wstring name = CreateNewFolder(w.dst, L"New folder", error);
        ASSERT_EQ(name, L"New folder");
        const std::wstring folder = w.dir.PathOf(L"dst\\New folder");
        // The record has an empty original and the new folder as its current place, the shape a
        // new folder operation takes.
        const RecordedOperation done = RecordOf(RecordedKind::NewFolder, {{L"", folder}});
        if (filled) w.dir.MakeFile(L"dst\\New folder\\inside.txt", "x");
        const auto before = w.Disk();
        std::optional<UndoOutcome> undone = Turn(false, done);
        ASSERT_TRUE(undone.has_value());
        if (filled) {
            // A folder with something in it is named as left and kept with its content; undo
            // removes only an empty one.
            EXPECT_EQ(undone->left, Paths{folder});
            EXPECT_EQ(w.Disk(), before);
            continue;
        }
        EXPECT_EQ(undone->left, Paths{});
        EXPECT_FALSE(Exists(folder));
        std::optional<UndoOutcome> redone = Turn(true, undone->changed);
        ASSERT_TRUE(redone.has_value());
        EXPECT_EQ(redone->left, Paths{});
        EXPECT_EQ(w.Disk(), before);
    }
}

TEST_F(OperationUndoTest, RedoNeverWritesOverWhatTookTheItemsPlace) {
    Work w;
    std::optional<RecordedOperation> done =
        Run([&](auto finished, auto record) { CopyOrMove(Owner(), {w.a}, w.dst, true, finished, record); });
    ASSERT_TRUE(done.has_value());
    std::optional<UndoOutcome> undone = Turn(false, *done);
    ASSERT_TRUE(undone.has_value());
    // After the move is undone, a new file takes the place the item would go back to.
    ASSERT_TRUE(Write(w.dir.PathOf(L"dst\\a.txt"), "someone else's"));
    const auto before = w.Disk();
    std::optional<UndoOutcome> redone = Turn(true, undone->changed);
    ASSERT_TRUE(redone.has_value());
    // Redo names the item at its current place, src\a.txt, and the snapshot shows the other file
    // was not written over.
    EXPECT_EQ(redone->left, Paths{w.a});
    EXPECT_EQ(w.Disk(), before);
}

TEST_F(OperationUndoTest, OperationsThatLeaveNothingToUndoAreNotRecorded) {
    Work w;
    w.dir.MakeFile(L"dst\\a.txt", "taken");
    const HWND owner = Owner();
    EXPECT_FALSE(Run([&](auto done, auto record) { CopyOrMove(owner, {w.a}, w.src, true, done, record); }))
        << "a move into the items' own folder";
    EXPECT_FALSE(
        Run([&](auto done, auto record) { CopyOrMove(owner, {w.a}, w.dst, false, done, record); }, IDOK))
        << "a copy refused for a taken name";
    ShellTest::FakeBackend fake;
    // The fake backend reports items, so the delete does run once, as the count below shows. A
    // delete with recycling turned off still leaves no record.
    fake.reportItems = true;
    ShellTest::UseBackend use(fake);
    EXPECT_FALSE(Run([&](auto done, auto record) { Delete(owner, {w.a}, true, done, record); }))
        << "a permanent delete";
    EXPECT_EQ(fake.operations.size(), 1u);
}

TEST(RecordOf, KeepsWhatCanBeFoundAgain) {
    TestSupport::TempDir temp;
    const std::wstring copy = temp.MakeFile(L"copy.txt", "alpha");
    const std::wstring original = temp.MakeFile(L"a.txt", "alpha");
    // The second item has an empty result path, and RecordOf drops it for both kinds.
    const std::vector<PerformedItem> performed = {{original, copy}, {L"C:\\src\\b.txt", L""}};
    // A copy the system did not name cannot be found to be undone, and a deleted item without the
    // bin's own name for it was deleted for good, or cannot be told from others deleted from the
    // same place.
    const RecordedOperation copied = RecordOf(RecordedKind::Copy, performed);
    ASSERT_EQ(copied.items.size(), 1u);
    EXPECT_EQ(copied.items[0].original, original);
    EXPECT_EQ(copied.items[0].current, copy);
    // A copy item keeps stamps of both the copy and its source, so undo can tell whether either
    // changed since.
    EXPECT_EQ(copied.items[0].stamp, StampOf(copy).value());
    EXPECT_EQ(copied.items[0].originalStamp, StampOf(original).value());
    const RecordedOperation recycled = RecordOf(RecordedKind::Recycle, performed);
    ASSERT_EQ(recycled.items.size(), 1u);
    // For a delete the second path is the bin's name for the item, stored in recycled, and the
    // current path is empty.
    EXPECT_EQ(recycled.items[0].recycled, copy);
    EXPECT_EQ(recycled.items[0].current, L"");
}

TEST_F(OperationUndoTest, UndoAndRedoKeepExactlyTheNamesTheOperationGave) {
    // A copy into its own folder gets a name of its own on the clash; redo makes it under that name.
    Work w;
    std::optional<RecordedOperation> copied =
        Run([&](auto finished, auto record) { CopyOrMove(Owner(), {w.a}, w.src, false, finished, record); });
    ASSERT_TRUE(copied.has_value());
    const auto afterCopy = w.Disk();
    ASSERT_TRUE(Exists(w.dir.PathOf(L"src\\a - Copy.txt")));
    std::optional<UndoOutcome> undone = Turn(false, *copied);
    ASSERT_TRUE(undone.has_value());
    std::optional<UndoOutcome> redone = Turn(true, undone->changed);
    ASSERT_TRUE(redone.has_value());
    EXPECT_EQ(redone->left, Paths{});
    EXPECT_EQ(w.Disk(), afterCopy);

    // A move the engine kept both for: it reports the item at the new name it gave it.
    Work m;
    m.dir.MakeFile(L"dst\\a.txt", "theirs");
    // This makes by hand the result of a move that kept both items: the moved file under "a
    // (2).txt" next to the file already named a.txt.
    const std::wstring kept = m.dir.PathOf(L"dst\\a (2).txt");
    ASSERT_TRUE(MoveFileExW(m.a.c_str(), kept.c_str(), 0));
    const RecordedOperation moved = RecordOf(RecordedKind::Move, {{m.a, kept}});
    const auto afterMove = m.Disk();
    undone = Turn(false, moved);
    ASSERT_TRUE(undone.has_value());
    EXPECT_EQ(undone->left, Paths{});
    // Undo puts the file back under its original name, src\a.txt, and not under the name the move
    // gave it.
    EXPECT_EQ(Content(m.a), "alpha") << "back under its own name";
    EXPECT_FALSE(Exists(m.dir.PathOf(L"src\\a (2).txt")));
    EXPECT_EQ(Content(m.dir.PathOf(L"dst\\a.txt")), "theirs");
    redone = Turn(true, undone->changed);
    ASSERT_TRUE(redone.has_value());
    EXPECT_EQ(redone->left, Paths{});
    EXPECT_EQ(m.Disk(), afterMove) << "moved again under the name the engine gave it, next to theirs";
}

TEST_F(OperationUndoTest, ADeleteIsUndoneOnlyByTheBinsOwnNameForTheItem) {
    Work w;
    // A delete without the bin's name for the item (deleted for good, or never told) is not undone,
    // and nothing is taken out of the bin for it.
    RecordedOperation deleted;
    deleted.kind = RecordedKind::Recycle;
    deleted.items.push_back({w.dir.PathOf(L"src\\gone.txt"), L"", L"", {}, {}});
    // UndoWork is called directly on the fixture's backend and returns its outcome without the
    // window loop.
    const UndoOutcome outcome = UndoWork(backend_, Owner(), deleted);
    // With no recycled name there is nothing to restore, so the item's original path is reported
    // as left.
    EXPECT_EQ(outcome.left, Paths{w.dir.PathOf(L"src\\gone.txt")});
    EXPECT_TRUE(outcome.changed.items.empty());
    EXPECT_TRUE(backend_.restored.empty());
}

namespace {

// Answers every operation with the items it is told, whatever it was asked.
class ScriptedBackend : public FileOperationBackend {
public:
    // Every Perform call appends the scripted items and reports success, whatever operation it was
    // given.
    bool Perform(const App::Shell::FileOperation&, std::vector<PerformedItem>& performed) override {
        performed.insert(performed.end(), answer.begin(), answer.end());
        return true;
    }
    // Restore always fails.
    bool Restore(HWND, const std::wstring&, const std::wstring&) override { return false; }
    std::vector<PerformedItem> answer;
};

} // namespace

TEST_F(OperationUndoTest, ARedoCountsAnItemDoneOnlyByItsExactName) {
    Work w;
    RecordedOperation copy;
    copy.kind = RecordedKind::Copy;
    const std::wstring to = w.dir.PathOf(L"dst\\a.txt");
    copy.items.push_back({w.a, to, L"", {}, {}});
    // The engine tells of the case twin only.
    ScriptedBackend scripted;
    // Windows file names ignore case, so A.txt and a.txt are the same file on disk, yet the report
    // differs from the recorded paths only in case.
    scripted.answer = {{w.dir.PathOf(L"src\\A.txt"), w.dir.PathOf(L"dst\\A.txt")}};
    const UndoOutcome outcome = RedoWork(scripted, Owner(), copy);
    // The reported path does not match the recorded one exactly, so the copy counts as not done
    // and its source path is named as left.
    EXPECT_EQ(outcome.left, Paths{w.a});
}
