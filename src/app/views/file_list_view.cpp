/*
 * Builds the details view from the shared column list, with type-ahead matching file names.
 */
#include "app/views/file_list_view.h"

#include "app/views/file_list_source.h"

namespace App {

FileListView::FileListView() {
    for (Zembra::Widget::List::ListColumn& column : FileListColumns())
        AddColumn(std::move(column));
    SetTypeAheadColumn(NameColumn);
}

} // namespace App
