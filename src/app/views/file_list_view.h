// The details view of a pane: the list view with the explorer's columns, type-ahead over the names.
#pragma once

#include "widget/list/list_view.h"

namespace App {

class FileListView : public Zembra::Widget::List::ListView {
public:
    FileListView();

    const char* TypeName() const override { return "FileListView"; }
};

} // namespace App
