/*
 * Lays out, scrolls, paints and hit-tests the rows of one menu level, and exposes them as
 * accessible items. EnsureLayout turns the observed item list into one cached Row per item,
 * holding its content y and text layouts; measuring, painting, RowAt and RowRect all start from
 * that cache, and InvalidateRows drops it after a theme or DPI change. When the arranged height is
 * shorter than the content, arrow areas take the place of the padding and ViewY shifts every row
 * by the scroll offset. Pointer moves, clicks and accessible invokes go to the session with this
 * panel's level; without a session, moves only set the panel's own hot item.
 */
#include "widget/input/menu_panel.h"

#include "widget/core/host.h"
#include "widget/core/theme.h"
#include "widget/graphics/access_key_text.h"
#include "widget/graphics/canvas.h"
#include "widget/input/menu_session.h"

#include <algorithm>
#include <cmath>

namespace Zembra::Widget::Input {

namespace {

constexpr float RowPadding = 4;
constexpr float SeparatorHeight = 9;
// Also the distance one press on an arrow area scrolls.
constexpr float ItemHeight = 32;
constexpr float MinWidth = 160;
constexpr uint32_t CheckMark = 0xE73E;
constexpr uint32_t Chevron = 0xE76C;
constexpr uint32_t ChevronUp = 0xE70E;
constexpr uint32_t ChevronDown = 0xE70D;
// How far the arrow areas scroll per step while the pointer rests on them, and how often.
constexpr float AutoScrollStep = 16;
// Together with the step above: 16 pixels every 0.04 seconds, 400 pixels a second.
constexpr double AutoScrollInterval = 0.04;
// A wheel deltaY of 1 scrolls 3 * 32 = 96 pixels; positive values scroll toward the top.
constexpr float WheelRows = 3;

} // namespace

MenuPanel::MenuPanel(std::vector<MenuItem>* items, std::weak_ptr<MenuSession> session, int32_t level,
                     bool showAccessKeys)
    : items_(items), session_(std::move(session)), level_(level), showAccessKeys_(showAccessKeys) {
    SetTabStop(false);
}

// The timer goes first because its callback calls ScrollBy, which reaches the session. With items_
// null, painting draws only the border and accessibility reports no items.
void MenuPanel::Detach() {
    StopAutoScroll();
    items_ = nullptr;
    session_.reset();
    rows_.clear();
    hot_ = -1;
}

// Only marks the cache stale and asks for a new measure and a repaint; the rows are rebuilt by the
// next EnsureLayout.
void MenuPanel::InvalidateRows() {
    layoutValid_ = false;
    InvalidateLayout();
    Invalidate();
}

// Rows stack from RowPadding down, 9 for a separator and 32 for any other item: Command,
// Separator, Command give rows at 4, 36 and 45, and a height of 45 + 32 + 4 = 81.
void MenuPanel::EnsureLayout() {
    if (layoutValid_) return;
    layoutValid_ = true;
    rows_.clear();
    // With no items the panel asks for the minimum width and 8, just the two paddings.
    if (!items_) {
        desiredWidth_ = MinWidth;
        desiredHeight_ = 8;
        return;
    }
    FontSpec font;
    font.size = GetTheme().bodyTextSize;
    font.weight = 400;
    float y = RowPadding, widestText = 0, widestShortcut = 0;
    bool anyShortcut = false, anySubmenu = false;
    for (const MenuItem& item : *items_) {
        Row row;
        row.y = y;
        if (item.kind == MenuItemKind::Separator) {
            row.height = SeparatorHeight;
        } else {
            row.height = ItemHeight;
            AccessKeyText parsed = ParseAccessKeyText(item.text);
            row.accessKey = parsed.accessKey;
            row.underline = parsed.accessKeyIndex;
            // Laid out without bounds, so the width is the text's natural single-line width; ceil
            // keeps column widths whole.
            row.text = TextLayout::Create(parsed.text, font, {Infinity, Infinity}, {});
            row.textWidth = std::ceil(row.text.Size().width);
            widestText = std::max(widestText, row.textWidth);
            if (!item.shortcut.empty()) {
                row.shortcut = TextLayout::Create(item.shortcut, font, {Infinity, Infinity}, {});
                row.shortcutWidth = std::ceil(row.shortcut.Size().width);
                widestShortcut = std::max(widestShortcut, row.shortcutWidth);
                anyShortcut = true;
            }
            if (item.kind == MenuItemKind::Submenu) anySubmenu = true;
        }
        y += row.height;
        rows_.push_back(std::move(row));
    }
    desiredHeight_ = y + RowPadding;
    // Widest text 100, shortcut 60 and a submenu give 100 + 40 + 92 + 32 = 264; a text of 100
    // alone gives 156, raised to 160.
    desiredWidth_ = std::max(MinWidth, widestText + TextX + (anyShortcut ? widestShortcut + 32 : 0) +
                                           (anySubmenu ? 32.0f : 16.0f));
}

float MenuPanel::ContentHeight() {
    EnsureLayout();
    return desiredHeight_;
}

Size MenuPanel::OnMeasure(Size) {
    EnsureLayout();
    return {desiredWidth_, desiredHeight_};
}

// A new size changes MaxScroll, so the current offset is clamped again, and a reveal asked for
// before arrange is carried out now that rows have view positions.
void MenuPanel::OnArrange(Size finalSize) {
    Widget::OnArrange(finalSize);
    SetScroll(scroll_);
    if (revealPending_) Reveal(hot_);
}

// ---- Scrolling ----

bool MenuPanel::Scrolls() const {
    const float height = Bounds().height;
    // The half pixel keeps rounding of the arranged height from switching scrolling on; before the
    // first layout or arrange the panel never scrolls.
    return layoutValid_ && height > 0 && height + 0.5f < desiredHeight_;
}

float MenuPanel::RowsTop() const {
    return Scrolls() ? ScrollAreaHeight : 0;
}

float MenuPanel::RowsBottom() const {
    return Scrolls() ? Bounds().height - ScrollAreaHeight : Bounds().height;
}

// While scrolling, the arrow areas take the place of the padding above and below the rows.
float MenuPanel::ViewY(float contentY) const {
    // A row at content y 4 with scroll 0 lands at 4 - 4 + 16 = 16, just under the top arrow area.
    return Scrolls() ? contentY - RowPadding + ScrollAreaHeight - scroll_ : contentY;
}

float MenuPanel::MaxScroll() const {
    if (!Scrolls()) return 0;
    // Content rows without padding against the view between the arrow areas: a content height of
    // 400 in a height of 200 gives 392 - 168 = 224.
    return std::max(0.0f, (desiredHeight_ - 2 * RowPadding) - (RowsBottom() - RowsTop()));
}

void MenuPanel::SetScroll(float offset) {
    float clamped = std::clamp(offset, 0.0f, MaxScroll());
    // An unchanged offset returns before the repaint and before the session hears of it, so
    // auto-scroll ticks at an end do nothing.
    if (clamped == scroll_) return;
    scroll_ = clamped;
    Invalidate();
    // A submenu stands beside the row that opened it; once that row moves it would stand elsewhere.
    if (auto session = session_.lock()) session->PanelScrolled(level_);
}

void MenuPanel::ScrollBy(float delta) {
    SetScroll(scroll_ + delta);
}

// The pending flag clears whatever the outcome. A row above the area is scrolled to its top edge
// and one below to its bottom edge, moving no further than that.
void MenuPanel::Reveal(int32_t index) {
    revealPending_ = false;
    if (index < 0 || size_t(index) >= rows_.size() || !Scrolls()) return;
    const Row& row = rows_[size_t(index)];
    float top = ViewY(row.y), bottom = top + row.height;
    if (top < RowsTop())
        SetScroll(scroll_ - (RowsTop() - top));
    else if (bottom > RowsBottom())
        SetScroll(scroll_ + (bottom - RowsBottom()));
}

void MenuPanel::StartAutoScroll(int32_t direction) {
    // Repeated moves within the same arrow area keep the running timer; the callback reads the
    // direction at every tick.
    if (autoScrollDirection_ == direction && autoScrollTimer_) return;
    StopAutoScroll();
    autoScrollDirection_ = direction;
    autoScrollTimer_ = SetTimer(
        AutoScrollInterval, [this] { ScrollBy(float(autoScrollDirection_) * AutoScrollStep); }, true);
}

void MenuPanel::StopAutoScroll() {
    if (autoScrollTimer_) KillTimer(autoScrollTimer_);
    autoScrollTimer_ = 0;
    autoScrollDirection_ = 0;
}

// ---- Rows ----

void MenuPanel::SetHot(int32_t index, bool reveal) {
    if (index != hot_) {
        hot_ = index;
        Invalidate();
    }
    if (!reveal) return;
    // Reveal needs arranged bounds, so before arrange the request is kept and OnArrange carries it
    // out.
    if (IsArrangeValid())
        Reveal(index);
    else
        revealPending_ = true;
}

Rect MenuPanel::RowRect(int32_t index) {
    EnsureLayout();
    if (index < 0 || size_t(index) >= rows_.size()) return {};
    const Row& row = rows_[size_t(index)];
    return {0, ViewY(row.y), Bounds().width, row.height};
}

int32_t MenuPanel::RowAt(float y) {
    EnsureLayout();
    // Points over the arrow areas give -1.
    if (!items_ || y < RowsTop() || y >= RowsBottom()) return -1;
    // The list is observed, so the loop stops at the shorter of the cached rows and the items.
    for (size_t i = 0; i < rows_.size() && i < items_->size(); ++i) {
        float top = ViewY(rows_[i].y);
        // A separator or disabled row under the point gives -1 rather than a neighbour, so
        // crossing it clears the hot item.
        if (y >= top && y < top + rows_[i].height) return (*items_)[i].Selectable() ? int32_t(i) : -1;
    }
    return -1;
}

// ---- Input ----

bool MenuPanel::OnPointerDown(const PointerEvent& e) {
    // A left press on an arrow area scrolls one item height; false is returned whatever happens.
    if (Scrolls() && e.button == 1) {
        if (e.position.y < RowsTop()) ScrollBy(-ItemHeight);
        if (e.position.y >= RowsBottom()) ScrollBy(ItemHeight);
    }
    return false;
}

bool MenuPanel::OnPointerMove(const PointerEvent& e) {
    // Over an arrow area the hot item stays as it is while the timer scrolls.
    if (Scrolls() && (e.position.y < RowsTop() || e.position.y >= RowsBottom())) {
        StartAutoScroll(e.position.y < RowsTop() ? -1 : 1);
        return true;
    }
    StopAutoScroll();
    int32_t row = RowAt(e.position.y);
    // An unchanged row is not reported again, so the session hears only changes.
    if (row == hot_) return true;
    // With a live session the change goes to it by level; only without one does the panel set its
    // own hot item, without revealing it.
    if (auto session = session_.lock())
        session->HotChanged(level_, row, true);
    else
        SetHot(row, false);
    return true;
}

// Only a left release over a selectable row is taken; with the session gone it is taken but
// chooses nothing.
bool MenuPanel::OnPointerUp(const PointerEvent& e) {
    if (e.button != 1) return false;
    int32_t row = RowAt(e.position.y);
    if (row < 0) return false;
    if (auto session = session_.lock()) session->Invoke(level_, row);
    return true;
}

// ---- Accessibility ----

size_t MenuPanel::ItemCount(ItemId parent) const {
    // Items form a flat list under root id 0; ids are index + 1, so id 0 never names an item.
    return parent == 0 && items_ ? items_->size() : 0;
}

ItemId MenuPanel::ItemAt(ItemId parent, size_t index) const {
    return index < ItemCount(parent) ? ItemId(index + 1) : 0;
}

int32_t MenuPanel::ItemIndex(ItemId item) const {
    // Id 3 maps to index 2; 0 and ids past the list give -1.
    return items_ && item >= 1 && item <= items_->size() ? int32_t(item - 1) : -1;
}

bool MenuPanel::GetItemInfo(ItemId item, AccessItemInfo& info) const {
    const int32_t index = ItemIndex(item);
    if (index < 0) return false;
    const MenuItem& entry = (*items_)[size_t(index)];
    info.role = entry.kind == MenuItemKind::Separator ? Zembra::Widget::Role::Separator
                                                      : Zembra::Widget::Role::MenuItem;
    info.name = ParseAccessKeyText(entry.text).text;
    info.acceleratorKey = entry.shortcut;
    info.enabled = entry.enabled;
    info.keyboardFocusable = entry.Selectable();
    info.hasKeyboardFocus = index == hot_;
    info.supportsInvoke = entry.Selectable() && entry.kind != MenuItemKind::Submenu;
    if (entry.kind == MenuItemKind::Check || entry.kind == MenuItemKind::Radio)
        info.toggleState = entry.checked ? 2 : 1;
    if (entry.kind == MenuItemKind::Submenu) {
        const auto session = session_.lock();
        const size_t next = size_t(level_) + 1;
        // A submenu reads as expanded only when the next level is open and shows this item's own
        // children list, compared by address, so an open sibling does not count.
        const MenuPanel* open = session && session->LevelCount() > next ? session->PanelAt(next) : nullptr;
        info.expandState = open && open->Items() == &entry.children ? 2 : 1;
    }
    // The rows' layout is a cache, filled on first use whoever asks.
    info.bounds = const_cast<MenuPanel*>(this)->RowRect(index);
    info.positionInSet = index + 1;
    info.sizeOfSet = int32_t(items_->size());
    return true;
}

ItemId MenuPanel::ItemAtPoint(Point p) const {
    const int32_t row = const_cast<MenuPanel*>(this)->RowAt(p.y);
    return row >= 0 ? ItemId(row + 1) : 0;
}

bool MenuPanel::InvokeItem(ItemId item) {
    const int32_t index = ItemIndex(item);
    // Submenus are refused here; ExpandItem opens them through the same session call.
    if (index < 0 || !(*items_)[size_t(index)].Selectable() ||
        (*items_)[size_t(index)].kind == MenuItemKind::Submenu)
        return false;
    const auto session = session_.lock();
    if (!session) return false;
    session->Invoke(level_, index);
    return true;
}

bool MenuPanel::ExpandItem(ItemId item, bool expand) {
    const int32_t index = ItemIndex(item);
    // Collapsing is always refused; only expanding a selectable submenu goes on.
    if (index < 0 || !expand || (*items_)[size_t(index)].kind != MenuItemKind::Submenu ||
        !(*items_)[size_t(index)].Selectable())
        return false;
    const auto session = session_.lock();
    if (!session) return false;
    session->Invoke(level_, index);
    return true;
}

bool MenuPanel::OnPointerWheel(const WheelEvent& e) {
    if (!Scrolls()) return false;
    ScrollBy(-e.deltaY * WheelRows * ItemHeight);
    return true;
}

void MenuPanel::OnPointerLeave() {
    // Stops the timer so leaving through an arrow area ends the scrolling.
    StopAutoScroll();
}

// ---- Painting ----

void MenuPanel::PaintRow(Canvas& canvas, size_t index, float top) {
    const Theme& theme = GetTheme();
    const MenuItem& item = (*items_)[index];
    Row& row = rows_[index];
    const float width = Bounds().width, height = row.height;
    if (item.kind == MenuItemKind::Separator) {
        const float scale = canvas.Scale() > 0 ? canvas.Scale() : 1;
        // The line sits at the floor of half the row, 4 of 9; its height of 1, or 1 / scale below
        // scale 1, is never under one device pixel.
        Rect line = {8, top + std::floor(height / 2), width - 16, std::max(1.0f, 1.0f / scale)};
        canvas.FillRect(canvas.SnapRect(line), theme.controlStroke);
        return;
    }
    const Color color = item.enabled ? theme.textPrimary : theme.textDisabled;
    // The highlight is only for selectable rows, so a disabled hot item shows none.
    if (int32_t(index) == hot_ && item.Selectable())
        canvas.FillRoundedRect({4, top, width - 8, height}, theme.cornerRadius, theme.subtleFillHover);
    const Rect glyph = {14, top, 16, height};
    // A checked radio shows a dot at x 22, the middle of the 14 to 30 glyph column; a checked item
    // shows its mark instead of its icon.
    if (item.kind == MenuItemKind::Radio && item.checked)
        canvas.FillEllipse({22, top + height / 2}, 3.5f, 3.5f, color);
    else if (item.kind == MenuItemKind::Check && item.checked)
        canvas.DrawIconGlyph(CheckMark, glyph, 12, color);
    else if (item.icon)
        canvas.DrawIconGlyph(item.icon, glyph, 16, color);
    if (row.text) {
        if (row.underline >= 0) row.text.SetUnderline(uint32_t(row.underline), 1, showAccessKeys_);
        float textY = top + std::floor((height - row.text.Size().height) / 2);
        canvas.DrawTextLayout(row.text, {TextX, textY}, color);
    }
    const bool submenu = item.kind == MenuItemKind::Submenu;
    if (submenu) canvas.DrawIconGlyph(Chevron, {width - 28, top, 16, height}, 10, color);
    if (row.shortcut) {
        // Without a chevron the shortcut ends 12 from the edge; with one it ends at 32, left of
        // the chevron's 28 to 12 area.
        float right = width - (submenu ? 32.0f : 12.0f);
        float y = top + std::floor((height - row.shortcut.Size().height) / 2);
        canvas.DrawTextLayout(row.shortcut, {right - row.shortcutWidth, y},
                              item.enabled ? theme.textSecondary : theme.textDisabled);
    }
}

void MenuPanel::OnPaint(Canvas& canvas) {
    EnsureLayout();
    const Theme& theme = GetTheme();
    const float width = Bounds().width, height = Bounds().height;
    if (items_) {
        const bool scrolls = Scrolls();
        if (scrolls) canvas.PushClip({0, RowsTop(), width, RowsBottom() - RowsTop()});
        for (size_t i = 0; i < rows_.size() && i < items_->size(); ++i) {
            float top = ViewY(rows_[i].y);
            // Only rows overlapping the rows area are painted; the clip trims rows that stand half
            // under an arrow area.
            if (top + rows_[i].height <= RowsTop() || top >= RowsBottom()) continue;
            PaintRow(canvas, i, top);
        }
        if (scrolls) {
            canvas.PopClip();
            // Each arrow is dimmed at its end: the top one at offset 0, the bottom one at
            // MaxScroll.
            canvas.DrawIconGlyph(ChevronUp, {0, 0, width, ScrollAreaHeight}, 10,
                                 scroll_ > 0 ? theme.textPrimary : theme.textDisabled);
            canvas.DrawIconGlyph(ChevronDown, {0, height - ScrollAreaHeight, width, ScrollAreaHeight}, 10,
                                 scroll_ < MaxScroll() ? theme.textPrimary : theme.textDisabled);
        }
    }
    const float scale = canvas.Scale() > 0 ? canvas.Scale() : 1;
    // The border is a whole number of device pixels: at scale 1.5 it is 2 / 1.5 units, at 1.25 it
    // is 1 / 1.25, and never under one pixel.
    canvas.StrokeRect({0, 0, width, height}, theme.controlStroke, std::max(1.0f, std::round(scale)) / scale);
}

} // namespace Zembra::Widget::Input
