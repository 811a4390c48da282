// The one narrow door through which file operations reach the shell, so tests can put a fake in its
// place.
#pragma once

#include <shobjidl.h>
#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace App::Shell {

// Flags of the shell's file-operation engine (FOF_ and FOFX_ values).
inline constexpr uint32_t CopyMoveFlags = FOF_ALLOWUNDO | FOF_NOCONFIRMMKDIR | FOFX_ADDUNDORECORD;
inline constexpr uint32_t CopyIntoOwnFolderFlags = CopyMoveFlags | FOF_RENAMEONCOLLISION;
inline constexpr uint32_t RenameFlags = FOF_ALLOWUNDO | FOF_NOCONFIRMMKDIR | FOFX_ADDUNDORECORD;
inline constexpr uint32_t RecycleFlags = FOF_ALLOWUNDO | FOFX_RECYCLEONDELETE | FOFX_ADDUNDORECORD;
// Undo and redo recycle what the user chose to undo without asking again, but an item the bin
// cannot take (a share, a removable drive, a file too large, the bin turned off) would be deleted
// for good: the engine asks before that, and leaves the item on a no.
inline constexpr uint32_t RecycleWithoutAskingFlags = RecycleFlags | FOF_NOCONFIRMATION | FOF_WANTNUKEWARNING;
inline constexpr uint32_t DeletePermanentlyFlags = 0; // the shell asks for confirmation itself

enum class FileOperationKind { Copy, Move, Delete, Rename };

struct FileOperation {
    FileOperationKind kind = FileOperationKind::Copy;
    HWND owner = nullptr; // owns the shell's progress and confirmation windows
    uint32_t flags = 0;
    std::vector<std::wstring> items; // full paths; rename: exactly one
    std::wstring destination;        // copy and move: the target folder; rename: the new leaf name
    // Copy and move: the leaf name each item is to have in the target folder, one per item; empty
    // for each item's own name.
    std::vector<std::wstring> names;
};

// One item an operation dealt with and where it is now: for a copy the new copy, for a move or
// rename the item at its new place, for a delete to the recycle bin the bin's own name for it (empty
// when the system does not tell, or deleted it for good).
struct PerformedItem {
    std::wstring source;
    std::wstring result;
};

class FileOperationBackend {
public:
    virtual ~FileOperationBackend() = default;
    // Performs the whole operation on the calling worker thread; true only when all of it was done
    // and nothing was aborted. performed gets the items that were done, also when the operation
    // failed or was cancelled part of the way.
    virtual bool Perform(const FileOperation& operation, std::vector<PerformedItem>& performed) = 0;
    // Puts an item from the recycle bin back at original, its full path before it was deleted.
    // recycled is the bin's own name for it. False when it is not in the bin (or has no bin name) or
    // could not be put back.
    virtual bool Restore(HWND owner, const std::wstring& original, const std::wstring& recycled) = 0;
};

// The shell's file-operation engine, or the older file-operation call where the engine queues
// nothing.
FileOperationBackend& ShellFileOperations();

// The backend the operations use: the shell's unless a test set another. Null restores the shell's.
FileOperationBackend& CurrentFileOperationBackend();
void SetFileOperationBackend(FileOperationBackend* backend);

// Creates the shell's file-operation engine, lets queue add the work and performs it. queue's
// HRESULT is returned through queued (E_FAIL when queue was never called); sink, when given, hears
// the engine's progress.
bool RunFileOperation(HWND owner, uint32_t flags, const std::function<HRESULT(IFileOperation*)>& queue,
                      HRESULT* queued = nullptr, IFileOperationProgressSink* sink = nullptr);

} // namespace App::Shell
