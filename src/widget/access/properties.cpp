// The element's properties: control type from the role, names, states and the values of the
// patterns it supports.
#include "widget/access/provider.h"

#include "strings/toolkit_strings.h"
#include "widget/core/application.h"
#include "widget/core/host.h"
#include "widget/core/widget.h"

#include <algorithm>
#include <cwctype>

namespace Zembra::Widget::Access {

namespace {

using R = Zembra::Widget::Role;

// Stores a boolean as VT_BOOL, whose true value is VARIANT_TRUE (all bits set) rather than 1.
void SetBool(VARIANT* v, bool b) {
    v->vt = VT_BOOL;
    v->boolVal = b ? VARIANT_TRUE : VARIANT_FALSE;
}

void SetInt(VARIANT* v, int32_t i) {
    v->vt = VT_I4;
    v->lVal = i;
}

void SetDouble(VARIANT* v, double d) {
    v->vt = VT_R8;
    v->dblVal = d;
}

// An empty string gives no value.
HRESULT SetText(VARIANT* v, const std::wstring& s) {
    // Returning before any allocation leaves the VARIANT as GetPropertyValue initialised it,
    // VT_EMPTY. An empty name, key or help text therefore reads as not provided rather than as an
    // empty string.
    if (s.empty()) return S_OK;
    // The BSTR is stored first and vt is set only after the allocation succeeded. On E_OUTOFMEMORY
    // the VARIANT still carries no type for a caller to free.
    v->bstrVal = SysAllocStringLen(s.data(), UINT(s.size()));
    if (!v->bstrVal) return E_OUTOFMEMORY;
    v->vt = VT_BSTR;
    return S_OK;
}

// A string value that is reported even when empty.
HRESULT SetValueText(VARIANT* v, const std::wstring& s) {
    // Unlike SetText there is no empty check. A Value pattern answer such as an empty edit's text
    // must read as an empty string, which differs from no value at all.
    v->bstrVal = SysAllocStringLen(s.data(), UINT(s.size()));
    if (!v->bstrVal) return E_OUTOFMEMORY;
    v->vt = VT_BSTR;
    return S_OK;
}

// Lists the properties that belong to control patterns. Property answers none of them for a window
// element that is not the root.
bool IsPatternProperty(PROPERTYID p) {
    switch (p) {
    case PropValueValue:
    case PropValueIsReadOnly:
    case PropRangeValueValue:
    case PropScrollHorizontalPercent:
    case PropScrollVerticalPercent:
    case PropExpandCollapseState:
    case PropSelectionItemIsSelected:
    case PropToggleState:
    case PropLevel:
    case PropPositionInSet:
    case PropSizeOfSet:
        return true;
    default:
        return false;
    }
}

// Returns the overlap of two rectangles, or a default Rect when they only touch or lie apart. For
// example {0,0,10,10} and {5,5,10,10} give {5,5,5,5}. {0,0,10,10} and {10,0,5,5} give the default,
// because right equals left.
Rect Intersect(const Rect& a, const Rect& b) {
    const float left = std::max(a.x, b.x), top = std::max(a.y, b.y);
    const float right = std::min(a.x + a.width, b.x + b.width),
                bottom = std::min(a.y + a.height, b.y + b.height);
    return right > left && bottom > top ? Rect{left, top, right - left, bottom - top} : Rect{};
}

} // namespace

// Dialog shares Window's control type and ToggleSwitch shares Button's. Those two are told apart
// through PropIsDialog and PropLocalizedControlType. Any role not listed falls back to Pane.
int32_t ControlTypeOf(R role) {
    switch (role) {
    case R::Window:
    case R::Dialog:
        return ControlWindow;
    case R::Group:
        return ControlGroup;
    case R::Text:
        return ControlText;
    case R::Image:
        return ControlImage;
    case R::Button:
    case R::ToggleSwitch:
        return ControlButton;
    case R::CheckBox:
        return ControlCheckBox;
    case R::RadioButton:
        return ControlRadioButton;
    case R::ProgressBar:
        return ControlProgressBar;
    case R::Separator:
        return ControlSeparator;
    case R::Edit:
        return ControlEdit;
    case R::ComboBox:
        return ControlComboBox;
    case R::List:
        return ControlList;
    case R::ListItem:
        return ControlListItem;
    case R::Tree:
        return ControlTree;
    case R::TreeItem:
        return ControlTreeItem;
    case R::Menu:
        return ControlMenu;
    case R::MenuItem:
        return ControlMenuItem;
    case R::ToolBar:
        return ControlToolBar;
    case R::StatusBar:
        return ControlStatusBar;
    case R::ScrollBar:
        return ControlScrollBar;
    case R::ToolTip:
        return ControlToolTip;
    case R::Header:
        return ControlHeader;
    case R::HeaderItem:
        return ControlHeaderItem;
    case R::Slider:
        return ControlSlider;
    case R::TabItem:
        return ControlTabItem;
    case R::Spinner:
        return ControlSpinner;
    case R::DataGrid:
        return ControlDataGrid;
    default:
        return ControlPane;
    }
}

// VariantInit runs before anything else, so every early S_OK in Property leaves VT_EMPTY, meaning
// the property is not provided. An element whose widget or window is gone answers
// UIA_E_ELEMENTNOTAVAILABLE instead.
HRESULT Provider::GetPropertyValue(PROPERTYID property, VARIANT* value) {
    if (!value) return E_POINTER;
    VariantInit(value);
    Resolved r;
    if (!Resolve(r)) return UIA_E_ELEMENTNOTAVAILABLE;
    return Property(property, r, value);
}

HRESULT Provider::Property(PROPERTYID property, const Resolved& r, VARIANT* value) const {
    Widget* w = r.widget;
    // A resolved element without a widget is the host window itself. An item is an entry inside a
    // widget, whose data comes from r.info rather than from the widget's own getters.
    const bool isWindow = !w;
    const bool item = r.isItem;
    // A window element that is not the root gets no pattern property at all; the value stays
    // VT_EMPTY.
    if (isWindow && !isRoot_ && IsPatternProperty(property)) return S_OK;
    const R role = ElementRole(r);
    switch (property) {
    case PropControlType:
        SetInt(value, ControlTypeOf(role));
        return S_OK;
    case PropLocalizedControlType:
        // Only the toggle switch gets a localized type here, because ControlTypeOf reports it as a
        // plain button. Every other role reports nothing for this property.
        if (role == R::ToggleSwitch) return SetText(value, ToolkitText(ToolkitStr::ToggleSwitch));
        return S_OK;
    case PropName:
        if (isWindow) {
            // The buffer is zeroed and 512 long. A failed call gives an empty title and thus no
            // name, and a longer title is cut to 511 characters.
            wchar_t title[512] = {};
            GetWindowTextW(r.link.hwnd, title, 512);
            return SetText(value, title);
        }
        return SetText(value, item ? r.info.name : w->AccessibleName());
    case PropAcceleratorKey:
        if (isWindow) return S_OK;
        return SetText(value, item ? r.info.acceleratorKey : w->AcceleratorKey());
    case PropAccessKey:
        // Only a plain widget with a nonzero access key gets one, reported as Alt plus the
        // uppercased key. For example 'f' becomes "Alt+F".
        if (isWindow || item || !w->AccessKey()) return S_OK;
        return SetText(value, std::wstring(L"Alt+") + wchar_t(std::towupper(w->AccessKey())));
    case PropHasKeyboardFocus:
        // An item has focus either by its own info, or when its widget is focused and names this
        // item as the focused one. The widget itself counts as focused only while FocusedItem() is
        // 0, that is, while no item inside it holds focus.
        if (isWindow)
            SetBool(value, false);
        else if (item)
            SetBool(value, r.info.hasKeyboardFocus || (w->IsFocused() && w->FocusedItem() == element_.item));
        else
            SetBool(value, w->IsFocused() && w->FocusedItem() == 0);
        return S_OK;
    case PropIsKeyboardFocusable:
        // A disabled widget makes both itself and its items unfocusable. An item also needs its
        // own enabled and focusable flags plus CanTakeFocus on its widget.
        if (isWindow || !w->IsEnabled())
            SetBool(value, false);
        else if (item)
            SetBool(value, r.info.enabled && r.info.keyboardFocusable && CanTakeFocus(*w));
        else
            SetBool(value, w->CanFocus() && w->IsVisible());
        return S_OK;
    case PropIsEnabled:
        // A window element always reads as enabled. An item is enabled only when both its widget
        // and its own info are.
        SetBool(value, isWindow || (w->IsEnabled() && (!item || r.info.enabled)));
        return S_OK;
    case PropAutomationId:
        if (isWindow) return S_OK;
        return SetText(value, item ? r.info.automationId : w->AutomationId());
    case PropHelpText:
        if (isWindow) return S_OK;
        return SetText(value, item ? r.info.helpText : w->HelpText());
    case PropIsControlElement:
    case PropIsContentElement:
        SetBool(value, true);
        return S_OK;
    case PropIsPassword:
        if (!isWindow && !item) SetBool(value, w->IsPassword());
        return S_OK;
    case PropIsOffscreen: {
        if (isWindow) {
            // The window counts as offscreen when it is hidden or minimised.
            SetBool(value, !IsWindowVisible(r.link.hwnd) || IsIconic(r.link.hwnd));
            return S_OK;
        }
        // The widget's visible part is narrowed to the item's bounds, mapped to host coordinates,
        // and then to the host client area. For example, visible {0,0,100,50} with an item at
        // {0,60,100,20} leaves no overlap, so the item reads as offscreen.
        Rect v = w->VisibleRect();
        if (item) {
            const Point o = w->PointToHost({r.info.bounds.x, r.info.bounds.y});
            v = Intersect(v, {o.x, o.y, r.info.bounds.width, r.info.bounds.height});
        }
        const Size client = r.link.host->ClientSize();
        v = Intersect(v, {0, 0, client.width, client.height});
        SetBool(value, v.width <= 0 || v.height <= 0);
        return S_OK;
    }
    case PropOrientation:
        if (!isWindow && !item) {
            // Only 1 and 2 pass through, matching UI Automation's horizontal and vertical; any
            // other value reads as 0.
            const int32_t o = w->Orientation();
            SetInt(value, o == 1 || o == 2 ? o : 0);
        }
        return S_OK;
    case PropFrameworkId:
        // The framework id is the application name from the toolkit options, the same for every
        // element.
        return SetText(value, Application::Instance().Options().appName);
    case PropItemStatus:
        if (isWindow) return S_OK;
        return SetText(value, item ? r.info.itemStatus : w->ItemStatus());
    case PropValueValue:
        // Both Value properties exist only when ReportsValue finds the pattern. An item is never
        // read-only here; only a plain widget's IsReadOnly counts.
        if (!ReportsValue(r)) return S_OK;
        return SetValueText(value, item ? r.info.value : w->Value());
    case PropValueIsReadOnly:
        if (!ReportsValue(r)) return S_OK;
        SetBool(value, !item && w->IsReadOnly());
        return S_OK;
    case PropRangeValueValue:
        if (!isWindow && !item) {
            const Zembra::Widget::RangeInfo range = w->RangeInfo();
            // A widget without range support gives no value, leaving VT_EMPTY.
            if (range.supported) SetDouble(value, range.value);
        }
        return S_OK;
    case PropScrollHorizontalPercent:
    case PropScrollVerticalPercent:
        if (!isWindow && !item) {
            const Zembra::Widget::ScrollInfo s = w->ScrollInfo();
            // One ScrollInfo read answers either axis, and the property id picks which percent is
            // reported.
            if (s.supported)
                SetDouble(value,
                          property == PropScrollHorizontalPercent ? s.horizontalPercent : s.verticalPercent);
        }
        return S_OK;
    case PropExpandCollapseState:
        // Expand state 2 reads as expanded, and every other reported value reads as collapsed.
        if (ReportsExpand(r))
            SetInt(value,
                   ExpandStateOf(r) == 2 ? ExpandCollapseState_Expanded : ExpandCollapseState_Collapsed);
        return S_OK;
    case PropSelectionItemIsSelected:
        if (!isWindow && IsSelectableRole(role)) SetBool(value, item ? r.info.isSelected : w->IsSelected());
        return S_OK;
    case PropToggleState:
        if (ReportsToggle(r)) {
            const int32_t t = ToggleStateOf(r);
            // Toggle state 2 maps to On and 3 to Indeterminate; any other value reads as Off.
            SetInt(value, t == 2 ? ToggleState_On : t == 3 ? ToggleState_Indeterminate : ToggleState_Off);
        }
        return S_OK;
    case PropLevel:
        // Level, position in set and size of set come only from item info, so a plain widget or a
        // window reports none of them.
        if (item) SetInt(value, r.info.level);
        return S_OK;
    case PropPositionInSet:
        if (item) SetInt(value, r.info.positionInSet);
        return S_OK;
    case PropSizeOfSet:
        if (item) SetInt(value, r.info.sizeOfSet);
        return S_OK;
    case PropIsDialog:
        // Dialog and Window share a control type, so this property is where a dialog is told
        // apart.
        SetBool(value, role == R::Dialog);
        return S_OK;
    default:
        return S_OK;
    }
}

} // namespace Zembra::Widget::Access
