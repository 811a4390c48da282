// The base of every visible element: a node of a retained tree that measures, arranges, paints,
// answers hit tests and accessibility queries, and handles input bubbling up from its descendants.
#pragma once

#include "widget/core/events.h"
#include "widget/core/widget_info.h"
#include "widget/core/widget_link.h"
#include "widget/graphics/geometry.h"

#include <windows.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Zembra::Widget {

class Canvas;
class Host;
struct Theme;
namespace Detail {
class AnimatedProperty;
}

class Widget {
public:
    Widget();
    Widget(const Widget&) = delete;
    Widget& operator=(const Widget&) = delete;

    // The virtual operations, in slot order. Subclasses that override a member named like a type
    // (Role, RangeInfo, ScrollInfo, GridInfo) must name the type as Zembra::Widget::Role and so on,
    // because the member hides it.
    virtual ~Widget();
    virtual Widget* HitTest(Point local);
    virtual bool CanFocus() const { return false; }
    virtual bool IsTabStop() const { return tabStop != 0; }
    // 0 for none, else an upper-case character.
    virtual wchar_t AccessKey() const { return 0; }
    virtual CursorKind Cursor() const { return CursorKind::Arrow; }
    virtual std::wstring ToolTipText() const { return toolTip; }
    virtual Zembra::Widget::Role Role() const { return role; }
    virtual std::wstring AccessibleName() const { return accessibleName; }
    virtual std::wstring HelpText() const { return helpText.empty() ? toolTip : helpText; }
    virtual std::wstring Value() const { return {}; }
    // 0 no toggle support; 1 off, 2 on, 3 indeterminate.
    virtual int32_t ToggleState() const { return 0; }
    // 0 no expand support; 1 collapsed, 2 expanded.
    virtual int32_t ExpandState() const { return 0; }
    virtual bool IsSelected() const { return false; }
    virtual Zembra::Widget::RangeInfo RangeInfo() const { return {}; }
    // The widget's primary action; true when performed.
    virtual bool Invoke() { return false; }
    // Role () rather than the field: subclasses give their role by overriding it.
    virtual bool IsAccessibleElement() const { return Role() != Zembra::Widget::Role::Pane; }
    virtual std::wstring AutomationId() const { return automationId; }
    virtual std::wstring AcceleratorKey() const { return acceleratorKey; }
    virtual std::wstring ItemStatus() const { return itemStatus; }
    // 0 none, 1 horizontal, 2 vertical.
    virtual int32_t Orientation() const { return 0; }
    virtual bool SupportsValue() const;
    virtual bool IsReadOnly() const { return false; }
    virtual bool IsPassword() const { return false; }
    virtual bool SetValue(const std::wstring&) { return false; }
    virtual bool SetRangeValue(double) { return false; }
    virtual bool SupportsInvoke() const;
    virtual bool Toggle() { return Invoke(); }
    virtual bool SetExpanded(bool) { return false; }
    // action: 0 select, 1 add, 2 remove.
    virtual bool Select(int32_t action);
    virtual bool SupportsSelection() const;
    virtual bool CanSelectMultiple() const { return false; }
    virtual bool IsSelectionRequired() const { return false; }
    virtual std::vector<ItemId> GetSelection() const;
    virtual Zembra::Widget::ScrollInfo ScrollInfo() const { return {}; }
    // UI Automation scroll amounts; 2 is none.
    virtual bool Scroll(int32_t, int32_t) { return false; }
    // -1 keeps an axis.
    virtual bool SetScrollPercent(double, double) { return false; }
    virtual Zembra::Widget::GridInfo GridInfo() const { return {}; }
    virtual ItemId GridItemAt(int32_t, int32_t) const { return 0; }
    virtual size_t ItemCount(ItemId) const { return 0; }
    virtual ItemId ItemAt(ItemId, size_t) const { return 0; }
    virtual ItemId ItemParent(ItemId) const { return 0; }
    virtual int32_t ItemIndex(ItemId) const { return -1; }
    virtual bool GetItemInfo(ItemId, AccessItemInfo&) const { return false; }
    virtual ItemId FocusedItem() const { return 0; }
    virtual ItemId ItemAtPoint(Point) const { return 0; }
    virtual bool InvokeItem(ItemId) { return false; }
    virtual bool ToggleItem(ItemId) { return false; }
    virtual bool ExpandItem(ItemId, bool) { return false; }
    virtual bool SelectItem(ItemId, int32_t) { return false; }
    virtual bool SetItemValue(ItemId, const std::wstring&) { return false; }
    virtual bool ScrollItemIntoView(ItemId) { return false; }
    virtual bool RealizeItem(ItemId) { return false; }
    virtual bool SupportsItemContainer() const { return false; }
    // by: 0 name, 1 automation id, 2 any.
    virtual ItemId FindItem(ItemId, int32_t, const std::wstring&) const { return 0; }
    // Popup windows this widget owns.
    virtual std::vector<HWND> EmbeddedWindows() const { return {}; }
    virtual const char* TypeName() const { return "Widget"; }
    // Input handlers return true when they handled the event; it then stops bubbling.
    virtual bool OnPointerDown(const PointerEvent&) { return false; }
    virtual bool OnPointerUp(const PointerEvent&) { return false; }
    virtual bool OnPointerMove(const PointerEvent&) { return false; }
    virtual void OnPointerEnter() {}
    virtual void OnPointerLeave() {}
    virtual void OnCaptureLost() {}
    virtual bool OnPointerWheel(const WheelEvent&) { return false; }
    virtual bool OnKeyDown(const KeyEvent&) { return false; }
    virtual bool OnKeyUp(const KeyEvent&) { return false; }
    virtual bool OnChar(const CharEvent&) { return false; }
    virtual bool OnIme(const ImeEvent&) { return false; }
    virtual void OnFocusChanged(bool) {}
    virtual void OnAccessKey() {}
    // While such a widget has focus the window keeps an input-method context.
    virtual bool AcceptsIme() const { return false; }
    // True: Alt and Alt+character are not access keys while this widget has focus.
    virtual bool WantsAltKeys() const { return false; }
    // The caret in local coordinates; places the input-method windows.
    virtual Rect ImeCaretRect() const { return {}; }
    virtual Size OnMeasure(Size available);
    virtual void OnArrange(Size finalSize);
    virtual void OnPaint(Canvas&) {}     // before the children
    virtual void OnPaintOver(Canvas&) {} // after the children
    // After hovered, pressed, focused or enabled changed.
    virtual void OnVisualStateChanged() {}
    virtual void OnThemeChanged() {}
    virtual void OnDpiChanged() {}
    virtual void OnAttached() {}
    virtual void OnDetached() {}
    // Called on every ancestor of a newly focused widget, nearest first.
    virtual void OnDescendantFocused(Widget*) {}
    virtual bool IsHitTestVisible() const { return hitTestVisible != 0; }

    // Tree. A widget has at most one parent: inserting one that has a parent, or null, returns
    // null and changes nothing.
    Widget* AddChild(std::unique_ptr<Widget> child);
    Widget* InsertChild(size_t index, std::unique_ptr<Widget> child);
    template <class T> T* AddChild(std::unique_ptr<T> child) {
        return static_cast<T*>(AddChild(std::unique_ptr<Widget>(std::move(child))));
    }
    // Null when child is not a child of this widget.
    std::unique_ptr<Widget> RemoveChild(Widget* child);
    // Removes and destroys the children, the last first.
    void ClearChildren();
    Widget* Parent() const { return parent; }
    Host* GetHost() const { return host; }
    const std::vector<std::unique_ptr<Widget>>& Children() const { return children; }
    // True when w is this widget or one of its descendants.
    bool Contains(const Widget* w) const;

    // Properties. NaN width or height means automatic.
    void SetWidth(float w);
    void SetHeight(float h);
    void SetMinSize(float w, float h);
    void SetMaxSize(float w, float h);
    void SetMargin(Thickness m);
    void SetHorizontalAlignment(Alignment a);
    void SetVerticalAlignment(Alignment a);
    void SetVisible(bool v);
    void SetEnabled(bool e);
    void SetClipToBounds(bool c);
    void SetOpacity(float o);
    void SetTabStop(bool t) { tabStop = t; }
    void SetArrowGroup(bool g) { arrowGroup = g; }
    void SetHitTestVisible(bool h) { hitTestVisible = h; }
    void SetRole(Zembra::Widget::Role r) { role = r; }
    void SetToolTip(std::wstring text) { toolTip = std::move(text); }
    void SetAccessibleName(std::wstring name);
    void SetHelpText(std::wstring text) { helpText = std::move(text); }
    void SetAutomationId(std::wstring id) { automationId = std::move(id); }
    void SetAcceleratorKey(std::wstring key) { acceleratorKey = std::move(key); }
    void SetItemStatus(std::wstring status) { itemStatus = std::move(status); }

    float Width() const { return width; }
    float Height() const { return height; }
    Thickness Margin() const { return margin; }
    float Opacity() const { return opacity; }
    bool ArrowGroup() const { return arrowGroup != 0; }
    bool ClipToBounds() const { return clipToBounds != 0; }
    // The widget's own flags.
    bool VisibleFlag() const { return visible != 0; }
    bool EnabledFlag() const { return enabled != 0; }
    // Effective state: the flag is set here and on every ancestor.
    bool IsVisible() const;
    bool IsEnabled() const;
    bool IsHovered() const { return hovered != 0; }
    bool IsPressed() const { return pressed != 0; }

    // Layout and painting.
    Size Measure(Size available);
    void Arrange(const Rect& slot);
    void InvalidateLayout();
    void Invalidate();
    void Render(Canvas& canvas);
    Size DesiredSize() const { return desiredSize; }
    // Relative to the parent's origin; margins excluded.
    Rect Bounds() const { return bounds; }
    bool IsMeasureValid() const { return measureValid != 0; }
    bool IsArrangeValid() const { return arrangeValid != 0; }

    // Coordinates.
    Point PointToHost(Point local) const;
    Point PointFromHost(Point hostPoint) const;
    Rect RectToScreen(const Rect& local) const;
    Rect ScreenBounds() const;
    // In host coordinates, cut by every clipping ancestor; empty when hidden.
    Rect VisibleRect() const;

    // Focus and capture.
    bool Focus(FocusReason reason);
    bool IsFocused() const { return focused != 0; }
    bool ShowsFocusVisual() const;
    bool HasCapture() const;

    // Timers; SetTimer returns 0 and drops the callback without a host.
    uint64_t SetTimer(double seconds, std::function<void()> callback, bool repeat);
    void KillTimer(uint64_t id);

    const Zembra::Widget::Theme& GetTheme() const;
    std::shared_ptr<Detail::WidgetLink> Link();
    void RaiseAccessibilityEvent(int32_t event, void* argument = nullptr);
    void RaiseAccessibilityEvent(AccessibilityEvent event, void* argument = nullptr) {
        RaiseAccessibilityEvent(static_cast<int32_t>(event), argument);
    }

private:
    friend class Host;
    friend class Detail::AnimatedProperty;

    void AttachTo(Host* h);
    void DetachFromHost();
    // Every animated value of this widget stops its animation and keeps its last state.
    void StopAnimations();
    void ForEachPreOrder(const std::function<void(Widget&)>& f);

    Widget* parent = nullptr;
    Host* host = nullptr;
    std::vector<std::unique_ptr<Widget>> children;
    float width;
    float height;
    float minWidth = 0;
    float minHeight = 0;
    float maxWidth = Infinity;
    float maxHeight = Infinity;
    Thickness margin;
    Alignment horizontalAlignment = Alignment::Stretch;
    Alignment verticalAlignment = Alignment::Stretch;
    Size desiredSize;
    Rect bounds;
    Size lastMeasureConstraint{-1, -1};
    Rect lastArrangeRect{-1, -1, -1, -1};
    uint8_t measureValid = 0;
    uint8_t arrangeValid = 0;
    uint8_t visible = 1;
    uint8_t enabled = 1;
    uint8_t hovered = 0;
    uint8_t pressed = 0;
    uint8_t focused = 0;
    uint8_t tabStop = 1;
    uint8_t arrowGroup = 0;
    uint8_t hitTestVisible = 1;
    uint8_t clipToBounds = 0;
    float opacity = 1.0f;
    std::wstring toolTip;
    std::wstring accessibleName;
    std::wstring helpText;
    std::wstring automationId;
    std::wstring acceleratorKey;
    std::wstring itemStatus;
    Zembra::Widget::Role role = Zembra::Widget::Role::Pane;
    // Each AnimatedValue or AnimatedColor of this widget adds itself on construction and removes
    // itself on destruction.
    std::vector<Detail::AnimatedProperty*> animatedValues;
    std::shared_ptr<Detail::WidgetLink> link;
};

} // namespace Zembra::Widget
