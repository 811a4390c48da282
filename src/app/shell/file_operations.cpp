#include "app/shell/file_operations.h"

#include "app/shell/clipboard.h"
#include "app/shell/path_nesting.h"
#include "app/shell/run_operation.h"
#include "app/shell/shell_item_set.h"
#include "explorer/paths.h"
#include "platform/com.h"
#include "platform/shell_items.h"
#include "strings/app_strings.h"

#include <shlobj.h>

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
    HMENU scratch = CreatePopupMenu();
    if (!scratch) return false;
    bool ok = false;
    if (SUCCEEDED(menu->QueryContextMenu(scratch, 0, 1, 0x7FFF, 0))) {
        CMINVOKECOMMANDINFO invoke = {};
        invoke.cbSize = sizeof(invoke);
        invoke.hwnd = owner;
        invoke.lpVerb = "paste";
        invoke.nShow = SW_SHOWNORMAL;
        ok = SUCCEEDED(menu->InvokeCommand(&invoke));
    }
    DestroyMenu(scratch);
    return ok;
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
                    const FolderIntoItselfReport& report) {
    if (performedMove) *performedMove = false;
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
        bool ok = backend.Perform(operation);
        if (performedMove) *performedMove = ok;
        return ok;
    }
    operation.kind = FileOperationKind::Copy;
    // Items from elsewhere first: their names are the ones that may be refused, and the copies'
    // new names are then chosen among what is really there.
    if (!elsewhere.empty()) {
        operation.items = std::move(elsewhere);
        if (!backend.Perform(operation)) return false;
    }
    if (!inTarget.empty()) {
        operation.flags = CopyIntoOwnFolderFlags;
        operation.items = std::move(inTarget);
        if (!backend.Perform(operation)) return false;
    }
    return true;
}

bool DeleteWork(FileOperationBackend& backend, HWND owner, const std::vector<std::wstring>& paths, bool permanently) {
    if (!ShellItemSet(paths).Complete()) return false;
    FileOperation operation;
    operation.kind = FileOperationKind::Delete;
    operation.owner = owner;
    operation.flags = permanently ? DeletePermanentlyFlags : RecycleFlags;
    operation.items = paths;
    return backend.Perform(operation);
}

bool RenameWork(FileOperationBackend& backend, HWND owner, const std::wstring& from, const std::wstring& to) {
    if (!IsValidLeafName(to) || !Zembra::ShellItemFromPath(from)) return false;
    FileOperation operation;
    operation.kind = FileOperationKind::Rename;
    operation.owner = owner;
    operation.flags = RenameFlags;
    operation.items = {from};
    operation.destination = to;
    return backend.Perform(operation);
}

void CopyOrMove(HWND owner, std::vector<std::wstring> sources, const std::wstring& targetFolder, bool move,
                std::function<void(bool)> done) {
    RunOperation(
        [owner, sources = std::move(sources), targetFolder, move] {
            return CopyOrMoveWork(CurrentFileOperationBackend(), owner, sources, targetFolder, move);
        },
        std::move(done));
}

void Delete(HWND owner, std::vector<std::wstring> paths, bool permanently, std::function<void(bool)> done) {
    RunOperation(
        [owner, paths = std::move(paths), permanently] {
            return DeleteWork(CurrentFileOperationBackend(), owner, paths, permanently);
        },
        std::move(done));
}

void Rename(HWND owner, const std::wstring& from, const std::wstring& to, std::function<void(bool)> done) {
    RunOperation([owner, from, to] { return RenameWork(CurrentFileOperationBackend(), owner, from, to); },
                 std::move(done));
}

void Paste(HWND owner, const std::wstring& targetFolder, std::function<void(bool)> done) {
    // The clipboard is read here, on the UI thread; the sequence number tells the worker later
    // whether the clipboard still holds what was pasted.
    ClipboardFiles files = ReadClipboardFileList();
    std::function<bool()> work;
    if (files.unreadable) {
        work = [] { return false; };
    } else if (!files.paths.empty()) {
        work = [owner, targetFolder, files] {
            bool performedMove = false;
            bool ok = CopyOrMoveWork(CurrentFileOperationBackend(), owner, files.paths, targetFolder, files.move,
                                     &performedMove);
            // A cut is pasted only once; content copied meanwhile is not ours to empty.
            if (ok && performedMove) EmptyClipboardIfUnchanged(files.sequence);
            return ok;
        };
    } else if (CanPaste()) {
        work = [owner, targetFolder] { return PasteThroughShell(owner, targetFolder); };
    } else {
        // Nothing to paste must not come back as a success.
        work = [] { return false; };
    }
    RunOperation(std::move(work), std::move(done));
}

} // namespace App::Shell
