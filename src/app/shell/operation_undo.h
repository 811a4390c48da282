// Undoing and redoing a recorded operation, on a worker thread like the operations themselves and
// through the same backend, so the user sees the same progress and errors. Nothing is ever
// overwritten: an item whose place is taken again, or that changed since (see ItemStamp), is left
// as it is and named in the outcome.
#pragma once

#include "app/shell/file_operation_backend.h"
#include "app/shell/operation_history.h"

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace App::Shell {

struct UndoOutcome {
    // The items undone (or redone), as the history keeps them from now on; no items when none was.
    RecordedOperation changed;
    // The full paths of the items left as they were.
    std::vector<std::wstring> left;
    // Of those, the copies kept because the item each was copied from is gone or changed since:
    // the copy may be the only one left.
    std::vector<std::wstring> originalsChanged;
};

// operation as OperationHistory handed it out: still standing for Undo, undone for Redo.
UndoOutcome UndoWork(FileOperationBackend& backend, HWND owner, const RecordedOperation& operation);
UndoOutcome RedoWork(FileOperationBackend& backend, HWND owner, const RecordedOperation& operation);

// Each returns at once; done runs later on the UI thread, exactly once.
void Undo(HWND owner, RecordedOperation operation, std::function<void(UndoOutcome)> done);
void Redo(HWND owner, RecordedOperation operation, std::function<void(UndoOutcome)> done);

} // namespace App::Shell
