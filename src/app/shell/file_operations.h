// Copy, move, delete, rename and paste through the shell, each on a worker thread of its own.
#pragma once

#include "app/shell/file_operation_backend.h"
#include "app/shell/running_operations.h"

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace App::Shell {

// Each returns at once; done(true) runs later on the UI thread, exactly once, only when the whole
// operation was performed and nothing was aborted. A path the shell cannot parse fails the whole
// operation before anything is touched.
void CopyOrMove(HWND owner, std::vector<std::wstring> sources, const std::wstring& targetFolder, bool move,
                std::function<void(bool)> done);
void Delete(HWND owner, std::vector<std::wstring> paths, bool permanently, std::function<void(bool)> done);
// from is the item's full path, to its new leaf name.
void Rename(HWND owner, const std::wstring& from, const std::wstring& to, std::function<void(bool)> done);
// Pastes the clipboard's files into targetFolder (moving them after a cut), or lets the shell paste
// what is not plain files.
void Paste(HWND owner, const std::wstring& targetFolder, std::function<void(bool)> done);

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
bool CopyOrMoveWork(FileOperationBackend& backend, HWND owner, const std::vector<std::wstring>& sources,
                    const std::wstring& targetFolder, bool move, bool* performedMove = nullptr,
                    const FolderIntoItselfReport& report = ShowFolderIntoItself);
bool DeleteWork(FileOperationBackend& backend, HWND owner, const std::vector<std::wstring>& paths, bool permanently);
bool RenameWork(FileOperationBackend& backend, HWND owner, const std::wstring& from, const std::wstring& to);

// A name that stays inside its folder: not empty, no path separator, not "." or "..".
bool IsValidLeafName(const std::wstring& name);

} // namespace App::Shell
