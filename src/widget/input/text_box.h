// The toolkit's single-line text input: maps keys, characters, pointer and input-method events to
// the editing model, applies what changed (layout, horizontal scrolling, caret blink, notifications,
// repaint), paints itself, and offers the edit menu.
#pragma once

#include "widget/core/widget.h"
#include "widget/graphics/color.h"
#include "widget/graphics/text_layout.h"
#include "widget/input/menu_item.h"
#include "widget/input/text_edit_model.h"

#include <windows.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Zembra::Widget::Input {

class ContextMenu;
class IClipboard;
class IImeBridge;

// The ids of the edit menu's items.
enum class EditMenuId : int32_t { Undo = 1, Cut = 2, Copy = 3, Paste = 4, Delete = 5, SelectAll = 6 };

class TextBox : public Widget {
public:
    TextBox();
    explicit TextBox(const std::wstring& text);
    ~TextBox() override;

    // Replaces the text (a running composition is cancelled, in the input method too), scrolls to
    // the start and clears the history. onChanged is not called.
    void SetText(const std::wstring& text);
    std::wstring Text() const { return model_.Text(); }
    void SetPlaceholder(std::wstring text);
    const std::wstring& Placeholder() const { return placeholder_; }
    void SelectAll();
    // Direct access, e.g. to preset a selection with MoveCaret.
    Models::TextEditModel& Model() { return model_; }
    const Models::TextEditModel& Model() const { return model_; }

    // After every text change by the user or through accessibility (not after SetText).
    std::function<void()> onChanged;
    // Enter; while empty, Enter is not handled.
    std::function<void()> onSubmit;
    std::function<void()> onFocusLost;
    // Asked for each typed character of the Basic Multilingual Plane; false drops it.
    std::function<bool(wchar_t)> charFilter;

    // Observed, not owned; null (the default) means the system's.
    void SetClipboard(IClipboard* clipboard) { clipboard_ = clipboard; }
    void SetImeBridge(IImeBridge* bridge) { imeBridge_ = bridge; }
    // The caret blink time in milliseconds (0 or INFINITE: no blinking); empty means the system's.
    void SetBlinkTimeSourceForTesting(std::function<UINT()> source) { blinkTimeSource_ = std::move(source); }

    // The edit menu at a point in screen pixels; needs a window.
    void ShowContextMenu(Point screenPoint, bool fromKeyboard);
    // The items the edit menu would show now, and what choosing one does.
    std::vector<MenuItem> EditMenuItems() const;
    void RunEditCommand(int32_t id);
    ContextMenu* GetContextMenu() const { return contextMenu_.get(); }

    float ScrollX() const { return scrollX_; }
    bool CaretVisible() const { return caretVisible_; }
    bool IsSelecting() const { return selecting_; }
    uint64_t BlinkTimer() const { return blinkTimer_; }
    // The displayed text's layout, rebuilt first when something changed.
    const TextLayout& Layout() const;
    // The origin of the text layout in local coordinates.
    Point TextOrigin() const;

    bool CanFocus() const override { return true; }
    CursorKind Cursor() const override { return CursorKind::IBeam; }
    Zembra::Widget::Role Role() const override { return Zembra::Widget::Role::Edit; }
    std::wstring AccessibleName() const override;
    std::wstring Value() const override { return model_.Text(); }
    bool IsReadOnly() const override { return false; }
    bool IsPassword() const override { return false; }
    bool SetValue(const std::wstring& value) override;
    const char* TypeName() const override { return "TextBox"; }
    bool OnPointerDown(const PointerEvent& e) override;
    bool OnPointerUp(const PointerEvent& e) override;
    bool OnPointerMove(const PointerEvent& e) override;
    void OnCaptureLost() override { selecting_ = false; }
    bool OnPointerWheel(const WheelEvent&) override { return false; }
    bool OnKeyDown(const KeyEvent& e) override;
    bool OnChar(const CharEvent& e) override;
    bool OnIme(const ImeEvent& e) override;
    void OnFocusChanged(bool focused) override;
    bool AcceptsIme() const override { return true; }
    Rect ImeCaretRect() const override;
    Size OnMeasure(Size available) override;
    void OnArrange(Size finalSize) override;
    void OnPaint(Canvas& canvas) override;
    void OnVisualStateChanged() override { Invalidate(); }
    void OnThemeChanged() override;
    void OnDpiChanged() override {
        layoutDirty_ = true;
        placeholderLayout_ = {};
    }
    void OnDetached() override;

private:
    // Milliseconds of the host's animation clock; 0 without a host.
    double Time() const;
    HWND OwnerWindow() const;
    IClipboard& Clipboard() const;
    IImeBridge& ImeBridge() const;

    // Commits a running composition and tells the input method to drop its copy.
    Models::EditResult FinishComposition();
    // Layout, scrolling, blink, notifications and repaint for what changed. onChanged may destroy
    // the box: callers touch nothing after it.
    void Apply(const Models::EditResult& result);
    void EnsureLayout() const;
    void KeepCaretVisible();
    void RestartBlink();
    float TextAreaWidth() const;
    size_t IndexAt(Point local) const;

    void Copy();
    void Cut();
    void Paste();
    void Undo(bool redo);
    void DeleteSelection();
    void PaintComposition(Canvas& canvas, Point origin, Color textColor);

    Models::TextEditModel model_;
    std::wstring placeholder_;
    bool caretVisible_ = false;
    uint64_t blinkTimer_ = 0;
    bool selecting_ = false;
    float scrollX_ = 0;
    // A cache of what the model displays, rebuilt on demand.
    mutable TextLayout layout_;
    mutable bool layoutDirty_ = true;
    TextLayout placeholderLayout_; // made on the first paint that shows it
    std::unique_ptr<ContextMenu> contextMenu_;
    IClipboard* clipboard_ = nullptr; // observed
    IImeBridge* imeBridge_ = nullptr; // observed
    std::function<UINT()> blinkTimeSource_;
};

} // namespace Zembra::Widget::Input
