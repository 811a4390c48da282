// The UI Automation declarations the provider needs beyond what the compiler's headers carry: the
// control-pattern provider interfaces, their enumerations, and the property, pattern, event and
// control-type ids, from the platform's public documentation. The vtable order of every interface
// is the platform's: a slot out of place calls the wrong method.
#pragma once

#include <oleauto.h>
#include <windows.h>

#include <uiautomationcore.h>
// The platform header names a parameter `new`.
#define new new_value
#include <uiautomationcoreapi.h>
#undef new

namespace Zembra::Widget::Access {

// These are unscoped enums, so each enumerator carries its type's name as a prefix to stay
// distinct in this namespace. The numbers cross the COM boundary unchanged, so none may be
// renumbered.
enum UiaToggleState { ToggleState_Off = 0, ToggleState_On = 1, ToggleState_Indeterminate = 2 };
// This is the type that IExpandCollapseProvider::get_ExpandCollapseState reports.
enum UiaExpandCollapseState {
    ExpandCollapseState_Collapsed = 0,
    ExpandCollapseState_Expanded = 1,
    ExpandCollapseState_PartiallyExpanded = 2,
    ExpandCollapseState_LeafNode = 3
};
// IScrollProvider::Scroll takes one of these for each axis.
enum UiaScrollAmount {
    ScrollAmount_LargeDecrement = 0,
    ScrollAmount_SmallDecrement = 1,
    ScrollAmount_NoAmount = 2,
    ScrollAmount_LargeIncrement = 3,
    ScrollAmount_SmallIncrement = 4
};
// This is the type that ITableProvider::get_RowOrColumnMajor reports.
enum UiaRowOrColumnMajor {
    RowOrColumnMajor_RowMajor = 0,
    RowOrColumnMajor_ColumnMajor = 1,
    RowOrColumnMajor_Indeterminate = 2
};
// Only one change type is declared, with the value the platform gives it.
enum UiaStructureChangeType { StructureChangeType_ChildrenInvalidated = 2 };

// Property ids.
enum : PROPERTYID {
    // The underlying type is PROPERTYID, so each id converts without a cast wherever that type is
    // expected. The list is sparse and holds only the ids named here, so it cannot serve as an
    // index or be iterated.
    PropRuntimeId = 30000,
    PropControlType = 30003,
    PropLocalizedControlType = 30004,
    PropName = 30005,
    PropAcceleratorKey = 30006,
    PropAccessKey = 30007,
    PropHasKeyboardFocus = 30008,
    PropIsKeyboardFocusable = 30009,
    PropIsEnabled = 30010,
    PropAutomationId = 30011,
    PropHelpText = 30013,
    PropIsControlElement = 30016,
    PropIsContentElement = 30017,
    PropIsPassword = 30019,
    PropIsOffscreen = 30022,
    PropOrientation = 30023,
    PropFrameworkId = 30024,
    PropItemStatus = 30026,
    PropValueValue = 30045,
    PropValueIsReadOnly = 30046,
    PropRangeValueValue = 30047,
    PropScrollHorizontalPercent = 30053,
    PropScrollVerticalPercent = 30055,
    PropExpandCollapseState = 30070,
    PropSelectionItemIsSelected = 30079,
    PropToggleState = 30086,
    PropPositionInSet = 30152,
    PropSizeOfSet = 30153,
    PropLevel = 30154,
    PropIsDialog = 30174,
};

// Pattern ids.
enum : PATTERNID {
    // Typed on PATTERNID like the property ids, and just as sparse.
    PatternInvoke = 10000,
    PatternSelection = 10001,
    PatternValue = 10002,
    PatternRangeValue = 10003,
    PatternScroll = 10004,
    PatternExpandCollapse = 10005,
    PatternGrid = 10006,
    PatternGridItem = 10007,
    PatternSelectionItem = 10010,
    PatternTable = 10012,
    PatternTableItem = 10013,
    PatternToggle = 10015,
    PatternItemContainer = 10019,
    PatternVirtualizedItem = 10020,
};

// Event ids.
enum : EVENTID {
    // These have the EVENTID type that UiaFunctions::raiseAutomationEvent takes as its second
    // argument.
    EventToolTipOpened = 20000,
    EventToolTipClosed = 20001,
    EventMenuOpened = 20003,
    EventFocusChanged = 20005,
    EventMenuClosed = 20007,
    EventElementAddedToSelection = 20010,
    EventElementRemovedFromSelection = 20011,
    EventElementSelected = 20012,
    EventSelectionInvalidated = 20013,
};

// Control-type ids.
enum : int32_t {
    // These are plain int32_t rather than a platform typedef, and they are sparse like the other
    // id lists.
    ControlButton = 50000,
    ControlCheckBox = 50002,
    ControlComboBox = 50003,
    ControlEdit = 50004,
    ControlImage = 50006,
    ControlListItem = 50007,
    ControlList = 50008,
    ControlMenu = 50009,
    ControlMenuItem = 50011,
    ControlProgressBar = 50012,
    ControlRadioButton = 50013,
    ControlScrollBar = 50014,
    ControlSlider = 50015,
    ControlSpinner = 50016,
    ControlStatusBar = 50017,
    ControlTabItem = 50019,
    ControlText = 50020,
    ControlToolBar = 50021,
    ControlToolTip = 50022,
    ControlTree = 50023,
    ControlTreeItem = 50024,
    ControlGroup = 50026,
    ControlDataGrid = 50028,
    ControlWindow = 50032,
    ControlPane = 50033,
    ControlHeader = 50034,
    ControlHeaderItem = 50035,
    ControlSeparator = 50038,
};

// Each interface begins with IUnknown's three slots and then lists its own methods in declaration
// order. STDMETHODCALLTYPE gives the COM calling convention, so the platform can call straight
// through these vtables. Invoke takes no arguments and reports only through its HRESULT.
struct IInvokeProvider : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Invoke() = 0;
};

// Toggle takes no target state; the resulting state is read back through get_ToggleState as a
// UiaToggleState.
struct IToggleProvider : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Toggle() = 0;
    virtual HRESULT STDMETHODCALLTYPE get_ToggleState(UiaToggleState* value) = 0;
};

// Select, AddToSelection and RemoveFromSelection take no arguments. Under COM out-parameter rules,
// the provider returned by get_SelectionContainer is released by the receiver.
struct ISelectionItemProvider : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Select() = 0;
    virtual HRESULT STDMETHODCALLTYPE AddToSelection() = 0;
    virtual HRESULT STDMETHODCALLTYPE RemoveFromSelection() = 0;
    virtual HRESULT STDMETHODCALLTYPE get_IsSelected(BOOL* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_SelectionContainer(IRawElementProviderSimple** value) = 0;
};

// GetSelection hands back a SAFEARRAY that the caller owns and destroys, following the usual COM
// out-parameter rule.
struct ISelectionProvider : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE GetSelection(SAFEARRAY** value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_CanSelectMultiple(BOOL* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_IsSelectionRequired(BOOL* value) = 0;
};

// Expand and Collapse take no arguments; the resulting state is read through
// get_ExpandCollapseState.
struct IExpandCollapseProvider : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Expand() = 0;
    virtual HRESULT STDMETHODCALLTYPE Collapse() = 0;
    virtual HRESULT STDMETHODCALLTYPE get_ExpandCollapseState(UiaExpandCollapseState* value) = 0;
};

// get_Value returns a BSTR that the caller frees, while SetValue takes a plain wide-string pointer
// instead.
struct IValueProvider : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE SetValue(LPCWSTR value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Value(BSTR* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_IsReadOnly(BOOL* value) = 0;
};

// This interface shares method names with IValueProvider but not its slots or types: SetValue and
// get_Value use double here, so the two interfaces cannot stand in for each other.
struct IRangeValueProvider : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE SetValue(double value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Value(double* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_IsReadOnly(BOOL* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Maximum(double* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Minimum(double* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_LargeChange(double* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_SmallChange(double* value) = 0;
};

// Scroll takes one UiaScrollAmount per axis, while the percent and view-size getters return
// doubles.
struct IScrollProvider : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Scroll(UiaScrollAmount horizontal, UiaScrollAmount vertical) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetScrollPercent(double horizontal, double vertical) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_HorizontalScrollPercent(double* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_VerticalScrollPercent(double* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_HorizontalViewSize(double* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_VerticalViewSize(double* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_HorizontallyScrollable(BOOL* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_VerticallyScrollable(BOOL* value) = 0;
};

// GetItem addresses a cell by row and column and returns that cell's provider through the out
// pointer.
struct IGridProvider : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE GetItem(int row, int column, IRawElementProviderSimple** value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_RowCount(int* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_ColumnCount(int* value) = 0;
};

// The span getters come after Row and Column, so reordering them would swap the slots the platform
// reads.
struct IGridItemProvider : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE get_Row(int* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Column(int* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_RowSpan(int* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_ColumnSpan(int* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_ContainingGrid(IRawElementProviderSimple** value) = 0;
};

// The header arrays come back as SAFEARRAYs that the caller owns, just as with GetSelection.
struct ITableProvider : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE GetRowHeaders(SAFEARRAY** value) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetColumnHeaders(SAFEARRAY** value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_RowOrColumnMajor(UiaRowOrColumnMajor* value) = 0;
};

// Each call returns a SAFEARRAY that the caller owns.
struct ITableItemProvider : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE GetRowHeaderItems(SAFEARRAY** value) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetColumnHeaderItems(SAFEARRAY** value) = 0;
};

// The VARIANT is passed by value, so the method gets its own copy of the struct but not of any
// BSTR or interface that the struct points to.
struct IItemContainerProvider : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE FindItemByProperty(IRawElementProviderSimple* startAfter,
                                                         PROPERTYID property, VARIANT value,
                                                         IRawElementProviderSimple** found) = 0;
};

// Realize is the only method besides IUnknown's three and takes no arguments.
struct IVirtualizedItemProvider : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Realize() = 0;
};

// Their interface ids.
inline constexpr GUID IID_IInvokeProvider = {
    0x54fcb24b, 0xe18e, 0x47a2, {0xb4, 0xd3, 0xec, 0xcb, 0xe7, 0x75, 0x99, 0xa2}};
// inline constexpr gives each id one definition shared by every translation unit that includes
// this header. Each id pairs with the interface of the same name and must match it exactly,
// because QueryInterface compares ids as whole values.
inline constexpr GUID IID_IToggleProvider = {
    0x56d00bd0, 0xc4f4, 0x433c, {0xa8, 0x36, 0x1a, 0x52, 0xa5, 0x7e, 0x08, 0x92}};
inline constexpr GUID IID_ISelectionItemProvider = {
    0x2acad808, 0xb2d4, 0x452d, {0xa4, 0x07, 0x91, 0xff, 0x1a, 0xd1, 0x67, 0xb2}};
inline constexpr GUID IID_ISelectionProvider = {
    0xfb8b03af, 0x3bdf, 0x48d4, {0xbd, 0x36, 0x1a, 0x65, 0x79, 0x3b, 0xe1, 0x68}};
inline constexpr GUID IID_IExpandCollapseProvider = {
    0xd847d3a5, 0xcab0, 0x4a98, {0x8c, 0x32, 0xec, 0xb4, 0x5c, 0x59, 0xad, 0x24}};
inline constexpr GUID IID_IValueProvider = {
    0xc7935180, 0x6fb3, 0x4201, {0xb1, 0x74, 0x7d, 0xf7, 0x3a, 0xdb, 0xf6, 0x4a}};
inline constexpr GUID IID_IRangeValueProvider = {
    0x36dc7aef, 0x33e6, 0x4691, {0xaf, 0xe1, 0x2b, 0xe7, 0x27, 0x4b, 0x3d, 0x33}};
inline constexpr GUID IID_IScrollProvider = {
    0xb38b8077, 0x1fc3, 0x42a5, {0x8c, 0xae, 0xd4, 0x0c, 0x22, 0x15, 0x05, 0x5a}};
inline constexpr GUID IID_IGridProvider = {
    0xb17d6187, 0x0907, 0x464b, {0xa1, 0x68, 0x0e, 0xf1, 0x7a, 0x15, 0x72, 0xb1}};
inline constexpr GUID IID_IGridItemProvider = {
    0xd02541f1, 0xfb81, 0x4d64, {0xae, 0x32, 0xf5, 0x20, 0xf8, 0xa6, 0xdb, 0xd1}};
inline constexpr GUID IID_ITableProvider = {
    0x9c860395, 0x97b3, 0x490a, {0xb5, 0x2a, 0x85, 0x8c, 0xc2, 0x2a, 0xf1, 0x66}};
inline constexpr GUID IID_ITableItemProvider = {
    0xb9734fa6, 0x771f, 0x4d78, {0x9c, 0x90, 0x25, 0x17, 0x99, 0x93, 0x49, 0xcd}};
inline constexpr GUID IID_IItemContainerProvider = {
    0xe747770b, 0x39ce, 0x4382, {0xab, 0x30, 0xd8, 0xfb, 0x3f, 0x33, 0x6f, 0x24}};
inline constexpr GUID IID_IVirtualizedItemProvider = {
    0xcb98b665, 0x2d35, 0x4fac, {0xad, 0x35, 0xf3, 0xc6, 0x0d, 0x0c, 0x0b, 0x8b}};

} // namespace Zembra::Widget::Access
