/*
 * Shows every layout as a small diagram in a pop-up grid, five to a row, with a caption naming the
 * highlighted layout or the one in use, and turns clicks, keys and accessibility selection into a
 * pick. The Panel keeps the layout in use, the highlighted one and whether the pointer set that
 * highlight, and each of its pick paths calls onPick, which the picker wires to Pick. Show builds
 * the popup once and reuses it, places it against the anchor in device pixels and routes the owner
 * window's keys to Panel::Key while open. Pick closes first and reports on a later turn, guarded
 * by the picker's liveness.
 */
#include "app/panes/layout_picker.h"

#include "app/panes/pane_layouts.h"
#include "strings/app_strings.h"
#include "widget/core/application.h"
#include "widget/core/theme.h"
#include "widget/graphics/canvas.h"
#include "widget/graphics/text_layout.h"
#include "widget/input/place_popup.h"

#include <windows.h>

#include <algorithm>
#include <cmath>

namespace App {

using namespace Zembra::Widget;

namespace {

int LayoutCount() {
    return int(AllLayouts().size());
}
// Rounds up: 15 layouts at 5 per row give (15 + 4) / 5 = 3 rows, 16 would give 4.
int Rows() {
    return (LayoutCount() + LayoutPicker::Panel::PerRow - 1) / LayoutPicker::Panel::PerRow;
}

} // namespace

// ---- Panel ----

LayoutPicker::Panel::Panel() {
    SetAccessibleName(Text(Str::Layout));
    SetRole(Role::List);
}

// Ignores the space offered: 8 + 5 * 76 + 8 = 396 wide, and for 3 rows 3 * 60 + 16 + 32 = 228
// high.
Size LayoutPicker::Panel::OnMeasure(Size) {
    return {Margin + PerRow * CellWidth + Margin, float(Rows()) * CellHeight + 16 + Caption};
}

int LayoutPicker::Panel::CellAt(Point p) const {
    // Points in the margin are rejected before dividing, so they cannot floor to a negative column
    // or row; cells of a partial last row beyond the layout count also give -1.
    if (p.x < Margin || p.y < Margin) return -1;
    const int column = int(std::floor((p.x - Margin) / CellWidth));
    const int row = int(std::floor((p.y - Margin) / CellHeight));
    if (column >= PerRow || row >= Rows()) return -1;
    const int index = row * PerRow + column;
    return index < LayoutCount() ? index : -1;
}

void LayoutPicker::Panel::Highlight(int index) {
    if (index == hover) return;
    hover = index;
    Invalidate();
}

LayoutPicker::Panel::KeyResult LayoutPicker::Panel::Key(const KeyEvent& e) {
    // System keys and Alt chords go back to the window; every other key not handled below is still
    // consumed so it does not reach the window while the picker is open.
    if (e.system || (e.modifiers & Modifiers::Alt)) return KeyResult::Pass;
    const int last = LayoutCount() - 1;
    // With nothing highlighted, the first arrow lands on the layout in use (or 0 if that is out of
    // range) instead of moving; after that moves stop at the ends instead of wrapping, so Down
    // from 12 of 15 asks for 17 and stays put.
    auto move = [&](int delta) {
        // A highlight made by keys must survive the pointer leaving, see OnVisualStateChanged.
        hoverFromPointer = false;
        if (hover < 0) {
            Highlight(current >= 0 && current <= last ? current : 0);
            return;
        }
        const int next = hover + delta;
        if (next >= 0 && next <= last) Highlight(next);
    };
    switch (e.key) {
    case VK_TAB:
    case VK_ESCAPE:
        return KeyResult::Close;
    case VK_RETURN:
    case VK_SPACE:
        if (hover >= 0 && onPick) {
            // The local copy keeps the callable alive for the call even if the handler reassigns
            // onPick.
            auto pick = onPick;
            pick(hover);
        }
        return KeyResult::Consumed;
    case VK_HOME:
        hoverFromPointer = false;
        Highlight(0);
        return KeyResult::Consumed;
    case VK_END:
        hoverFromPointer = false;
        Highlight(last);
        return KeyResult::Consumed;
    case VK_LEFT:
        move(-1);
        return KeyResult::Consumed;
    case VK_RIGHT:
        move(1);
        return KeyResult::Consumed;
    case VK_UP:
        move(-PerRow);
        return KeyResult::Consumed;
    case VK_DOWN:
        move(PerRow);
        return KeyResult::Consumed;
    default:
        return KeyResult::Consumed;
    }
}

bool LayoutPicker::Panel::OnPointerDown(const PointerEvent& e) {
    // Claims only left-button presses; the pick itself waits for the release over a cell.
    return e.button == 1;
}

bool LayoutPicker::Panel::OnPointerMove(const PointerEvent& e) {
    const int cell = CellAt(e.position);
    // Over the gaps or the caption the last highlight stays; the move is never reported as
    // handled.
    if (cell >= 0) {
        hoverFromPointer = true;
        Highlight(cell);
    }
    return false;
}

bool LayoutPicker::Panel::OnPointerUp(const PointerEvent& e) {
    if (e.button != 1) return false;
    const int cell = CellAt(e.position);
    if (cell >= 0 && onPick) {
        auto pick = onPick;
        pick(cell);
    }
    return true;
}

void LayoutPicker::Panel::OnVisualStateChanged() {
    // Only a highlight the pointer made is dropped when the pointer leaves, bringing the caption
    // back to the layout in use.
    if (!IsHovered() && hoverFromPointer) {
        hoverFromPointer = false;
        Highlight(-1);
    }
}

size_t LayoutPicker::Panel::ItemCount(ItemId parent) const {
    return parent == 0 ? size_t(LayoutCount()) : 0;
}

ItemId LayoutPicker::Panel::ItemAt(ItemId parent, size_t index) const {
    // Ids start at 1 because 0 is the root and the answer for no item.
    return parent == 0 && index < size_t(LayoutCount()) ? ItemId(index + 1) : 0;
}

int32_t LayoutPicker::Panel::ItemIndex(ItemId item) const {
    return item >= 1 && item <= ItemId(LayoutCount()) ? int32_t(item - 1) : -1;
}

bool LayoutPicker::Panel::GetItemInfo(ItemId item, AccessItemInfo& info) const {
    const int index = ItemIndex(item);
    if (index < 0) return false;
    info.role = Role::ListItem;
    info.name = LayoutName(index);
    info.isSelected = index == current;
    // The arrow keys move the highlight while the focus stays in the window.
    info.keyboardFocusable = false;
    info.bounds = {Margin + float(index % PerRow) * CellWidth, Margin + float(index / PerRow) * CellHeight,
                   CellWidth, CellHeight};
    info.positionInSet = index + 1;
    info.sizeOfSet = LayoutCount();
    return true;
}

ItemId LayoutPicker::Panel::ItemAtPoint(Point p) const {
    // CellAt's -1 for no cell becomes id 0, no item.
    return ItemId(CellAt(p) + 1);
}

bool LayoutPicker::Panel::SelectItem(ItemId item, int32_t action) {
    const int index = ItemIndex(item);
    // One layout is always in use: adding to or removing from that choice means nothing.
    if (index < 0 || action != 0 || !onPick) return false;
    auto pick = onPick;
    pick(index);
    return true;
}

void LayoutPicker::Panel::OnPaint(Canvas& canvas) {
    const Theme& theme = GetTheme();
    const float width = Bounds().width, height = Bounds().height;
    const auto& layouts = AllLayouts();
    for (int i = 0; i < int(layouts.size()); ++i) {
        const float x = Margin + float(i % PerRow) * CellWidth, y = Margin + float(i / PerRow) * CellHeight;
        if (i == hover)
            canvas.FillRoundedRect({x + 2, y + 2, CellWidth - 4, CellHeight - 4}, theme.cornerRadius,
                                   theme.subtleFillHover);
        const PaneLayout& layout = layouts[size_t(i)];
        // Each diagram splits 58 across and 40 down into equal shares, 1/3 each for three columns,
        // and is drawn at 9, 10 inside its cell.
        const auto columns =
            LayoutTracks(58, std::vector<float>(size_t(layout.columns), 1.0f / float(layout.columns)), 2);
        const auto rows =
            LayoutTracks(40, std::vector<float>(size_t(layout.rows), 1.0f / float(layout.rows)), 2);
        const Color& primary = theme.textPrimary;
        const Color& secondary = theme.textSecondary;
        // The layout in use keeps the accent even when highlighted; a highlighted one takes the
        // primary text colour at 0.72 alpha, the rest the secondary at 0.5.
        const Color fill = i == current ? theme.accent
                           : i == hover ? Color{primary.r, primary.g, primary.b, 0.72f}
                                        : Color{secondary.r, secondary.g, secondary.b, 0.5f};
        for (const LayoutCell& cell : layout.cells)
            canvas.FillRoundedRect(CellRect(cell, columns, rows, {x + 9, y + 10}), 2, fill);
    }
    // One device pixel in DIPs, with the scale floored at 0.01 so a zero scale cannot divide by
    // zero.
    const float pixel = 1 / std::max(canvas.Scale(), 0.01f);
    canvas.FillRect({8, height - Caption, std::max(0.0f, width - 16), pixel}, theme.dividerStroke);
    const bool named = hover >= 0;
    // With no highlight the caption names the layout in use, falling back to layout 0 when current
    // is -1.
    const std::wstring caption =
        named ? LayoutName(hover) : FormatText(Str::LayoutInUse, LayoutName(std::max(current, 0)));
    FontSpec font;
    font.size = 13;
    TextOptions options;
    options.verticalAlignment = 1;
    options.trimming = 2;
    TextLayout text = TextLayout::Create(caption, font, {std::max(0.0f, width - 16), Caption}, options);
    canvas.DrawTextLayout(text, {8, height - Caption}, named ? theme.textPrimary : theme.textSecondary);
    canvas.StrokeRect({0, 0, width, height}, theme.controlStroke, pixel);
}

// ---- Picker ----

LayoutPicker::LayoutPicker() = default;

LayoutPicker::~LayoutPicker() {
    // The liveness ends first so a posted pick or a routed key finds the picker gone; the
    // dismissed callback captures this, so it is cleared before the popup member is destroyed.
    alive.End();
    route.reset();
    if (popup) popup->SetDismissedCallback(nullptr);
}

bool LayoutPicker::IsOpen() const {
    return popup && popup->Shown();
}

void LayoutPicker::Show(Window& owner, const Rect& anchor, int current, bool fromKeyboard) {
    // Reopening while open does nothing; the popup and panel are made once and kept between
    // showings.
    if (IsOpen()) return;
    if (!popup) {
        popup = std::make_unique<Popup>();
        panel = popup->SetRoot(std::make_unique<Panel>());
        panel->onPick = [this](int index) { Pick(index); };
        popup->SetDismissedCallback([this] {
            route.reset();
            if (onClosed) {
                auto closed = onClosed;
                closed();
            }
        });
    }
    popup->SetTheme(owner.Theme());
    popup->SetDpi(owner.Dpi());
    panel->current = current;
    // Opened from the keyboard the highlight starts on the layout in use so the arrows move from
    // there; opened by the mouse nothing is highlighted.
    panel->hover = fromKeyboard ? current : -1;
    panel->hoverFromPointer = false;
    // The panel's DIP size goes to device pixels at the owner's DPI for placement, e.g. 396 at 144
    // dpi is 594.
    const float scale = owner.Dpi() / 96.0f;
    const Size size = panel->OnMeasure({});
    const SIZE pixels = {LONG(std::ceil(size.width * scale)), LONG(std::ceil(size.height * scale))};
    // ClientToScreen takes device-independent pixels and scales them itself.
    const Point topLeft = owner.ClientToScreen({anchor.x, anchor.y});
    const Point bottomRight = owner.ClientToScreen({anchor.x + anchor.width, anchor.y + anchor.height});
    const RECT anchorPixels = {LONG(std::lround(topLeft.x)), LONG(std::lround(topLeft.y)),
                               LONG(std::lround(bottomRight.x)), LONG(std::lround(bottomRight.y))};
    const POINT at = Zembra::Widget::Input::PlacePopup(anchorPixels, pixels, false);
    popup->ShowAt(owner.Handle(), at.x, at.y, size.width);
    // A popup that failed to show gets no key route.
    if (!popup->Shown()) return;
    RouteHandlers handlers;
    const Zembra::AliveGuard life = alive.Guard();
    handlers.keyDown = [this, life](const KeyEvent& e) {
        // Key can run a pick, so liveness is checked again before going on; Close and Pass keys
        // both close the picker, but only Close keys are swallowed, a Pass key returns false so
        // the window still handles it.
        if (!life.Alive() || !panel) return false;
        const Panel::KeyResult result = panel->Key(e);
        if (!life.Alive()) return true;
        if (result == Panel::KeyResult::Consumed) return true;
        Close();
        return result == Panel::KeyResult::Close;
    };
    // While open, key-ups other than system ones, characters and IME input are swallowed so they
    // do not reach the window.
    handlers.keyUp = [](const KeyEvent& e) { return !e.system; };
    handlers.character = [](const CharEvent&) { return true; };
    handlers.ime = [](const ImeEvent&) { return true; };
    route = std::make_unique<KeyRoute>(owner, std::move(handlers));
}

void LayoutPicker::Close() {
    if (popup && popup->Shown()) popup->Dismiss();
    route.reset();
}

void LayoutPicker::Pick(int index) {
    // Closing before posting means the popup is gone when onPick runs; a picker destroyed in
    // between drops the report.
    Close();
    const Zembra::AliveGuard life = alive.Guard();
    Application::Post([this, life, index] {
        if (!life.Alive() || !onPick) return;
        auto pick = onPick;
        pick(index);
    });
}

} // namespace App
