/*
 * Turns either a folder listing state or a tree search result into the rows and cells that the
 * list and grid views show. SetState and SetSearchResult each clear the other mode, and both call
 * RowsChanged, which drops the cached key table and the cached search entry. Texts that have to be
 * formatted are written into one scratch string, so a returned view holds only until the next text
 * call. Search rows build a FileEntry only when one is asked for. RowOfKey finds rows by key
 * through a sorted table that is built lazily and rebuilt after RowsChanged.
 */
#include "app/views/file_list_source.h"

#include "app/icons/file_icons.h"
#include "explorer/display_format.h"
#include "explorer/paths.h"
#include "strings/app_strings.h"

#include <algorithm>

namespace App {

using Zembra::Explorer::EntryKind;
using Zembra::Explorer::ExactEntryKey;
using Zembra::Explorer::FileEntry;
using Zembra::Widget::Bitmap;
using Zembra::Widget::List::ListColumn;

std::vector<ListColumn> FileListColumns() {
    struct Column {
        FileColumn id;
        Str title;
        float width, minWidth;
        int32_t alignment;
        bool visible, sortable, icon;
    };
    // Location starts hidden and is not sortable. Only Name carries an icon, and Size has its own
    // alignment.
    const Column defaults[] = {
        {NameColumn, Str::Name, 260, 80, 0, true, true, true},
        {LocationColumn, Str::Location, 200, 60, 0, false, false, false},
        {DateColumn, Str::DateModified, 172, 48, 0, true, true, false},
        {TypeColumn, Str::Type, 130, 48, 0, true, true, false},
        {SizeColumn, Str::Size, 96, 48, 2, true, true, false},
    };
    std::vector<ListColumn> columns;
    for (const Column& s : defaults) {
        ListColumn c;
        c.id = s.id;
        c.title = Text(s.title);
        c.width = s.width;
        c.minWidth = s.minWidth;
        // Every column gets the same maximum width, is resizable and is not auto-sized.
        c.maxWidth = 2000;
        c.alignment = s.alignment;
        c.visible = s.visible;
        c.sortable = s.sortable;
        c.resizable = true;
        c.hasIcon = s.icon;
        c.autoSize = false;
        columns.push_back(std::move(c));
    }
    return columns;
}

std::wstring FileTypeText(std::wstring_view name) {
    // TypeName keeps one text per extension for the process and answers "File" for none.
    return Zembra::Explorer::TypeName(Zembra::Explorer::Extension(name));
}

FileListSource::FileListSource(FileIcons* icons) : icons_(icons) {}

FileIcons& FileListSource::Icons() const {
    // A source constructed without icons uses the shared instance.
    return icons_ ? *icons_ : FileIcons::Instance();
}

void FileListSource::SetState(const ListingState* state) {
    state_ = state;
    search_.reset();
    searchRoot_.clear();
    RowsChanged();
}

void FileListSource::SetSearchResult(std::shared_ptr<const Zembra::Explorer::TreeSearchResult> result,
                                     std::wstring root) {
    state_ = nullptr;
    search_ = std::move(result);
    searchRoot_ = std::move(root);
    RowsChanged();
}

// In search mode the location is the search root; with neither mode set, an empty static string is
// returned so that a reference can still be handed out.
const std::wstring& FileListSource::Location() const {
    static const std::wstring none;
    if (search_) return searchRoot_;
    return state_ ? state_->location : none;
}

void FileListSource::RowsChanged() {
    // The table of a large listing goes with the rows it was made for, not kept for the next one.
    rowOfKey_ = {};
    rowOfKeyValid_ = false;
    searchEntryRow_ = -1;
}

size_t FileListSource::RowCount() {
    if (search_) return search_->Size();
    return state_ ? state_->rows.size() : 0;
}

const FileEntry* FileListSource::EntryAt(int64_t row) const {
    // A search row is built into searchEntry_ only when the row asked for differs from the cached
    // one, so the returned pointer is reused by the next call for another row.
    if (search_) {
        if (!IsSearchRow(row)) return nullptr;
        if (searchEntryRow_ != row) {
            search_->MakeEntry(size_t(row), searchEntry_);
            searchEntryRow_ = row;
        }
        return &searchEntry_;
    }
    if (!state_ || row < 0 || uint64_t(row) >= state_->rows.size()) return nullptr;
    // Listing rows hold indices into entries; an index past the end gives null rather than an
    // entry.
    const uint32_t index = state_->rows[size_t(row)];
    return index < state_->entries.size() ? &state_->entries[index] : nullptr;
}

// A search row's texts come straight from the index's records, without making its entry.
std::wstring_view FileListSource::SearchCellText(size_t row, int32_t columnId) {
    const Zembra::Explorer::TreeSearchResult& result = *search_;
    switch (columnId) {
    case NameColumn:
        // The views returned here point into scratch_ and are overwritten by the next text call.
        scratch_ = result.Name(row);
        return scratch_;
    case DateColumn:
        scratch_ = Zembra::Explorer::FormatDateTime(result.Record(row).modified);
        return scratch_;
    case TypeColumn:
        scratch_ = result.IsFolder(row) ? Text(Str::FileFolder) : FileTypeText(result.Name(row));
        return scratch_;
    case SizeColumn:
        if (result.IsFolder(row)) return {};
        scratch_ = Zembra::Explorer::FormatKilobytes(result.Record(row).size);
        return scratch_;
    case LocationColumn:
        // The folder text is returned straight from the result, with no copy.
        return result.Folder(row);
    default:
        return {};
    }
}

std::wstring_view FileListSource::CellText(int64_t row, int32_t columnId) {
    // In search mode the texts never touch EntryAt, so no entry is built just to show a cell.
    if (search_) return IsSearchRow(row) ? SearchCellText(size_t(row), columnId) : std::wstring_view();
    const FileEntry* e = EntryAt(row);
    if (!e) return {};
    switch (columnId) {
    case NameColumn:
        // A label, which a drive can have, takes precedence over the name.
        return e->label.empty() ? std::wstring_view(e->name) : std::wstring_view(e->label);
    case DateColumn:
        scratch_ = Zembra::Explorer::FormatDateTime(e->modified);
        return scratch_;
    case TypeColumn:
        if (e->kind == EntryKind::Folder)
            scratch_ = Text(Str::FileFolder);
        else if (e->kind == EntryKind::Drive)
            scratch_ = Zembra::Explorer::DriveTypeName(e->driveType);
        else
            scratch_ = FileTypeText(e->name);
        return scratch_;
    case SizeColumn:
        // A folder shows its size only once the total of everything below it is known.
        if (e->kind == EntryKind::Folder && !state_->FolderSized(state_->rows[size_t(row)])) return {};
        // A drive with size 0 shows nothing; any other drive shows its free space of its total.
        if (e->kind == EntryKind::Drive) {
            if (e->size == 0) return {};
            scratch_ = FormatText(Str::FreeOfTotal, Zembra::Explorer::FormatSize(e->freeBytes, L"B"),
                                  Zembra::Explorer::FormatSize(e->size, L"B"));
            return scratch_;
        }
        // Files show their size in kilobytes.
        scratch_ = Zembra::Explorer::FormatKilobytes(e->size);
        return scratch_;
    case LocationColumn:
        return e->folder;
    default:
        return {};
    }
}

Bitmap FileListSource::CellIcon(int64_t row, int32_t columnId, int32_t sizePixels) {
    const FileEntry* e = EntryAt(row);
    // Only the name column has an icon.
    if (!e || columnId != NameColumn) return {};
    return Icons().IconFor(Location(), *e, sizePixels);
}

Bitmap FileListSource::PictureIcon(int64_t row, int32_t sizePixels) {
    const FileEntry* e = EntryAt(row);
    if (!e) return {};
    return Icons().PictureFor(Location(), *e, sizePixels);
}

std::wstring FileListSource::FullPath(int64_t row) const {
    const FileEntry* e = EntryAt(row);
    return e ? EntryFullPath(Location(), *e) : std::wstring();
}

uint64_t FileListSource::KeyOfRow(int64_t row) const {
    // Missing rows give key 0, which RowOfKey treats as no key and leaves out of its table.
    if (search_) return IsSearchRow(row) ? search_->Key(size_t(row)) : 0;
    const FileEntry* e = EntryAt(row);
    return e ? e->key : 0;
}

uint64_t FileListSource::ExactKeyOfRow(int64_t row) const {
    // The exact key is made from the folder and the name, unlike the plain key.
    if (search_)
        return IsSearchRow(row) ? ExactEntryKey(search_->Folder(size_t(row)), search_->Name(size_t(row))) : 0;
    const FileEntry* e = EntryAt(row);
    return e ? ExactEntryKey(e->folder, e->name) : 0;
}

int64_t FileListSource::RowOfKey(uint64_t key, uint64_t exact) {
    if (!state_ && !search_) return -1;
    // The table lists each row with a nonzero key, sorted by key and then by row. Example: rows 0,
    // 1 and 3 with keys 7, 5 and 7 give [5@1, 7@0, 7@3], and a lookup for key 7 finds row 0.
    if (!rowOfKeyValid_) {
        const size_t rows = RowCount();
        rowOfKey_.clear();
        rowOfKey_.reserve(rows);
        for (size_t row = 0; row < rows; ++row)
            if (uint64_t key = KeyOfRow(int64_t(row))) rowOfKey_.push_back({key, int64_t(row)});
        std::sort(rowOfKey_.begin(), rowOfKey_.end(), [](const KeyRow& a, const KeyRow& b) {
            return a.key != b.key ? a.key < b.key : a.row < b.row;
        });
        rowOfKeyValid_ = true;
    }
    // The first of the rows with the key: the table is ordered by row within a key.
    auto found = std::lower_bound(rowOfKey_.begin(), rowOfKey_.end(), key,
                                  [](const KeyRow& a, uint64_t k) { return a.key < k; });
    if (found == rowOfKey_.end() || found->key != key) return -1;
    // A record changed without RowsChanged must not send the caller to another entry.
    if (KeyOfRow(found->row) != key) {
        RowsChanged();
        return RowOfKey(key, exact);
    }
    const int64_t first = found->row;
    // An exact key of 0 accepts any row with the key.
    if (!exact || ExactKeyOfRow(first) == exact) return first;
    // The table gives the first row with the key; the entry asked for may stand further on.
    return Zembra::Widget::List::FindKeyRows(
        {{key, first, exact}}, int64_t(RowCount()), [this](int64_t row) { return KeyOfRow(row); },
        [this](int64_t row) { return ExactKeyOfRow(row); })[0];
}

int64_t FileListSource::RowOfName(std::wstring_view name) {
    // Both the name key and the exact name key come from the same name.
    return RowOfKey(Zembra::Explorer::NameKey(name), Zembra::Explorer::ExactNameKey(name));
}

} // namespace App
