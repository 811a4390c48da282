/*
 * Draws the address bar as a row of clickable folder crumbs, from This PC down to the current
 * location, and swaps it for a text box when empty space is clicked. SetLocation rebuilds the
 * crumbs, EnsureLayout measures them lazily and caches the result for the bar's width, and
 * PlaceCrumbs decides how many fit, folding the rest behind a menu button. Pointer handlers
 * hit-test the cached rectangles and navigate through onNavigate, while the box's submit and focus
 * loss end the edit through FinishEdit. Owner callbacks may destroy the bar, so each path that
 * calls out holds an alive guard. Crumbs are also exposed to accessibility as child items numbered
 * from one.
 */
#include "app/panes/address_bar.h"

#include "explorer/paths.h"
#include "strings/app_strings.h"
#include "widget/core/theme.h"
#include "widget/core/window.h"
#include "widget/graphics/canvas.h"
#include "widget/input/context_menu.h"
#include "widget/input/drop_down_button.h"
#include "widget/input/text_box.h"

#include <windows.h>

#include <algorithm>
#include <cmath>

namespace App {

using namespace Zembra::Widget;
using Zembra::Widget::Input::ContextMenu;
using Zembra::Widget::Input::MenuItem;
using Zembra::Widget::Input::TextBox;

namespace {

constexpr float BarHeight = 30;
constexpr float Inset = 3;
constexpr float CrumbTop = 3;
constexpr float CrumbHeight = 24;
constexpr float Separator = 12;
// 26 for the button plus a Separator of 12 after it, so crumbs after the button start at Inset +
// 38 = 41.
constexpr float MoreButton = 38; // the button and its separator
constexpr float MinLastWidth = 24;
// Half of this goes on each side of the label: OnPaint draws the text 6 in from the crumb's left
// edge.
constexpr float LabelPadding = 12;
constexpr uint32_t MoreGlyph = 0xE712;
constexpr uint32_t ChevronGlyph = 0xE76C;
// The path given to the leading This PC crumb; where a path is shown to the user, this value is
// replaced by the This PC text.
constexpr wchar_t PcLocation[] = L"::pc";

bool Inside(const Rect& r, Point p) {
    return p.x >= r.x && p.x < r.x + r.width && p.y >= r.y && p.y < r.y + r.height;
}

TextLayout LabelLayout(const std::wstring& label, float maxWidth) {
    FontSpec font;
    font.size = 13;
    font.weight = 400;
    TextOptions options;
    options.verticalAlignment = 1;
    options.trimming = 2;
    return TextLayout::Create(label, font, {maxWidth, BarHeight}, options);
}

// A menu item's text shows '&' as an access-key mark; a folder name keeps its own.
std::wstring MenuText(const std::wstring& label) {
    std::wstring text;
    // For example "R&D" becomes "R&&D", which the menu shows as "R&D" with no access key.
    for (wchar_t c : label) {
        if (c == L'&') text += L'&';
        text += c;
    }
    return text;
}

} // namespace

// Grows the visible run leftward from the last crumb while it still fits, so the current folder is
// always placed and ancestors fold away first. For widths {60, 80, 100} on a 400 bar, room is 397
// and all three fit at x = 3, 75 and 167; on a 200 bar, adding 80 gives 192 plus 38 for the
// button, over 169, so only the last shows, at x = 41, behind the button.
CrumbPlacement PlaceCrumbs(const std::vector<float>& widths, float barWidth) {
    CrumbPlacement placement;
    const int n = int(widths.size());
    placement.rects.assign(widths.size(), Rect{});
    if (n == 0) return placement;
    const float room = barWidth - Inset;
    int first = n - 1;
    float total = widths[size_t(first)];
    while (first > 0) {
        const float sum = total + widths[size_t(first - 1)] + Separator;
        // The button's width counts only if some crumb would still stay hidden after taking this
        // one.
        const float button = first - 1 > 0 ? MoreButton : 0;
        if (sum + button > room - 28) break;
        total = sum;
        --first;
    }
    placement.firstVisible = first;
    float x = Inset;
    if (first > 0) {
        placement.moreRect = {Inset, CrumbTop, 26, CrumbHeight};
        x = 41;
    }
    for (int i = first; i < n; ++i) {
        float w = widths[size_t(i)];
        // Only the last crumb is cut; it keeps at least MinLastWidth even if that runs past the
        // room, and lastCut tells the caller to relay its label so it trims.
        if (i == n - 1 && x + w > room) {
            w = std::max(room - x, MinLastWidth);
            placement.lastCut = true;
        }
        placement.rects[size_t(i)] = {x, CrumbTop, w, CrumbHeight};
        x += w + Separator;
    }
    return placement;
}

AddressBar::AddressBar() {
    auto box = std::make_unique<TextBox>();
    box->SetAccessibleName(Text(Str::AddressName));
    box->SetVisible(false);
    editBox = AddChild(std::move(box));
    // Both callbacks capture this, so the destructor must clear them before the bar goes.
    editBox->onSubmit = [this] { Submit(); };
    editBox->onFocusLost = [this] { EndEdit(); };
    foldersMenu = std::make_unique<ContextMenu>();
    SetRole(Zembra::Widget::Role::ToolBar);
    SetLocation(L"");
}

AddressBar::~AddressBar() {
    // Ends the alive token so every guard still held by a callback or open menu reports the bar as
    // gone.
    alive.End();
    // The box outlives this part of the bar; its focus loss must not reach a bar being destroyed.
    editBox->onSubmit = nullptr;
    editBox->onFocusLost = nullptr;
}

void AddressBar::SetLocation(const std::wstring& newLocation) {
    location = newLocation;
    segments.clear();
    segments.push_back(Crumb{Text(Str::ThisPc), PcLocation, {}, 0, {}});
    for (const auto& part : Zembra::Explorer::SplitPath(location))
        segments.push_back(Crumb{part.label, part.path, {}, 0, {}});
    // Marks the cached layout stale so the next EnsureLayout measures the new crumbs.
    laidOutWidth = -1;
    // Drops any press in progress: OnPointerUp treats NoItem as a press cut short and ignores the
    // release.
    pressed = NoItem;
    if (hover >= int(segments.size())) hover = NoItem;
    // Ending the edit may run the owner's handler; the bar may be gone afterwards.
    const Zembra::AliveGuard self = alive.Guard();
    EndEdit();
    if (!self.Alive()) return;
    Invalidate();
    RaiseAccessibilityEvent(AccessibilityEvent::ValueChanged);
    RaiseAccessibilityEvent(AccessibilityEvent::StructureChanged);
}

void AddressBar::BeginEdit() {
    if (!editing) {
        editing = true;
        // When already editing, only focus and selection are renewed, so the user's typed text is
        // kept.
        editBox->SetText(location == PcLocation ? std::wstring(Text(Str::ThisPc)) : location);
        editBox->SetVisible(true);
        InvalidateLayout();
        Invalidate();
    }
    editBox->Focus(FocusReason::Programmatic);
    editBox->SelectAll();
}

void AddressBar::EndEdit() {
    FinishEdit(true);
}

void AddressBar::FinishEdit(bool cancel) {
    if (!editing || endingEdit) return;
    // Taken before hiding the box, because hiding takes the focus away; onCancel is raised only if
    // the box had it.
    const bool hadFocus = editBox->IsFocused();
    const Zembra::AliveGuard self = alive.Guard();
    editing = false;
    endingEdit = true;
    // Hiding the focused box takes focus from it, which reports a focus loss that must not end the
    // edit a second time.
    editBox->SetVisible(false);
    if (!self.Alive()) return;
    endingEdit = false;
    InvalidateLayout();
    Invalidate();
    if (cancel && hadFocus && onCancel) {
        // Calls a copy so the handler may replace or clear onCancel while it runs.
        auto cancelled = onCancel;
        cancelled();
    }
}

void AddressBar::Submit() {
    // The text is read before FinishEdit hides the box.
    const std::wstring text = editBox->Text();
    const Zembra::AliveGuard self = alive.Guard();
    // Enter is a navigation, not a cancellation: the owner hears of it once, as onNavigate.
    FinishEdit(false);
    if (!self.Alive() || !onNavigate) return;
    auto navigate = onNavigate;
    // Typed text navigates with true; crumb clicks, accessibility invokes and folder menu picks
    // pass the crumb's path with false.
    navigate(text, true);
}

std::wstring AddressBar::AccessibleName() const {
    return Text(Str::AddressName);
}

std::wstring AddressBar::Value() const {
    return location == PcLocation ? std::wstring(Text(Str::ThisPc)) : location;
}

bool AddressBar::SetValue(const std::wstring& value) {
    if (!onNavigate) return false;
    auto navigate = onNavigate;
    navigate(value, true);
    return true;
}

// Item 0 is the bar itself; crumbs are its only children, numbered index + 1, so item ids never
// collide with the root.
size_t AddressBar::ItemCount(ItemId parent) const {
    return parent == 0 ? segments.size() : 0;
}

ItemId AddressBar::ItemAt(ItemId parent, size_t index) const {
    return parent == 0 && index < segments.size() ? ItemId(index + 1) : 0;
}

int32_t AddressBar::ItemIndex(ItemId item) const {
    return item >= 1 && item <= segments.size() ? int32_t(item - 1) : -1;
}

bool AddressBar::GetItemInfo(ItemId item, AccessItemInfo& info) const {
    const int index = ItemIndex(item);
    if (index < 0) return false;
    EnsureLayout();
    const Crumb& crumb = segments[size_t(index)];
    info.role = Zembra::Widget::Role::Button;
    info.name = crumb.label;
    info.helpText = crumb.path == PcLocation ? std::wstring(Text(Str::ThisPc)) : crumb.path;
    info.supportsInvoke = true;
    info.keyboardFocusable = false;
    // Folders folded behind "Folders above" have no place on screen.
    if (index >= firstVisible && !editing) info.bounds = crumb.rect;
    return true;
}

ItemId AddressBar::ItemAtPoint(Point p) const {
    const int hit = editing ? NoItem : HitTestAt(p);
    return hit >= 0 ? ItemId(hit + 1) : 0;
}

bool AddressBar::InvokeItem(ItemId item) {
    const int index = ItemIndex(item);
    if (index < 0 || !onNavigate) return false;
    const std::wstring path = segments[size_t(index)].path;
    auto navigate = onNavigate;
    navigate(path, false);
    return true;
}

const std::vector<AddressBar::Crumb>& AddressBar::Segments() const {
    EnsureLayout();
    return segments;
}

int AddressBar::FirstVisible() const {
    EnsureLayout();
    return firstVisible;
}

Rect AddressBar::MoreRect() const {
    EnsureLayout();
    return moreRect;
}

// Const because callers such as painting and accessibility need the layout, so segments,
// firstVisible and moreRect are updated through a const method. The cache is keyed only on width:
// SetLocation, theme and DPI changes reset laidOutWidth to force a new pass.
void AddressBar::EnsureLayout() const {
    const float width = Bounds().width;
    if (width == laidOutWidth) return;
    laidOutWidth = width;
    std::vector<float> widths;
    widths.reserve(segments.size());
    for (Crumb& crumb : segments) {
        // Measured unbounded first so each crumb asks for its full width.
        crumb.layout = LabelLayout(crumb.label, 100000);
        crumb.width = std::ceil(crumb.layout.Size().width) + LabelPadding;
        widths.push_back(crumb.width);
    }
    const CrumbPlacement placement = PlaceCrumbs(widths, width);
    firstVisible = placement.firstVisible;
    moreRect = placement.moreRect;
    for (size_t i = 0; i < segments.size(); ++i)
        segments[i].rect = placement.rects[i];
    if (placement.lastCut && !segments.empty()) {
        Crumb& last = segments.back();
        // Relaid to the cut width less padding so the label trims instead of overflowing.
        last.layout = LabelLayout(last.label, std::max(0.0f, last.rect.width - LabelPadding));
    }
}

int AddressBar::HitTestAt(Point p) const {
    const Rect bounds = Bounds();
    // Points outside the bar are NoItem, inside but off every crumb EmptyArea, which a click turns
    // into editing.
    if (!(p.x >= 0 && p.y >= 0 && p.x < bounds.width && p.y < bounds.height)) return NoItem;
    EnsureLayout();
    if (moreRect.width > 0 && Inside(moreRect, p)) return FoldersAbove;
    for (int i = firstVisible; i < int(segments.size()); ++i)
        if (Inside(segments[size_t(i)].rect, p)) return i;
    return EmptyArea;
}

std::vector<std::wstring> AddressBar::FoldersAboveLabels() const {
    EnsureLayout();
    std::vector<std::wstring> labels;
    // Ordered from the nearest hidden folder back to This PC, matching the folders menu.
    for (int i = firstVisible - 1; i >= 0; --i)
        labels.push_back(segments[size_t(i)].label);
    return labels;
}

void AddressBar::SetHover(int item) {
    if (hover == item) return;
    hover = item;
    Invalidate();
}

CursorKind AddressBar::Cursor() const {
    // The I-beam shows over empty space because a click there opens the text box.
    return !editing && hover == EmptyArea ? CursorKind::IBeam : CursorKind::Arrow;
}

std::wstring AddressBar::ToolTipText() const {
    if (editing) return {};
    if (hover == FoldersAbove) return Text(Str::FoldersAboveName);
    if (hover >= 0 && hover < int(segments.size()) && segments[size_t(hover)].path != PcLocation)
        return segments[size_t(hover)].path;
    return {};
}

bool AddressBar::OnPointerDown(const PointerEvent& e) {
    if (editing || e.button != 1) return false;
    pressed = HitTestAt(e.position);
    Invalidate();
    return true;
}

bool AddressBar::OnPointerMove(const PointerEvent& e) {
    if (editing) return false;
    SetHover(HitTestAt(e.position));
    return false;
}

bool AddressBar::OnPointerUp(const PointerEvent& e) {
    if (editing || e.button != 1) return false;
    const int was = pressed;
    pressed = NoItem;
    Invalidate();
    const int hit = HitTestAt(e.position);
    // A press cut short (the location changed under it) or a release elsewhere does nothing.
    if (was == NoItem || hit != was) return true;
    if (hit == FoldersAbove) {
        OpenFoldersMenu();
    } else if (hit == EmptyArea) {
        BeginEdit();
    } else if (hit >= 0 && hit < int(segments.size()) && onNavigate) {
        auto navigate = onNavigate;
        navigate(segments[size_t(hit)].path, false);
    }
    return true;
}

void AddressBar::OnPointerLeave() {
    SetHover(NoItem);
}

bool AddressBar::OnKeyDown(const KeyEvent& e) {
    if (editing && e.key == VK_ESCAPE) {
        EndEdit();
        return true;
    }
    return false;
}

void AddressBar::OpenFoldersMenu() {
    EnsureLayout();
    Window* window = Zembra::Widget::Detail::WindowOf(*this);
    if (!window || firstVisible <= 0) return;
    foldersMenu->items.clear();
    // The paths are taken now: the location may change while the menu is open.
    std::vector<std::wstring> paths;
    for (int i = firstVisible - 1; i >= 0; --i) {
        // Item ids are segment indices, while paths are stored nearest first: with firstVisible 3
        // the paths hold segments 2, 1, 0, so id 0 reads paths[2].
        foldersMenu->items.push_back(MenuItem::Command(i, MenuText(segments[size_t(i)].label)));
        paths.push_back(segments[size_t(i)].path);
    }
    const Zembra::AliveGuard self = alive.Guard();
    // The guard is captured by value so a pick made after the bar is destroyed does nothing.
    foldersMenu->onInvoke = [this, self, paths](const MenuItem& item) {
        if (!self.Alive() || item.id < 0 || item.id >= int(paths.size()) || !onNavigate) return;
        // Items run from the nearest hidden folder (the highest index) down to This PC.
        const std::wstring path = paths[paths.size() - 1 - size_t(item.id)];
        auto navigate = onNavigate;
        navigate(path, false);
    };
    foldersMenu->ShowBelow(*window, RectToScreen(moreRect), false);
}

Size AddressBar::OnMeasure(Size available) {
    // An unbounded width falls back to 200; the height is always BarHeight.
    const Size size{std::isfinite(available.width) ? available.width : 200, BarHeight};
    editBox->Measure(size);
    return size;
}

void AddressBar::OnArrange(Size finalSize) {
    // The edit box covers the whole bar, which draws nothing of its own while editing.
    editBox->Arrange({0, 0, finalSize.width, finalSize.height});
}

void AddressBar::OnThemeChanged() {
    // Text metrics can change with the theme, so crumbs are measured again.
    laidOutWidth = -1;
    Invalidate();
}

void AddressBar::OnDpiChanged() {
    laidOutWidth = -1;
    Invalidate();
}

void AddressBar::OnPaint(Canvas& canvas) {
    if (editing) return;
    EnsureLayout();
    const Theme& theme = GetTheme();
    const Rect bar{0, 0, Bounds().width, Bounds().height};
    // One device pixel in layout units, for a hairline border; the scale is kept above zero so the
    // division stays finite.
    const float pixel = 1 / std::max(canvas.Scale(), 0.01f);
    canvas.FillRoundedRect(bar, theme.cornerRadius, theme.controlFill);
    canvas.StrokeRoundedRect(bar, theme.cornerRadius, theme.controlStroke, pixel);
    // Clipped one unit inside the border so hover fills and trimmed text never paint over the
    // outline.
    canvas.PushClip({1, 1, std::max(0.0f, bar.width - 2), std::max(0.0f, bar.height - 2)});
    auto background = [&](int item, const Rect& r) {
        if (hover != item) return;
        // Only the hovered item gets a fill, darker while it is also the pressed one.
        canvas.FillRoundedRect(r, 4, pressed == item ? theme.subtleFillPressed : theme.subtleFillHover);
    };
    if (firstVisible > 0) {
        background(FoldersAbove, moreRect);
        canvas.DrawIconGlyph(MoreGlyph, moreRect, 12, theme.textSecondary);
        canvas.DrawIconGlyph(ChevronGlyph, {moreRect.x + moreRect.width, 0, Separator, BarHeight}, 8,
                             theme.textSecondary);
    }
    const int last = int(segments.size()) - 1;
    for (int i = firstVisible; i <= last; ++i) {
        const Crumb& crumb = segments[size_t(i)];
        background(i, crumb.rect);
        canvas.DrawTextLayout(crumb.layout, {crumb.rect.x + 6, 0},
                              i == last ? theme.textPrimary : theme.textSecondary);
        if (i != last)
            canvas.DrawIconGlyph(ChevronGlyph, {crumb.rect.x + crumb.rect.width, 0, Separator, BarHeight}, 8,
                                 theme.textSecondary);
    }
    canvas.PopClip();
}

} // namespace App
