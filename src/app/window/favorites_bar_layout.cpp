/*
 * Places the favorite buttons from the left with Gap between them. When they cannot all fit in the
 * bar less 12, only a leading run is kept, ending before barWidth - 36, and a "More" button goes
 * at barWidth - 34. Example: names 100 and 50 in a 200-wide bar give widths 138 and 88, total 228
 * > 188, so only the first is shown (6 to 144) and "More" sits at 166.
 */
#include "app/window/favorites_bar_layout.h"

#include <algorithm>
#include <cmath>

namespace App {

using Zembra::Widget::Rect;

FavoritesBarLayout LayOutFavoritesBar(const std::vector<float>& nameWidths, float barWidth) {
    using L = FavoritesBarLayout;
    std::vector<float> widths;
    widths.reserve(nameWidths.size());
    float total = 0;
    for (float name : nameWidths) {
        const float w = std::ceil(std::max(name, 0.0f)) + L::ItemPadding;
        total += (widths.empty() ? 0 : L::Gap) + w;
        widths.push_back(w);
    }
    FavoritesBarLayout layout;
    const bool allFit = total <= barWidth - 12;
    // Without room for all, the items stop short of the "More" button at the right end.
    const float limit = allFit ? barWidth : barWidth - 36;
    float x = L::Left;
    for (float w : widths) {
        // The loop stops at the first item that overflows, so the shown items are always a prefix
        // of the list.
        if (!allFit && x + w > limit) break;
        layout.items.push_back({x, L::Top, w, L::ItemHeight});
        x += w + L::Gap;
    }
    if (!allFit) layout.more = {std::max(barWidth - 34, L::Left), L::Top, L::MoreWidth, L::ItemHeight};
    return layout;
}

} // namespace App
