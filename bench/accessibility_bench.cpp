// Screen-reader costs through the provider interfaces, as a client in the process calls them: a
// walk of every element of a window with two panes on a folder of 1,000 files (first child, next
// sibling, control type and name of each), a find by name of the last of 100,000 rows through the
// list's item container, and the providers made while the list scrolls and its selection moves
// with no client listening.
// Usage: bench_accessibility.exe FOLDER1000 FOLDER100K
#include "bench_panes.h"
#include "frame_timing.h"
#include "explorer/tree_index.h"
#include "platform/com.h"
#include "widget/access/provider.h"
#include "widget/core/application.h"
#include "widget/core/window.h"

#include <windows.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

using namespace Zembra::Widget;
using Bench::BenchHost;
using Bench::Median;
using Bench::NowMs;
using Bench::Panes;
using Bench::Pump;
using Bench::Settled;
using Fragment = Zembra::ComPtr<IRawElementProviderFragment>;
namespace A = Zembra::Widget::Access;

namespace {

// The number of elements below the root, each asked for its control type and name.
size_t Walk(const Fragment& root) {
    size_t count = 0;
    std::vector<Fragment> stack;
    Fragment first;
    root->Navigate(NavigateDirection_FirstChild, first.Put());
    if (first) stack.push_back(first);
    while (!stack.empty()) {
        Fragment at = stack.back();
        stack.pop_back();
        ++count;
        Zembra::ComPtr<IRawElementProviderSimple> simple;
        at->QueryInterface(IID_IRawElementProviderSimple, simple.PutVoid());
        for (PROPERTYID property : {PROPERTYID(A::PropControlType), PROPERTYID(A::PropName)}) {
            VARIANT v;
            VariantInit(&v);
            simple->GetPropertyValue(property, &v);
            VariantClear(&v);
        }
        Fragment next, child;
        at->Navigate(NavigateDirection_NextSibling, next.Put());
        if (next) stack.push_back(next);
        at->Navigate(NavigateDirection_FirstChild, child.Put());
        if (child) stack.push_back(child);
    }
    return count;
}

KeyEvent Key(uint32_t key) {
    KeyEvent e;
    e.key = key;
    return e;
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 3) return 2;
    const std::wstring thousand = argv[1], big = argv[2];
    ApplicationOptions options;
    options.className = L"ZuviroVodazezuBench";
    if (!Application::Instance().Init(options)) return 3;
    BenchHost host;
    Window window;
    Panes* root = window.SetRoot(std::make_unique<Panes>());
    WindowOptions windowOptions;
    windowOptions.width = 1200;
    windowOptions.height = 800;
    windowOptions.backdrop = false;
    if (!window.Create(windowOptions)) return 3;
    window.Show(false);
    // Subfolder searches go to an index of nothing, so that none competes with what is measured.
    Zembra::Explorer::TreeIndexCache emptyIndexes({}, [](const std::wstring& folder) {
        return Zembra::Explorer::TreeIndex::FromItemsForTesting(folder, {Zembra::Explorer::FolderRecord{}},
                                                                {}, true);
    });
    App::PaneView* panes[2];
    for (auto& pane : panes) {
        pane = root->AddChild(std::make_unique<App::PaneView>(host));
        pane->SetIndexCacheForTesting(&emptyIndexes);
        pane->Navigate(thousand, L"");
    }
    if (!Pump([&] {
            return Settled(*panes[0]) && Settled(*panes[1]) && panes[1]->Source().RowCount() >= 1000;
        }))
        return 4;
    window.Paint();

    Fragment rootElement;
    rootElement.Attach(static_cast<IRawElementProviderFragment*>(A::RootProvider(window)));
    if (!rootElement) return 5;
    std::vector<double> walks;
    size_t elements = 0;
    for (int i = 0; i < 7; ++i) {
        const double start = NowMs();
        elements = Walk(rootElement);
        walks.push_back(NowMs() - start);
    }
    std::printf("uia_walk_main_window_ms: %.2f ms\n", Median(walks));
    std::printf("uia_walk_main_window_elements: %zu count\n", elements);

    // A client has asked the window for its provider, as a screen reader does first, but none
    // listens for events (under Wine none ever does).
    SendMessageW(window.Handle(), WM_GETOBJECT, 0, LPARAM(UiaRootObjectId));
    const uint64_t before = A::ProvidersCreated();
    App::PaneView& pane = *panes[0];
    pane.FocusView();
    for (int i = 0; i < 200; ++i) {
        window.KeyDown(Key(i % 50 == 49 ? VK_HOME : VK_DOWN));
        if (i % 10 == 0) window.KeyDown(Key(VK_NEXT));
        if (i % 20 == 0) window.Paint();
    }
    Pump([] { return false; }, 100);
    std::printf("uia_provider_allocations_without_client: %llu count\n",
                static_cast<unsigned long long>(A::ProvidersCreated() - before));

    pane.Navigate(big, L"");
    if (!Pump([&] { return Settled(pane) && pane.Source().RowCount() >= 100000; })) return 6;
    window.Paint();
    const int64_t last = int64_t(pane.Source().RowCount()) - 1;
    const std::wstring lastName = pane.Source().EntryAt(last)->name;
    Fragment list;
    list.Attach(
        static_cast<IRawElementProviderFragment*>(A::CreateProvider(window.AccessLink(), pane.List(), 0)));
    Zembra::ComPtr<A::IItemContainerProvider> container;
    list->QueryInterface(A::IID_IItemContainerProvider, container.PutVoid());
    if (!container) return 7;
    std::vector<double> finds;
    for (int i = 0; i < 7; ++i) {
        VARIANT value;
        VariantInit(&value);
        value.vt = VT_BSTR;
        value.bstrVal = SysAllocString(lastName.c_str());
        Zembra::ComPtr<IRawElementProviderSimple> found;
        const double start = NowMs();
        const HRESULT hr = container->FindItemByProperty(nullptr, A::PropName, value, found.Put());
        finds.push_back(NowMs() - start);
        VariantClear(&value);
        if (FAILED(hr) || !found) return 8;
    }
    std::printf("uia_find_item_100k_ms: %.2f ms\n", Median(finds));
    return 0;
}
