// Where the favorites bar puts its items: as many as fit from the left, and a "More" button at the
// right end for the rest. Kept apart from the widget so it can be checked with exact widths.
#pragma once

#include "widget/graphics/geometry.h"

#include <vector>

namespace App {

struct FavoritesBarLayout {
    static constexpr float Left = 6;
    static constexpr float Top = 3;
    static constexpr float ItemHeight = 26;
    static constexpr float Gap = 2;
    // Around the name: 8 before the icon, the 16-wide icon, 6 before the name, 8 after it.
    static constexpr float ItemPadding = 38;
    static constexpr float MaxNameWidth = 160;
    static constexpr float MoreWidth = 28;

    // The rectangles of the shown items, from the first favorite on; the rest sit behind "More".
    std::vector<Zembra::Widget::Rect> items;
    // Width 0 when every favorite is shown.
    Zembra::Widget::Rect more;

    int ShownCount() const { return int(items.size()); }
    bool HasMore() const { return more.width > 0; }
};

// nameWidths are the widths the names take when drawn (already cut at MaxNameWidth).
FavoritesBarLayout LayOutFavoritesBar(const std::vector<float>& nameWidths, float barWidth);

} // namespace App
