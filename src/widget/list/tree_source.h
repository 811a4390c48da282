// What a tree view asks of the hierarchy it shows. The view never copies the hierarchy: it keeps
// only the shape of what is expanded and asks for identifiers, texts and icons when it needs them.
#pragma once

#include "widget/graphics/bitmap.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace Zembra::Widget::Models {

// Chosen by the source; 0 is no node, and the parent of the top level.
using NodeId = uint64_t;

class ITreeSource {
public:
    virtual ~ITreeSource() = default;
    // Parent 0 counts the top level. A source may answer 0 for children it has not loaded yet.
    virtual size_t ChildCount(NodeId parent) = 0;
    // 0 when index is out of range (children may have shrunk since they were counted).
    virtual NodeId ChildAt(NodeId parent, size_t index) = 0;
    // Whether the node may have children, before they are counted.
    virtual bool HasChildren(NodeId node) = 0;
    // -1 when child is not under parent.
    virtual int64_t IndexOfChild(NodeId parent, NodeId child) = 0;
};

} // namespace Zembra::Widget::Models

namespace Zembra::Widget::List {

using Models::NodeId;

class ITreeViewSource : public Models::ITreeSource {
public:
    virtual std::wstring_view NodeText(NodeId node) = 0;
    // Empty when the node has no icon.
    virtual Bitmap NodeIcon(NodeId node, int32_t sizePixels) = 0;
    // A node drawn dimmed: one whose children could not be read.
    virtual bool NodeDimmed(NodeId /*node*/) { return false; }
};

} // namespace Zembra::Widget::List
