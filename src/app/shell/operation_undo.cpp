#include "app/shell/operation_undo.h"

#include "app/shell/file_operation_fallback.h"
#include "app/shell/file_operations.h"
#include "app/shell/path_nesting.h"
#include "app/shell/run_operation.h"
#include "app/shell/shell_item_set.h"
#include "explorer/paths.h"

#include <shlobj.h>

#include <algorithm>
#include <memory>
#include <unordered_set>

namespace App::Shell {

namespace {

namespace Ex = Zembra::Explorer;

// Only a name known to be free may be written to; one whose presence cannot be told is not.
bool Free(const std::wstring& path) {
    if (GetFileAttributesW(Ex::ExtendedPath(path).c_str()) != INVALID_FILE_ATTRIBUTES) return false;
    const DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

bool Present(const std::wstring& path) {
    return GetFileAttributesW(Ex::ExtendedPath(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool Unchanged(const RecordedItem& item, const std::wstring& path) {
    const std::optional<ItemStamp> now = StampOf(path);
    return now && *now == item.stamp;
}

// The item a copy was made from is still there as it was when the copy was made.
bool OriginalUnchanged(const RecordedItem& item) {
    const std::optional<ItemStamp> now = StampOf(item.original);
    return now && *now == item.originalStamp;
}

// The place to, with the item now at from: free, or the same file under names that differ only in
// case.
bool FreeFor(const std::wstring& to, const std::wstring& from) {
    return Free(to) || SameFile(to, from);
}

// Items by the folder they go to, in the order first met, so each folder is one operation.
std::vector<std::pair<std::wstring, std::vector<const RecordedItem*>>>
ByFolder(const std::vector<const RecordedItem*>& items, const std::wstring RecordedItem::*place) {
    std::vector<std::pair<std::wstring, std::vector<const RecordedItem*>>> groups;
    for (const RecordedItem* item : items) {
        const std::wstring folder = Ex::ParentLocation(item->*place);
        auto found = std::find_if(groups.begin(), groups.end(),
                                  [&](const auto& group) { return group.first == folder; });
        if (found == groups.end())
            groups.push_back({folder, {item}});
        else
            found->second.push_back(item);
    }
    return groups;
}

std::vector<std::wstring> Paths(const std::vector<const RecordedItem*>& items,
                                const std::wstring RecordedItem::*place) {
    std::vector<std::wstring> paths;
    for (const RecordedItem* item : items)
        paths.push_back(item->*place);
    return paths;
}

// Undo and redo name exactly what they send to the recycle bin, and the bin gives it back: the
// user who chose them is not asked again.
void Recycle(FileOperationBackend& backend, HWND owner, const std::vector<std::wstring>& paths,
             std::vector<PerformedItem>& performed) {
    if (!ShellItemSet(paths).Complete()) return;
    FileOperation operation;
    operation.kind = FileOperationKind::Delete;
    operation.owner = owner;
    operation.flags = RecycleWithoutAskingFlags;
    operation.items = paths;
    backend.Perform(operation, performed);
}

// Whether an item can be undone, and if not, whether only its original stands in the way.
enum class UndoCheck { Ready, Left, OriginalChanged };

UndoCheck CheckUndo(RecordedKind kind, const RecordedItem& item) {
    const auto ready = [](bool ok) { return ok ? UndoCheck::Ready : UndoCheck::Left; };
    switch (kind) {
    case RecordedKind::Copy:
        if (!Unchanged(item, item.current)) return UndoCheck::Left;
        return OriginalUnchanged(item) ? UndoCheck::Ready : UndoCheck::OriginalChanged;
    case RecordedKind::NewFolder:
        return ready(Unchanged(item, item.current));
    case RecordedKind::Move:
    case RecordedKind::Rename:
        return ready(Unchanged(item, item.current) && FreeFor(item.original, item.current));
    case RecordedKind::Recycle:
        return ready(!item.recycled.empty() && Free(item.original));
    }
    return UndoCheck::Left;
}

// Moves or copies each item into folder under exactly the name it is to have there (from the
// recorded place, never the item's own name, which the engine may have changed on a clash). Items
// that would go into themselves are not sent.
void Transfer(FileOperationBackend& backend, HWND owner, bool move, const std::wstring& folder,
              const std::vector<const RecordedItem*>& items, const std::wstring RecordedItem::*from,
              const std::wstring RecordedItem::*to, std::vector<PerformedItem>& performed) {
    FileOperation operation;
    operation.kind = move ? FileOperationKind::Move : FileOperationKind::Copy;
    operation.owner = owner;
    operation.flags = CopyMoveFlags;
    operation.destination = folder;
    for (const RecordedItem* item : items) {
        if (IsSameOrBelow(folder, item->*from)) continue;
        operation.items.push_back(item->*from);
        operation.names.push_back(Ex::LeafName(item->*to));
    }
    if (operation.items.empty() || !ShellItemSet(operation.items).Complete()) return;
    backend.Perform(operation, performed);
}

void PerformUndo(FileOperationBackend& backend, HWND owner, RecordedKind kind,
                 const std::vector<const RecordedItem*>& items) {
    if (items.empty()) return;
    switch (kind) {
    case RecordedKind::Copy: {
        // Exactly the copies made, to the recycle bin, where a mistaken undo can be taken back.
        std::vector<PerformedItem> recycled;
        Recycle(backend, owner, Paths(items, &RecordedItem::current), recycled);
        break;
    }
    case RecordedKind::Move: {
        std::vector<PerformedItem> moved;
        for (const auto& [folder, group] : ByFolder(items, &RecordedItem::original))
            Transfer(backend, owner, true, folder, group, &RecordedItem::current, &RecordedItem::original, moved);
        break;
    }
    case RecordedKind::Rename:
        for (const RecordedItem* item : items)
            RenameWork(backend, owner, item->current, Ex::LeafName(item->original));
        break;
    case RecordedKind::NewFolder:
        for (const RecordedItem* item : items) {
            // Removing a folder fails while anything is in it: only an empty one goes.
            const std::wstring path = Ex::ExtendedPath(item->current);
            if (RemoveDirectoryW(path.c_str()))
                SHChangeNotify(SHCNE_RMDIR, SHCNF_PATHW, item->current.c_str(), nullptr);
        }
        break;
    case RecordedKind::Recycle:
        for (const RecordedItem* item : items)
            backend.Restore(owner, item->original, item->recycled);
        break;
    }
}

// Whether the item is back as it was before the operation, read from the disk.
bool IsUndone(RecordedKind kind, const RecordedItem& item) {
    switch (kind) {
    case RecordedKind::Copy:
    case RecordedKind::NewFolder:
        return Free(item.current);
    case RecordedKind::Move:
    case RecordedKind::Rename:
        return Present(item.original) && FreeFor(item.current, item.original);
    case RecordedKind::Recycle:
        return Present(item.original);
    }
    return false;
}

bool CanRedo(RecordedKind kind, const RecordedItem& item) {
    switch (kind) {
    case RecordedKind::Copy:
        return Present(item.original) && Free(item.current);
    case RecordedKind::NewFolder:
        return Free(item.current);
    case RecordedKind::Move:
    case RecordedKind::Rename:
        return Unchanged(item, item.original) && FreeFor(item.current, item.original);
    case RecordedKind::Recycle:
        return Unchanged(item, item.original);
    }
    return false;
}


void PerformRedo(FileOperationBackend& backend, HWND owner, RecordedKind kind,
                 const std::vector<const RecordedItem*>& items, std::vector<PerformedItem>& performed) {
    if (items.empty()) return;
    switch (kind) {
    case RecordedKind::Copy:
    case RecordedKind::Move:
        for (const auto& [folder, group] : ByFolder(items, &RecordedItem::current))
            Transfer(backend, owner, kind == RecordedKind::Move, folder, group, &RecordedItem::original,
                     &RecordedItem::current, performed);
        break;
    case RecordedKind::Rename:
        for (const RecordedItem* item : items)
            RenameWork(backend, owner, item->original, Ex::LeafName(item->current), &performed);
        break;
    case RecordedKind::NewFolder:
        for (const RecordedItem* item : items)
            if (CreateDirectoryW(Ex::ExtendedPath(item->current).c_str(), nullptr)) {
                SHChangeNotify(SHCNE_MKDIR, SHCNF_PATHW, item->current.c_str(), nullptr);
                performed.push_back({std::wstring(), item->current});
            }
        break;
    case RecordedKind::Recycle:
        Recycle(backend, owner, Paths(items, &RecordedItem::original), performed);
        break;
    }
}

// What a redo gave results for, by the exact paths each item was redone from and to: of two names
// that differ only in case, each is its own item. Kept in a set, as a redo may hold thousands.
std::unordered_set<std::wstring> PerformedKeys(const std::vector<PerformedItem>& performed, RecordedKind kind) {
    std::unordered_set<std::wstring> keys;
    for (const PerformedItem& done : performed) {
        if (kind == RecordedKind::NewFolder)
            keys.insert(done.result);
        else if (kind == RecordedKind::Recycle)
            keys.insert(done.source);
        else
            keys.insert(done.source + L'|' + done.result);
    }
    return keys;
}

std::wstring PerformedKey(const RecordedItem& item, RecordedKind kind) {
    if (kind == RecordedKind::NewFolder) return item.current;
    if (kind == RecordedKind::Recycle) return item.original;
    return item.original + L'|' + item.current;
}

void RunUndoOrRedo(HWND owner, RecordedOperation operation, bool redo,
                   std::function<void(UndoOutcome)> done) {
    auto outcome = std::make_shared<UndoOutcome>();
    RunOperation(
        [owner, operation = std::move(operation), redo, outcome] {
            FileOperationBackend& backend = CurrentFileOperationBackend();
            *outcome = redo ? RedoWork(backend, owner, operation) : UndoWork(backend, owner, operation);
            return outcome->left.empty();
        },
        [done = std::move(done), outcome](bool) {
            if (done) done(std::move(*outcome));
        });
}

} // namespace

UndoOutcome UndoWork(FileOperationBackend& backend, HWND owner, const RecordedOperation& operation) {
    UndoOutcome out;
    out.changed.kind = operation.kind;
    const auto place = [&](const RecordedItem& item) {
        return operation.kind == RecordedKind::Recycle ? item.original : item.current;
    };
    std::vector<const RecordedItem*> ready;
    for (const RecordedItem& item : operation.items) {
        const UndoCheck check = CheckUndo(operation.kind, item);
        if (check == UndoCheck::Ready) {
            ready.push_back(&item);
            continue;
        }
        out.left.push_back(place(item));
        if (check == UndoCheck::OriginalChanged) out.originalsChanged.push_back(place(item));
    }
    PerformUndo(backend, owner, operation.kind, ready);
    for (const RecordedItem* item : ready) {
        if (!IsUndone(operation.kind, *item)) {
            out.left.push_back(place(*item));
            continue;
        }
        RecordedItem undone = *item;
        undone.recycled.clear();
        undone.stamp = StampOf(item->original).value_or(ItemStamp{});
        out.changed.items.push_back(std::move(undone));
    }
    return out;
}

UndoOutcome RedoWork(FileOperationBackend& backend, HWND owner, const RecordedOperation& operation) {
    UndoOutcome out;
    std::vector<const RecordedItem*> ready;
    for (const RecordedItem& item : operation.items) {
        if (CanRedo(operation.kind, item))
            ready.push_back(&item);
        else
            out.left.push_back(operation.kind == RecordedKind::NewFolder ? item.current : item.original);
    }
    std::vector<PerformedItem> performed;
    PerformRedo(backend, owner, operation.kind, ready, performed);
    const std::unordered_set<std::wstring> done = PerformedKeys(performed, operation.kind);
    for (const RecordedItem* item : ready)
        if (!done.count(PerformedKey(*item, operation.kind)))
            out.left.push_back(operation.kind == RecordedKind::NewFolder ? item->current : item->original);
    out.changed = RecordOf(operation.kind, performed);
    return out;
}

void Undo(HWND owner, RecordedOperation operation, std::function<void(UndoOutcome)> done) {
    RunUndoOrRedo(owner, std::move(operation), false, std::move(done));
}

void Redo(HWND owner, RecordedOperation operation, std::function<void(UndoOutcome)> done) {
    RunUndoOrRedo(owner, std::move(operation), true, std::move(done));
}

} // namespace App::Shell
