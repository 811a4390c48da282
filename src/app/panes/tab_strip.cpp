/*
 * Lays out, paints and hit-tests a row of equal-width tabs followed by a new-tab button, and
 * offers them as accessibility items. TabWidthFor decides every position. HitTestAt, built on the
 * tab, close and new-tab rects, serves pointer handling, tooltips and accessibility alike. A press
 * records pressed, pressedButton and pressX; a move either updates hover or drags the pressed tab
 * through onMove; a release acts only when it matches the press. Title layouts are cached per tab
 * by width and weight and dropped whenever the tabs are replaced.
 */
#include "app/panes/tab_strip.h"

#include "strings/app_strings.h"
#include "widget/core/theme.h"
#include "widget/graphics/bitmap.h"
#include "widget/graphics/canvas.h"
#include "widget/list/icon_provider.h"

#include <algorithm>
#include <cmath>

namespace App {

using namespace Zembra::Widget;

namespace {

// Glyph code points passed to DrawIconGlyph for the This PC tab, the close button and the new-tab
// button.
constexpr uint32_t PcGlyph = 0xE7F8;
constexpr uint32_t CloseGlyph = 0xE711;
constexpr uint32_t PlusGlyph = 0xE710;
constexpr float IconSize = 16;

// The right and bottom edges are outside, so neighbouring rects never both claim a point.
bool Inside(const Rect& r, Point p) {
    return p.x >= r.x && p.x < r.x + r.width && p.y >= r.y && p.y < r.y + r.height;
}

// A close button counts as part of its tab for hover and for tab lookups.
bool OnTab(TabStrip::HitKind kind) {
    return kind == TabStrip::HitKind::Tab || kind == TabStrip::HitKind::Close;
}

} // namespace

// The room left after the left margin on both sides, the new-tab button, the gap before it and the
// gaps between tabs is shared equally and floored. A count below 1 is treated as 1.
float TabStrip::TabWidthFor(float stripWidth, int count) {
    const int m = std::max(count, 1);
    const float room = stripWidth - Left - NewTabWidth - Gap - Left - Gap * float(m - 1);
    const float w = std::floor(room / float(m));
    // NaN (an unmeasured strip) becomes the minimum too.
    return ClampSize(w, MinTabWidth, MaxTabWidth);
}

TabStrip::TabStrip() {
    SetRole(Zembra::Widget::Role::List);
}

float TabStrip::TabWidth() const {
    return TabWidthFor(Bounds().width, int(items.size()));
}

// Tabs step by width plus gap from Left; a tab past the strip's right edge still gets a rect,
// which painting then skips.
Rect TabStrip::TabRect(int index) const {
    const float w = TabWidth();
    return {Left + float(index) * (w + Gap), Top, w, TabHeight};
}

// The close button shows on the active tab and on the hovered one, including when its own close
// button is hovered. It never shows when tabs are narrower than MinWidthForClose.
bool TabStrip::HasCloseButton(int index) const {
    if (index < 0 || index >= int(items.size()) || TabWidth() < MinWidthForClose) return false;
    return index == activeIndex || (OnTab(hover.kind) && hover.index == index);
}

Rect TabStrip::CloseRect(int index) const {
    const Rect tab = TabRect(index);
    // Placed 5 units in from the tab's right edge, at a fixed y of 9.
    return {tab.x + tab.width - 5 - CloseSize, 9, CloseSize, CloseSize};
}

Rect TabStrip::NewTabRect() const {
    const float w = TabWidth();
    // With no tabs, before is 0 and the button sits one tab width plus a gap from Left, as if a
    // tab were there.
    const int before = std::max(int(items.size()) - 1, 0);
    return {Left + float(before) * (w + Gap) + w + Gap, Top, NewTabWidth, TabHeight};
}

// The close button is tested before its tab's body. A point in no tab and off the new-tab button
// gives the default Hit.
TabStrip::Hit TabStrip::HitTestAt(Point p) const {
    for (int i = 0; i < int(items.size()); ++i) {
        if (!Inside(TabRect(i), p)) continue;
        if (HasCloseButton(i) && Inside(CloseRect(i), p)) return {HitKind::Close, i};
        return {HitKind::Tab, i};
    }
    if (Inside(NewTabRect(), p)) return {HitKind::NewTab, -1};
    return {};
}

int TabStrip::TabAt(Point p) const {
    const Hit hit = HitTestAt(p);
    return OnTab(hit.kind) ? hit.index : -1;
}

// The slot is x's floored distance from Left in tab steps. A point left of Left, or a NaN, goes to
// 0; anything past the last tab clamps to n-1. For example, x at Left plus 2.5 steps gives slot 2.
int TabStrip::DragTarget(float x) const {
    const int n = int(items.size());
    if (n == 0) return -1;
    const float slot = std::floor((x - Left) / (TabWidth() + Gap));
    if (!(slot >= 0)) return 0;
    return slot >= float(n - 1) ? n - 1 : int(slot);
}

// The title cache is rebuilt to the new count. Hover and press are dropped when they point past
// the new list. The selection event carries activeIndex+1, the same id ItemAt gives that tab.
void TabStrip::SetTabs(std::vector<TabItem> newItems, int newActive) {
    items = std::move(newItems);
    const int n = int(items.size());
    const int oldActive = activeIndex;
    activeIndex = n == 0 ? -1 : std::clamp(newActive, 0, n - 1);
    layoutCache.assign(items.size(), CachedTitle{});
    if (hover.index >= n) hover = {};
    if (pressed.index >= n) ClearPress();
    Invalidate();
    RaiseAccessibilityEvent(AccessibilityEvent::StructureChanged);
    if (activeIndex >= 0 && activeIndex != oldActive)
        RaiseAccessibilityEvent(AccessibilityEvent::ElementSelected,
                                reinterpret_cast<void*>(uintptr_t(activeIndex + 1)));
}

void TabStrip::SetActive(bool active) {
    if (paneActive == active) return;
    paneActive = active;
    Invalidate();
}

std::wstring TabStrip::AccessibleName() const {
    return Text(Str::TabsName);
}

size_t TabStrip::ItemCount(ItemId parent) const {
    // One child per tab plus the new-tab button at the end; no item has children.
    return parent == 0 ? items.size() + 1 : 0;
}

ItemId TabStrip::ItemAt(ItemId parent, size_t index) const {
    if (parent != 0 || index > items.size()) return 0;
    // Tab ids are index+1, so 0 stays free to mean no item; position items.size() is the new-tab
    // button.
    return index == items.size() ? NewTabItem : ItemId(index + 1);
}

int32_t TabStrip::ItemIndex(ItemId item) const {
    // NewTabItem is checked first so it is never read as a tab id.
    if (item == NewTabItem) return int32_t(items.size());
    return item >= 1 && item <= items.size() ? int32_t(item - 1) : -1;
}

bool TabStrip::GetItemInfo(ItemId item, AccessItemInfo& info) const {
    if (item == NewTabItem) {
        info.role = Zembra::Widget::Role::Button;
        info.name = Text(Str::NewTabTip);
        info.supportsInvoke = true;
        info.keyboardFocusable = false;
        info.bounds = NewTabRect();
        return true;
    }
    const int index = ItemIndex(item);
    if (index < 0) return false;
    info.role = Zembra::Widget::Role::TabItem;
    info.name = items[size_t(index)].title;
    info.helpText = items[size_t(index)].toolTip;
    info.isSelected = index == activeIndex;
    info.keyboardFocusable = false;
    info.bounds = TabRect(index);
    info.positionInSet = index + 1;
    info.sizeOfSet = int32_t(items.size());
    return true;
}

ItemId TabStrip::ItemAtPoint(Point p) const {
    const Hit hit = HitTestAt(p);
    if (hit.kind == HitKind::NewTab) return NewTabItem;
    return OnTab(hit.kind) ? ItemId(hit.index + 1) : 0;
}

bool TabStrip::SelectItem(ItemId item, int32_t action) {
    const int index = ItemIndex(item);
    // One tab is always the pane's own: adding to or removing from that choice means nothing.
    if (item == NewTabItem || index < 0 || action != 0) return false;
    // activeIndex does not change here; it changes only when the owner calls SetTabs.
    if (onSelect) onSelect(index);
    return true;
}

bool TabStrip::InvokeItem(ItemId item) {
    if (item != NewTabItem || !onNewTab) return false;
    onNewTab();
    return true;
}

// Keeps one empty slot per tab, so the next paint builds every title again.
void TabStrip::DropTitleLayouts() {
    for (CachedTitle& title : layoutCache)
        title = CachedTitle{};
    Invalidate();
}

void TabStrip::SetHover(Hit hit) {
    if (hover == hit) return;
    hover = hit;
    Invalidate();
}

void TabStrip::ClearPress() {
    pressed = {};
    pressedButton = 0;
    dragging = false;
}

std::wstring TabStrip::ToolTipText() const {
    switch (hover.kind) {
    case HitKind::Tab:
        return hover.index < int(items.size()) ? items[size_t(hover.index)].toolTip : std::wstring();
    case HitKind::Close:
        return Text(Str::CloseTabTip);
    case HitKind::NewTab:
        return Text(Str::NewTabTip);
    default:
        return {};
    }
}

bool TabStrip::OnPointerDown(const PointerEvent& e) {
    // Only buttons 1 to 3 are taken. Every press is recorded, even on empty space, so that
    // OnPointerUp can match the release against it.
    if (e.button < 1 || e.button > 3) return false;
    const Hit hit = HitTestAt(e.position);
    pressX = e.position.x;
    dragging = false;
    pressed = hit;
    pressedButton = e.button;
    Invalidate();
    // A left press selects another tab at once, on the way down. A double click on empty strip
    // opens a new tab. Callbacks run through a local copy, so the call does not run from the
    // member if the owner replaces it meanwhile.
    if (e.button == 1) {
        if (hit.kind == HitKind::Tab && hit.index != activeIndex && onSelect) {
            auto select = onSelect;
            select(hit.index);
        } else if (hit.kind == HitKind::None && e.clickCount == 2 && onNewTab) {
            auto newTab = onNewTab;
            newTab();
        }
    }
    return true;
}

bool TabStrip::OnPointerMove(const PointerEvent& e) {
    // Unless a captured left press began on a tab, a move only updates hover.
    if (!HasCapture() || pressed.kind != HitKind::Tab || pressedButton != 1) {
        SetHover(HitTestAt(e.position));
        return false;
    }
    // A drag starts only after the pointer travels DragThreshold horizontally from the press.
    if (!dragging && std::fabs(e.position.x - pressX) >= DragThreshold) dragging = true;
    if (!dragging || items.size() < 2 || !onMove) return true;
    const int target = DragTarget(e.position.x);
    if (target != pressed.index) {
        const int from = pressed.index;
        // pressed.index follows the moved tab, so later moves compare against its new place.
        pressed.index = target;
        auto move = onMove;
        move(from, target);
    }
    return true;
}

bool TabStrip::OnPointerUp(const PointerEvent& e) {
    const bool dragged = dragging;
    const Hit was = pressed;
    const uint8_t button = pressedButton;
    // The press is cleared before any callback runs.
    ClearPress();
    Invalidate();
    const Hit hit = HitTestAt(e.position);
    // A right release opens the context menu anywhere inside the strip, pressed there or not, with
    // -1 when it is not over a tab.
    if (e.button == 2) {
        const Rect bounds = Bounds();
        const bool inside = e.position.x >= 0 && e.position.y >= 0 && e.position.x < bounds.width &&
                            e.position.y < bounds.height;
        if (onContext && inside) {
            auto context = onContext;
            context(OnTab(hit.kind) ? hit.index : -1, PointToHost(e.position));
        }
        return true;
    }
    // Only a release of the button that pressed, where it pressed, without a drag, acts.
    if (dragged || was.kind == HitKind::None || button != e.button || hit.index != was.index) return true;
    // The middle button closes the tab under the pointer, whether it was pressed on the tab's body
    // or on its close button.
    if (e.button == 3) {
        if (OnTab(hit.kind) && was.kind != HitKind::NewTab && onClose) {
            auto close = onClose;
            close(hit.index);
        }
    } else if (e.button == 1) {
        if (hit.kind == HitKind::Close && was.kind == HitKind::Close && onClose) {
            auto close = onClose;
            close(hit.index);
        } else if (hit.kind == HitKind::NewTab && was.kind == HitKind::NewTab && onNewTab) {
            auto newTab = onNewTab;
            newTab();
        }
    }
    return true;
}

void TabStrip::OnPointerLeave() {
    SetHover({});
}

void TabStrip::OnCaptureLost() {
    ClearPress();
    Invalidate();
}

Size TabStrip::OnMeasure(Size available) {
    // Takes all the finite width offered, 240 when unbounded, and a fixed height of 34.
    return {std::isfinite(available.width) ? available.width : 240, 34};
}

const TextLayout& TabStrip::TitleLayout(int index, float width, bool bold) {
    // The size check rebuilds the cache whenever it has fallen out of step with the tabs; a layout
    // is made again when its width or weight changed.
    if (layoutCache.size() != items.size()) layoutCache.assign(items.size(), CachedTitle{});
    CachedTitle& cached = layoutCache[size_t(index)];
    if (!cached.layout || cached.width != width || cached.bold != bold) {
        FontSpec font;
        font.size = 13;
        font.weight = bold ? 600 : 400;
        TextOptions options;
        options.verticalAlignment = 1;
        options.trimming = 2;
        cached.layout = TextLayout::Create(items[size_t(index)].title, font, {width, TabHeight}, options);
        cached.width = width;
        cached.bold = bold;
    }
    return cached.layout;
}

void TabStrip::PaintTab(Canvas& canvas, int i) {
    const Theme& theme = GetTheme();
    const Rect tab = TabRect(i);
    const bool active = i == activeIndex;
    const bool hovered = OnTab(hover.kind) && hover.index == i;
    // One device pixel in canvas units; the scale is floored at 0.01 so the division stays finite.
    const float pixel = 1 / std::max(canvas.Scale(), 0.01f);
    if (active) {
        canvas.FillRoundedRect(tab, 6, theme.controlFill);
        canvas.StrokeRoundedRect(tab, 6, theme.controlStroke, pixel);
    } else if (hovered) {
        canvas.FillRoundedRect(tab, 6, theme.subtleFillHover);
    }

    const bool close = HasCloseButton(i);
    const Rect closeRect = CloseRect(i);
    // The title starts 30 units in and ends 2 before the close button, or 8 from the edge. Below
    // 14 units it is dropped and the icon is centred instead. For example, a 40-wide tab at x 0
    // without a close button gives a title width of 2, so the icon goes to x 12.
    const float titleX = tab.x + 30;
    const float titleEnd = close ? closeRect.x - 2 : tab.x + tab.width - 8;
    const float titleWidth = titleEnd - titleX;
    const bool showTitle = titleWidth >= 14;
    const float iconX = showTitle ? tab.x + 8 : tab.x + (tab.width - IconSize) / 2;
    const Rect iconRect{iconX, tab.y + (tab.height - IconSize) / 2, IconSize, IconSize};
    const Color& textColor = active ? theme.textPrimary : theme.textSecondary;
    const TabItem& item = items[size_t(i)];
    if (item.isPc) {
        canvas.DrawIconGlyph(PcGlyph, iconRect, IconSize, textColor);
    } else {
        List::IIconProvider& provider = iconProvider ? *iconProvider : List::SystemProvider::Instance();
        // The folder icon is asked for at device size: 16 times the scale, rounded.
        const Bitmap icon = provider.FolderIcon(int32_t(std::lround(IconSize * canvas.Scale())));
        if (icon) canvas.DrawBitmap(icon, iconRect, {}, active ? 1.0f : 0.85f, 1);
    }
    if (showTitle) {
        const TextLayout& title = TitleLayout(i, titleWidth, active);
        canvas.DrawTextLayout(title, {titleX, tab.y}, textColor);
    }

    if (close) {
        if (hover.kind == HitKind::Close && hover.index == i) {
            const bool down = pressed.kind == HitKind::Close && pressed.index == i;
            canvas.FillRoundedRect(closeRect, 4, down ? theme.subtleFillPressed : theme.subtleFillHover);
        }
        canvas.DrawIconGlyph(CloseGlyph, closeRect, 8, theme.textSecondary);
    }

    if (active) {
        // A bar up to 28 wide is centred at the bottom of the active tab, in grey and faded when
        // the pane is not active.
        const float barWidth = std::max(0.0f, std::min(28.0f, tab.width - 16));
        Color bar = theme.accent;
        if (!paneActive) {
            bar = theme.controlStrongStroke;
            bar.a *= 0.6f;
        }
        canvas.FillRoundedRect({tab.x + (tab.width - barWidth) / 2, tab.y + tab.height - 3, barWidth, 2.5f},
                               1.25f, bar);
    }
}

void TabStrip::OnPaint(Canvas& canvas) {
    const float stripWidth = Bounds().width;
    for (int i = 0; i < int(items.size()); ++i) {
        // Tabs that start beyond the strip are left out; menus and keys still reach them.
        if (TabRect(i).x >= stripWidth) break;
        PaintTab(canvas, i);
    }
    const Theme& theme = GetTheme();
    const Rect plus = NewTabRect();
    if (hover.kind == HitKind::NewTab) {
        const bool down = pressed.kind == HitKind::NewTab;
        canvas.FillRoundedRect(plus, 6, down ? theme.subtleFillPressed : theme.subtleFillHover);
    }
    canvas.DrawIconGlyph(PlusGlyph, plus, 11, theme.textSecondary);
}

} // namespace App
