// Copy, move, delete, rename and paste through the shell, each on a worker thread of its own.
#pragma once

#include "app/shell/file_operation_backend.h"
#include "app/shell/operation_history.h"
#include "app/shell/running_operations.h"

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace App::Shell {

// Hears, on the UI thread right before done, what an operation did, so it can be undone: every
// item it got through, also when it failed part of the way. Not called when it did nothing, nor for
// a permanent delete, which cannot be undone.
using OperationRecorder = std::function<void(RecordedOperation)>;

// Each returns at once; done(true) runs later on the UI thread, exactly once, only when the whole
// operation was performed and nothing was aborted. A path the shell cannot parse fails the whole
// operation before anything is touched.
void CopyOrMove(HWND owner, std::vector<std::wstring> sources, const std::wstring& targetFolder, bool move,
                std::function<void(bool)> done, OperationRecorder record = nullptr);
void Delete(HWND owner, std::vector<std::wstring> paths, bool permanently, std::function<void(bool)> done,
            OperationRecorder record = nullptr);
// from is the item's full path, to its new leaf name.
void Rename(HWND owner, const std::wstring& from, const std::wstring& to, std::function<void(bool)> done,
            OperationRecorder record = nullptr);
// Pastes the clipboard's files into targetFolder (moving them after a cut), or lets the shell paste
// what is not plain files (which is not recorded: the shell alone knows what it made).
void Paste(HWND owner, const std::wstring& targetFolder, std::function<void(bool)> done,
           OperationRecorder record = nullptr);

// What performed items became, as the history keeps them: each item's place and stamp now.
RecordedOperation RecordOf(RecordedKind kind, const std::vector<PerformedItem>& performed);

// Runs work on a worker thread like the operations above; record hears the items it gathered in
// performed, as kind, before done.
void RunRecordedOperation(std::function<bool(std::vector<PerformedItem>& performed)> work, RecordedKind kind,
                          std::function<void(bool)> done, OperationRecorder record);

// Tells the user that nothing was copied or moved because the target folder is folder, one of the
// sources, or lies inside it (owner owns the message). Runs on the operation's worker thread.
using FolderIntoItselfReport = std::function<void(HWND owner, const std::wstring& folder)>;

// A message box naming the folder, from the program's own texts.
void ShowFolderIntoItself(HWND owner, const std::wstring& folder);

// The work of the operations above, on the calling thread.
// performedMove tells whether a move was really carried out (items already in the target stay). A
// copy gives new names on collision only to items whose own folder is the target; the others go
// first, in an operation of their own, so a taken name among them is asked about or refused. A
// target that is one of the sources or lies inside one is refused before anything runs: report is
// told and the result is false.
// performed, when given, gets the items done (see FileOperationBackend::Perform).
bool CopyOrMoveWork(FileOperationBackend& backend, HWND owner, const std::vector<std::wstring>& sources,
                    const std::wstring& targetFolder, bool move, bool* performedMove = nullptr,
                    const FolderIntoItselfReport& report = ShowFolderIntoItself,
                    std::vector<PerformedItem>* performed = nullptr);
bool DeleteWork(FileOperationBackend& backend, HWND owner, const std::vector<std::wstring>& paths,
                bool permanently, std::vector<PerformedItem>* performed = nullptr);
bool RenameWork(FileOperationBackend& backend, HWND owner, const std::wstring& from, const std::wstring& to,
                std::vector<PerformedItem>* performed = nullptr);

// A name that stays inside its folder: not empty, no path separator, not "." or "..".
bool IsValidLeafName(const std::wstring& name);

} // namespace App::Shell
