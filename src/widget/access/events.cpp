/*
 * Turns an AccessibilityEvent into UI Automation notifications. RaiseEvent returns early unless
 * automation is in use and a client listens, then picks the provider the event concerns: an item,
 * the nearest element ancestor for focus and structure events, or the root. A structure change
 * raises one children-invalidated event; any other event announces each property it maps to with
 * its current value, then raises the plain event it maps to, if any. The provider Target returns
 * is released at the end.
 */
#include "widget/access/events.h"

#include "widget/access/provider.h"
#include "widget/access/runtime.h"
#include "widget/core/widget.h"

#include <initializer_list>

namespace Zembra::Widget::Access {

namespace {

using E = AccessibilityEvent;

// Holds at most three ids, the longest list PropertiesOf builds; iterating yields the first count
// ids in the order given.
struct PropertyList {
    PROPERTYID ids[3] = {};
    int count = 0;
    PropertyList() = default;
    PropertyList(std::initializer_list<PROPERTYID> list) {
        for (PROPERTYID p : list)
            ids[count++] = p;
    }
    const PROPERTYID* begin() const { return ids; }
    const PROPERTYID* end() const { return ids + count; }
};

// The properties an event announces, in order.
PropertyList PropertiesOf(E event) {
    switch (event) {
    case E::NameChanged:
        return PropertyList{PropName};
    case E::HelpTextChanged:
        return PropertyList{PropHelpText};
    case E::ValueChanged:
        // Both the text value and the range value are listed; a property the element gives as
        // VT_EMPTY is dropped by Announces.
        return PropertyList{PropValueValue, PropValueIsReadOnly, PropRangeValueValue};
    case E::ToggleChanged:
        // Selection is announced too, since list, tree and tab items report selection where other
        // elements report a toggle state.
        return PropertyList{PropToggleState, PropSelectionItemIsSelected};
    case E::ExpandChanged:
        return PropertyList{PropExpandCollapseState};
    case E::EnabledChanged:
        return PropertyList{PropIsEnabled};
    case E::RangeValueChanged:
        return PropertyList{PropRangeValueValue};
    case E::ItemStatusChanged:
        return PropertyList{PropItemStatus};
    case E::OffscreenChanged:
        return PropertyList{PropIsOffscreen};
    case E::ElementSelected:
    case E::AddedToSelection:
    case E::RemovedFromSelection:
        return PropertyList{PropSelectionItemIsSelected};
    case E::ScrollChanged:
        return PropertyList{PropScrollVerticalPercent, PropScrollHorizontalPercent};
    default:
        return PropertyList{};
    }
}

// The plain event an AccessibilityEvent raises after its properties; 0 for none.
EVENTID EventOf(E event) {
    switch (event) {
    case E::FocusChanged:
        return EventFocusChanged;
    case E::ElementSelected:
        return EventElementSelected;
    case E::AddedToSelection:
        return EventElementAddedToSelection;
    case E::RemovedFromSelection:
        return EventElementRemovedFromSelection;
    case E::SelectionInvalidated:
        return EventSelectionInvalidated;
    case E::MenuOpened:
        return EventMenuOpened;
    case E::MenuClosed:
        return EventMenuClosed;
    case E::ToolTipOpened:
        return EventToolTipOpened;
    case E::ToolTipClosed:
        return EventToolTipClosed;
    // StructureChanged and events that only change properties map to 0 and raise no plain event.
    default:
        return 0;
    }
}

// A property change is worth raising when it has a value; a text value even when it is empty, so
// that clearing a box is heard.
bool Announces(PROPERTYID property, const VARIANT& value) {
    // Example: an empty BSTR for PropName is not raised, the same for PropValueValue is.
    if (value.vt == VT_EMPTY) return false;
    if (value.vt == VT_BSTR && SysStringLen(value.bstrVal) == 0) return property == PropValueValue;
    return true;
}

// A non-null argument with a widget is an ItemId carried in a pointer-sized value, and names that
// item of the widget. Focus and structure events climb to the nearest widget that is an element,
// since widgets that are not elements are flattened out of the tree; focus then picks that
// element's focused item (0: the widget itself). No such ancestor, or a null widget, gives the
// root provider.
Provider* Target(const std::shared_ptr<HostLink>& link, Widget* widget, E event, void* argument) {
    if (widget && argument)
        return CreateProvider(link, widget, ItemId(reinterpret_cast<uintptr_t>(argument)));
    if (widget && (event == E::FocusChanged || event == E::StructureChanged)) {
        Widget* w = widget;
        while (w && !w->IsAccessibleElement())
            w = w->Parent();
        if (w) return CreateProvider(link, w, event == E::FocusChanged ? w->FocusedItem() : 0);
        return RootProvider(link);
    }
    if (widget) return CreateProvider(link, widget, 0);
    return RootProvider(link);
}

} // namespace

void RaiseEvent(const std::shared_ptr<HostLink>& link, Widget* widget, int32_t event, void* argument) {
    // These checks come before Target, so no provider is created while automation is unused,
    // unavailable or unheard.
    if (!AutomationUsed()) return;
    const UiaFunctions* uia = Uia();
    if (!uia || !uia->clientsAreListening()) return;
    const E kind = E(event);
    Provider* provider = Target(link, widget, kind, argument);
    if (!provider) return;
    auto* simple = static_cast<IRawElementProviderSimple*>(provider);
    if (kind == E::StructureChanged) {
        uia->raiseStructureChangedEvent(simple, StructureChangeType_ChildrenInvalidated, nullptr, 0);
    } else {
        for (PROPERTYID property : PropertiesOf(kind)) {
            VARIANT now;
            // A failing read ends the property loop only; the plain event below is still raised.
            if (FAILED(simple->GetPropertyValue(property, &now))) break; // the element is gone
            // The previous value is not kept, so the old value is passed as VT_EMPTY.
            VARIANT old;
            VariantInit(&old);
            if (Announces(property, now)) uia->raisePropertyChangedEvent(simple, property, old, now);
            // Frees what GetPropertyValue allocated, such as a BSTR.
            VariantClear(&now);
        }
        if (const EVENTID id = EventOf(kind)) uia->raiseAutomationEvent(simple, id);
    }
    // Drops the reference held since Target returned the provider.
    provider->Release();
}

} // namespace Zembra::Widget::Access
