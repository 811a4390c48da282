#include "app/shell/operation_history.h"

#include "explorer/display_format.h"
#include "explorer/paths.h"
#include "strings/app_strings.h"

#include <windows.h>

namespace App::Shell {

std::optional<ItemStamp> StampOf(const std::wstring& path) {
    WIN32_FILE_ATTRIBUTE_DATA data = {};
    if (path.empty() ||
        !GetFileAttributesExW(Zembra::Explorer::ExtendedPath(path).c_str(), GetFileExInfoStandard, &data))
        return std::nullopt;
    ItemStamp stamp;
    stamp.folder = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    stamp.size = stamp.folder ? 0 : (uint64_t(data.nFileSizeHigh) << 32 | data.nFileSizeLow);
    stamp.writeTime =
        int64_t(uint64_t(data.ftLastWriteTime.dwHighDateTime) << 32 | data.ftLastWriteTime.dwLowDateTime);
    return stamp;
}

namespace {

std::wstring OperationName(const RecordedOperation& operation) {
    const size_t n = operation.items.size();
    const std::wstring count = Zembra::Explorer::FormatCount(n);
    switch (operation.kind) {
    case RecordedKind::Copy:
        return FormatText(n == 1 ? Str::CopyOfOneItem : Str::CopyOfItems, count);
    case RecordedKind::Move:
        return FormatText(n == 1 ? Str::MoveOfOneItem : Str::MoveOfItems, count);
    case RecordedKind::Recycle:
        return FormatText(n == 1 ? Str::DeleteOfOneItem : Str::DeleteOfItems, count);
    case RecordedKind::Rename:
        return Text(Str::RenameOperation);
    case RecordedKind::NewFolder:
        return Text(Str::NewFolderOperation);
    }
    return std::wstring();
}

} // namespace

std::wstring UndoLabel(const RecordedOperation& operation) {
    return FormatText(Str::UndoOperation, OperationName(operation));
}

std::wstring RedoLabel(const RecordedOperation& operation) {
    return FormatText(Str::RedoOperation, OperationName(operation));
}

void OperationHistory::Push(std::deque<RecordedOperation>& list, RecordedOperation operation) {
    if (operation.items.empty()) return;
    list.push_back(std::move(operation));
    while (list.size() > Limit)
        list.pop_front();
}

void OperationHistory::Record(RecordedOperation operation) {
    if (operation.items.empty()) return;
    redo_.clear();
    Push(undo_, std::move(operation));
}

std::optional<RecordedOperation> OperationHistory::TakeUndo() {
    if (undo_.empty()) return std::nullopt;
    RecordedOperation operation = std::move(undo_.back());
    undo_.pop_back();
    return operation;
}

std::optional<RecordedOperation> OperationHistory::TakeRedo() {
    if (redo_.empty()) return std::nullopt;
    RecordedOperation operation = std::move(redo_.back());
    redo_.pop_back();
    return operation;
}

void OperationHistory::Undone(RecordedOperation operation) {
    Push(redo_, std::move(operation));
}

void OperationHistory::Redone(RecordedOperation operation) {
    Push(undo_, std::move(operation));
}

} // namespace App::Shell
