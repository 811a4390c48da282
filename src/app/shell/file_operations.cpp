#include "app/shell/file_operations.h"

#include "app/shell/clipboard.h"
#include "app/shell/menu_verb.h"
#include "app/shell/path_nesting.h"
#include "app/shell/run_operation.h"
#include "app/shell/shell_item_set.h"
#include "explorer/paths.h"
#include "platform/com.h"
#include "platform/shell_items.h"
#include "strings/app_strings.h"

#include <shlobj.h>

#include <memory>

namespace App::Shell {

using Zembra::ComPtr;

namespace {

bool InFolder(const std::wstring& path, const std::wstring& folder) {
    return Zembra::Explorer::SameLocation(Zembra::Explorer::ParentLocation(path), folder);
}

// The source that the target folder is, or lies inside; null when there is none. Copying or moving
// a folder there would have to go on for ever, nesting copies of itself.
const std::wstring* SourceHoldingTarget(const std::vector<std::wstring>& sources, const std::wstring& targetFolder) {
    for (const std::wstring& source : sources)
        if (IsSameOrBelow(targetFolder, source)) return &source;
    return nullptr;
}

// Lets the folder's own context menu paste: that covers clipboard content that is not plain files.
bool PasteThroughShell(HWND owner, const std::wstring& targetFolder) {
    Zembra::ItemIdList folder = Zembra::ParseDisplayName(targetFolder);
    if (!folder) return false;
    ComPtr<IShellFolder> parent;
    PCUITEMID_CHILD child = nullptr;
    if (FAILED(SHBindToParent(folder.get(), IID_IShellFolder, parent.PutVoid(), &child))) return false;
    ComPtr<IContextMenu> menu;
    if (FAILED(parent->GetUIObjectOf(owner, 1, &child, IID_IContextMenu, nullptr, menu.PutVoid()))) return false;
    return InvokeMenuVerb(menu.Get(), owner, "paste");
}

} // namespace

bool IsValidLeafName(const std::wstring& name) {
    return !name.empty() && name != L"." && name != L".." && name.find_first_of(L"\\/") == std::wstring::npos;
}

void ShowFolderIntoItself(HWND owner, const std::wstring& folder) {
    std::wstring text = FormatText(Str::FolderIntoItself, folder);
    MessageBoxW(owner, text.c_str(), Text(Str::MessageCaption), MB_OK | MB_ICONWARNING);
}

bool CopyOrMoveWork(FileOperationBackend& backend, HWND owner, const std::vector<std::wstring>& sources,
                    const std::wstring& targetFolder, bool move, bool* performedMove,
                    const FolderIntoItselfReport& report, std::vector<PerformedItem>* performed) {
    if (performedMove) *performedMove = false;
    std::vector<PerformedItem> ignored;
    std::vector<PerformedItem>& done = performed ? *performed : ignored;
    // Checked here, where every engine passes: none of them may be left to find out while it runs.
    if (const std::wstring* folder = SourceHoldingTarget(sources, targetFolder)) {
        if (report) report(owner, *folder);
        return false;
    }
    if (!Zembra::ShellItemFromPath(targetFolder)) return false;
    if (!ShellItemSet(sources).Complete()) return false;

    // Decided per item: sources may come from several folders, only some of them the target. Only a
    // copy of an item into its own folder gets a new name; an item from elsewhere whose name is
    // taken is the shell's question (or a failure), never silently renamed.
    std::vector<std::wstring> elsewhere, inTarget;
    for (const std::wstring& source : sources)
        (InFolder(source, targetFolder) ? inTarget : elsewhere).push_back(source);

    FileOperation operation;
    operation.owner = owner;
    operation.destination = targetFolder;
    operation.flags = CopyMoveFlags;
    if (move) {
        // Items already in the target have nowhere to go.
        if (elsewhere.empty()) return true;
        operation.kind = FileOperationKind::Move;
        operation.items = std::move(elsewhere);
        bool ok = backend.Perform(operation, done);
        if (performedMove) *performedMove = ok;
        return ok;
    }
    operation.kind = FileOperationKind::Copy;
    // Items from elsewhere first: their names are the ones that may be refused, and the copies'
    // new names are then chosen among what is really there.
    if (!elsewhere.empty()) {
        operation.items = std::move(elsewhere);
        if (!backend.Perform(operation, done)) return false;
    }
    if (!inTarget.empty()) {
        operation.flags = CopyIntoOwnFolderFlags;
        operation.items = std::move(inTarget);
        if (!backend.Perform(operation, done)) return false;
    }
    return true;
}

bool DeleteWork(FileOperationBackend& backend, HWND owner, const std::vector<std::wstring>& paths,
                bool permanently, std::vector<PerformedItem>* performed) {
    if (!ShellItemSet(paths).Complete()) return false;
    FileOperation operation;
    operation.kind = FileOperationKind::Delete;
    operation.owner = owner;
    operation.flags = permanently ? DeletePermanentlyFlags : RecycleFlags;
    operation.items = paths;
    std::vector<PerformedItem> ignored;
    return backend.Perform(operation, performed ? *performed : ignored);
}

bool RenameWork(FileOperationBackend& backend, HWND owner, const std::wstring& from, const std::wstring& to,
                std::vector<PerformedItem>* performed) {
    if (!IsValidLeafName(to) || !Zembra::ShellItemFromPath(from)) return false;
    FileOperation operation;
    operation.kind = FileOperationKind::Rename;
    operation.owner = owner;
    operation.flags = RenameFlags;
    operation.items = {from};
    operation.destination = to;
    std::vector<PerformedItem> ignored;
    return backend.Perform(operation, performed ? *performed : ignored);
}

RecordedOperation RecordOf(RecordedKind kind, const std::vector<PerformedItem>& performed) {
    RecordedOperation record;
    record.kind = kind;
    for (const PerformedItem& item : performed) {
        // An item the system did not say where it put cannot be found again to be undone; a deleted
        // item without the bin's own name for it was deleted for good, or cannot be told from
        // others deleted from the same place.
        if (item.result.empty()) continue;
        RecordedItem r;
        r.original = item.source;
        if (kind == RecordedKind::Recycle) {
            r.recycled = item.result;
        } else {
            r.current = item.result;
            // An item changed between the operation's end and this look counts as changed: undo
            // leaves it rather than guess.
            r.stamp = StampOf(item.result).value_or(ItemStamp{});
            if (kind == RecordedKind::Copy) r.originalStamp = StampOf(item.source).value_or(ItemStamp{});
        }
        record.items.push_back(std::move(r));
    }
    return record;
}

void RunRecordedOperation(std::function<bool(std::vector<PerformedItem>& performed)> work, RecordedKind kind,
                          std::function<void(bool)> done, OperationRecorder record) {
    // Filled on the worker and read on the UI thread after it: the post between them orders the two.
    auto performed = std::make_shared<std::vector<PerformedItem>>();
    auto recorded = std::make_shared<RecordedOperation>();
    RunOperation(
        [work = std::move(work), performed, recorded, kind] {
            const bool ok = work(*performed);
            *recorded = RecordOf(kind, *performed);
            return ok;
        },
        [done = std::move(done), record = std::move(record), recorded](bool ok) {
            if (record && !recorded->items.empty()) record(std::move(*recorded));
            if (done) done(ok);
        });
}

void CopyOrMove(HWND owner, std::vector<std::wstring> sources, const std::wstring& targetFolder, bool move,
                std::function<void(bool)> done, OperationRecorder record) {
    RunRecordedOperation(
        [owner, sources = std::move(sources), targetFolder, move](std::vector<PerformedItem>& performed) {
            return CopyOrMoveWork(CurrentFileOperationBackend(), owner, sources, targetFolder, move, nullptr,
                                  ShowFolderIntoItself, &performed);
        },
        move ? RecordedKind::Move : RecordedKind::Copy, std::move(done), std::move(record));
}

void Delete(HWND owner, std::vector<std::wstring> paths, bool permanently, std::function<void(bool)> done,
            OperationRecorder record) {
    // A permanent delete leaves nothing to bring back.
    if (permanently) record = nullptr;
    RunRecordedOperation(
        [owner, paths = std::move(paths), permanently](std::vector<PerformedItem>& performed) {
            return DeleteWork(CurrentFileOperationBackend(), owner, paths, permanently, &performed);
        },
        RecordedKind::Recycle, std::move(done), std::move(record));
}

void Rename(HWND owner, const std::wstring& from, const std::wstring& to, std::function<void(bool)> done,
            OperationRecorder record) {
    RunRecordedOperation(
        [owner, from, to](std::vector<PerformedItem>& performed) {
            return RenameWork(CurrentFileOperationBackend(), owner, from, to, &performed);
        },
        RecordedKind::Rename, std::move(done), std::move(record));
}

void Paste(HWND owner, const std::wstring& targetFolder, std::function<void(bool)> done,
           OperationRecorder record) {
    // The clipboard is read here, on the UI thread; the sequence number tells the worker later
    // whether the clipboard still holds what was pasted.
    ClipboardFiles files = ReadClipboardFileList();
    std::function<bool()> work;
    if (files.unreadable) {
        work = [] { return false; };
    } else if (!files.paths.empty()) {
        RunRecordedOperation(
            [owner, targetFolder, files](std::vector<PerformedItem>& performed) {
                bool performedMove = false;
                bool ok = CopyOrMoveWork(CurrentFileOperationBackend(), owner, files.paths, targetFolder,
                                         files.move, &performedMove, ShowFolderIntoItself, &performed);
                // A cut is pasted only once; content copied meanwhile is not ours to empty.
                if (ok && performedMove) EmptyClipboardIfUnchanged(files.sequence);
                return ok;
            },
            files.move ? RecordedKind::Move : RecordedKind::Copy, std::move(done), std::move(record));
        return;
    } else if (CanPaste()) {
        work = [owner, targetFolder] { return PasteThroughShell(owner, targetFolder); };
    } else {
        // Nothing to paste must not come back as a success.
        work = [] { return false; };
    }
    RunOperation(std::move(work), std::move(done));
}

} // namespace App::Shell
