// A real toolkit window whose elements the tests reach through the provider interfaces, as a
// client in this process would, with small readers for the answers.
#pragma once

#include "platform/com.h"
#include "support/ui_loop.h"
#include "widget/access/provider.h"
#include "widget/core/widget.h"
#include "widget/core/window.h"
#include "widget/list/list_view.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace AccessTest {

using namespace Zembra::Widget;
using Zembra::ComPtr;
using Fragment = ComPtr<IRawElementProviderFragment>;

// A window of the given client size around a root widget.
struct TestWindow {
    Window window;
    explicit TestWindow(std::unique_ptr<Widget> root, float width = 400, float height = 300) {
        window.SetRoot(std::move(root));
        EXPECT_TRUE(window.Create(TestSupport::TestWindowOptions(width, height)));
        window.Show(false);
        window.Paint();
    }
    Fragment Root() {
        Fragment f;
        f.Attach(static_cast<IRawElementProviderFragment*>(Access::RootProvider(window)));
        return f;
    }
    Fragment Of(Widget* w, ItemId item = 0) {
        Fragment f;
        f.Attach(
            static_cast<IRawElementProviderFragment*>(Access::CreateProvider(window.AccessLink(), w, item)));
        return f;
    }
};

// Rows named "item N" with a "size N" second column.
class Rows : public List::IListDataSource {
public:
    explicit Rows(size_t count) : count(count) {}
    size_t count;
    std::wstring scratch;
    size_t RowCount() override { return count; }
    std::wstring_view CellText(int64_t row, int32_t column) override {
        scratch = (column == 1 ? L"item " : L"size ") + std::to_wstring(row);
        return scratch;
    }
    Bitmap CellIcon(int64_t, int32_t, int32_t) override { return {}; }
};

// A list of rows 24 high with a Name column and, when asked, a Size column.
inline std::unique_ptr<List::ListView> MakeList(Rows& rows, bool sizeColumn = true) {
    auto list = std::make_unique<List::ListView>();
    list->SetRowHeight(24);
    for (int32_t id : {1, 2}) {
        if (id == 2 && !sizeColumn) break;
        List::ListColumn c;
        c.id = id;
        c.title = id == 1 ? L"Name" : L"Size";
        c.width = 150;
        list->AddColumn(c);
    }
    list->SetSmoothScrolling(false);
    list->SetSource(&rows);
    return list;
}

inline Fragment Nav(const Fragment& from, NavigateDirection direction) {
    Fragment f;
    EXPECT_EQ(from->Navigate(direction, f.Put()), S_OK);
    return f;
}

inline Access::Provider* Own(const Fragment& f) {
    return Access::Provider::FromUnknown(f.Get());
}

inline VARIANT Property(const Fragment& f, PROPERTYID id) {
    ComPtr<IRawElementProviderSimple> simple;
    f->QueryInterface(IID_IRawElementProviderSimple, simple.PutVoid());
    VARIANT v;
    VariantInit(&v);
    EXPECT_EQ(simple->GetPropertyValue(id, &v), S_OK);
    return v;
}

inline std::wstring Name(const Fragment& f) {
    VARIANT v = Property(f, Access::PropName);
    std::wstring s = v.vt == VT_BSTR ? std::wstring(v.bstrVal, SysStringLen(v.bstrVal)) : L"";
    VariantClear(&v);
    return s;
}

inline int32_t ControlType(const Fragment& f) {
    VARIANT v = Property(f, Access::PropControlType);
    return v.vt == VT_I4 ? v.lVal : -1;
}

template <class I> ComPtr<I> Pattern(const Fragment& f, const GUID& iid) {
    ComPtr<I> p;
    f->QueryInterface(iid, p.PutVoid());
    return p;
}

} // namespace AccessTest
