/*
 * Draws a toolbar of favorite folders and turns pointer and accessibility actions on it into calls
 * to the host: open, move, context menu and the overflow drop-down. LayOutFavoritesBar places the
 * items that fit the width and a "More" button for the rest; the result is cached with the width
 * it was made for and one name layout per path, and EnsureLayout renews it when either changes.
 * The indices current, hover, pressed and contextItem are -1 for none and must be reset whenever
 * SetItems shrinks the list. Accessibility items are numbered index + 1, with MoreItem for the
 * overflow button.
 */
#include "app/window/favorites_bar.h"

#include "app/icons/file_icons.h"
#include "explorer/listing.h"
#include "strings/app_strings.h"
#include "widget/core/events.h"
#include "widget/core/theme.h"
#include "widget/core/widget_link.h"
#include "widget/graphics/canvas.h"

#include <algorithm>
#include <cmath>

namespace App {

using namespace Zembra::Widget;
using L = FavoritesBarLayout;

namespace {

// The glyph PaintMore draws twice, 6 DIP apart, as the More button's mark.
constexpr uint32_t ChevronGlyph = 0xE76C;
constexpr float IconSize = 16;
constexpr float NameFontSize = 13;

// Right and bottom edges are excluded, so two adjacent items never both claim a point.
bool Inside(const Rect& r, Point p) {
    return p.x >= r.x && p.x < r.x + r.width && p.y >= r.y && p.y < r.y + r.height;
}

// The layout is ItemHeight high and centres its line vertically; a negative width (a bar narrower
// than the hint's margins) becomes 0.
TextLayout NameLayout(const std::wstring& text, float maxWidth) {
    FontSpec font;
    font.size = NameFontSize;
    font.weight = 400;
    TextOptions options;
    options.verticalAlignment = 1;
    options.trimming = 2; // a character ellipsis: the full path is in the tooltip
    return TextLayout::Create(text, font, {std::max(maxWidth, 0.0f), L::ItemHeight}, options);
}

} // namespace

FavoritesBar::FavoritesBar(FavoritesBarHost& owner) : host(owner) {
    SetRole(Role::ToolBar);
    auto more = std::make_unique<Zone>();
    more->SetText(Text(Str::MoreFavorites));
    moreZone = AddChild(std::move(more));
}

// Names are padded with empty strings or cut to match the paths. Zones are added or removed until
// there is one per path, and each zone's text is its path. Indices past the new end are cleared;
// clearing pressed also ends a drag. The name layouts are cleared so that EnsureLayout measures
// the new names.
void FavoritesBar::SetItems(std::vector<std::wstring> newPaths, std::vector<std::wstring> newNames) {
    paths = std::move(newPaths);
    names = std::move(newNames);
    names.resize(paths.size());
    while (zones.size() > paths.size()) {
        RemoveChild(zones.back());
        zones.pop_back();
    }
    while (zones.size() < paths.size())
        zones.push_back(AddChild(std::make_unique<Zone>()));
    for (size_t i = 0; i < paths.size(); ++i)
        zones[i]->SetText(paths[i]);
    const int n = int(paths.size());
    if (current >= n) current = -1;
    if (hover >= n) hover = -1;
    if (contextItem >= n) contextItem = -1;
    if (pressed >= n) {
        pressed = -1;
        dragging = false;
    }
    nameLayouts.clear();
    DropLayout();
    RaiseAccessibilityEvent(AccessibilityEvent::StructureChanged);
}

// An index outside the items clears the highlight; an unchanged index repaints nothing.
void FavoritesBar::SetCurrent(int index) {
    if (index < 0 || index >= int(paths.size())) index = -1;
    if (index == current) return;
    current = index;
    Invalidate();
}

// The item whose context menu is open; PaintItem draws it as pressed.
void FavoritesBar::SetContextItem(int index) {
    if (index == contextItem) return;
    contextItem = index;
    Invalidate();
}

// Setting layoutWidth to -1 makes the next EnsureLayout lay out again while keeping the name
// layouts; the hint is rebuilt in OnPaint.
void FavoritesBar::DropLayout() {
    layoutWidth = -1;
    hintLayout = {};
    InvalidateLayout();
    Invalidate();
}

void FavoritesBar::DropTextAndLayout() {
    nameLayouts.clear();
    DropLayout();
}

// Names are shaped once, at most MaxNameWidth wide; a width change only lays out the positions
// again.
void FavoritesBar::EnsureLayout(float width) {
    if (layoutWidth == width && nameLayouts.size() == paths.size()) return;
    if (nameLayouts.size() != paths.size()) {
        nameLayouts.clear();
        for (const std::wstring& name : names)
            nameLayouts.push_back(NameLayout(name, L::MaxNameWidth));
    }
    std::vector<float> widths;
    widths.reserve(nameLayouts.size());
    for (const TextLayout& name : nameLayouts)
        widths.push_back(std::min(name.Size().width, L::MaxNameWidth));
    layout = LayOutFavoritesBar(widths, width);
    layoutWidth = width;
}

const FavoritesBarLayout& FavoritesBar::Layout() {
    EnsureLayout(Bounds().width);
    return layout;
}

// Only shown items are tested; the result is an item index, MoreButton, or -1 for empty space.
int FavoritesBar::HitTestAt(Point p) {
    const FavoritesBarLayout& l = Layout();
    for (int i = 0; i < l.ShownCount(); ++i)
        if (Inside(l.items[size_t(i)], p)) return i;
    if (l.HasMore() && Inside(l.more, p)) return MoreButton;
    return -1;
}

void FavoritesBar::SetHover(int index) {
    if (hover == index) return;
    hover = index;
    Invalidate();
}

// ---- Pointer ----

bool FavoritesBar::OnPointerDown(const PointerEvent& e) {
    // Only buttons 1 to 3 are taken. The press records the item, the button and Ctrl, which
    // OnPointerUp checks before acting.
    if (e.button < 1 || e.button > 3) return false;
    pressed = HitTestAt(e.position);
    pressedButton = e.button;
    pressedWithCtrl = (e.modifiers & Modifiers::Ctrl) != 0;
    pressPoint = e.position;
    dragging = false;
    Invalidate();
    return true;
}

void FavoritesBar::DragTo(float x) {
    // The link shows whether the host's FavoriteMove destroyed the bar, so the loop stops before
    // touching its members.
    auto self = Link();
    // Each step hands the window one move to a neighbour's place; the window rebuilds the bar, so
    // the dragged item stays under the pointer and the next centre is measured on the new layout.
    for (int steps = int(paths.size()); steps > 0 && pressed >= 0; --steps) {
        const FavoritesBarLayout& l = Layout();
        const int shown = l.ShownCount();
        int target = -1;
        if (pressed + 1 < shown) {
            const Rect& next = l.items[size_t(pressed + 1)];
            if (x > next.x + next.width / 2) target = pressed + 1;
        }
        if (target < 0 && pressed > 0 && pressed - 1 < shown) {
            const Rect& previous = l.items[size_t(pressed - 1)];
            if (x < previous.x + previous.width / 2) target = pressed - 1;
        }
        if (target < 0) return;
        const int from = pressed;
        pressed = target;
        host.FavoriteMove(from, target);
        if (!self->widget) return;
    }
}

bool FavoritesBar::OnPointerMove(const PointerEvent& e) {
    // Without capture, a left press on an item, the move only updates hover and is not consumed. A
    // drag begins once horizontal travel reaches DragThreshold; vertical travel never starts one.
    if (!HasCapture() || pressedButton != 1 || pressed < 0) {
        SetHover(HitTestAt(e.position));
        return false;
    }
    if (!dragging && std::fabs(e.position.x - pressPoint.x) >= DragThreshold) dragging = true;
    if (dragging) DragTo(e.position.x);
    return true;
}

bool FavoritesBar::OnPointerUp(const PointerEvent& e) {
    // The press is saved and cleared before any host call, so the host sees a bar with no press in
    // progress.
    const int was = pressed;
    const uint8_t button = pressedButton;
    const bool dragged = dragging;
    const bool ctrl = pressedWithCtrl;
    pressed = -1;
    pressedButton = 0;
    dragging = false;
    hover = HitTestAt(e.position);
    Invalidate();
    const int hit = hover;
    // A right release inside the bar opens the context menu whatever was pressed; on empty space
    // or the More button the item is -1.
    if (e.button == 2) {
        const Rect b = Bounds();
        const bool inside =
            e.position.x >= 0 && e.position.y >= 0 && e.position.x < b.width && e.position.y < b.height;
        if (inside) {
            const int item = hit >= 0 ? hit : -1;
            contextItem = item;
            host.FavoriteContextMenu(item, PointToHost(e.position));
        }
        return true;
    }
    // Only a release where the press was, without a drag, acts.
    if (dragged || was == -1 || hit != was || button != e.button) return true;
    // Button 3 or Ctrl opens the favorite with the second argument true; the More button reacts
    // only to the left button.
    if (hit >= 0) {
        host.FavoriteOpen(hit, button == 3 || ctrl);
    } else if (hit == MoreButton && button == 1) {
        OpenOverflow();
    }
    return true;
}

// Uses the layout as last computed and converts the button's corner to host coordinates for the
// drop-down.
void FavoritesBar::OpenOverflow() {
    const Rect& more = layout.more;
    const Point origin = PointToHost({more.x, more.y});
    host.FavoritesOverflow(layout.ShownCount(), {origin.x, origin.y, more.width, more.height});
}

void FavoritesBar::OnPointerLeave() {
    SetHover(-1);
}

// Losing capture ends the press and any drag without acting on them; hover is kept.
void FavoritesBar::OnCaptureLost() {
    pressed = -1;
    pressedButton = 0;
    dragging = false;
    Invalidate();
}

// ---- Layout ----

Size FavoritesBar::OnMeasure(Size available) {
    // An unbounded width falls back to 240 DIP; the height is always BarHeight.
    return {std::isfinite(available.width) ? available.width : 240, BarHeight};
}

void FavoritesBar::OnArrange(Size finalSize) {
    // hadMore comes from the previous layout, if there was one, so the event is raised only when
    // the button appears or goes.
    const bool hadMore = layoutWidth >= 0 && layout.HasMore();
    EnsureLayout(finalSize.width);
    // The "More" button comes and goes with the width: readers learn of it as of a changed list.
    if (MoreShown() != hadMore) RaiseAccessibilityEvent(AccessibilityEvent::StructureChanged);
    for (size_t i = 0; i < zones.size(); ++i)
        zones[i]->Arrange(int(i) < layout.ShownCount() ? layout.items[i] : Rect{});
    moreZone->Arrange(layout.HasMore() ? layout.more : Rect{});
}

// ---- Accessibility ----

const FavoritesBarLayout* FavoritesBar::FreshLayout() const {
    // Const readers cannot call EnsureLayout, so they get the layout only when it matches the
    // current width and names, and null otherwise.
    if (layoutWidth < 0 || layoutWidth != Bounds().width || nameLayouts.size() != paths.size())
        return nullptr;
    return &layout;
}

bool FavoritesBar::MoreShown() const {
    const FavoritesBarLayout* l = FreshLayout();
    return l && l->HasMore();
}

std::wstring FavoritesBar::AccessibleName() const {
    return Text(Str::Favorites);
}

size_t FavoritesBar::ItemCount(ItemId parent) const {
    if (parent != 0) return 0;
    // Every path is listed, including those only in the overflow, plus More while it is shown.
    return paths.size() + (MoreShown() ? 1 : 0);
}

ItemId FavoritesBar::ItemAt(ItemId parent, size_t index) const {
    if (parent != 0) return 0;
    // Ids start at 1, so 0 means no item.
    if (index < paths.size()) return ItemId(index + 1);
    return index == paths.size() && MoreShown() ? MoreItem : 0;
}

int32_t FavoritesBar::ItemIndex(ItemId item) const {
    if (item == MoreItem) return MoreShown() ? int32_t(paths.size()) : -1;
    return item >= 1 && item <= paths.size() ? int32_t(item - 1) : -1;
}

bool FavoritesBar::GetItemInfo(ItemId item, AccessItemInfo& info) const {
    const int index = ItemIndex(item);
    if (index < 0) return false;
    const FavoritesBarLayout* l = FreshLayout();
    info.role = Role::Button;
    info.supportsInvoke = true;
    info.keyboardFocusable = false;
    if (item == MoreItem) {
        info.name = Text(Str::MoreFavorites);
        // ItemIndex accepts MoreItem only while MoreShown, so l is non-null here.
        info.bounds = l->more;
        return true;
    }
    info.name = names[size_t(index)];
    info.helpText = paths[size_t(index)];
    // Items in the overflow get no bounds.
    if (l && index < l->ShownCount()) info.bounds = l->items[size_t(index)];
    return true;
}

ItemId FavoritesBar::ItemAtPoint(Point p) const {
    const FavoritesBarLayout* l = FreshLayout();
    // Without a fresh layout, no point hits an item.
    if (!l) return 0;
    for (int i = 0; i < l->ShownCount(); ++i)
        if (Inside(l->items[size_t(i)], p)) return ItemId(i + 1);
    return l->HasMore() && Inside(l->more, p) ? MoreItem : 0;
}

bool FavoritesBar::InvokeItem(ItemId item) {
    const int index = ItemIndex(item);
    if (index < 0) return false;
    // As a plain click: the favorite opens in the active pane, "More" opens the drop-down.
    if (item == MoreItem)
        OpenOverflow();
    else
        host.FavoriteOpen(index, false);
    return true;
}

// ---- Painting ----

Bitmap FavoritesBar::IconOf(int index, int32_t pixels) {
    const std::wstring& path = paths[size_t(index)];
    // An iconSource, when set, replaces the system icon lookup.
    if (iconSource) return iconSource(path, pixels);
    // An entry of kind drive whose name is the full path: each favorite gets its own icon, and the
    // folder icon while that loads (off this thread, so an unplugged share never stalls painting).
    Zembra::Explorer::FileEntry entry;
    entry.name = path;
    entry.kind = Zembra::Explorer::EntryKind::Drive;
    return FileIcons::Instance().IconFor({}, entry, pixels);
}

void FavoritesBar::PaintItem(Canvas& canvas, int i) {
    const Theme& theme = GetTheme();
    const Rect r = layout.items[size_t(i)];
    // Pressed shows only while a left press holds capture, or while the context menu is open;
    // pressed takes precedence over hover, and hover over current.
    const bool down = (i == pressed && pressedButton == 1 && HasCapture()) || i == contextItem;
    if (down) {
        canvas.FillRoundedRect(r, 5, theme.subtleFillPressed);
    } else if (i == hover) {
        canvas.FillRoundedRect(r, 5, theme.subtleFillHover);
    } else if (i == current) {
        canvas.FillRoundedRect(r, 5, theme.controlFill);
        // A stroke of 1 / scale DIP is one device pixel; the floor of 0.01 keeps the division
        // finite.
        canvas.StrokeRoundedRect(r, 5, theme.controlStroke, 1 / std::max(canvas.Scale(), 0.01f));
    }
    // The icon is fetched at device pixels, e.g. 16 * 1.5 = 24 at 150%.
    const int32_t pixels = int32_t(std::lround(IconSize * canvas.Scale()));
    const Bitmap icon = IconOf(i, pixels);
    const Rect iconRect{r.x + 8, r.y + (r.height - IconSize) / 2, IconSize, IconSize};
    if (icon) canvas.DrawBitmap(icon, iconRect, {}, 1, 1);
    const TextLayout& name = nameLayouts[size_t(i)];
    // The layout is as high as the item and centres its line itself.
    canvas.DrawTextLayout(name, {r.x + 30, r.y}, theme.textPrimary);
}

void FavoritesBar::PaintMore(Canvas& canvas) {
    const Theme& theme = GetTheme();
    const Rect r = layout.more;
    if (pressed == MoreButton && HasCapture())
        canvas.FillRoundedRect(r, 5, theme.subtleFillPressed);
    else if (hover == MoreButton)
        canvas.FillRoundedRect(r, 5, theme.subtleFillHover);
    const float centre = r.x + r.width / 2;
    // The two chevrons start 9 and 3 DIP left of the centre, forming a double arrow.
    canvas.DrawIconGlyph(ChevronGlyph, {centre - 9, r.y, 10, r.height}, 9, theme.textSecondary);
    canvas.DrawIconGlyph(ChevronGlyph, {centre - 3, r.y, 10, r.height}, 9, theme.textSecondary);
}

void FavoritesBar::OnPaint(Canvas& canvas) {
    EnsureLayout(Bounds().width);
    if (paths.empty()) {
        // Made again whenever the bar's width changes, so the hint is cut only where it must be.
        const float width = Bounds().width - 28;
        if (!hintLayout || width != hintWidth) {
            hintLayout = NameLayout(Text(Str::FavoritesBarHint), width);
            hintWidth = width;
        }
        canvas.DrawTextLayout(hintLayout, {14, L::Top}, GetTheme().textSecondary);
        return;
    }
    for (int i = 0; i < layout.ShownCount(); ++i)
        PaintItem(canvas, i);
    if (layout.HasMore()) PaintMore(canvas);
}

} // namespace App
