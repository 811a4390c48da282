/*
 * Draws and drives a tree view on top of VirtualRowsView, whose rows come from a TreeRows model
 * over an ITreeViewSource. Each expand, collapse, refresh or path lookup first changes the model
 * and then brings the widget in line: the row count, the type-ahead's rows, the content width and
 * the horizontal bar, then a chevron animation and the onExpandedChanged or onSelectionChanged
 * callbacks. Callbacks run through copies and are followed by a check of a weak link, so a handler
 * that destroys the widget ends the method there. Label layouts are cached per node. The content
 * width only grows from the rows realised so far, and is zeroed whenever the rows change so that
 * it can shrink.
 */
#include "widget/list/tree_view.h"

#include "strings/toolkit_strings.h"
#include "widget/core/clock.h"
#include "widget/core/host.h"
#include "widget/core/theme.h"
#include "widget/graphics/canvas.h"
#include "widget/graphics/color.h"

#include <algorithm>
#include <cmath>

namespace Zembra::Widget::List {

namespace {

constexpr size_t MaxCachedLabels = 4000;
// The extra rows beyond the visible ones that are included when widths are measured and
// accessibility items are looked up.
constexpr int64_t Overscan = 4;
constexpr double ChevronSeconds = 0.14;
constexpr uint32_t ChevronGlyph = 0xE76C;

} // namespace

// ---- Source and model changes ----

TreeView::TreeView() {
    horizontalBar = AddChild(std::make_unique<ScrollBar>(0));
    horizontalBar->SetLineStep(24);
    horizontalBar->SetAutoHide(true);
    // The bar's value is the horizontal offset itself, which painting subtracts from each row's
    // indent.
    horizontalBar->valueChanged = [this](double v) {
        horizontalOffset = v;
        Invalidate();
    };
    typeAhead.timeoutMs = 1000;
    typeAhead.koreanInitials = true;
}

TreeView::~TreeView() {
    // Running chevron animations are cancelled with the host's animator before the widget goes.
    StopChevrons();
}

void TreeView::SetSource(ITreeViewSource* newSource) {
    StopChevrons();
    // Cached labels are keyed by the old source's node ids, so they are dropped before the model
    // is rebuilt, collapsed, over the new source.
    labels.clear();
    source = newSource;
    model = TreeRows(source);
    horizontalOffset = 0;
    contentWidth = 0;
    typeAhead.Clear();
    typeAhead.ForgetRows();
    SetRowCount(model.Count());
    GrowContentWidth();
    UpdateHorizontalRange();
    ScrollTo(0, false);
    Invalidate();
}

void TreeView::ResetRows() {
    StopChevrons();
    // Unlike SetSource, this keeps the label cache and the horizontal offset;
    // UpdateHorizontalRange then clamps the offset to the new width.
    model.Reset();
    contentWidth = 0;
    typeAhead.ForgetRows();
    SetRowCount(model.Count());
    GrowContentWidth();
    UpdateHorizontalRange();
    Invalidate();
}

void TreeView::SetShowIcons(bool show) {
    showIcons = show;
    // The width of every row changes with the icon column, so measuring starts again from zero.
    contentWidth = 0;
    GrowContentWidth();
    UpdateHorizontalRange();
    Invalidate();
}

void TreeView::ModelChanged(const TreeRowsChange& change, bool expanded, bool report) {
    // Whether the bar showed before the change: when it appears or goes, the space at the bottom
    // changes and layout must run again.
    const bool barShown = horizontalBar->Scrollable();
    SetRowCount(model.Count());
    typeAhead.ForgetRows();
    // Zeroing lets the width shrink after a collapse, since GrowContentWidth only ever widens from
    // its starting value.
    contentWidth = 0;
    GrowContentWidth();
    UpdateHorizontalRange();
    if (horizontalBar->Scrollable() != barShown) InvalidateLayout();
    // change.row is the row that was expanded or collapsed, and its node's chevron turns.
    const NodeId node = model.NodeAt(change.row);
    if (node != 0) StartChevron(node, expanded);
    Invalidate();
    if (report && onExpandedChanged) {
        // The handler runs through a copy, so it may reassign onExpandedChanged while it runs.
        auto notify = onExpandedChanged;
        notify(change.row, node, expanded);
    }
}

bool TreeView::Expand(int64_t row) {
    const TreeRowsChange change = model.Expand(row);
    if (!change.Changed()) return false;
    std::weak_ptr<Detail::WidgetLink> life = Link();
    ModelChanged(change, true, true);
    // A handler may have destroyed the widget; with the link expired, no member may be touched.
    if (life.expired()) return true;
    // Example: with 10 rows per page and 25 new child rows, shown is 9 and row + 9 is brought into
    // view. With 3 new rows, row + 3 is brought into view.
    const int64_t shown = std::min<int64_t>(std::max<int64_t>(0, rows.RowsPerPage() - 1), change.delta);
    EnsureRowVisible(std::min(RowCount() - 1, row + shown), ScrollAlign::Nearest, true);
    return true;
}

bool TreeView::Collapse(int64_t row) {
    const int64_t before = model.Selection();
    const TreeRowsChange change = model.Collapse(row);
    if (!change.Changed()) return false;
    std::weak_ptr<Detail::WidgetLink> life = Link();
    ModelChanged(change, false, true);
    if (life.expired()) return true;
    // A collapse moves a selection inside the subtree onto row, and that move is reported; a row
    // that was already selected is not reported again.
    if (model.Selection() == row && before != row) ReportSelection();
    return true;
}

bool TreeView::ToggleExpanded(int64_t row) {
    return model.IsExpanded(row) ? Collapse(row) : Expand(row);
}

void TreeView::ExpandSubtree(int64_t row, int64_t rowLimit) {
    const TreeRowsChange change = model.ExpandSubtree(row, rowLimit);
    if (change.Changed()) ModelChanged(change, true, true);
}

void TreeView::RefreshRow(int64_t row) {
    const int64_t before = model.Selection();
    const TreeRowsChange change = model.Refresh(row);
    if (!change.Changed()) return;
    // Refresh can leave the row collapsed when it has no children left.
    const bool expanded = model.IsExpanded(row);
    // The children were read again, not opened by the user: no chevron turns and nothing is reported.
    SetRowCount(model.Count());
    typeAhead.ForgetRows();
    contentWidth = 0;
    GrowContentWidth();
    UpdateHorizontalRange();
    InvalidateLayout();
    Invalidate();
    // A row that lost all its children is reported as collapsed, with the node it now has.
    if (!expanded && onExpandedChanged) {
        auto notify = onExpandedChanged;
        std::weak_ptr<Detail::WidgetLink> life = Link();
        notify(row, model.NodeAt(row), false);
        if (life.expired()) return;
    }
    // A selection that was found again at another row, or fell back to row, is reported.
    if (model.Selection() != before) ReportSelection();
}

int64_t TreeView::RowOfPath(const std::vector<NodeId>& pathFromTop, bool expandAncestors) {
    const int64_t count = model.Count();
    const int64_t row = model.RowOfPath(pathFromTop, expandAncestors);
    // Ancestors expanded for the path show up as a change of Count. The view is brought in line
    // without chevrons or an onExpandedChanged call.
    if (model.Count() != count) {
        SetRowCount(model.Count());
        typeAhead.ForgetRows();
        contentWidth = 0;
        GrowContentWidth();
        UpdateHorizontalRange();
        Invalidate();
    }
    return row;
}

void TreeView::SelectRow(int64_t row, bool scrollIntoView) {
    // Select is false for an unchanged or out-of-range row. Clearing with -1 repaints but is not
    // reported.
    if (model.Select(row)) {
        Invalidate();
        if (row >= 0) {
            std::weak_ptr<Detail::WidgetLink> life = Link();
            ReportSelection();
            if (life.expired()) return;
        }
    }
    // Scrolling happens even when the row was already selected.
    if (scrollIntoView && row >= 0 && row < RowCount()) EnsureRowVisible(row, ScrollAlign::Nearest, false);
}

void TreeView::ReportSelection() {
    if (!onSelectionChanged) return;
    auto notify = onSelectionChanged;
    notify(model.Selection(), model.SelectedNode());
}

// ---- Widths and the horizontal bar ----

FontSpec TreeView::LabelFont() const {
    FontSpec font;
    font.size = fontSize;
    font.weight = 400;
    return font;
}

const TextLayout& TreeView::LabelLayout(NodeId node) {
    // The cache is emptied whole once it passes MaxCachedLabels. Entries are keyed by node, so a
    // node's text is read once until a new source, theme or DPI clears the cache.
    if (labels.size() > MaxCachedLabels) labels.clear();
    auto found = labels.find(node);
    if (found != labels.end()) return found->second;
    TextOptions options;
    options.verticalAlignment = 1;
    const std::wstring text(source ? source->NodeText(node) : std::wstring_view{});
    // The box is 1e6 wide and one row tall; the same layout serves both measuring and painting.
    return labels.emplace(node, TextLayout::Create(text, LabelFont(), {1e6f, float(rows.RowHeight())}, options))
        .first->second;
}

float TreeView::RowWidth(int64_t row) {
    const NodeId node = model.NodeAt(row);
    if (node == 0) return 0;
    const TextLayout& label = LabelLayout(node);
    const float labelWidth = label ? label.NaturalWidth() : 0;
    // This follows the same horizontal steps as PaintRow: the indent, the chevron box and 4, then
    // 24 with icons or 4 without, then the label and a trailing 16.
    return IndentOf(model.DepthAt(row)) + ChevronBox + 4 + (showIcons ? 24 : 4) + labelWidth + 16;
}

void TreeView::GrowContentWidth() {
    if (!source) return;
    // Only the realised rows are measured, so the cost follows the viewport; rows never realised
    // do not widen the content.
    const RowRange realised = rows.RealizedRange(Overscan);
    float widest = contentWidth;
    for (int64_t row = realised.begin; row < realised.end; ++row)
        widest = std::max(widest, RowWidth(row));
    if (widest == contentWidth) return;
    contentWidth = widest;
    UpdateHorizontalRange();
}

void TreeView::UpdateHorizontalRange() {
    const bool barShown = horizontalBar->Scrollable();
    horizontalBar->SetRange(contentWidth, Bounds().width);
    // The offset is clamped to the bar's new maximum, so narrower content never leaves the view
    // scrolled past its end.
    horizontalOffset = std::clamp(horizontalOffset, 0.0, horizontalBar->MaxValue());
    horizontalBar->SetValue(horizontalOffset);
    if (horizontalBar->Scrollable() != barShown) InvalidateLayout();
}

void TreeView::OnViewportChanged() {
    // Rows scrolled in may be deeper or longer than any seen so far.
    GrowContentWidth();
}

void TreeView::ScrollHorizontallyTo(double offset) {
    // The range is 0 to contentWidth minus the width; when the content fits, 0 is the only offset.
    const double clamped = std::clamp(offset, 0.0, std::max(0.0, double(contentWidth) - Bounds().width));
    if (clamped == horizontalOffset) return;
    horizontalOffset = clamped;
    horizontalBar->SetValue(horizontalOffset);
    Invalidate();
}

void TreeView::RevealRowHorizontally(int64_t row, bool force) {
    if (row < 0 || row >= RowCount()) return;
    const double indent = IndentOf(model.DepthAt(row));
    // Example: with width 300 and indent 200, target is 200 + 140 - 288 = 52. From offset 0 the
    // view moves to 52; from 250 the indent lies left of the view, so the offset becomes 192; at
    // 100 it stays where it is.
    const double target = std::max(0.0, indent + 16 + 4 + 16 + 8 + 96 - (Bounds().width - 12));
    double offset = horizontalOffset;
    if (force || target == 0)
        offset = target;
    else if (indent - offset < 0)
        offset = std::max(0.0, indent - 8);
    else if (offset < target)
        offset = target;
    horizontalOffset = std::max(0.0, offset);
    horizontalBar->SetValue(horizontalOffset);
    Invalidate();
}

void TreeView::RevealScrollBars() {
    VirtualRowsView::RevealScrollBars();
    // The horizontal bar auto-hides, so it is told of the activity as well.
    horizontalBar->ReportActivity();
}

float TreeView::ContentBottom() const {
    // Rows end above the horizontal bar only while that bar can scroll.
    return horizontalBar->Scrollable() ? HorizontalBarHeight : 0;
}

bool TreeView::OnHorizontalWheel(float delta, bool precise) {
    if (!horizontalBar->Scrollable()) return false;
    // Each wheel unit moves 120 pixels for precise input and 96 otherwise; the result is false
    // when the content fits.
    ScrollHorizontallyTo(horizontalOffset - double(delta) * (precise ? 120 : 96));
    return true;
}

Size TreeView::OnMeasure(Size available) {
    // With no finite space offered, the view asks for 240 by 320.
    return {std::isfinite(available.width) ? available.width : 240,
            std::isfinite(available.height) ? available.height : 320};
}

void TreeView::OnArrange(Size finalSize) {
    // The range is updated first because Bounds may now have a new width.
    UpdateHorizontalRange();
    // While the vertical bar can scroll, the horizontal bar stops short of its thickness, so the
    // two do not overlap in the corner.
    const float barWidth = verticalBar->Scrollable() ? finalSize.width - ScrollBar::Thickness : finalSize.width;
    horizontalBar->Arrange(
        {0, finalSize.height - HorizontalBarHeight, std::max(0.0f, barWidth), HorizontalBarHeight});
    VirtualRowsView::OnArrange(finalSize);
    // After the base arrangement the realised rows may differ, so their widths are measured again.
    GrowContentWidth();
}

// ---- Chevrons ----

double TreeView::NowMs() const {
    Host* host = GetHost();
    // When attached, the host animator's clock is used, so times agree with the animations;
    // otherwise the global clock is used.
    return (host ? host->Animator().Now() : Zembra::Widget::Now()) * 1000.0;
}

void TreeView::StartChevron(NodeId node, bool expanding) {
    Host* host = GetHost();
    // A chevron already turning for this node is cancelled and dropped, so a quick expand then
    // collapse starts the new turn from its beginning.
    for (auto it = chevrons.begin(); it != chevrons.end(); ++it) {
        if (it->node != node) continue;
        if (host) host->Animator().Cancel(it->animation);
        chevrons.erase(it);
        break;
    }
    // Without a host there is no animator, and the chevron shows its final angle at once.
    if (!host) return;
    chevrons.push_back({node, expanding, 0, 0});
    std::weak_ptr<Detail::WidgetLink> life = Link();
    // Progress runs from 0 to 1 over ChevronSeconds. Both callbacks check the weak link, since
    // they may run after the widget is gone.
    const uint64_t id = host->Animator().Animate(
        0, 1, ChevronSeconds, Easing::EaseOutCubic,
        [this, life, node](float progress) {
            if (life.expired()) return;
            for (Chevron& c : chevrons)
                if (c.node == node) c.progress = progress;
            Invalidate();
        },
        [this, life, node] {
            if (life.expired()) return;
            std::erase_if(chevrons, [node](const Chevron& c) { return c.node == node; });
            Invalidate();
        });
    // The id is known only once Animate returns, so it is filled in afterwards. An id of 0 removes
    // the entry again, leaving the static angle.
    for (Chevron& c : chevrons)
        if (c.node == node) c.animation = id;
    if (id == 0) std::erase_if(chevrons, [node](const Chevron& c) { return c.node == node; });
}

void TreeView::StopChevrons() {
    if (Host* host = GetHost())
        for (const Chevron& c : chevrons)
            host->Animator().Cancel(c.animation);
    chevrons.clear();
}

float TreeView::ChevronAngle(NodeId node, bool expanded) const {
    for (const Chevron& c : chevrons)
        if (c.node == node) return (c.expanding ? c.progress : 1 - c.progress) * 90;
    return expanded ? 90.0f : 0.0f;
}

void TreeView::OnDetached() {
    // The animations belong to the host being left, so they are cancelled before the base
    // detaches.
    StopChevrons();
    VirtualRowsView::OnDetached();
}

void TreeView::OnThemeChanged() {
    // The cached layouts are dropped, so labels are laid out again when next drawn.
    labels.clear();
    Invalidate();
}

void TreeView::OnDpiChanged() {
    labels.clear();
    VirtualRowsView::OnDpiChanged();
}

void TreeView::OnFocusChanged(bool) {
    // The focus rings on the selected row depend on focus, so the rows are repainted.
    Invalidate();
}

// ---- Painting ----

void TreeView::OnPaint(Canvas& canvas) {
    if (!source || RowCount() == 0) return;
    canvas.PushClip(RowsArea());
    const RowRange visible = rows.VisibleRange();
    // Icons are asked for at 16 times the canvas scale, rounded and at least 1; a scale of 1.5
    // gives 24.
    const int32_t iconPixels = std::max<int32_t>(1, int32_t(std::lround(16 * canvas.Scale())));
    for (int64_t row = visible.begin; row < visible.end; ++row)
        PaintRow(canvas, row, iconPixels);
    canvas.PopClip();
}

void TreeView::SetMarkedNode(NodeId node) {
    if (node == markedNode) return;
    markedNode = node;
    Invalidate();
}

bool TreeView::IsRowMarked(int64_t row) const {
    if (row == dropTargetRow) return true;
    return markedNode != 0 && row >= 0 && row < model.Count() && model.NodeAt(row) == markedNode;
}

void TreeView::PaintRow(Canvas& canvas, int64_t row, int32_t iconPixels) {
    const Theme& theme = GetTheme();
    const Rect r = RowRect(row);
    // The row's box is inset by 4 horizontally and 2 vertically within the row.
    const Rect box = {4, r.y + 2, std::max(0.0f, Bounds().width - 8), std::max(0.0f, r.height - 4)};
    const bool dark = theme.mode == 1;
    const bool highContrast = theme.highContrast != 0 || theme.mode == 2;
    const bool selected = row == model.Selection();
    if (selected) {
        // In high contrast the accent fills solidly. Otherwise a faded accent is used, stronger in
        // dark mode and stronger again by 0.07 under the pointer, plus a 3 by 16 accent bar at the
        // left.
        const Color fill = highContrast ? theme.accent
                                        : Faded(theme.accent, (dark ? 0.26f : 0.15f) + (row == hoverRow ? 0.07f : 0.0f));
        canvas.FillRoundedRect(box, theme.cornerRadius, fill);
        if (!highContrast) canvas.FillRoundedRect({box.x, box.y + (box.height - 16) / 2, 3, 16}, 1.5f, theme.accent);
    } else if (row == hoverRow) {
        canvas.FillRoundedRect(box, theme.cornerRadius, theme.subtleFillHover);
    }
    // Marked rows, the drop target or the row holding markedNode, draw over any selection fill.
    if (IsRowMarked(row)) {
        canvas.FillRoundedRect(box, theme.cornerRadius, Faded(theme.accent, dark ? 0.3f : 0.2f));
        canvas.StrokeRoundedRect(box, theme.cornerRadius, theme.accent, 1.5f);
    }
    if (selected && IsFocused() && ShowsFocusVisual()) {
        canvas.StrokeRoundedRect(box, theme.cornerRadius, theme.focusStrokeOuter, 2);
        canvas.StrokeRoundedRect({box.x + 2, box.y + 2, std::max(0.0f, box.width - 4), std::max(0.0f, box.height - 4)},
                                 std::max(0.0f, theme.cornerRadius - 2), theme.focusStrokeInner, 1);
    }
    // Children may have gone since the rows were counted: such a row keeps its marks only.
    const NodeId node = model.NodeAt(row);
    if (node == 0) return;
    const int32_t depth = model.DepthAt(row);
    // Only the row's content is shifted by the horizontal offset; the backgrounds above keep the
    // full width.
    const float indent = float(IndentOf(depth) - horizontalOffset);
    const bool expanded = model.IsExpanded(row);
    // An expanded row always gets a chevron; a collapsed one gets one only when the source says it
    // may have children.
    if (expanded || source->HasChildren(node)) {
        const Rect chevron = {indent, r.y + (r.height - ChevronBox) / 2, ChevronBox, ChevronBox};
        const Color color = highContrast && selected ? theme.textOnAccent : theme.textPrimary;
        const float angle = ChevronAngle(node, expanded);
        // At angle 0 the glyph is drawn unrotated. Otherwise it is rotated about the box's centre,
        // and the transform's translation keeps (cx, cy) fixed; at 90 degrees c is 0 and s is 1.
        if (angle == 0) {
            canvas.DrawIconGlyph(ChevronGlyph, chevron, 10, color);
        } else {
            const float radians = angle * 3.14159265f / 180;
            const float c = std::cos(radians), s = std::sin(radians);
            const float cx = chevron.x + ChevronBox / 2, cy = chevron.y + ChevronBox / 2;
            canvas.PushTransform({c, s, -s, c, cx - c * cx + s * cy, cy - s * cx - c * cy});
            canvas.DrawIconGlyph(ChevronGlyph, chevron, 10, color);
            canvas.PopTransform();
        }
    }
    float x = indent + ChevronBox + 4;
    if (showIcons) {
        Bitmap icon = source->NodeIcon(node, iconPixels);
        if (icon) canvas.DrawBitmap(icon, {x, r.y + (r.height - 16) / 2, 16, 16}, {}, 1, 1);
        // x advances by the icon slot whether or not an icon came back, so labels line up.
        x += 24;
    } else {
        x += 4;
    }
    // Rows for which the source reports NodeDimmed draw their text in the disabled colour.
    canvas.DrawTextLayout(LabelLayout(node), {x, r.y},
                          source->NodeDimmed(node) ? theme.textDisabled : theme.textPrimary);
}

// ---- Accessibility ----

std::wstring TreeView::AccessibleName() const {
    const std::wstring name = Widget::AccessibleName();
    // When no name was set, the toolkit's tree string is used.
    return name.empty() ? std::wstring(ToolkitText(ToolkitStr::Tree)) : name;
}

int64_t TreeView::RowForItem(ItemId item) const {
    // Item ids are node ids, and 0 is no node.
    if (item == 0) return -1;
    const RowRange realised = rows.RealizedRange(Overscan);
    // Only realised rows are searched, so an item scrolled far away gives -1.
    for (int64_t row = realised.begin; row < realised.end; ++row)
        if (model.NodeAt(row) == item) return row;
    return -1;
}

bool TreeView::GetRowInfo(int64_t row, AccessItemInfo& info) const {
    const TreeRowInfo tree = model.Info(row);
    if (tree.node == 0) return false;
    info.role = Zembra::Widget::Role::TreeItem;
    if (source) info.name = std::wstring(source->NodeText(tree.node));
    info.isSelected = row == model.Selection();
    info.hasKeyboardFocus = IsFocused() && info.isSelected;
    // expandState is 0 for a row without children, 1 when collapsed and 2 when expanded; level
    // counts from 1.
    info.expandState = tree.hasChildren ? (tree.expanded ? 2 : 1) : 0;
    info.level = tree.depth + 1;
    info.supportsInvoke = true;
    // Rows beyond the int32 range report -1.
    info.row = row <= INT32_MAX ? int32_t(row) : -1;
    return true;
}

std::vector<ItemId> TreeView::GetSelection() const {
    const NodeId node = SelectedNode();
    return node ? std::vector<ItemId>{node} : std::vector<ItemId>{};
}

bool TreeView::ExpandItem(ItemId item, bool expand) {
    const int64_t row = RowForItem(item);
    if (row < 0) return false;
    return expand ? Expand(row) : Collapse(row);
}

bool TreeView::SelectItem(ItemId item, int32_t action) {
    // Action 2 clears the selection, and only when the item is the selected node. Any other action
    // selects the item and scrolls to it.
    if (action == 2) {
        if (item != SelectedNode()) return false;
        SelectRow(-1, false);
        return true;
    }
    const int64_t row = RowForItem(item);
    if (row < 0) return false;
    SelectRow(row, true);
    return true;
}

bool TreeView::ScrollItemIntoView(ItemId item) {
    // Bringing an item into view also selects it.
    return SelectItem(item, 0);
}

bool TreeView::InvokeItem(ItemId item) {
    const int64_t row = RowForItem(item);
    if (row < 0 || !onInvoke) return false;
    auto notify = onInvoke;
    // The handler runs through a copy, like the other callbacks.
    notify(row, NodeId(item));
    return true;
}

} // namespace Zembra::Widget::List
