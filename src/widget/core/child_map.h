// Per-child data of a container (a grid cell, an overlay placement). Entries are keyed by the
// child's address but remember its weak link, so a new widget that happens to reuse the address
// of a destroyed child never inherits that child's entry.
#pragma once

#include "widget/core/widget.h"

#include <memory>
#include <unordered_map>

namespace Zembra::Widget::Detail {

template <class T> class ChildMap {
public:
    void Set(Widget* child, const T& value) {
        std::erase_if(entries_, [](const auto& e) {
            auto l = e.second.link.lock();
            return !l || l->widget != e.first;
        });
        entries_[child] = {child->Link(), value};
    }

    const T* Find(Widget* child) const {
        auto it = entries_.find(child);
        if (it == entries_.end()) return nullptr;
        auto l = it->second.link.lock();
        return l && l->widget == child ? &it->second.value : nullptr;
    }

    void Erase(Widget* child) { entries_.erase(child); }

private:
    struct Entry {
        std::weak_ptr<WidgetLink> link;
        T value;
    };
    std::unordered_map<const Widget*, Entry> entries_;
};

} // namespace Zembra::Widget::Detail
