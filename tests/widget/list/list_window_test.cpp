// A list in a real window, driven with window messages: wheel, page keys, a header click and a
// column drag, and what the window paints.
#include "support/png_file.h"
#include "support/ui_loop.h"
#include "widget/core/window.h"
#include "widget/list/list_view.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

using namespace Zembra::Widget;
using namespace Zembra::Widget::List;

namespace {

class Numbers : public IListDataSource {
public:
    std::wstring scratch;
    size_t RowCount() override { return 1000; }
    std::wstring_view CellText(int64_t row, int32_t column) override {
        scratch = (column == 1 ? L"item " : L"") + std::to_wstring(row);
        return scratch;
    }
    Bitmap CellIcon(int64_t, int32_t, int32_t) override { return {}; }
};

} // namespace

TEST(ListWindow, WheelKeysHeaderAndPixels) {
    ASSERT_TRUE(TestSupport::InitTestApplication());
    Numbers rows;
    Window window;
    auto owned = std::make_unique<ListView>();
    ListView* list = owned.get();
    list->SetRowHeight(32);
    for (int32_t id : {1, 2}) {
        ListColumn c;
        c.id = id;
        c.title = id == 1 ? L"Name" : L"Number";
        c.width = 200;
        list->AddColumn(c);
    }
    list->SetSmoothScrolling(false);
    list->SetSource(&rows);
    std::vector<Models::SortState> sorts;
    list->onSortChanged = [&](const Models::SortState& s) { sorts.push_back(s); };
    window.SetRoot(std::move(owned));
    const WindowOptions options = TestSupport::TestWindowOptions(400, 332);
    ASSERT_TRUE(window.Create(options));
    window.Show(false);
    ASSERT_EQ(window.Dpi(), 96.0f);
    HWND hwnd = window.Handle();
    window.Paint();

    // One notch down: three rows.
    POINT screen = {100, 100};
    ClientToScreen(hwnd, &screen);
    SendMessageW(hwnd, WM_MOUSEWHEEL, MAKEWPARAM(0, -WHEEL_DELTA), MAKELPARAM(screen.x, screen.y));
    EXPECT_EQ(list->ScrollOffset(), 3 * 32);
    // A click selects, Page Down moves the focus to the last row shown.
    SendMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(100, 32 + 16));
    SendMessageW(hwnd, WM_LBUTTONUP, 0, MAKELPARAM(100, 32 + 16));
    EXPECT_EQ(list->Selection().Focus(), 3);
    SendMessageW(hwnd, WM_KEYDOWN, VK_NEXT, 1);
    EXPECT_EQ(list->Selection().Focus(), 11); // rows 3 .. 11 show whole
    EXPECT_EQ(list->ScrollOffset(), 3 * 32);
    // A header click sorts; dragging a title past the other's middle reorders.
    SendMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(100, 16));
    SendMessageW(hwnd, WM_LBUTTONUP, 0, MAKELPARAM(100, 16));
    ASSERT_EQ(sorts.size(), 1u);
    EXPECT_EQ(sorts[0].columnId, 1);
    SendMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(300, 16));
    SendMessageW(hwnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(200, 16));
    SendMessageW(hwnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(60, 16));
    SendMessageW(hwnd, WM_LBUTTONUP, 0, MAKELPARAM(60, 16));
    EXPECT_EQ(list->Layout().DisplayOrder(), (std::vector<int>{1, 0}));

    // The selected row (11, the ninth shown) is tinted with the accent; rows without state are not.
    // The pointer rests on the scroll bar: it shows, widened, once its animations end.
    SendMessageW(hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(395, 100));
    window.Animator().FinishAll();
    BitmapData shot = window.Capture();
    ASSERT_EQ(shot.width, 400u);
    auto pixel = [&](uint32_t x, uint32_t y) {
        const uint8_t* p = &shot.pixels[(size_t(y) * shot.width + x) * 4];
        return std::vector<int>{p[2], p[1], p[0]};
    };
    const uint32_t selectedY = 32 + 8 * 32 + 16, plainY = 32 + 6 * 32 + 16;
    const std::vector<int> selected = pixel(150, selectedY), plain = pixel(150, plainY);
    EXPECT_NE(selected, plain);
    EXPECT_GT(selected[2], selected[0]) << "the accent is blue";
    EXPECT_EQ(plain, pixel(150, plainY - 32)) << "rows without state look alike";
    // The thumb (20 DIPs near the top of the track, 6 wide at the far edge) stands out from the
    // track below it.
    EXPECT_NE(pixel(395, 32 + 10), pixel(395, 300));
    TestSupport::SavePng(shot, ZV_LIST_PNG);
}
