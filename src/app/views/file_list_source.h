// The rows of a pane as both file views read them: cell texts, icons, paths and lookups by key.
#pragma once

#include "app/views/listing_state.h"
#include "explorer/tree_search.h"
#include "widget/list/list_view.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace App {

class FileIcons;

// The columns of the file lists; the pane and the session refer to them by these numbers.
enum FileColumn : int32_t {
    NameColumn = 1,
    DateColumn = 2,
    TypeColumn = 3,
    SizeColumn = 4,
    LocationColumn = 5,
};

// The details view's columns in the order they are added (Location, shown only for search
// results, sits after Name).
std::vector<Zembra::Widget::List::ListColumn> FileListColumns();

// The Type column's text of a file: the system's name for its extension, "File" without one.
std::wstring FileTypeText(std::wstring_view name);

class FileListSource : public Zembra::Widget::List::IListDataSource {
public:
    // icons: where CellIcon and PictureIcon come from; null for the process's cache.
    explicit FileListSource(FileIcons* icons = nullptr);

    // The record shown; not owned. Null shows nothing.
    void SetState(const ListingState* state);
    const ListingState* State() const { return state_; }
    // Shows a subfolder search's results instead of a record: one row per hit, in the result's
    // order, below root. The result is shared with whoever made it and never changed.
    void SetSearchResult(std::shared_ptr<const Zembra::Explorer::TreeSearchResult> result, std::wstring root);
    const Zembra::Explorer::TreeSearchResult* SearchResult() const { return search_.get(); }
    // The folder the rows' paths are relative to: the listed folder or the search root.
    const std::wstring& Location() const;
    // The record's rows or entries changed in place: lookups by key start afresh.
    void RowsChanged();

    size_t RowCount() override;
    std::wstring_view CellText(int64_t row, int32_t columnId) override;
    Zembra::Widget::Bitmap CellIcon(int64_t row, int32_t columnId, int32_t sizePixels) override;
    // The large icon or thumbnail, for icon tiles above 24 DIP.
    Zembra::Widget::Bitmap PictureIcon(int64_t row, int32_t sizePixels);

    // Null outside [0, RowCount()). A search result has no entries of its own: a search row's entry
    // is made when asked, in a cache of the source's, and stays valid only until the next call into
    // the source.
    const Zembra::Explorer::FileEntry* EntryAt(int64_t row) const;
    std::wstring FullPath(int64_t row) const;
    // The entry's key, 0 outside the rows: what snapshots remember rows by. It folds the name's
    // case; ExactKeyOfRow (ExactEntryKey of the row's folder and name) does not, and tells apart
    // two names that differ only in case.
    uint64_t KeyOfRow(int64_t row) const;
    uint64_t ExactKeyOfRow(int64_t row) const;
    // The row whose exact identity is exact, else the first with the key; -1 when no row has the
    // key. An exact of 0 looks for the key alone. The first lookup after a change builds one map
    // of every row's key, so a run of lookups costs one pass over the rows, not one pass each
    // (only a name whose case twin stands before it costs one more).
    int64_t RowOfKey(uint64_t key, uint64_t exact = 0);
    // The row of the entry named exactly name, else of one whose name differs from it only in case.
    int64_t RowOfName(std::wstring_view name);

private:
    FileIcons& Icons() const;
    bool IsSearchRow(int64_t row) const { return search_ && row >= 0 && uint64_t(row) < search_->Size(); }
    std::wstring_view SearchCellText(size_t row, int32_t columnId);

    const ListingState* state_ = nullptr; // the pane's
    std::shared_ptr<const Zembra::Explorer::TreeSearchResult> search_;
    std::wstring searchRoot_;
    FileIcons* icons_;                    // not owned
    std::wstring scratch_;
    mutable Zembra::Explorer::FileEntry searchEntry_; // the search row last asked for by EntryAt
    mutable int64_t searchEntryRow_ = -1;
    // Every row's key with its row, ordered by key and then row: one block of 16 bytes a row, where
    // a hash map would hold a node of its own for each.
    struct KeyRow {
        uint64_t key;
        int64_t row;
    };
    std::vector<KeyRow> rowOfKey_;
    bool rowOfKeyValid_ = false;
};

} // namespace App
