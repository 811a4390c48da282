// The history of a window's file operations without a window: its two lists, its limit, the menu
// texts and what counts as a changed item.
#include "app/shell/operation_history.h"

#include "strings/ui_language.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

using namespace App::Shell;

namespace {

// An operation told apart from the others by its one item's path.
RecordedOperation Numbered(int n, RecordedKind kind = RecordedKind::Copy) {
    RecordedOperation operation;
    operation.kind = kind;
    operation.items.push_back(
        {L"C:\\from\\" + std::to_wstring(n), L"C:\\to\\" + std::to_wstring(n), L"", {}});
    return operation;
}

int NumberOf(const std::optional<RecordedOperation>& operation) {
    if (!operation || operation->items.empty()) return -1;
    return std::stoi(operation->items.front().current.substr(6));
}

RecordedOperation WithItems(RecordedKind kind, size_t count) {
    RecordedOperation operation;
    operation.kind = kind;
    for (size_t i = 0; i < count; ++i)
        operation.items.push_back({L"C:\\a" + std::to_wstring(i), L"C:\\b" + std::to_wstring(i), L"", {}});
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
    ASSERT_EQ(taken.size(), OperationHistory::Limit);
    EXPECT_EQ(taken.front(), 25);
    EXPECT_EQ(taken.back(), 6);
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
    EXPECT_EQ(NumberOf(*history.NextUndo()), 1);
    EXPECT_EQ(NumberOf(*history.NextRedo()), 2);
    history.Redone(*history.TakeRedo());
    EXPECT_EQ(NumberOf(*history.NextUndo()), 2);
    EXPECT_EQ(NumberOf(*history.NextRedo()), 3);

    // An undo that put nothing back leaves nothing to redo; a new operation ends every redo.
    history.Undone(RecordedOperation{});
    EXPECT_EQ(NumberOf(*history.NextRedo()), 3);
    history.Record(RecordedOperation{});
    EXPECT_EQ(NumberOf(*history.NextRedo()), 3) << "an operation that did nothing is not one";
    history.Record(Numbered(4));
    EXPECT_EQ(history.NextRedo(), nullptr);
    EXPECT_EQ(NumberOf(history.TakeUndo()), 4);
    EXPECT_EQ(NumberOf(history.TakeUndo()), 2);
}

TEST(OperationHistory, MenuTextsNameTheOperationAndItsCount) {
    if (Zembra::UiLanguage() != Zembra::English) GTEST_SKIP() << "the texts are checked in English";
    struct Case {
        RecordedKind kind;
        size_t count;
        const wchar_t* undo;
        const wchar_t* redo;
    };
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

TEST(ItemStamp, AFileChangesWithItsSizeOrWriteTimeAFolderWithItsWriteTimeOnly) {
    TestSupport::TempDir temp;
    const std::wstring file = temp.MakeFile(L"a.txt", "alpha");
    const std::wstring folder = temp.MakeFolder(L"sub");
    const std::optional<ItemStamp> fileStamp = StampOf(file), folderStamp = StampOf(folder);
    ASSERT_TRUE(fileStamp && folderStamp);
    EXPECT_FALSE(fileStamp->folder);
    EXPECT_EQ(fileStamp->size, 5u);
    EXPECT_TRUE(folderStamp->folder);
    EXPECT_FALSE(StampOf(temp.PathOf(L"missing")).has_value());

    // Each stamp of the table against the one recorded for its kind of item.
    struct Case {
        const char* what;
        ItemStamp recorded, now;
        bool same;
    };
    const ItemStamp f = *fileStamp, d = *folderStamp;
    const Case cases[] = {
        {"file as it was", f, f, true},
        {"file of another size", f, {false, f.size + 1, f.writeTime}, false},
        {"file written later", f, {false, f.size, f.writeTime + 1}, false},
        {"folder whose size reads otherwise", d, {true, d.size + 4096, d.writeTime}, true},
        {"folder written later", d, {true, d.size, d.writeTime + 1}, false},
        {"a file where the folder was", d, {false, d.size, d.writeTime}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.recorded == c.now, c.same) << c.what;
}
