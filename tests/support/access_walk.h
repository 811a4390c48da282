// The accessible tree a screen reader sees, read straight from the widgets' accessibility answers:
// visible elements in tree order with plain panes flattened away, then each element's items.
#pragma once

#include "widget/core/widget.h"

#include <functional>
#include <string>
#include <vector>

namespace TestSupport {

struct AccessNode {
    Zembra::Widget::Widget* widget = nullptr;
    Zembra::Widget::ItemId item = 0; // 0: the widget itself
    Zembra::Widget::Role role = Zembra::Widget::Role::Pane;
    std::wstring name;
    std::wstring automationId;
    int depth = 0;
};

// Every element below root (root included when it is an element), parents before children.
// Items of a container are listed only up to itemLimit per level, as a reader pages through them.
std::vector<AccessNode> WalkAccessible(Zembra::Widget::Widget& root, size_t itemLimit = 50);

// One line per node ("  role 'name' #id"), for a failure message a person can read.
std::string DescribeAccessible(const std::vector<AccessNode>& nodes);

} // namespace TestSupport
