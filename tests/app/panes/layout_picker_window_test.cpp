// The layout picker opened from a real window: below its button, above it near the bottom of the
// work area, with keys routed to it while it is open and a pick reported after it closed.
#include "app/panes/layout_picker.h"
#include "support/png_file.h"
#include "support/ui_loop.h"
#include "widget/core/application.h"
#include "widget/core/window.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

using namespace App;
using namespace Zembra::Widget;

namespace {

RECT PopupRect(LayoutPicker& picker) {
    RECT r = {};
    GetWindowRect(picker.GetPopup()->Handle(), &r);
    return r;
}

} // namespace

TEST(LayoutPickerWindow, OpensBelowOrAboveItsButtonAndPicksByKeys) {
    ASSERT_TRUE(TestSupport::InitTestApplication());
    RECT work = {};
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0));
    Window owner;
    owner.SetRoot(std::make_unique<Widget>());
    const WindowOptions options =
        TestSupport::TestWindowOptions(400, 120, float(work.left + 20), float(work.top + 20));
    ASSERT_TRUE(owner.Create(options));
    owner.Show(false);
    ASSERT_EQ(owner.Dpi(), 96.0f);

    LayoutPicker picker;
    int closed = 0;
    std::vector<int> picks;
    picker.onClosed = [&] { ++closed; };
    picker.onPick = [&](int index) { picks.push_back(index); };
    const Rect button = {10, 10, 32, 32};
    POINT buttonBottom = {10, 42};
    ClientToScreen(owner.Handle(), &buttonBottom);

    // Near the top: below the button, 396 x 228.
    picker.Show(owner, button, 3, true);
    ASSERT_TRUE(picker.IsOpen());
    RECT r = PopupRect(picker);
    EXPECT_EQ(r.top, buttonBottom.y);
    EXPECT_EQ(r.right - r.left, 396);
    EXPECT_EQ(r.bottom - r.top, 228);
    // The diagrams: the layout in use (3 panes side by side) in the accent colour, the others grey.
    BitmapData shot = picker.GetPopup()->Capture();
    ASSERT_EQ(shot.width, 396u);
    auto pixel = [&](uint32_t x, uint32_t y) {
        const uint8_t* p = &shot.pixels[(size_t(y) * shot.width + x) * 4];
        return std::vector<int>{p[2], p[1], p[0]};
    };
    const std::vector<int> inUse = pixel(8 + 3 * 76 + 9 + 8, 8 + 10 + 20);
    const std::vector<int> other = pixel(8 + 9 + 29, 8 + 10 + 20);
    EXPECT_GT(inUse[2], inUse[0] + 40) << "accent blue";
    EXPECT_LT(std::abs(other[0] - other[2]), 16) << "grey";
    EXPECT_NE(other, pixel(8 + 4, 8 + 10 + 20)) << "the diagram is drawn";
    TestSupport::SavePng(shot, ZV_PICKER_PNG);

    // Keys go to the picker while it is open: from the keyboard the current layout is highlighted.
    SendMessageW(owner.Handle(), WM_KEYDOWN, VK_RIGHT, 1);
    SendMessageW(owner.Handle(), WM_KEYDOWN, VK_RETURN, 1);
    EXPECT_FALSE(picker.IsOpen());
    EXPECT_EQ(closed, 1);
    EXPECT_TRUE(picks.empty()) << "reported on a later turn of the loop";
    Application::Instance().PumpPending();
    EXPECT_EQ(picks, (std::vector<int>{4}));

    // Near the bottom of the work area: above the button.
    SetWindowPos(owner.Handle(), nullptr, work.left + 20, work.bottom - 130, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    POINT buttonTop = {10, 10};
    ClientToScreen(owner.Handle(), &buttonTop);
    picker.Show(owner, button, 3, false);
    ASSERT_TRUE(picker.IsOpen());
    r = PopupRect(picker);
    EXPECT_EQ(r.bottom, buttonTop.y);
    EXPECT_LE(r.bottom, work.bottom);
    // Escape closes without a pick.
    SendMessageW(owner.Handle(), WM_KEYDOWN, VK_ESCAPE, 1);
    EXPECT_FALSE(picker.IsOpen());
    Application::Instance().PumpPending();
    EXPECT_EQ(picks.size(), 1u);
    EXPECT_EQ(closed, 2);
}

// At 150% the picker opens at its button's edge: the anchor is scaled once, not twice.
TEST(LayoutPickerWindow, OpensAtItsButtonAtAScale) {
    ASSERT_TRUE(TestSupport::InitTestApplication());
    RECT work = {};
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0));
    Window owner;
    owner.SetRoot(std::make_unique<Widget>());
    ASSERT_TRUE(
        owner.Create(TestSupport::TestWindowOptions(400, 120, float(work.left + 20), float(work.top + 20))));
    owner.Show(false);
    RECT frame = {};
    GetWindowRect(owner.Handle(), &frame);
    SendMessageW(owner.Handle(), WM_DPICHANGED, MAKEWPARAM(144, 144), reinterpret_cast<LPARAM>(&frame));
    ASSERT_EQ(owner.Dpi(), 144.0f);

    LayoutPicker picker;
    picker.Show(owner, Rect{40, 10, 32, 32}, 3, true);
    ASSERT_TRUE(picker.IsOpen());
    POINT buttonBottomLeft = {60, 63}; // (40, 42) at 150%
    ClientToScreen(owner.Handle(), &buttonBottomLeft);
    const RECT r = PopupRect(picker);
    EXPECT_EQ(r.top, buttonBottomLeft.y);
    EXPECT_EQ(r.left, buttonBottomLeft.x);
    picker.Close();
}
