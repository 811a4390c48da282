#include "widget/graphics/graphics_hub.h"

#include "support/ui_loop.h"
#include "widget/core/application.h"

#include <gtest/gtest.h>

#include <type_traits>

using Zembra::Widget::FontSpec;
using Zembra::Widget::Detail::GraphicsHub;

namespace {

// Pre-warming threads may still run while the process exits; a hub that static destruction could
// tear down under them would crash at exit.
static_assert(!std::is_destructible_v<GraphicsHub>);

TEST(GraphicsHub, ForceWarpEnvironmentGivesTheSoftwareDevice) {
    SetEnvironmentVariableW(L"ZEMBRA_WIDGET_FORCE_WARP", L"");
    GraphicsHub& hub = GraphicsHub::CreateForTesting();
    bool hardwareAsked = false;
    hub.SetDeviceFilterForTesting([&](bool warp) {
        if (!warp) hardwareAsked = true;
        return true;
    });
    ASSERT_TRUE(hub.EnsureDevices());
    SetEnvironmentVariableW(L"ZEMBRA_WIDGET_FORCE_WARP", nullptr);
    EXPECT_TRUE(hub.UsingWarp());
    EXPECT_FALSE(hardwareAsked);
}

TEST(GraphicsHub, FallsBackToWarpWhenHardwareFails) {
    GraphicsHub& hub = GraphicsHub::CreateForTesting();
    hub.SetDeviceFilterForTesting([](bool warp) { return warp; });
    ASSERT_TRUE(hub.EnsureDevices());
    EXPECT_TRUE(hub.UsingWarp());
    EXPECT_TRUE(hub.D2DDevice());
    EXPECT_TRUE(hub.DxgiFactory());
}

// Without any device there is nothing to paint with, and the caller must hear so; once a device
// can be made again the hub makes it instead of remembering the failure.
TEST(GraphicsHub, NoDeviceIsReportedAndRetried) {
    GraphicsHub& hub = GraphicsHub::CreateForTesting();
    hub.SetDeviceFilterForTesting([](bool) { return false; });
    EXPECT_FALSE(hub.EnsureDevices());
    EXPECT_FALSE(hub.D2DDevice());
    EXPECT_TRUE(hub.EnsureFactories()); // text still measures
    hub.SetDeviceFilterForTesting(nullptr);
    EXPECT_TRUE(hub.EnsureDevices());
    EXPECT_TRUE(hub.D2DDevice());
}

TEST(GraphicsHub, RecreationMakesNewDevicesAndAGeneration) {
    GraphicsHub& hub = GraphicsHub::CreateForTesting();
    ASSERT_TRUE(hub.EnsureDevices());
    int32_t generation = hub.Generation();
    auto before = hub.D2DDevice(); // held, so its address cannot be reused
    hub.SetDeviceFilterForTesting([](bool) { return false; });
    EXPECT_FALSE(hub.RecreateDevices());
    EXPECT_EQ(hub.Generation(), generation + 1);
    hub.SetDeviceFilterForTesting(nullptr);
    EXPECT_TRUE(hub.EnsureDevices());
    EXPECT_TRUE(hub.RecreateDevices());
    EXPECT_EQ(hub.Generation(), generation + 2);
    EXPECT_NE(hub.D2DDevice().Get(), before.Get());
}

TEST(GraphicsHub, TextFormatsAreCachedByTheWholeKey) {
    GraphicsHub& hub = GraphicsHub::Instance();
    auto a = hub.GetTextFormat(FontSpec{L"", 14});
    ASSERT_TRUE(a);
    EXPECT_EQ(a.Get(), hub.GetTextFormat(FontSpec{hub.TextFamily(), 14}).Get());
    EXPECT_NE(a.Get(), hub.GetTextFormat(FontSpec{L"", 14.5f}).Get());
    EXPECT_NE(a.Get(), hub.GetTextFormat(FontSpec{L"", 14, 700}).Get());
    EXPECT_NE(a.Get(), hub.GetTextFormat(FontSpec{L"", 14, 400, true}).Get());
    auto icon = hub.GetIconTextFormat(16);
    ASSERT_TRUE(icon);
    wchar_t family[64] = {};
    ASSERT_TRUE(SUCCEEDED(icon->GetFontFamilyName(family, 64)));
    EXPECT_EQ(hub.IconFamily(), family);
}

TEST(GraphicsHub, InitStartsThePrewarmOnce) {
    GraphicsHub& hub = GraphicsHub::Instance();
    ASSERT_FALSE(hub.PrewarmStarted());
    Zembra::Widget::ApplicationOptions options;
    options.className = L"ZuviroVodazezuPrewarmTest";
    ASSERT_TRUE(Zembra::Widget::Application::Instance().Init(options));
    EXPECT_TRUE(hub.PrewarmStarted());
    hub.StartPrewarm();
    // Whatever the threads got to, the UI thread finds or makes the same objects.
    EXPECT_TRUE(hub.EnsureDevices());
    EXPECT_TRUE(hub.GetTextFormat(FontSpec{}));
}

} // namespace
