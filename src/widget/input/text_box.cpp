/*
 * Drives a single-line text box: key, character, pointer and input-method events become calls on
 * the editing model, and the EditResult each call returns goes through Apply, which marks the
 * layout dirty, scrolls the caret into view, restarts the blink, repaints and notifies. Most
 * commands first commit a running composition with FinishComposition and merge its result with
 * their own. The layout of the displayed text, composition included, is cached in layout_ and
 * rebuilt by EnsureLayout once layoutDirty_ is set. Handlers that can run onChanged or onSubmit
 * take a Link beforehand and check its widget afterwards.
 */
#include "widget/input/text_box.h"

#include "strings/toolkit_strings.h"
#include "widget/core/host.h"
#include "widget/core/theme.h"
#include "widget/core/window.h"
#include "widget/graphics/canvas.h"
#include "widget/input/clipboard.h"
#include "widget/input/context_menu.h"
#include "widget/input/ime_bridge.h"

#include <algorithm>
#include <cmath>

namespace Zembra::Widget::Input {

using Models::CompositionClause;
using Models::EditResult;

namespace {

// The text area starts 10 DIPs in and leaves 8 on the right.
constexpr float TextLeft = 10;
// The sum of both margins; a box 218 DIPs wide leaves TextAreaWidth 200 for text.
constexpr float TextInset = 18;

// True when any part of the model changed; Apply does nothing otherwise.
bool Changed(const EditResult& r) {
    return r.textChanged || r.selectionChanged || r.compositionChanged;
}

Color WithAlpha(Color c, float a) {
    c.a = a;
    return c;
}

// Runs of equal attribute bytes become the composition's clauses.
std::vector<CompositionClause> ClausesOf(const std::vector<uint8_t>& attributes) {
    // Example: attributes {0, 0, 1, 1, 1} give the clauses [0, 2) with attribute 0 and [2, 5) with
    // attribute 1; an empty vector gives no clauses, and UpdateComposition then makes one clause
    // of attribute 0.
    std::vector<CompositionClause> clauses;
    for (size_t i = 0; i < attributes.size(); ++i) {
        if (!clauses.empty() && clauses.back().attribute == attributes[i])
            clauses.back().end = i + 1;
        else
            clauses.push_back({i, i + 1, attributes[i]});
    }
    return clauses;
}

} // namespace

TextBox::TextBox() = default;

TextBox::TextBox(const std::wstring& text) {
    model_.SetText(text);
}

TextBox::~TextBox() = default;

// ---- Services ----

double TextBox::Time() const {
    Host* host = GetHost();
    // The animator's clock scaled by 1000; the model compares these times when it merges undo
    // steps.
    return host ? host->Animator().Now() * 1000.0 : 0.0;
}

HWND TextBox::OwnerWindow() const {
    Host* host = GetHost();
    Window* window = host ? host->AsWindow() : nullptr;
    return window ? window->Handle() : nullptr;
}

IClipboard& TextBox::Clipboard() const {
    // A clipboard set with SetClipboard wins; otherwise the system's instance is used, looked up
    // again on each call.
    return clipboard_ ? *clipboard_ : SystemClipboard::Instance();
}

IImeBridge& TextBox::ImeBridge() const {
    return imeBridge_ ? *imeBridge_ : SystemImeBridge::Instance();
}

// ---- Text ----

void TextBox::SetText(const std::wstring& text) {
    // The input method would otherwise commit its copy of the composition into the new text later.
    if (model_.IsComposing()) ImeBridge().CancelComposition(OwnerWindow());
    // Kept so that ValueChanged is raised only when the text really differs, e.g. not when the
    // same text is set again.
    const std::wstring before = model_.Text();
    model_.SetText(text);
    // New text starts scrolled to its beginning; KeepCaretVisible then scrolls to the caret, which
    // the model's SetText puts at the end.
    scrollX_ = 0;
    layoutDirty_ = true;
    EnsureLayout();
    KeepCaretVisible();
    Invalidate();
    // Unlike Apply, this never calls onChanged.
    if (model_.Text() != before) RaiseAccessibilityEvent(AccessibilityEvent::ValueChanged);
}

void TextBox::SetPlaceholder(std::wstring text) {
    placeholder_ = std::move(text);
    placeholderLayout_ = {};
    Invalidate();
}

void TextBox::SelectAll() {
    // The composition is committed first so that it becomes part of what gets selected.
    EditResult r = FinishComposition();
    r |= model_.SelectAll();
    Apply(r);
}

std::wstring TextBox::AccessibleName() const {
    // A box without a name of its own is announced by its placeholder.
    std::wstring name = Widget::AccessibleName();
    return name.empty() ? placeholder_ : name;
}

bool TextBox::SetValue(const std::wstring& value) {
    // The accessibility path: refused on a disabled box, and unlike SetText it notifies onChanged,
    // through a copy of the callback.
    if (!IsEnabled()) return false;
    SetText(value);
    if (auto changed = onChanged) changed();
    return true;
}

// ---- Applying edits ----

EditResult TextBox::FinishComposition() {
    // With nothing composed the result is empty and the input method is not called.
    if (!model_.IsComposing()) return {};
    EditResult r = model_.CommitComposition(Time());
    ImeBridge().CancelComposition(OwnerWindow());
    return r;
}

void TextBox::Apply(const EditResult& r) {
    if (!Changed(r)) return;
    // Any change, even of the selection alone, rebuilds the layout, scrolls to the caret, shows
    // the caret and repaints.
    layoutDirty_ = true;
    KeepCaretVisible();
    RestartBlink();
    Invalidate();
    // Notifications follow text changes only.
    if (!r.textChanged) return;
    // Checked after the accessibility event: when the link's widget is null by then, onChanged is
    // not called.
    auto link = Link();
    RaiseAccessibilityEvent(AccessibilityEvent::ValueChanged);
    if (!link->widget) return;
    if (auto changed = onChanged) changed();
}

void TextBox::EnsureLayout() const {
    // A layout is built once and reused until something sets layoutDirty_.
    if (layout_ && !layoutDirty_) return;
    FontSpec font;
    font.size = GetTheme().bodyTextSize;
    // Unbounded in both directions, so the line never wraps and its full width is known for
    // scrolling.
    layout_ = TextLayout::Create(model_.DisplayText(), font, {Infinity, Infinity}, TextOptions{});
    layoutDirty_ = false;
}

const TextLayout& TextBox::Layout() const {
    EnsureLayout();
    return layout_;
}

float TextBox::TextAreaWidth() const {
    return std::max(0.0f, Bounds().width - TextInset);
}

Point TextBox::TextOrigin() const {
    EnsureLayout();
    // Shifted left by the scroll offset and centred vertically, floored to a whole DIP; e.g. a
    // height of 32 and a layout 19 high give y 6.
    return {TextLeft - scrollX_, std::floor((Bounds().height - layout_.Size().height) / 2)};
}

Rect TextBox::ImeCaretRect() const {
    EnsureLayout();
    Rect caret = layout_.CaretRect(uint32_t(model_.CompositionCaret()), false);
    // A zero-height caret, as an empty layout can give, takes the layout's height instead.
    if (caret.height <= 0) caret.height = layout_.Size().height;
    const Point origin = TextOrigin();
    caret.x += origin.x;
    caret.y += origin.y;
    return caret;
}

void TextBox::KeepCaretVisible() {
    // Nothing to do before the box has a width; the negated comparison also rejects NaN.
    if (!(Bounds().width > 0)) return;
    EnsureLayout();
    const float x = layout_.CaretRect(uint32_t(model_.CompositionCaret()), false).x;
    const float w = TextAreaWidth();
    // Keeps 2 DIPs right of the caret free. Example: a width of 218 gives w 200; a caret at x 250
    // with scrollX_ 0 exceeds 198, so scrollX_ becomes 52.
    if (x - scrollX_ > w - 2) scrollX_ = x - w + 2;
    // A caret left of the view scrolls so that it sits at the left edge.
    if (x - scrollX_ < 0) scrollX_ = x;
    // Never scrolls before the start or past the text's width plus 2 DIPs; text narrower than the
    // area always clamps to 0.
    scrollX_ = std::clamp(scrollX_, 0.0f, std::max(0.0f, layout_.Size().width + 2 - w));
}

void TextBox::RestartBlink() {
    // The caret shows at once after each change, and the timer restarts from a full period.
    caretVisible_ = true;
    KillTimer(blinkTimer_);
    blinkTimer_ = 0;
    if (IsFocused()) {
        const UINT ms = blinkTimeSource_ ? blinkTimeSource_() : GetCaretBlinkTime();
        // 0 and INFINITE mean no blinking, so the caret simply stays visible; otherwise the
        // milliseconds are divided by 1000 for SetTimer.
        if (ms != 0 && ms != INFINITE)
            blinkTimer_ = SetTimer(
                ms / 1000.0,
                [this] {
                    caretVisible_ = !caretVisible_;
                    Invalidate();
                },
                true);
    }
    Invalidate();
}

size_t TextBox::IndexAt(Point local) const {
    EnsureLayout();
    const std::wstring display = model_.DisplayText();
    // Hit-tested at the layout's vertical middle, so any y maps onto the single line; x moves into
    // layout coordinates by the margin and the scroll.
    const TextHit hit = layout_.HitTest({local.x - TextLeft + scrollX_, layout_.Size().height / 2});
    size_t index = hit.index;
    // A hit on a character's trailing half means the position after its grapheme cluster.
    if (hit.trailing) index = model_.Boundary().NextCharacter(display.data(), display.size(), index);
    // The index is into the displayed text, which includes any composition.
    return std::min(index, display.size());
}

// ---- Keys and characters ----

bool TextBox::OnKeyDown(const KeyEvent& e) {
    // Keys the input method is processing, and Caps Lock, are not handled.
    if (e.key == VK_PROCESSKEY || e.key == VK_CAPITAL) return false;
    const bool shift = e.modifiers & Modifiers::Shift;
    const bool ctrl = e.modifiers & Modifiers::Ctrl;
    const bool alt = e.modifiers & Modifiers::Alt;
    // Alt without Ctrl is not handled here.
    if (alt && !ctrl) return false;
    // Ctrl+Alt is AltGr on many keyboards: its letters type characters and are no shortcuts.
    const bool shortcut = ctrl && !alt;
    const double time = Time();
    EditResult r;
    switch (e.key) {
    case VK_BACK:
        // Each editing or moving key commits the composition first and merges both results, so
        // Apply sees every change.
        r = FinishComposition();
        r |= model_.Backspace(ctrl, time);
        break;
    case VK_RETURN: {
        // Without a handler, Enter goes unhandled.
        if (!onSubmit) return false;
        // The handler is copied and a link taken before Apply, which may destroy the box; submit
        // runs only if the box still exists.
        auto submit = onSubmit;
        auto link = Link();
        Apply(FinishComposition());
        if (link->widget) submit();
        return true;
    }
    case VK_ESCAPE:
        // Escape is consumed only to cancel a composition, in the model and in the input method.
        if (!model_.IsComposing()) return false;
        r = model_.CancelComposition();
        ImeBridge().CancelComposition(OwnerWindow());
        break;
    case VK_END:
    case VK_HOME:
        r = FinishComposition();
        r |= e.key == VK_END ? model_.MoveEnd(shift) : model_.MoveHome(shift);
        break;
    case VK_LEFT:
    case VK_RIGHT:
        r = FinishComposition();
        r |= e.key == VK_LEFT ? model_.MoveLeft(shift, ctrl) : model_.MoveRight(shift, ctrl);
        break;
    case VK_INSERT:
        // Ctrl+Insert copies and Shift+Insert pastes; Ctrl+Alt+Insert is not handled.
        if (ctrl) {
            if (!shortcut) return false;
            Copy();
        } else if (shift) {
            Paste();
        } else {
            return false;
        }
        return true;
    case VK_DELETE:
        // Shift+Delete cuts; Ctrl+Shift+Delete deletes a word instead.
        if (shift && !ctrl) {
            Cut();
            return true;
        }
        r = FinishComposition();
        r |= model_.DeleteForward(ctrl, time);
        break;
    case VK_APPS:
        ShowContextMenu({}, true);
        return true;
    case VK_F10:
        if (!shift) return false;
        ShowContextMenu({}, true);
        return true;
    case 'A':
        if (!shortcut) return false;
        SelectAll();
        return true;
    case 'C':
    case 'X':
    case 'V':
        if (!shortcut) return false;
        if (e.key == 'C') Copy();
        if (e.key == 'X') Cut();
        if (e.key == 'V') Paste();
        return true;
    case 'Z':
    case 'Y':
        if (!shortcut) return false;
        // Ctrl+Y and Ctrl+Shift+Z redo; plain Ctrl+Z undoes.
        Undo(e.key == 'Y' || shift);
        return true;
    default:
        return false;
    }
    Apply(r);
    return true;
}

bool TextBox::OnChar(const CharEvent& e) {
    const uint32_t cp = e.codePoint;
    // C0 controls and DEL are not typed.
    if (cp < 0x20 || cp == 0x7F) return false;
    const double time = Time();
    EditResult r;
    if (cp <= 0xFFFF) {
        // A character the filter rejects is still consumed and inserts nothing; characters outside
        // the Basic Multilingual Plane skip the filter.
        if (charFilter && !charFilter(wchar_t(cp))) return true;
        r = model_.InsertChar(uint16_t(cp), time);
    } else {
        // Split into a surrogate pair fed one unit at a time; e.g. U+10437 gives v 0x437, a high
        // unit 0xD801 and a low unit 0xDC37.
        const uint32_t v = cp - 0x10000;
        r = model_.InsertChar(uint16_t(0xD800 + (v >> 10)), time);
        r |= model_.InsertChar(uint16_t(0xDC00 + (v & 0x3FF)), time);
    }
    Apply(r);
    return true;
}

bool TextBox::OnIme(const ImeEvent& e) {
    const double time = Time();
    EditResult r;
    switch (e.kind) {
    case ImeEvent::Composition:
        // A negative caret from the input method becomes 0.
        r = model_.UpdateComposition(e.text, size_t(std::max(e.caret, 0)), ClausesOf(e.attributes));
        break;
    case ImeEvent::Result:
        // A result replaces the running composition, or is inserted at the selection when none
        // runs.
        r = model_.IsComposing() ? model_.CommitText(e.text, time) : model_.InsertText(e.text, time);
        break;
    case ImeEvent::End:
        // End commits what is still composed; an empty composition is cancelled, leaving the text
        // as it was.
        if (model_.IsComposing())
            r = model_.Composition().empty() ? model_.CancelComposition() : model_.CommitComposition(time);
        break;
    default:
        break;
    }
    Apply(r);
    return true;
}

// ---- Clipboard and history ----

void TextBox::Copy() {
    // Committed first because SelectedText gives nothing while composing.
    EditResult r = FinishComposition();
    if (std::optional<std::wstring> selected = model_.SelectedText())
        Clipboard().SetText(OwnerWindow(), *selected);
    Apply(r);
}

void TextBox::Cut() {
    EditResult r = FinishComposition();
    // The text leaves the box only once the clipboard holds it.
    if (std::optional<std::wstring> selected = model_.SelectedText())
        if (Clipboard().SetText(OwnerWindow(), *selected)) r |= model_.Cut(Time()).result;
    Apply(r);
}

void TextBox::Paste() {
    std::wstring text;
    // Without clipboard text nothing happens, and the composition keeps running.
    if (!Clipboard().GetText(OwnerWindow(), text)) return;
    EditResult r = FinishComposition();
    // Line breaks become spaces, so the text stays on one line.
    r |= model_.InsertSingleLine(text, Time());
    Apply(r);
}

void TextBox::Undo(bool redo) {
    EditResult r = FinishComposition();
    r |= redo ? model_.Redo() : model_.Undo();
    Apply(r);
}

void TextBox::DeleteSelection() {
    EditResult r = FinishComposition();
    // Without a selection nothing is deleted, so the menu's Delete never removes a single
    // character.
    if (model_.HasSelection()) r |= model_.DeleteForward(false, Time());
    Apply(r);
}

// ---- Edit menu ----

std::vector<MenuItem> TextBox::EditMenuItems() const {
    auto item = [](EditMenuId id, ToolkitStr text, const wchar_t* shortcut, bool enabled) {
        MenuItem m = MenuItem::Command(int32_t(id), ToolkitText(text), shortcut);
        m.enabled = enabled;
        return m;
    };
    const bool selection = model_.HasSelection();
    // Cut, Copy and Delete need a selection and Select All needs text; Paste is offered whatever
    // the clipboard holds.
    return {item(EditMenuId::Undo, ToolkitStr::Undo, L"Ctrl+Z", model_.CanUndo()),
            MenuItem::Separator(),
            item(EditMenuId::Cut, ToolkitStr::Cut, L"Ctrl+X", selection),
            item(EditMenuId::Copy, ToolkitStr::Copy, L"Ctrl+C", selection),
            item(EditMenuId::Paste, ToolkitStr::Paste, L"Ctrl+V", true),
            item(EditMenuId::Delete, ToolkitStr::Delete, L"Del", selection),
            MenuItem::Separator(),
            item(EditMenuId::SelectAll, ToolkitStr::SelectAll, L"Ctrl+A", !model_.Text().empty())};
}

void TextBox::RunEditCommand(int32_t id) {
    switch (EditMenuId(id)) {
    case EditMenuId::Undo:
        Undo(false);
        break;
    case EditMenuId::Cut:
        Cut();
        break;
    case EditMenuId::Copy:
        Copy();
        break;
    case EditMenuId::Paste:
        Paste();
        break;
    case EditMenuId::Delete:
        DeleteSelection();
        break;
    case EditMenuId::SelectAll:
        SelectAll();
        break;
    }
}

void TextBox::ShowContextMenu(Point screenPoint, bool fromKeyboard) {
    Host* host = GetHost();
    Window* window = host ? host->AsWindow() : nullptr;
    if (!window) return;
    if (fromKeyboard) {
        // From the keyboard, the menu opens at the caret's bottom-left corner, converted to screen
        // pixels.
        const Rect caret = ImeCaretRect();
        screenPoint = host->ClientToScreen(PointToHost({caret.x, caret.y + caret.height}));
    }
    if (!contextMenu_) {
        contextMenu_ = std::make_unique<ContextMenu>();
        // The menu lives as long as the box and drops its handler when destroyed.
        contextMenu_->onInvoke = [this](const MenuItem& item) { RunEditCommand(item.id); };
    }
    // Rebuilt on every show, so the enabled states match the current selection and history.
    contextMenu_->items = EditMenuItems();
    contextMenu_->ShowAt(*window, screenPoint.x, screenPoint.y, fromKeyboard);
}

// ---- Pointer ----

bool TextBox::OnPointerDown(const PointerEvent& e) {
    // Only buttons 1 and 2 are handled.
    if (e.button != 1 && e.button != 2) return false;
    EditResult r = FinishComposition();
    const size_t index = IndexAt(e.position);
    // Button 1 places the caret or selects; button 2 keeps a selection the click falls in, both
    // ends included, so the edit menu acts on it, and moves the caret otherwise.
    if (e.button == 1) {
        // A double click or more selects the word; a single click places the caret, extending the
        // selection with Shift.
        if (e.clickCount >= 2)
            r |= model_.SelectWordAt(index);
        else
            r |= model_.MoveCaret(index, (e.modifiers & Modifiers::Shift) != 0);
        // Later pointer moves extend the selection while the button stays pressed.
        selecting_ = true;
    } else if (!model_.HasSelection() || index < model_.SelectionStart() || index > model_.SelectionEnd()) {
        r |= model_.MoveCaret(index, false);
    }
    Apply(r);
    return true;
}

bool TextBox::OnPointerMove(const PointerEvent& e) {
    // Drags count only after a button 1 press in the box and while it is still pressed.
    if (!selecting_ || !IsPressed()) return false;
    Apply(model_.MoveCaret(IndexAt(e.position), true));
    return true;
}

bool TextBox::OnPointerUp(const PointerEvent& e) {
    if (e.button == 1) {
        // Releasing button 1 ends a drag selection; releasing button 2 shows the edit menu at that
        // point.
        selecting_ = false;
        return true;
    }
    if (e.button != 2) return false;
    Host* host = GetHost();
    if (host) ShowContextMenu(host->ClientToScreen(PointToHost(e.position)), false);
    return true;
}

// ---- Focus and lifetime ----

void TextBox::OnFocusChanged(bool focused) {
    if (focused) {
        Host* host = GetHost();
        // With focus visuals shown and some text, gaining focus selects all of it.
        if (host && host->FocusVisualsShown() && !model_.Text().empty()) Apply(model_.SelectAll());
        RestartBlink();
        InvalidateLayout();
        return;
    }
    // Committing the composition may run onChanged; nothing more is done if that destroyed the
    // box.
    auto link = Link();
    Apply(FinishComposition());
    if (!link->widget) return;
    KillTimer(blinkTimer_);
    blinkTimer_ = 0;
    // An unfocused box has no caret and no running timer.
    caretVisible_ = false;
    selecting_ = false;
    Invalidate();
    InvalidateLayout();
    if (auto lost = onFocusLost) lost();
}

void TextBox::OnDetached() {
    // The host dropped the widget's timers already.
    blinkTimer_ = 0;
    selecting_ = false;
}

void TextBox::OnThemeChanged() {
    // Both layouts depend on the theme's text size, so both are rebuilt.
    layoutDirty_ = true;
    placeholderLayout_ = {};
    InvalidateLayout();
}

// ---- Layout and painting ----

Size TextBox::OnMeasure(Size available) {
    Widget::OnMeasure(available);
    // Takes all of a finite width, 200 DIPs otherwise; the height is the theme's control height.
    return {std::isfinite(available.width) ? available.width : 200.0f, GetTheme().controlHeight};
}

void TextBox::OnArrange(Size finalSize) {
    Widget::OnArrange(finalSize);
    // A new width changes the text area, so the scroll offset is recomputed.
    layoutDirty_ = true;
    KeepCaretVisible();
}

void TextBox::OnPaint(Canvas& canvas) {
    const Theme& theme = GetTheme();
    const bool enabled = IsEnabled();
    const bool focused = IsFocused();
    const float width = Bounds().width, height = Bounds().height;
    const float scale = canvas.Scale();
    // A whole number of physical pixels, at least one, in DIPs: scale 1.5 rounds to 2 and gives
    // 1.33, scale 1 gives 1.
    const float devicePixel = std::max(1.0f, std::round(scale)) / scale;
    const Rect box{0, 0, width, height};

    Color fill = theme.controlFillDisabled;
    // Disabled, focused, hovered and resting boxes each use their own fill.
    if (enabled)
        fill = focused ? theme.cardBackground : IsHovered() ? theme.controlFillHover : theme.controlFill;
    canvas.FillRoundedRect(box, theme.cornerRadius, fill);
    canvas.StrokeRoundedRect(box, theme.cornerRadius,
                             enabled ? theme.controlStroke : theme.controlStrokeDisabled, devicePixel);
    if (enabled) {
        // Clipped to the rounded shape, so the bottom line follows the corners.
        canvas.PushRoundedClip(box, theme.cornerRadius);
        // A focused box has a 2 DIP accent underline, an unfocused one a line one device pixel
        // high.
        const float line = focused ? 2.0f : devicePixel;
        canvas.FillRect({0, height - line, width, line}, focused ? theme.accent : theme.controlStrongStroke);
        canvas.PopClip();
    }

    // The text clip reaches one DIP beyond the text area on each side, so a caret at either edge
    // still shows.
    canvas.PushClip({TextLeft - 1, 0, TextAreaWidth() + 2, height});
    EnsureLayout();
    const Color textColor = enabled ? theme.textPrimary : theme.textDisabled;
    const bool composing = model_.IsComposing();
    // The placeholder shows only with no text and no composition, and it does not scroll.
    if (model_.Text().empty() && model_.Composition().empty() && !placeholder_.empty()) {
        // Kept across paints, so that its drawn pixels are kept with it.
        if (!placeholderLayout_) {
            FontSpec font;
            font.size = theme.bodyTextSize;
            placeholderLayout_ = TextLayout::Create(placeholder_, font, {Infinity, Infinity}, TextOptions{});
        }
        canvas.DrawTextLayout(placeholderLayout_,
                              {TextLeft, std::floor((height - placeholderLayout_.Size().height) / 2)},
                              enabled ? theme.textSecondary : theme.textDisabled);
    }
    const Point origin = TextOrigin();
    // The selection is highlighted only while focused, enabled and not composing.
    if (focused && enabled && !composing && model_.HasSelection()) {
        const size_t start = model_.SelectionStart();
        for (Rect r : layout_.RangeRects(uint32_t(start), uint32_t(model_.SelectionEnd() - start)))
            canvas.FillRect({r.x + origin.x, r.y + origin.y, r.width, r.height},
                            WithAlpha(theme.accent, 0.4f));
    }
    // Composition highlights are drawn before the text, so the glyphs lie over them.
    if (composing) PaintComposition(canvas, origin, textColor);
    canvas.DrawTextLayout(layout_, origin, textColor);
    // During composition the caret shows even if a selection exists; otherwise it shows only
    // without one.
    if (focused && enabled && caretVisible_ && (composing || !model_.HasSelection())) {
        Rect caret = ImeCaretRect();
        // At least one DIP wide, snapped to device pixels.
        caret.width = std::max(1.0f, devicePixel);
        canvas.FillRect(canvas.SnapRect(caret), textColor);
    }
    canvas.PopClip();
}

void TextBox::PaintComposition(Canvas& canvas, Point origin, Color textColor) {
    const Theme& theme = GetTheme();
    // One DIP, or one physical pixel where that is wider.
    const float thin = std::max(1.0f, 1.0f / canvas.Scale());
    // Clause offsets are into the composition, which starts at CompositionStart in the displayed
    // text.
    const size_t base = model_.CompositionStart();
    for (const CompositionClause& clause : model_.Clauses()) {
        // Clauses with attribute 1 or 3 get the accent highlight and a 2 DIP underline; attribute
        // 4 is underlined in the critical color.
        const bool target = clause.attribute == 1 || clause.attribute == 3;
        const float thickness = target ? 2.0f : thin;
        const Color underline = clause.attribute == 4 ? theme.critical : textColor;
        for (Rect r :
             layout_.RangeRects(uint32_t(base + clause.start), uint32_t(clause.end - clause.start))) {
            r.x += origin.x;
            r.y += origin.y;
            if (target) canvas.FillRect(r, WithAlpha(theme.accent, 0.4f));
            canvas.FillRect({r.x, r.y + r.height - thickness, r.width, thickness}, underline);
        }
    }
}

} // namespace Zembra::Widget::Input
