// What a window's finished file operations did, kept so they can be undone and redone: the exact
// items each one made or moved, with what they looked like when it finished. Kept in memory only,
// for the window's life.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace App::Shell {

enum class RecordedKind { Copy, Move, Rename, NewFolder, Recycle };

// What an item looked like: a file by its size and write time; a folder by every item below it
// (their relative names, kinds, sizes and write times), since a file edited deep inside changes
// neither the folder's own write time nor anything else of it. Its own write time is left out: it
// changes as entries come and go, also when they come back as they were.
struct ItemStamp {
    bool folder = false;
    uint64_t size = 0;     // a file's size; a folder's count of items below it
    int64_t writeTime = 0; // a file's write time (FILETIME ticks)
    uint64_t contents = 0; // a folder's digest of the items below it

    bool operator==(const ItemStamp& other) const = default;
};

// The item's stamp now; empty when it is not there.
std::optional<ItemStamp> StampOf(const std::wstring& path);

// One item of an operation. While the operation stands (it can be undone), current is where the
// operation put the item and stamp what current looked like; once undone (it can be redone), the
// item is back at original (a copy or new folder is gone) and stamp is what original looked like.
struct RecordedItem {
    std::wstring original; // where the item was before; for a copy the source; empty for a new folder
    std::wstring current;  // the copy, the moved or renamed item, the new folder; empty for a recycled one
    std::wstring recycled; // the recycle bin's own name for a recycled item
    ItemStamp stamp;
    // A copy's original as it was when the copy was made: the copy is undone only while its
    // original is still there as it was, or undo could take the only copy left.
    ItemStamp originalStamp;
};

struct RecordedOperation {
    RecordedKind kind = RecordedKind::Copy;
    std::vector<RecordedItem> items;
};

// The menu texts: "Undo copy of 3 items", "Redo rename" ...
std::wstring UndoLabel(const RecordedOperation& operation);
std::wstring RedoLabel(const RecordedOperation& operation);

class OperationHistory {
public:
    static constexpr size_t Limit = 20;

    // A new operation finished: it can be undone next, and nothing undone before can be redone.
    // One that did nothing is not kept.
    void Record(RecordedOperation operation);

    const RecordedOperation* NextUndo() const { return undo_.empty() ? nullptr : &undo_.back(); }
    const RecordedOperation* NextRedo() const { return redo_.empty() ? nullptr : &redo_.back(); }

    // Takes the operation off its list while it is being undone or redone.
    std::optional<RecordedOperation> TakeUndo();
    std::optional<RecordedOperation> TakeRedo();

    // What an undo put back can be redone next; what a redo did again can be undone next.
    void Undone(RecordedOperation operation);
    void Redone(RecordedOperation operation);

private:
    static void Push(std::deque<RecordedOperation>& list, RecordedOperation operation);

    std::deque<RecordedOperation> undo_; // newest at the back
    std::deque<RecordedOperation> redo_;
};

} // namespace App::Shell
