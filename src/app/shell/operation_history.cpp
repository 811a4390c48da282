/*
 * Stamps items so undo can tell whether they changed, makes the undo and redo menu labels, and
 * keeps the two lists of recorded operations. StampOf reads a file's size and write time, or walks
 * a folder and sums one hash per entry below it. Record, TakeUndo, TakeRedo, Undone and Redone
 * move operations between undo_ and redo_, newest at the back.
 */
#include "app/shell/operation_history.h"

#include "explorer/display_format.h"
#include "explorer/paths.h"
#include "strings/app_strings.h"

#include <windows.h>

namespace App::Shell {

namespace {

// Joins the two 32-bit halves into one count of FILETIME ticks.
int64_t Ticks(const FILETIME& time) {
    return int64_t(uint64_t(time.dwHighDateTime) << 32 | time.dwLowDateTime);
}

// Folds value into h and multiplies; since h feeds in too, the same values mixed in another order
// give another result.
uint64_t Mix(uint64_t h, uint64_t value) {
    h ^= value + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
    return h * 0xFF51AFD7ED558CCDull;
}

// Hashes each UTF-16 unit in turn, so names that differ only in case hash differently.
uint64_t HashName(std::wstring_view name) {
    uint64_t h = 14695981039346656037ull;
    for (wchar_t c : name)
        h = (h ^ uint16_t(c)) * 1099511628211ull;
    return h;
}

// Adds every item below folder to the stamp. Entries are combined by a sum, so the order the file
// system lists them in does not matter. Links are stamped as entries and not followed.
void AddItemsBelow(const std::wstring& folder, const std::wstring& relative, ItemStamp& stamp) {
    WIN32_FIND_DATAW data;
    const std::wstring pattern = Zembra::Explorer::ExtendedPath(Zembra::Explorer::JoinPath(folder, L"*"));
    HANDLE find = FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &data, FindExSearchNameMatch, nullptr,
                                   FIND_FIRST_EX_LARGE_FETCH);
    if (find == INVALID_HANDLE_VALUE) {
        // A folder that cannot be read now but could before is a change too.
        stamp.contents += Mix(HashName(relative), GetLastError());
        return;
    }
    do {
        const std::wstring_view name = data.cFileName;
        if (name == L"." || name == L"..") continue;
        // Names are relative to the stamped folder, so the same tree stamps the same after the
        // folder itself is moved or renamed.
        const std::wstring path = relative.empty() ? std::wstring(name) : relative + L"\\" + std::wstring(name);
        const bool isFolder = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        const bool isLink = (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
        // Every entry adds its kind and relative name; a file also its size and write time, a
        // folder only what lies below it.
        uint64_t h = Mix(HashName(path), isFolder);
        if (!isFolder) {
            h = Mix(h, uint64_t(data.nFileSizeHigh) << 32 | data.nFileSizeLow);
            h = Mix(h, uint64_t(Ticks(data.ftLastWriteTime)));
        }
        stamp.contents += h;
        // size counts entries at every depth, not only direct children.
        ++stamp.size;
        if (isFolder && !isLink) AddItemsBelow(Zembra::Explorer::JoinPath(folder, name), path, stamp);
    } while (FindNextFileW(find, &data));
    FindClose(find);
}

} // namespace

std::optional<ItemStamp> StampOf(const std::wstring& path) {
    WIN32_FILE_ATTRIBUTE_DATA data = {};
    // An empty path, such as a new folder's original, gives no stamp.
    if (path.empty() ||
        !GetFileAttributesExW(Zembra::Explorer::ExtendedPath(path).c_str(), GetFileExInfoStandard, &data))
        return std::nullopt;
    ItemStamp stamp;
    stamp.folder = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    if (stamp.folder) {
        // A folder that is a reparse point is not walked, so only its kind is compared.
        if (!(data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) AddItemsBelow(path, std::wstring(), stamp);
        return stamp;
    }
    // E.g. high 1 and low 16 give 4294967312 bytes.
    stamp.size = uint64_t(data.nFileSizeHigh) << 32 | data.nFileSizeLow;
    stamp.writeTime = Ticks(data.ftLastWriteTime);
    return stamp;
}

namespace {

std::wstring OperationName(const RecordedOperation& operation) {
    // n == 1 picks the singular text; any other count, zero included, picks the plural one.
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
    // The oldest, at the front, go first: the 21st push drops the first.
    while (list.size() > Limit)
        list.pop_front();
}

void OperationHistory::Record(RecordedOperation operation) {
    // Checked before redo_ is cleared, so an empty operation leaves the redo list intact.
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

// Unlike Record, this keeps redo_, so the redos still on it stay available.
void OperationHistory::Redone(RecordedOperation operation) {
    Push(undo_, std::move(operation));
}

} // namespace App::Shell
