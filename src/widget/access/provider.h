// The COM object through which UI Automation sees one element: created per request, holding only
// weak links, so that one a client keeps after its widget or window went answers
// UIA_E_ELEMENTNOTAVAILABLE rather than reaching freed memory.
#pragma once

#include "widget/access/element.h"
#include "widget/access/uia_api.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace Zembra::Widget {

class Window;

namespace Access {

// Answered by QueryInterface with the Provider itself, so that the toolkit recognises its own.
inline constexpr GUID IID_ToolkitProvider = {
    0x6c1c9f4e, 0x2f6a, 0x4d54, {0x9b, 0x61, 0x0d, 0x5a, 0x2e, 0x71, 0x3c, 0x01}};

// IValueProvider and IRangeValueProvider share method names with other meanings: each gets
// methods of its own name in the provider.
struct ValueFacet : public IValueProvider {
    HRESULT STDMETHODCALLTYPE SetValue(LPCWSTR value) final { return SetTextValue(value); }
    HRESULT STDMETHODCALLTYPE get_Value(BSTR* value) final { return GetTextValue(value); }
    HRESULT STDMETHODCALLTYPE get_IsReadOnly(BOOL* value) final { return GetTextReadOnly(value); }
    virtual HRESULT SetTextValue(LPCWSTR value) = 0;
    virtual HRESULT GetTextValue(BSTR* value) = 0;
    virtual HRESULT GetTextReadOnly(BOOL* value) = 0;
};

struct RangeValueFacet : public IRangeValueProvider {
    HRESULT STDMETHODCALLTYPE SetValue(double value) final { return SetRangeValue(value); }
    HRESULT STDMETHODCALLTYPE get_Value(double* value) final { return GetRangeField(0, value); }
    HRESULT STDMETHODCALLTYPE get_IsReadOnly(BOOL* value) final { return GetRangeReadOnly(value); }
    HRESULT STDMETHODCALLTYPE get_Maximum(double* value) final { return GetRangeField(1, value); }
    HRESULT STDMETHODCALLTYPE get_Minimum(double* value) final { return GetRangeField(2, value); }
    HRESULT STDMETHODCALLTYPE get_LargeChange(double* value) final { return GetRangeField(3, value); }
    HRESULT STDMETHODCALLTYPE get_SmallChange(double* value) final { return GetRangeField(4, value); }
    virtual HRESULT SetRangeValue(double value) = 0;
    // field: 0 value, 1 maximum, 2 minimum, 3 large change, 4 small change.
    virtual HRESULT GetRangeField(int field, double* value) = 0;
    virtual HRESULT GetRangeReadOnly(BOOL* value) = 0;
};

class Provider;
Provider* CreateProvider(const std::shared_ptr<HostLink>& link, Widget* widget, ItemId item);

class Provider final : public IRawElementProviderSimple,
                       public IRawElementProviderFragment,
                       public IRawElementProviderFragmentRoot,
                       public IInvokeProvider,
                       public IToggleProvider,
                       public ISelectionItemProvider,
                       public ISelectionProvider,
                       public IExpandCollapseProvider,
                       public ValueFacet,
                       public RangeValueFacet,
                       public IScrollProvider,
                       public IGridProvider,
                       public IGridItemProvider,
                       public ITableProvider,
                       public ITableItemProvider,
                       public IItemContainerProvider,
                       public IVirtualizedItemProvider {
public:
    // A new provider with one reference.
    static Provider* Create(Element element, bool isRoot);

    const Element& GetElement() const { return element_; }
    bool IsRoot() const { return isRoot_; }
    // The toolkit's own provider behind an interface of any provider; null for a foreign one.
    static Provider* FromUnknown(IUnknown* unknown);

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

    // IRawElementProviderSimple
    HRESULT STDMETHODCALLTYPE get_ProviderOptions(ProviderOptions* value) override;
    HRESULT STDMETHODCALLTYPE GetPatternProvider(PATTERNID pattern, IUnknown** value) override;
    HRESULT STDMETHODCALLTYPE GetPropertyValue(PROPERTYID property, VARIANT* value) override;
    HRESULT STDMETHODCALLTYPE get_HostRawElementProvider(IRawElementProviderSimple** value) override;

    // IRawElementProviderFragment
    HRESULT STDMETHODCALLTYPE Navigate(NavigateDirection direction,
                                       IRawElementProviderFragment** value) override;
    HRESULT STDMETHODCALLTYPE GetRuntimeId(SAFEARRAY** value) override;
    HRESULT STDMETHODCALLTYPE get_BoundingRectangle(UiaRect* value) override;
    HRESULT STDMETHODCALLTYPE GetEmbeddedFragmentRoots(SAFEARRAY** value) override;
    HRESULT STDMETHODCALLTYPE SetFocus() override;
    HRESULT STDMETHODCALLTYPE get_FragmentRoot(IRawElementProviderFragmentRoot** value) override;

    // IRawElementProviderFragmentRoot
    HRESULT STDMETHODCALLTYPE ElementProviderFromPoint(double x, double y,
                                                       IRawElementProviderFragment** value) override;
    HRESULT STDMETHODCALLTYPE GetFocus(IRawElementProviderFragment** value) override;

    // IInvokeProvider
    HRESULT STDMETHODCALLTYPE Invoke() override;
    // IToggleProvider
    HRESULT STDMETHODCALLTYPE Toggle() override;
    HRESULT STDMETHODCALLTYPE get_ToggleState(UiaToggleState* value) override;
    // ISelectionItemProvider
    HRESULT STDMETHODCALLTYPE Select() override;
    HRESULT STDMETHODCALLTYPE AddToSelection() override;
    HRESULT STDMETHODCALLTYPE RemoveFromSelection() override;
    HRESULT STDMETHODCALLTYPE get_IsSelected(BOOL* value) override;
    HRESULT STDMETHODCALLTYPE get_SelectionContainer(IRawElementProviderSimple** value) override;
    // ISelectionProvider
    HRESULT STDMETHODCALLTYPE GetSelection(SAFEARRAY** value) override;
    HRESULT STDMETHODCALLTYPE get_CanSelectMultiple(BOOL* value) override;
    HRESULT STDMETHODCALLTYPE get_IsSelectionRequired(BOOL* value) override;
    // IExpandCollapseProvider
    HRESULT STDMETHODCALLTYPE Expand() override;
    HRESULT STDMETHODCALLTYPE Collapse() override;
    HRESULT STDMETHODCALLTYPE get_ExpandCollapseState(UiaExpandCollapseState* value) override;
    // IValueProvider
    HRESULT SetTextValue(LPCWSTR value) override;
    HRESULT GetTextValue(BSTR* value) override;
    HRESULT GetTextReadOnly(BOOL* value) override;
    // IRangeValueProvider
    HRESULT SetRangeValue(double value) override;
    HRESULT GetRangeField(int field, double* value) override;
    HRESULT GetRangeReadOnly(BOOL* value) override;
    // IScrollProvider
    HRESULT STDMETHODCALLTYPE Scroll(UiaScrollAmount horizontal, UiaScrollAmount vertical) override;
    HRESULT STDMETHODCALLTYPE SetScrollPercent(double horizontal, double vertical) override;
    HRESULT STDMETHODCALLTYPE get_HorizontalScrollPercent(double* value) override;
    HRESULT STDMETHODCALLTYPE get_VerticalScrollPercent(double* value) override;
    HRESULT STDMETHODCALLTYPE get_HorizontalViewSize(double* value) override;
    HRESULT STDMETHODCALLTYPE get_VerticalViewSize(double* value) override;
    HRESULT STDMETHODCALLTYPE get_HorizontallyScrollable(BOOL* value) override;
    HRESULT STDMETHODCALLTYPE get_VerticallyScrollable(BOOL* value) override;
    // IGridProvider
    HRESULT STDMETHODCALLTYPE GetItem(int row, int column, IRawElementProviderSimple** value) override;
    HRESULT STDMETHODCALLTYPE get_RowCount(int* value) override;
    HRESULT STDMETHODCALLTYPE get_ColumnCount(int* value) override;
    // IGridItemProvider
    HRESULT STDMETHODCALLTYPE get_Row(int* value) override;
    HRESULT STDMETHODCALLTYPE get_Column(int* value) override;
    HRESULT STDMETHODCALLTYPE get_RowSpan(int* value) override;
    HRESULT STDMETHODCALLTYPE get_ColumnSpan(int* value) override;
    HRESULT STDMETHODCALLTYPE get_ContainingGrid(IRawElementProviderSimple** value) override;
    // ITableProvider
    HRESULT STDMETHODCALLTYPE GetRowHeaders(SAFEARRAY** value) override;
    HRESULT STDMETHODCALLTYPE GetColumnHeaders(SAFEARRAY** value) override;
    HRESULT STDMETHODCALLTYPE get_RowOrColumnMajor(UiaRowOrColumnMajor* value) override;
    // ITableItemProvider
    HRESULT STDMETHODCALLTYPE GetRowHeaderItems(SAFEARRAY** value) override;
    HRESULT STDMETHODCALLTYPE GetColumnHeaderItems(SAFEARRAY** value) override;
    // IItemContainerProvider
    HRESULT STDMETHODCALLTYPE FindItemByProperty(IRawElementProviderSimple* startAfter, PROPERTYID property,
                                                 VARIANT value, IRawElementProviderSimple** found) override;
    // IVirtualizedItemProvider
    HRESULT STDMETHODCALLTYPE Realize() override;

private:
    Provider(Element element, bool isRoot);
    ~Provider() = default;

    // The element's answers, when it is still there.
    bool Resolve(Resolved& out) const { return Access::Resolve(element_, out); }
    // Whether a pattern applies to the resolved element.
    bool Supports(PATTERNID pattern, const Resolved& r) const;
    // Resolves for a pattern operation: UIA_E_ELEMENTNOTAVAILABLE when gone,
    // UIA_E_ELEMENTNOTENABLED when disabled, S_OK otherwise.
    HRESULT ResolveForAction(Resolved& out) const;
    // A provider for (widget, item) of this window, as an interface pointer with one reference.
    template <class I> I* Make(Widget* widget, ItemId item) const {
        Provider* p = CreateProvider(element_.host, widget, item);
        return p ? static_cast<I*>(p) : nullptr;
    }
    HRESULT Property(PROPERTYID property, const Resolved& r, VARIANT* value) const;
    HRESULT SelectAs(int32_t action);
    HRESULT Expand(bool expand);
    HRESULT ItemArray(const std::vector<ItemId>& items, Widget* widget, SAFEARRAY** value) const;

    std::atomic<ULONG> refs_{1};
    Element element_;
    bool isRoot_ = false;
};

// A provider for (widget, item) of the window the link belongs to; root when item is 0 and the
// widget is the host's root and an element. One reference.
Provider* CreateProvider(const std::shared_ptr<HostLink>& link, Widget* widget, ItemId item);
// The window's root provider (one reference): its root widget's element when that is one, else
// an element for the window itself. Null when the window has no handle.
Provider* RootProvider(Window& window);
// The root provider of the window a link belongs to.
Provider* RootProvider(const std::shared_ptr<HostLink>& link);

// Providers made in this process so far: what events cost while nobody listens.
uint64_t ProvidersCreated();

// Converts between the element's role and the control type UI Automation reports.
int32_t ControlTypeOf(Zembra::Widget::Role role);

} // namespace Access
} // namespace Zembra::Widget
