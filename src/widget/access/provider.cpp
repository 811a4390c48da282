// The provider's identity and the fragment navigation: QueryInterface, the tree, runtime ids,
// bounds, focus and hit testing.
#include "widget/access/provider.h"

#include "widget/access/runtime.h"
#include "widget/core/application.h"
#include "widget/core/host.h"
#include "widget/core/widget.h"
#include "widget/core/window.h"

#include <cmath>

namespace Zembra::Widget::Access {

namespace {

// Counts every Provider construction in the process. Relaxed ordering suffices because the value
// is only a tally read by ProvidersCreated and orders no other memory.
std::atomic<uint64_t> providersCreated{0};

// A window of this process whose class is one of the toolkit's own.
Window* ToolkitWindow(HWND hwnd) {
    // Only a window of this process can be mapped back to a Window object, so ownership is checked
    // before the class name is read.
    DWORD process = 0;
    if (!IsWindow(hwnd) || !GetWindowThreadProcessId(hwnd, &process) || process != GetCurrentProcessId())
        return nullptr;
    wchar_t name[256] = {};
    if (!GetClassNameW(hwnd, name, 256)) return nullptr;
    const std::wstring prefix = Application::Instance().Options().className;
    const std::wstring cls = name;
    // The accepted class names are built from the configured prefix. For example, prefix "App"
    // accepts "App.Window", "App.Popup" and "App.ShadowWindow".
    if (cls != prefix + L".Window" && cls != prefix + L".Popup" && cls != prefix + L".ShadowWindow")
        return nullptr;
    return Window::FromHandle(hwnd);
}

} // namespace

// Every construction, root or not, increments the process-wide counter.
Provider::Provider(Element element, bool isRoot) : element_(std::move(element)), isRoot_(isRoot) {
    providersCreated.fetch_add(1, std::memory_order_relaxed);
}

// The new object starts with refs_ at 1; the caller owns that reference and must Release it.
Provider* Provider::Create(Element element, bool isRoot) {
    return new Provider(std::move(element), isRoot);
}

uint64_t ProvidersCreated() {
    return providersCreated.load(std::memory_order_relaxed);
}

Provider* Provider::FromUnknown(IUnknown* unknown) {
    if (!unknown) return nullptr;
    Provider* p = nullptr;
    // Only a toolkit Provider answers IID_ToolkitProvider, so a provider from elsewhere fails this
    // query and null comes back.
    if (FAILED(unknown->QueryInterface(IID_ToolkitProvider, reinterpret_cast<void**>(&p))) || !p)
        return nullptr;
    p->Release(); // the caller holds the object through `unknown`
    return p;
}

Provider* CreateProvider(const std::shared_ptr<HostLink>& link, Widget* widget, ItemId item) {
    if (!link) return nullptr;
    // A null widget stands for the window element, which is always the root. A widget is the root
    // only when it is the host's root widget, is itself an element, and the item is 0.
    const bool isRoot =
        !widget || (item == 0 && link->host && widget == link->host->Root() && widget->IsAccessibleElement());
    return Provider::Create(MakeElement(link, widget, item), isRoot);
}

Provider* RootProvider(const std::shared_ptr<HostLink>& link) {
    if (!link || !link->host) return nullptr;
    Widget* root = link->host->Root();
    // When the root widget is absent or not an accessible element, the window itself becomes the
    // root element through a null widget.
    return CreateProvider(link, root && root->IsAccessibleElement() ? root : nullptr, 0);
}

Provider* RootProvider(Window& window) {
    if (!window.Handle()) return nullptr;
    return RootProvider(window.AccessLink());
}

HRESULT Provider::QueryInterface(REFIID iid, void** out) {
    if (!out) return E_POINTER;
    void* p = nullptr;
    // IUnknown is always answered with the Simple subobject, keeping COM identity stable. Each
    // static_cast picks the base subobject whose vtable the caller expects; under this multiple
    // inheritance those subobjects sit at different addresses.
    if (iid == IID_IUnknown || iid == IID_IRawElementProviderSimple)
        p = static_cast<IRawElementProviderSimple*>(this);
    else if (iid == IID_IRawElementProviderFragment)
        p = static_cast<IRawElementProviderFragment*>(this);
    else if (iid == IID_IRawElementProviderFragmentRoot)
        p = static_cast<IRawElementProviderFragmentRoot*>(this);
    else if (iid == IID_IInvokeProvider)
        p = static_cast<IInvokeProvider*>(this);
    else if (iid == IID_IToggleProvider)
        p = static_cast<IToggleProvider*>(this);
    else if (iid == IID_ISelectionItemProvider)
        p = static_cast<ISelectionItemProvider*>(this);
    else if (iid == IID_ISelectionProvider)
        p = static_cast<ISelectionProvider*>(this);
    else if (iid == IID_IExpandCollapseProvider)
        p = static_cast<IExpandCollapseProvider*>(this);
    else if (iid == IID_IValueProvider)
        p = static_cast<IValueProvider*>(this);
    else if (iid == IID_IRangeValueProvider)
        p = static_cast<IRangeValueProvider*>(this);
    else if (iid == IID_IScrollProvider)
        p = static_cast<IScrollProvider*>(this);
    else if (iid == IID_IGridProvider)
        p = static_cast<IGridProvider*>(this);
    else if (iid == IID_IGridItemProvider)
        p = static_cast<IGridItemProvider*>(this);
    else if (iid == IID_ITableProvider)
        p = static_cast<ITableProvider*>(this);
    else if (iid == IID_ITableItemProvider)
        p = static_cast<ITableItemProvider*>(this);
    else if (iid == IID_IItemContainerProvider)
        p = static_cast<IItemContainerProvider*>(this);
    else if (iid == IID_IVirtualizedItemProvider)
        p = static_cast<IVirtualizedItemProvider*>(this);
    else if (iid == IID_ToolkitProvider)
        p = this;
    *out = p;
    // For an unknown interface *out is already null. Success adds the one reference the caller
    // must release.
    if (!p) return E_NOINTERFACE;
    AddRef();
    return S_OK;
}

ULONG Provider::AddRef() {
    // Taking a reference needs no ordering, so a relaxed increment suffices.
    return refs_.fetch_add(1, std::memory_order_relaxed) + 1;
}

ULONG Provider::Release() {
    // acq_rel makes the final release see every write done under other references before delete
    // runs.
    const ULONG left = refs_.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (left == 0) delete this;
    return left;
}

// ---- Simple ----

HRESULT Provider::get_ProviderOptions(ProviderOptions* value) {
    // Declares a server-side provider that uses COM threading.
    if (!value) return E_POINTER;
    *value = ProviderOptions(ProviderOptions_ServerSideProvider | ProviderOptions_UseComThreading);
    return S_OK;
}

HRESULT Provider::get_HostRawElementProvider(IRawElementProviderSimple** value) {
    if (!value) return E_POINTER;
    *value = nullptr;
    Resolved r;
    if (!Resolve(r)) return UIA_E_ELEMENTNOTAVAILABLE;
    // Only the root links to the host window's own provider, looked up from its HWND. When the UIA
    // entry points are unavailable, the result is S_OK with null.
    if (!isRoot_) return S_OK;
    const UiaFunctions* uia = Uia();
    return uia ? uia->hostProviderFromHwnd(r.link.hwnd, value) : S_OK;
}

// ---- Fragment ----

HRESULT Provider::Navigate(NavigateDirection direction, IRawElementProviderFragment** value) {
    if (!value) return E_POINTER;
    *value = nullptr;
    Resolved r;
    if (!Resolve(r)) return UIA_E_ELEMENTNOTAVAILABLE;
    // The root reports no parent or siblings, leaving those to the host window's provider; it
    // answers only first and last child.
    if (isRoot_ && direction != NavigateDirection_FirstChild && direction != NavigateDirection_LastChild)
        return S_OK;
    Element next;
    if (!Access::Navigate(element_, r, int(direction), next)) return S_OK;
    Widget* w = next.widget ? next.widget->widget : nullptr;
    *value = Make<IRawElementProviderFragment>(next.isWindow ? nullptr : w, next.item);
    return S_OK;
}

HRESULT Provider::GetRuntimeId(SAFEARRAY** value) {
    if (!value) return E_POINTER;
    *value = nullptr;
    Resolved r;
    if (!Resolve(r)) return UIA_E_ELEMENTNOTAVAILABLE;
    // A root, including a widget-less window element, returns a null array; the host window's id
    // stands for it.
    if (isRoot_ || !element_.widget) return S_OK; // the host window's id stands for the root
    // UiaAppendRuntimeId appends these values to the host's id: the widget's serial, then the
    // 64-bit item split into low and high halves. For example, item 0x100000002 gives 2, then 1.
    const int32_t ids[4] = {UiaAppendRuntimeId, element_.widget->serial, int32_t(uint32_t(element_.item)),
                            int32_t(uint32_t(element_.item >> 32))};
    SAFEARRAY* array = SafeArrayCreateVector(VT_I4, 0, 4);
    if (!array) return E_OUTOFMEMORY;
    for (LONG i = 0; i < 4; ++i) {
        int32_t v = ids[i];
        SafeArrayPutElement(array, &i, &v);
    }
    *value = array;
    return S_OK;
}

HRESULT Provider::get_BoundingRectangle(UiaRect* value) {
    if (!value) return E_POINTER;
    *value = {};
    Resolved r;
    if (!Resolve(r)) return UIA_E_ELEMENTNOTAVAILABLE;
    Rect box;
    if (!r.widget) {
        RECT client = {};
        GetClientRect(r.link.hwnd, &client);
        POINT origin = {0, 0};
        ::ClientToScreen(r.link.hwnd, &origin);
        // A client rect always starts at 0,0, so its right and bottom are the width and height.
        // The origin comes from mapping the client corner to the screen.
        box = {float(origin.x), float(origin.y), float(client.right), float(client.bottom)};
    } else if (!r.isItem) {
        box = r.widget->ScreenBounds();
    } else {
        const Rect& b = r.info.bounds;
        // An item with no area keeps the zeroed rectangle.
        if (b.width <= 0 || b.height <= 0) return S_OK;
        box = r.widget->RectToScreen(b);
    }
    // The edges are rounded rather than the size, so adjacent elements keep shared edges. For
    // example, x 10.4 with width 20.3 gives left 10, right round(30.7) = 31, and width 21.
    const double left = std::round(box.x), top = std::round(box.y);
    value->left = left;
    value->top = top;
    value->width = std::round(double(box.x) + box.width) - left;
    value->height = std::round(double(box.y) + box.height) - top;
    return S_OK;
}

HRESULT Provider::GetEmbeddedFragmentRoots(SAFEARRAY** value) {
    if (!value) return E_POINTER;
    *value = nullptr;
    Resolved r;
    if (!Resolve(r)) return UIA_E_ELEMENTNOTAVAILABLE;
    // Only a plain widget can hold embedded windows; the window element and items report none.
    if (!r.widget || r.isItem) return S_OK;
    std::vector<Provider*> roots;
    for (HWND hwnd : r.widget->EmbeddedWindows())
        if (Window* window = ToolkitWindow(hwnd))
            if (Provider* p = RootProvider(*window)) roots.push_back(p);
    if (roots.empty()) return S_OK;
    SAFEARRAY* array = SafeArrayCreateVector(VT_UNKNOWN, 0, ULONG(roots.size()));
    if (array) {
        for (LONG i = 0; i < LONG(roots.size()); ++i)
            SafeArrayPutElement(array, &i, static_cast<IRawElementProviderFragmentRoot*>(roots[size_t(i)]));
    }
    for (Provider* p : roots)
        p->Release();
    if (!array) return E_OUTOFMEMORY;
    *value = array;
    return S_OK;
}

HRESULT Provider::SetFocus() {
    Resolved r;
    if (!Resolve(r)) return UIA_E_ELEMENTNOTAVAILABLE;
    // The window element itself cannot be focused through this call.
    if (!r.widget) return UIA_E_NOTSUPPORTED;
    Widget* w = r.widget;
    if (!w->IsEnabled() || (r.isItem && !r.info.enabled)) return UIA_E_ELEMENTNOTENABLED;
    if (!r.isItem)
        return CanTakeFocus(*w) && w->Focus(FocusReason::Programmatic) ? S_OK : HRESULT(UIA_E_NOTSUPPORTED);
    // The link is taken before focusing, so that the widget's removal can be detected afterwards
    // without touching w.
    auto link = w->Link();
    // The widget is focused only when it is not already. The item is then brought into view, which
    // is what focusing an item means here.
    if (!w->IsFocused()) w->Focus(FocusReason::Programmatic);
    // Focusing runs hooks that may remove the widget.
    if (!link->widget) return UIA_E_ELEMENTNOTAVAILABLE;
    return w->ScrollItemIntoView(element_.item) ? S_OK : HRESULT(UIA_E_NOTSUPPORTED);
}

HRESULT Provider::get_FragmentRoot(IRawElementProviderFragmentRoot** value) {
    if (!value) return E_POINTER;
    *value = nullptr;
    Resolved r;
    if (!Resolve(r)) return UIA_E_ELEMENTNOTAVAILABLE;
    // Each call makes a fresh root provider whose single reference passes to the caller.
    Provider* root = RootProvider(element_.host);
    *value = root ? static_cast<IRawElementProviderFragmentRoot*>(root) : nullptr;
    return S_OK;
}

// ---- Fragment root ----

HRESULT Provider::ElementProviderFromPoint(double x, double y, IRawElementProviderFragment** value) {
    if (!value) return E_POINTER;
    *value = nullptr;
    Resolved r;
    if (!Resolve(r)) return UIA_E_ELEMENTNOTAVAILABLE;
    // Screen coordinates go to client pixels, then to host units by dividing by DPI over 96. At
    // 144 DPI a client point (300,150) becomes (200,100).
    POINT pt = {LONG(std::lround(x)), LONG(std::lround(y))};
    ScreenToClient(r.link.hwnd, &pt);
    const float scale = r.link.host->Dpi() / 96.0f;
    const Point hostPoint{float(pt.x) / scale, float(pt.y) / scale};
    Widget* root = r.link.host->Root();
    Widget* hit = root ? ElementAt(*root, hostPoint) : nullptr;
    if (!hit) {
        // Nothing accessible under the point: the window's own root element answers.
        *value = RootProvider(element_.host);
        return S_OK;
    }
    // The item is looked up in the hit widget's own coordinates, not in host coordinates.
    const ItemId item = hit->ItemAtPoint(hit->PointFromHost(hostPoint));
    *value = Make<IRawElementProviderFragment>(hit, item);
    return S_OK;
}

HRESULT Provider::GetFocus(IRawElementProviderFragment** value) {
    if (!value) return E_POINTER;
    *value = nullptr;
    Resolved r;
    if (!Resolve(r)) return UIA_E_ELEMENTNOTAVAILABLE;
    Widget* w = r.link.host->Focused();
    // Focus may sit in a widget that is not an element; the nearest ancestor that is one stands
    // for it.
    while (w && !IsElement(*w))
        w = w->Parent();
    if (w) {
        *value = Make<IRawElementProviderFragment>(w, w->FocusedItem());
        return S_OK;
    }
    // A focused widget with no element ancestor gives a null answer. Only when nothing is focused
    // does the root's focused item answer, and only when that item is nonzero.
    if (r.link.host->Focused()) return S_OK;
    Widget* root = r.link.host->Root();
    if (root && root->IsAccessibleElement())
        if (const ItemId item = root->FocusedItem()) *value = Make<IRawElementProviderFragment>(root, item);
    return S_OK;
}

} // namespace Zembra::Widget::Access
