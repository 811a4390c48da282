// The history of a window's file operations without a window: its two lists, its limit, the menu
// texts and what counts as a changed item.
#include "app/shell/operation_history.h"

#include "strings/ui_language.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <functional>

using namespace App::Shell;

namespace {

// An operation told apart from the others by its one item's path.
RecordedOperation Numbered(int n, RecordedKind kind = RecordedKind::Copy) {
    // The first path is the item's original place and the second its current one; the empty third
    // and the two empty stamps are not used by these history tests.
    RecordedOperation operation;
    operation.kind = kind;
    operation.items.push_back(
        {L"C:\\from\\" + std::to_wstring(n), L"C:\\to\\" + std::to_wstring(n), L"", {}, {}});
    return operation;
}

int NumberOf(const std::optional<RecordedOperation>& operation) {
    if (!operation || operation->items.empty()) return -1;
    // The current path is "C:\to\<n>", and "C:\to\" is six characters, so substr(6) leaves the
    // number: "C:\to\25" gives 25. A missing operation, or one with no items, gives -1.
    return std::stoi(operation->items.front().current.substr(6));
}

// Builds an operation of the given kind with count items, because the menu labels depend only on
// the kind and the number of items.
RecordedOperation WithItems(RecordedKind kind, size_t count) {
    RecordedOperation operation;
    operation.kind = kind;
    for (size_t i = 0; i < count; ++i)
        operation.items.push_back({L"C:\\a" + std::to_wstring(i), L"C:\\b" + std::to_wstring(i), L"", {}, {}});
    return operation;
}

} // namespace

TEST(OperationHistory, KeepsTheLastTwentyNewestFirst) {
    OperationHistory history;
    for (int i = 1; i <= 25; ++i)
        history.Record(Numbered(i));
    std::vector<int> taken;
    while (std::optional<RecordedOperation> next = history.TakeUndo())
        taken.push_back(NumberOf(next));
    // Twenty-five were recorded against a limit of twenty, so the oldest five are dropped and the
    // numbers run from 25 down to 6.
    ASSERT_EQ(taken.size(), OperationHistory::Limit);
    EXPECT_EQ(taken.front(), 25);
    EXPECT_EQ(taken.back(), 6);
    // Taking an undo does not move the operation to the redo list; only Undone does. After
    // draining, both lists are empty.
    EXPECT_EQ(history.NextUndo(), nullptr);
    EXPECT_EQ(history.NextRedo(), nullptr);
}

TEST(OperationHistory, UndoneOperationsAreRedoneInTurnUntilANewOneIsRecorded) {
    OperationHistory history;
    for (int i = 1; i <= 3; ++i)
        history.Record(Numbered(i));
    // Undo 3 then 2: redo brings back 2 first.
    history.Undone(*history.TakeUndo());
    history.Undone(*history.TakeUndo());
    // After two undos only operation 1 is left to undo.
    EXPECT_EQ(NumberOf(*history.NextUndo()), 1);
    EXPECT_EQ(NumberOf(*history.NextRedo()), 2);
    history.Redone(*history.TakeRedo());
    // Redone puts 2 back on the undo list, and 3, undone first, is now next to redo.
    EXPECT_EQ(NumberOf(*history.NextUndo()), 2);
    EXPECT_EQ(NumberOf(*history.NextRedo()), 3);

    // An undo that put nothing back leaves nothing to redo; a new operation ends every redo.
    history.Undone(RecordedOperation{});
    // An empty operation handed to Undone is not added to redo, so 3 is still next.
    EXPECT_EQ(NumberOf(*history.NextRedo()), 3);
    history.Record(RecordedOperation{});
    EXPECT_EQ(NumberOf(*history.NextRedo()), 3) << "an operation that did nothing is not one";
    history.Record(Numbered(4));
    EXPECT_EQ(history.NextRedo(), nullptr);
    // Recording 4 cleared redo but kept the undo list, so undo yields 4 and then 2, with 1 still
    // below it.
    EXPECT_EQ(NumberOf(history.TakeUndo()), 4);
    EXPECT_EQ(NumberOf(history.TakeUndo()), 2);
}

TEST(OperationHistory, MenuTextsNameTheOperationAndItsCount) {
    // The labels are localized, so the exact strings hold only when the UI language is English.
    if (Zembra::UiLanguage() != Zembra::English) GTEST_SKIP() << "the texts are checked in English";
    struct Case {
        RecordedKind kind;
        size_t count;
        const wchar_t* undo;
        const wchar_t* redo;
    };
    // Counts get thousands separators (1234 becomes "1,234") and "item" is singular only for 1.
    // Rename and new folder labels carry no count whatever the count is.
    const Case cases[] = {
        {RecordedKind::Copy, 1, L"Undo copy of 1 item", L"Redo copy of 1 item"},
        {RecordedKind::Copy, 3, L"Undo copy of 3 items", L"Redo copy of 3 items"},
        {RecordedKind::Copy, 1234, L"Undo copy of 1,234 items", L"Redo copy of 1,234 items"},
        {RecordedKind::Move, 2, L"Undo move of 2 items", L"Redo move of 2 items"},
        {RecordedKind::Move, 1, L"Undo move of 1 item", L"Redo move of 1 item"},
        {RecordedKind::Recycle, 1, L"Undo delete of 1 item", L"Redo delete of 1 item"},
        {RecordedKind::Recycle, 5, L"Undo delete of 5 items", L"Redo delete of 5 items"},
        {RecordedKind::Rename, 1, L"Undo rename", L"Redo rename"},
        {RecordedKind::NewFolder, 1, L"Undo new folder", L"Redo new folder"},
    };
    for (const Case& c : cases) {
        const RecordedOperation operation = WithItems(c.kind, c.count);
        EXPECT_EQ(UndoLabel(operation), c.undo);
        EXPECT_EQ(RedoLabel(operation), c.redo);
    }
}

TEST(ItemStamp, AFileChangesWithItsSizeOrWriteTimeAFolderWithAnyItemBelowIt) {
    // Each case changes a fresh folder sub (holding deep\inner\notes.txt and top.txt) on disk.
    struct Case {
        const char* what;
        std::function<bool(const TestSupport::TempDir&)> change;
        bool same;
    };
    // FILETIME counts 100-nanosecond ticks, so adding 10,000,000 moves the last write time one
    // second later without changing the file's size or content.
    const auto later = [](const std::wstring& path) {
        HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        if (file == INVALID_HANDLE_VALUE) return false;
        FILETIME time = {};
        GetFileTime(file, nullptr, nullptr, &time);
        ULARGE_INTEGER ticks = {{time.dwLowDateTime, time.dwHighDateTime}};
        ticks.QuadPart += 10'000'000;
        time = {ticks.LowPart, ticks.HighPart};
        const bool ok = SetFileTime(file, nullptr, nullptr, &time) != FALSE;
        CloseHandle(file);
        return ok;
    };
    // Only the first two cases must leave the stamp equal. A file made and removed again inside
    // the folder counts as no change, while any lasting change anywhere below it, even an empty
    // folder or a same-size write, counts as one.
    const Case cases[] = {
        {"nothing done", [](const auto&) { return true; }, true},
        {"a file made inside and deleted again",
         [](const auto& t) { return DeleteFileW(t.MakeFile(L"sub\\gone.txt", "x").c_str()) != FALSE; }, true},
        {"a file deep inside written to at the same size",
         [&](const auto& t) { return later(t.MakeFile(L"sub\\deep\\inner\\notes.txt", "NOTES")); }, false},
        {"a file deep inside of another size",
         [](const auto& t) { return !t.MakeFile(L"sub\\deep\\inner\\notes.txt", "notes and more").empty(); },
         false},
        {"a file inside renamed",
         [](const auto& t) {
             return MoveFileExW(t.PathOf(L"sub\\top.txt").c_str(), t.PathOf(L"sub\\top2.txt").c_str(), 0) != FALSE;
         },
         false},
        {"an empty folder made deep inside",
         [](const auto& t) { return CreateDirectoryW(t.PathOf(L"sub\\deep\\new").c_str(), nullptr) != FALSE; },
         false},
        {"a file deep inside deleted",
         [](const auto& t) { return DeleteFileW(t.PathOf(L"sub\\deep\\inner\\notes.txt").c_str()) != FALSE; },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a new temporary folder so the changes of earlier cases do not add up.
        TestSupport::TempDir temp;
        temp.MakeFile(L"sub\\deep\\inner\\notes.txt", "notes");
        temp.MakeFile(L"sub\\top.txt", "top");
        const std::optional<ItemStamp> before = StampOf(temp.PathOf(L"sub"));
        ASSERT_TRUE(before.has_value());
        EXPECT_TRUE(before->folder);
        ASSERT_TRUE(c.change(temp));
        const std::optional<ItemStamp> after = StampOf(temp.PathOf(L"sub"));
        ASSERT_TRUE(after.has_value());
        // Equality of two stamps is the whole test of whether the folder changed.
        EXPECT_EQ(*after == *before, c.same);
    }

    TestSupport::TempDir temp;
    const std::wstring file = temp.MakeFile(L"a.txt", "alpha");
    const std::optional<ItemStamp> fileStamp = StampOf(file);
    ASSERT_TRUE(fileStamp.has_value());
    EXPECT_FALSE(fileStamp->folder);
    // "alpha" is five bytes, so the stamp's size is 5.
    EXPECT_EQ(fileStamp->size, 5u);
    // A path that does not exist has no stamp at all, rather than an empty one.
    EXPECT_FALSE(StampOf(temp.PathOf(L"missing")).has_value());
    ASSERT_TRUE(later(file));
    // Only the write time moved here, so the file stamp must include it as well as the size.
    EXPECT_NE(StampOf(file), fileStamp) << "a file written later";
}
