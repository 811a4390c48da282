/*
 * Buttons that open a ContextMenu below themselves. DropDownButton is a single Button with a
 * chevron that opens its menu when clicked or on Down or Alt+Down. SplitButton is a container of a
 * main Button and a SplitArrow child: the main part clicks as usual, while the arrow, or Down on
 * the container, opens the menu. Both raise an ExpandChanged accessibility event when the menu
 * opens and, through onClosed, when it closes.
 */
#include "widget/input/drop_down_button.h"

#include "strings/toolkit_strings.h"
#include "widget/core/host.h"
#include "widget/core/window.h"
#include "widget/graphics/canvas.h"

#include <windows.h>

#include <algorithm>
#include <cmath>

namespace Zembra::Widget {

namespace {
constexpr uint32_t ChevronDown = 0xE70D;
} // namespace

Window* Detail::WindowOf(const Widget& w) {
    Host* host = w.GetHost();
    return host ? host->AsWindow() : nullptr;
}

bool Detail::OpensMenu(const KeyEvent& e) {
    // Down alone or with Alt opens the menu; any other modifier, such as Ctrl+Down, does not.
    return e.key == VK_DOWN && (e.modifiers & ~Modifiers::Alt) == 0;
}

// ---- DropDownButton ----

DropDownButton::DropDownButton(std::wstring text, uint32_t icon, int32_t style)
    : Button(std::move(text), style) {
    SetIcon(icon);
    SetArrowGlyph(ChevronDown);
    menu_.onClosed = [this] { RaiseAccessibilityEvent(AccessibilityEvent::ExpandChanged); };
}

void DropDownButton::Open(bool fromKeyboard) {
    Window* window = Detail::WindowOf(*this);
    if (!window) return;
    menu_.ShowBelow(*window, ScreenBounds(), fromKeyboard);
    RaiseAccessibilityEvent(AccessibilityEvent::ExpandChanged);
}

void DropDownButton::Click() {
    // The menu opens in keyboard mode only when the focus visual is showing at the time of the
    // click.
    if (IsEnabled()) Open(ShowsFocusVisual());
}

// False only when disabled; expanding opens the menu in pointer mode and collapsing closes it.
bool DropDownButton::SetExpanded(bool expanded) {
    if (!IsEnabled()) return false;
    if (expanded)
        Open(false);
    else
        menu_.Close();
    return true;
}

bool DropDownButton::OnKeyDown(const KeyEvent& e) {
    if (Detail::OpensMenu(e)) {
        Open(true);
        return true;
    }
    return Button::OnKeyDown(e);
}

// ---- SplitButton ----

SplitArrow::SplitArrow(int32_t style) : Button(L"", style) {
    SetIcon(ChevronDown);
    SetIconSize(10);
    SetWidth(SplitButton::ArrowPartWidth);
    SetAccessibleName(ToolkitText(ToolkitStr::MoreOptions));
    SetToolTip(ToolkitText(ToolkitStr::MoreOptions));
}

void SplitArrow::Click() {
    if (!IsEnabled()) return;
    // Only a SplitButton parent is opened; an arrow placed anywhere else does nothing.
    if (auto* split = dynamic_cast<SplitButton*>(Parent())) split->OpenMenu(false);
}

// Styles 1 and 2 become Accent and Subtle for the divider, anything else Standard; both children
// get the raw value.
SplitButton::SplitButton(std::wstring text, uint32_t icon, int32_t style)
    : style_(style == 1   ? ButtonStyle::Accent
             : style == 2 ? ButtonStyle::Subtle
                          : ButtonStyle::Standard) {
    // The container is no tab stop; its two Button children take focus instead.
    SetTabStop(false);
    main_ = AddChild(std::make_unique<Button>(std::move(text), style));
    main_->SetIcon(icon);
    arrow_ = AddChild(std::make_unique<SplitArrow>(style));
    menu_.onClosed = [this] { RaiseAccessibilityEvent(AccessibilityEvent::ExpandChanged); };
}

void SplitButton::OpenMenu(bool fromKeyboard) {
    Window* window = Detail::WindowOf(*this);
    if (!window || !IsEnabled()) return;
    menu_.ShowBelow(*window, ScreenBounds(), fromKeyboard);
    RaiseAccessibilityEvent(AccessibilityEvent::ExpandChanged);
}

bool SplitButton::OnKeyDown(const KeyEvent& e) {
    if (!Detail::OpensMenu(e)) return false;
    OpenMenu(true);
    return true;
}

Size SplitButton::OnMeasure(Size available) {
    // The main part is measured in the width left after the arrow's fixed width, never negative,
    // and the total is both widths side by side.
    Size m = main_->Measure({NonNegative(available.width - ArrowPartWidth), available.height});
    Size a = arrow_->Measure({ArrowPartWidth, available.height});
    return {m.width + a.width, std::max(m.height, a.height)};
}

void SplitButton::OnArrange(Size finalSize) {
    // The main part keeps its desired width when it fits and the arrow gets at most ArrowPartWidth
    // of the rest: at 40 wide with the main part wanting 50, main takes 40 and the arrow 0.
    const float mainWidth = std::min(main_->DesiredSize().width, finalSize.width);
    main_->Arrange({0, 0, mainWidth, finalSize.height});
    arrow_->Arrange(
        {mainWidth, 0, std::min(ArrowPartWidth, NonNegative(finalSize.width - mainWidth)), finalSize.height});
}

void SplitButton::OnPaintOver(Canvas& canvas) {
    // A subtle split button shows its divider only while it is hovered or focused.
    if (style_ == ButtonStyle::Subtle && !IsHovered() && !IsFocused() && !main_->IsFocused()) return;
    const Theme& t = GetTheme();
    Color color = t.dividerStroke;
    if (style_ == ButtonStyle::Accent) {
        color = t.textOnAccent;
        color.a = 0.4f;
    }
    const float height = Bounds().height;
    // The line is inset 6 at top and bottom, so a height of 12 or less leaves nothing to draw.
    if (height <= 12) return;
    const float x = main_->Bounds().x + main_->Bounds().width;
    // 1 / Scale DIPs is one device pixel, snapped to the grid at the main part's right edge.
    Rect line = canvas.SnapRect({x, 6, 1 / canvas.Scale(), height - 12});
    canvas.FillRect(line, color);
}

} // namespace Zembra::Widget
