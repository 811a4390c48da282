// The control patterns: which ones an element supports, and their operations, each of which first
// finds its element again (it may be gone) and refuses when it is disabled.
#include "widget/access/provider.h"

#include "widget/core/widget.h"

#include <cmath>

namespace Zembra::Widget::Access {

namespace {

// A null out pointer gives E_POINTER. Getters call this after Resolve, so a gone element reports
// UIA_E_ELEMENTNOTAVAILABLE before a null pointer is noticed.
template <class T> HRESULT Out(T* out, T value) {
    if (!out) return E_POINTER;
    *out = value;
    return S_OK;
}

// Maps a widget operation's bool to S_OK or UIA_E_INVALIDOPERATION.
HRESULT Result(bool done) {
    return done ? S_OK : HRESULT(UIA_E_INVALIDOPERATION);
}

// The UI Automation ScrollAmount range from LargeDecrement to SmallIncrement, which includes
// NoAmount.
bool IsAmount(int32_t amount) {
    return amount >= ScrollAmount_LargeDecrement && amount <= ScrollAmount_SmallIncrement;
}

// A percent argument: -1 keeps the axis, else it must lie in [0, 100] on a scrollable axis.
bool PercentAllowed(double percent, double current) {
    // -1 is the no-scroll value on both sides. Example: current -1 (axis not scrollable) with
    // percent 50 is refused; percent -1 is accepted whatever current is.
    if (percent == -1) return true;
    return current != -1 && percent >= 0 && percent <= 100;
}

} // namespace

// The window element has no widget and so supports no pattern. Range value, scroll, selection,
// grid, table and item container belong to widgets only; virtualized item to every item.
bool Provider::Supports(PATTERNID pattern, const Resolved& r) const {
    Widget* w = r.widget;
    if (!w) return false; // a window element answers only as the root, and has no pattern of its own
    const bool item = r.isItem;
    switch (pattern) {
    case PatternInvoke:
        return item ? r.info.supportsInvoke : w->SupportsInvoke();
    case PatternToggle:
        return ReportsToggle(r);
    case PatternExpandCollapse:
        return ReportsExpand(r);
    case PatternValue:
        return ReportsValue(r);
    case PatternRangeValue:
        return !item && w->RangeInfo().supported;
    case PatternScroll:
        return !item && w->ScrollInfo().supported;
    case PatternSelection:
        return !item && w->SupportsSelection();
    case PatternSelectionItem:
        return IsSelectableRole(ElementRole(r));
    case PatternGrid:
        return !item && w->GridInfo().supported;
    case PatternTable:
        return !item && w->GridInfo().supported && w->GridInfo().isTable;
    case PatternGridItem:
    case PatternTableItem: {
        // An item with a negative row lies outside any grid; table item also needs a grid that is
        // a table.
        if (!item || r.info.row < 0) return false;
        const Zembra::Widget::GridInfo g = w->GridInfo();
        return g.supported && (pattern == PatternGridItem || g.isTable);
    }
    case PatternItemContainer:
        return !item && w->SupportsItemContainer();
    case PatternVirtualizedItem:
        return item;
    default:
        return false;
    }
}

// Resolving first makes a gone element fail instead of reporting no pattern; an unsupported
// pattern returns S_OK with a null provider, which UI Automation reads as not supported. Every
// pattern is implemented by this object, so the answer is this object cast to the pattern's
// interface.
HRESULT Provider::GetPatternProvider(PATTERNID pattern, IUnknown** value) {
    if (!value) return E_POINTER;
    *value = nullptr;
    Resolved r;
    if (!Resolve(r)) return UIA_E_ELEMENTNOTAVAILABLE;
    if (!Supports(pattern, r)) return S_OK;
    IUnknown* p = nullptr;
    switch (pattern) {
    case PatternInvoke:
        p = static_cast<IInvokeProvider*>(this);
        break;
    case PatternToggle:
        p = static_cast<IToggleProvider*>(this);
        break;
    case PatternExpandCollapse:
        p = static_cast<IExpandCollapseProvider*>(this);
        break;
    case PatternValue:
        p = static_cast<IValueProvider*>(this);
        break;
    case PatternRangeValue:
        p = static_cast<IRangeValueProvider*>(this);
        break;
    case PatternScroll:
        p = static_cast<IScrollProvider*>(this);
        break;
    case PatternSelection:
        p = static_cast<ISelectionProvider*>(this);
        break;
    case PatternSelectionItem:
        p = static_cast<ISelectionItemProvider*>(this);
        break;
    case PatternGrid:
        p = static_cast<IGridProvider*>(this);
        break;
    case PatternTable:
        p = static_cast<ITableProvider*>(this);
        break;
    case PatternGridItem:
        p = static_cast<IGridItemProvider*>(this);
        break;
    case PatternTableItem:
        p = static_cast<ITableItemProvider*>(this);
        break;
    case PatternItemContainer:
        p = static_cast<IItemContainerProvider*>(this);
        break;
    case PatternVirtualizedItem:
        p = static_cast<IVirtualizedItemProvider*>(this);
        break;
    default:
        return S_OK;
    }
    // The caller owns the returned interface, so the count is raised once for it.
    AddRef();
    *value = p;
    return S_OK;
}

// Availability is checked before enablement: a gone element gives UIA_E_ELEMENTNOTAVAILABLE, the
// window element UIA_E_INVALIDOPERATION, a disabled widget or a disabled item of it
// UIA_E_ELEMENTNOTENABLED.
HRESULT Provider::ResolveForAction(Resolved& out) const {
    if (!Resolve(out)) return UIA_E_ELEMENTNOTAVAILABLE;
    if (!out.widget) return UIA_E_INVALIDOPERATION;
    if (!out.widget->IsEnabled() || (out.isItem && !out.info.enabled)) return UIA_E_ELEMENTNOTENABLED;
    return S_OK;
}

// Builds a zero-based VT_UNKNOWN vector with one provider per item of widget; an empty list gives
// an empty array rather than null, and a slot whose provider could not be made stays null.
HRESULT Provider::ItemArray(const std::vector<ItemId>& items, Widget* widget, SAFEARRAY** value) const {
    *value = nullptr;
    SAFEARRAY* array = SafeArrayCreateVector(VT_UNKNOWN, 0, ULONG(items.size()));
    if (!array) return E_OUTOFMEMORY;
    for (LONG i = 0; i < LONG(items.size()); ++i) {
        IRawElementProviderSimple* p = Make<IRawElementProviderSimple>(widget, items[size_t(i)]);
        SafeArrayPutElement(array, &i, p); // the array takes its own reference
        // SafeArrayPutElement adds its own reference for VT_UNKNOWN, so the one Make returned is
        // dropped.
        if (p) p->Release();
    }
    *value = array;
    return S_OK;
}

// ---- Invoke, Toggle ----

HRESULT Provider::Invoke() {
    Resolved r;
    if (HRESULT hr = ResolveForAction(r); FAILED(hr)) return hr;
    // An item acts through its widget, named by its id.
    return Result(r.isItem ? r.widget->InvokeItem(element_.item) : r.widget->Invoke());
}

HRESULT Provider::Toggle() {
    Resolved r;
    if (HRESULT hr = ResolveForAction(r); FAILED(hr)) return hr;
    return Result(r.isItem ? r.widget->ToggleItem(element_.item) : r.widget->Toggle());
}

HRESULT Provider::get_ToggleState(UiaToggleState* value) {
    if (!value) return E_POINTER;
    Resolved r;
    if (!Resolve(r)) return UIA_E_ELEMENTNOTAVAILABLE;
    const int32_t t = ToggleStateOf(r);
    *value = t == 2 ? ToggleState_On : t == 3 ? ToggleState_Indeterminate : ToggleState_Off;
    return S_OK;
}

// ---- Selection item, selection ----

HRESULT Provider::SelectAs(int32_t action) {
    Resolved r;
    if (HRESULT hr = ResolveForAction(r); FAILED(hr)) return hr;
    // action is 0 select, 1 add to selection, 2 remove from selection, as passed by the three
    // callers below.
    return Result(r.isItem ? r.widget->SelectItem(element_.item, action) : r.widget->Select(action));
}

HRESULT Provider::Select() {
    return SelectAs(0);
}
HRESULT Provider::AddToSelection() {
    return SelectAs(1);
}
HRESULT Provider::RemoveFromSelection() {
    return SelectAs(2);
}

HRESULT Provider::get_IsSelected(BOOL* value) {
    Resolved r;
    if (!Resolve(r)) return UIA_E_ELEMENTNOTAVAILABLE;
    // The window element reports not selected.
    return Out<BOOL>(value, r.widget && (r.isItem ? r.info.isSelected : r.widget->IsSelected()));
}

HRESULT Provider::get_SelectionContainer(IRawElementProviderSimple** value) {
    if (!value) return E_POINTER;
    *value = nullptr;
    Resolved r;
    if (!Resolve(r)) return UIA_E_ELEMENTNOTAVAILABLE;
    if (!r.widget) return S_OK;
    // An item's container is its widget; a selectable widget's is the element around it.
    Widget* container = r.isItem ? r.widget : AccessibleParent(*r.widget);
    // A widget with no accessible parent leaves the container null and still succeeds.
    if (container) *value = Make<IRawElementProviderSimple>(container, 0);
    return S_OK;
}

HRESULT Provider::GetSelection(SAFEARRAY** value) {
    if (!value) return E_POINTER;
    *value = nullptr;
    Resolved r;
    if (!Resolve(r)) return UIA_E_ELEMENTNOTAVAILABLE;
    // The window element and items have no selection of their own and give an empty array.
    if (!r.widget || r.isItem) return ItemArray({}, nullptr, value);
    std::vector<ItemId> items;
    for (ItemId item : r.widget->GetSelection())
        if (item != 0) items.push_back(item);
    return ItemArray(items, r.widget, value);
}

HRESULT Provider::get_CanSelectMultiple(BOOL* value) {
    Resolved r;
    if (!Resolve(r)) return UIA_E_ELEMENTNOTAVAILABLE;
    return Out<BOOL>(value, r.widget && r.widget->CanSelectMultiple());
}

HRESULT Provider::get_IsSelectionRequired(BOOL* value) {
    Resolved r;
    if (!Resolve(r)) return UIA_E_ELEMENTNOTAVAILABLE;
    return Out<BOOL>(value, r.widget && r.widget->IsSelectionRequired());
}

// ---- Expand / collapse ----

HRESULT Provider::Expand(bool expand) {
    Resolved r;
    if (HRESULT hr = ResolveForAction(r); FAILED(hr)) return hr;
    return Result(r.isItem ? r.widget->ExpandItem(element_.item, expand) : r.widget->SetExpanded(expand));
}

HRESULT Provider::Expand() {
    return Expand(true);
}
HRESULT Provider::Collapse() {
    return Expand(false);
}

HRESULT Provider::get_ExpandCollapseState(UiaExpandCollapseState* value) {
    Resolved r;
    if (!Resolve(r)) return UIA_E_ELEMENTNOTAVAILABLE;
    const int32_t s = ExpandStateOf(r);
    // 2 gives Expanded, 1 Collapsed, anything else LeafNode.
    return Out(value, s == 2   ? ExpandCollapseState_Expanded
                      : s == 1 ? ExpandCollapseState_Collapsed
                               : ExpandCollapseState_LeafNode);
}

// ---- Value ----

HRESULT Provider::SetTextValue(LPCWSTR value) {
    // For a widget, password is checked before read-only; item values skip both checks. A null
    // text sets the empty string, and a value the widget refuses gives E_INVALIDARG.
    Resolved r;
    if (HRESULT hr = ResolveForAction(r); FAILED(hr)) return hr;
    Widget* w = r.widget;
    if (!r.isItem && w->IsPassword()) return E_ACCESSDENIED;
    if (!r.isItem && w->IsReadOnly()) return UIA_E_NOTSUPPORTED;
    const std::wstring text = value ? value : L"";
    return (r.isItem ? w->SetItemValue(element_.item, text) : w->SetValue(text)) ? S_OK : E_INVALIDARG;
}

HRESULT Provider::GetTextValue(BSTR* value) {
    if (!value) return E_POINTER;
    *value = nullptr;
    Resolved r;
    if (!Resolve(r)) return UIA_E_ELEMENTNOTAVAILABLE;
    if (!r.widget) return S_OK;
    if (!r.isItem && r.widget->IsPassword()) return E_ACCESSDENIED;
    const std::wstring text = r.isItem ? r.info.value : r.widget->Value();
    *value = SysAllocStringLen(text.data(), UINT(text.size()));
    return *value ? S_OK : E_OUTOFMEMORY;
}

HRESULT Provider::GetTextReadOnly(BOOL* value) {
    Resolved r;
    if (!Resolve(r)) return UIA_E_ELEMENTNOTAVAILABLE;
    return Out<BOOL>(value, r.widget && !r.isItem && r.widget->IsReadOnly());
}

// ---- Range value ----

HRESULT Provider::SetRangeValue(double value) {
    Resolved r;
    if (HRESULT hr = ResolveForAction(r); FAILED(hr)) return hr;
    const Zembra::Widget::RangeInfo range = r.widget->RangeInfo();
    if (!range.supported || range.readOnly || r.widget->IsReadOnly()) return UIA_E_NOTSUPPORTED;
    // Written as a negated range test, so NaN is refused too, as every comparison with it is
    // false. Example: minimum 0, maximum 100, value 150 gives E_INVALIDARG.
    if (!(value >= range.minimum && value <= range.maximum)) return E_INVALIDARG;
    return r.widget->SetRangeValue(value) ? S_OK : E_INVALIDARG;
}

HRESULT Provider::GetRangeField(int field, double* value) {
    Resolved r;
    if (!Resolve(r)) return UIA_E_ELEMENTNOTAVAILABLE;
    const Zembra::Widget::RangeInfo range = r.widget ? r.widget->RangeInfo() : Zembra::Widget::RangeInfo{};
    // Indexed by field: 0 value, 1 maximum, 2 minimum, 3 large change, 4 small change; an index
    // outside 0 to 4 reads the value. The window element reads a default RangeInfo.
    const double fields[5] = {range.value, range.maximum, range.minimum, range.largeChange,
                              range.smallChange};
    return Out(value, fields[field >= 0 && field < 5 ? field : 0]);
}

HRESULT Provider::GetRangeReadOnly(BOOL* value) {
    Resolved r;
    if (!Resolve(r)) return UIA_E_ELEMENTNOTAVAILABLE;
    // The window element reports read-only.
    return Out<BOOL>(value, !r.widget || r.widget->RangeInfo().readOnly);
}

// ---- Scroll ----

HRESULT Provider::Scroll(UiaScrollAmount horizontal, UiaScrollAmount vertical) {
    Resolved r;
    if (HRESULT hr = ResolveForAction(r); FAILED(hr)) return hr;
    // Amounts are validated before the axes; a movement on an axis whose percent is -1 is refused.
    // Example: NoAmount horizontally and SmallIncrement vertically on a widget scrollable only
    // horizontally gives UIA_E_INVALIDOPERATION.
    if (!IsAmount(horizontal) || !IsAmount(vertical)) return E_INVALIDARG;
    const Zembra::Widget::ScrollInfo s = r.widget->ScrollInfo();
    if (horizontal != ScrollAmount_NoAmount && s.horizontalPercent == -1) return UIA_E_INVALIDOPERATION;
    if (vertical != ScrollAmount_NoAmount && s.verticalPercent == -1) return UIA_E_INVALIDOPERATION;
    // Both NoAmount succeeds without calling the widget.
    if (horizontal == ScrollAmount_NoAmount && vertical == ScrollAmount_NoAmount) return S_OK;
    return Result(r.widget->Scroll(int32_t(horizontal), int32_t(vertical)));
}

HRESULT Provider::SetScrollPercent(double horizontal, double vertical) {
    Resolved r;
    if (HRESULT hr = ResolveForAction(r); FAILED(hr)) return hr;
    const Zembra::Widget::ScrollInfo s = r.widget->ScrollInfo();
    if (!PercentAllowed(horizontal, s.horizontalPercent) || !PercentAllowed(vertical, s.verticalPercent))
        return E_INVALIDARG;
    // Each axis was checked separately by PercentAllowed, so -1 may reach the widget for an axis
    // to keep.
    return Result(r.widget->SetScrollPercent(horizontal, vertical));
}

// Each getter resolves, reads ScrollInfo (a default one for the window element) and writes the
// expression; an axis counts as scrollable when its percent is not -1.
#define ZV_SCROLL_GETTER(name, type, expression)                                                             \
    HRESULT Provider::name(type* value) {                                                                    \
        Resolved r;                                                                                          \
        if (!Resolve(r)) return UIA_E_ELEMENTNOTAVAILABLE;                                                   \
        const Zembra::Widget::ScrollInfo s =                                                                 \
            r.widget ? r.widget->ScrollInfo() : Zembra::Widget::ScrollInfo{};                                \
        return Out<type>(value, expression);                                                                 \
    }
ZV_SCROLL_GETTER(get_HorizontalScrollPercent, double, s.horizontalPercent)
ZV_SCROLL_GETTER(get_VerticalScrollPercent, double, s.verticalPercent)
ZV_SCROLL_GETTER(get_HorizontalViewSize, double, s.horizontalViewSize)
ZV_SCROLL_GETTER(get_VerticalViewSize, double, s.verticalViewSize)
ZV_SCROLL_GETTER(get_HorizontallyScrollable, BOOL, s.horizontalPercent != -1)
ZV_SCROLL_GETTER(get_VerticallyScrollable, BOOL, s.verticalPercent != -1)
#undef ZV_SCROLL_GETTER

// ---- Grid, grid item ----

HRESULT Provider::GetItem(int row, int column, IRawElementProviderSimple** value) {
    if (!value) return E_POINTER;
    *value = nullptr;
    Resolved r;
    if (!Resolve(r)) return UIA_E_ELEMENTNOTAVAILABLE;
    if (!r.widget) return E_INVALIDARG;
    const Zembra::Widget::GridInfo g = r.widget->GridInfo();
    // Row and column are bounds-checked against GridInfo before GridItemAt; a cell with no item
    // gives S_OK and a null result.
    if (row < 0 || column < 0 || row >= g.rowCount || column >= g.columnCount) return E_INVALIDARG;
    if (const ItemId item = r.widget->GridItemAt(row, column))
        *value = Make<IRawElementProviderSimple>(r.widget, item);
    return S_OK;
}

HRESULT Provider::get_RowCount(int* value) {
    Resolved r;
    if (!Resolve(r)) return UIA_E_ELEMENTNOTAVAILABLE;
    return Out(value, r.widget ? int(r.widget->GridInfo().rowCount) : 0);
}

HRESULT Provider::get_ColumnCount(int* value) {
    Resolved r;
    if (!Resolve(r)) return UIA_E_ELEMENTNOTAVAILABLE;
    return Out(value, r.widget ? int(r.widget->GridInfo().columnCount) : 0);
}

// Each getter reads the resolved item info; for a widget element that info is the
// default-constructed AccessItemInfo.
#define ZV_ITEM_GETTER(name, field)                                                                          \
    HRESULT Provider::name(int* value) {                                                                     \
        Resolved r;                                                                                          \
        if (!Resolve(r)) return UIA_E_ELEMENTNOTAVAILABLE;                                                   \
        return Out(value, int(r.info.field));                                                                \
    }
ZV_ITEM_GETTER(get_Row, row)
ZV_ITEM_GETTER(get_Column, column)
ZV_ITEM_GETTER(get_RowSpan, rowSpan)
ZV_ITEM_GETTER(get_ColumnSpan, columnSpan)
#undef ZV_ITEM_GETTER

HRESULT Provider::get_ContainingGrid(IRawElementProviderSimple** value) {
    if (!value) return E_POINTER;
    *value = nullptr;
    Resolved r;
    if (!Resolve(r)) return UIA_E_ELEMENTNOTAVAILABLE;
    // An item's grid is its widget's own element.
    if (r.widget) *value = Make<IRawElementProviderSimple>(r.widget, 0);
    return S_OK;
}

// ---- Table, table item ----

HRESULT Provider::GetRowHeaders(SAFEARRAY** value) {
    if (!value) return E_POINTER;
    Resolved r;
    if (!Resolve(r)) return UIA_E_ELEMENTNOTAVAILABLE;
    // Row headers are always an empty array; Resolve only reports a gone element.
    return ItemArray({}, nullptr, value);
}

HRESULT Provider::GetColumnHeaders(SAFEARRAY** value) {
    if (!value) return E_POINTER;
    Resolved r;
    if (!Resolve(r)) return UIA_E_ELEMENTNOTAVAILABLE;
    if (!r.widget) return ItemArray({}, nullptr, value);
    return ItemArray(r.widget->GridInfo().columnHeaders, r.widget, value);
}

HRESULT Provider::get_RowOrColumnMajor(UiaRowOrColumnMajor* value) {
    Resolved r;
    if (!Resolve(r)) return UIA_E_ELEMENTNOTAVAILABLE;
    // Every element reports row-major order.
    return Out(value, RowOrColumnMajor_RowMajor);
}

HRESULT Provider::GetRowHeaderItems(SAFEARRAY** value) {
    return GetRowHeaders(value);
}

HRESULT Provider::GetColumnHeaderItems(SAFEARRAY** value) {
    if (!value) return E_POINTER;
    Resolved r;
    if (!Resolve(r)) return UIA_E_ELEMENTNOTAVAILABLE;
    std::vector<ItemId> header;
    // An item reports the one header at its column, when the column is non-negative and inside the
    // header list. Example: column 2 with headers [h0, h1] gives an empty array.
    if (r.widget && r.isItem && r.info.column >= 0) {
        const std::vector<ItemId> headers = r.widget->GridInfo().columnHeaders;
        if (size_t(r.info.column) < headers.size()) header.push_back(headers[size_t(r.info.column)]);
    }
    return ItemArray(header, r.widget, value);
}

// ---- Item container, virtualized item ----

HRESULT Provider::FindItemByProperty(IRawElementProviderSimple* startAfter, PROPERTYID property,
                                     VARIANT value, IRawElementProviderSimple** found) {
    if (!found) return E_POINTER;
    *found = nullptr;
    Resolved r;
    if (!Resolve(r)) return UIA_E_ELEMENTNOTAVAILABLE;
    if (!r.widget || r.isItem) return UIA_E_INVALIDOPERATION;
    // mode 0 searches by name and 1 by automation id, both with the BSTR text (a null BSTR leaves
    // it empty); 2 stands for property 0, which UI Automation uses to ask for any item. Other
    // properties are not supported.
    int32_t mode = 2;
    std::wstring text;
    if (property == PropName || property == PropAutomationId) {
        if (value.vt != VT_BSTR) return E_INVALIDARG;
        mode = property == PropName ? 0 : 1;
        if (value.bstrVal) text.assign(value.bstrVal, SysStringLen(value.bstrVal));
    } else if (property != 0) {
        return UIA_E_NOTSUPPORTED;
    }
    // A start that is not one of this widget's own elements counts as none.
    ItemId start = 0;
    // A null startAfter, or one from another widget, leaves start at 0.
    if (Provider* p = FromUnknown(startAfter))
        if (p->element_.widget && p->element_.widget == element_.widget) start = p->element_.item;
    // FindItem giving 0 means no match, which succeeds with a null result.
    if (const ItemId item = r.widget->FindItem(start, mode, text))
        *found = Make<IRawElementProviderSimple>(r.widget, item);
    return S_OK;
}

HRESULT Provider::Realize() {
    Resolved r;
    if (HRESULT hr = ResolveForAction(r); FAILED(hr)) return hr;
    // Only items can be realized; widget elements are refused after the enablement check.
    if (!r.isItem) return UIA_E_INVALIDOPERATION;
    return Result(r.widget->RealizeItem(element_.item));
}

} // namespace Zembra::Widget::Access
