/*
 * Exercises the process-wide settings in Kit: a window-options hook, the application icon and the
 * theme choice. Each test configures Kit, checks the effect on real windows or on a provider, then
 * restores Kit with Configure({}) or SetThemeChoice(0), because these settings outlive a test and
 * would otherwise leak into the next one. RecordingWindow counts the refresh message that a theme
 * change sends. ThemedWindow only stores what FollowThemeChoice hands it, so calling that provider
 * shows which theme the current choice yields.
 */
#include "widget/core/kit.h"

#include "support/test_window.h"
#include "support/ui_loop.h"
#include "widget/core/application.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Zembra::Widget;

namespace {

constexpr int32_t TestIconId = 100; // the test executable carries the application icon

// Top-level windows of a given class that record the theme refreshes they are sent.
class RecordingWindow : public TestSupport::TestWindow {
public:
    explicit RecordingWindow(const std::wstring& className) : TestWindow(className, 50, 50) {
        // Only the message whose number Kit::RefreshThemeMessage returns is counted; every other
        // message gives false.
        onMessage = [this](UINT message, WPARAM, LPARAM, LRESULT&) {
            if (message != Kit::RefreshThemeMessage()) return false;
            ++refreshes;
            return true;
        };
    }

    int refreshes = 0;
};

// What a window needs of the theme choice: somewhere to keep its provider.
struct ThemedWindow {
    // The provider is called anew for each theme read, so its result follows any SetThemeChoice
    // made after FollowThemeChoice installed it.
    std::function<Theme()> provider;
    void SetThemeProvider(std::function<Theme()> p) { provider = std::move(p); }
};

TEST(Kit, AdjustWindowOptionsRunsTheConfiguredHook) {
    WindowOptions options;
    // With no hook configured, the options pass through unchanged and hasPosition stays false.
    Kit::Configure({});
    Kit::AdjustWindowOptions(options);
    EXPECT_FALSE(options.hasPosition);
    KitSettings settings;
    settings.adjustWindowOptions = [](WindowOptions& o) {
        o.hasPosition = true;
        o.x = -30000;
    };
    Kit::Configure(std::move(settings));
    Kit::AdjustWindowOptions(options);
    EXPECT_TRUE(options.hasPosition);
    EXPECT_EQ(options.x, -30000);
    Kit::Configure({});
}

TEST(Kit, ApplyWindowIconSetsBigAndSmallIcons) {
    RecordingWindow window(L"ZvKitIconWindow");
    Kit::Configure({});
    Kit::ApplyWindowIcon(window.hwnd); // no icon configured: nothing
    EXPECT_EQ(SendMessageW(window.hwnd, WM_GETICON, ICON_BIG, 0), 0);
    Kit::Configure({TestIconId, {}});
    Kit::ApplyWindowIcon(window.hwnd);
    EXPECT_NE(SendMessageW(window.hwnd, WM_GETICON, ICON_BIG, 0), 0);
    EXPECT_NE(SendMessageW(window.hwnd, WM_GETICON, ICON_SMALL, 0), 0);
    // Applied again (a DPI change) and to another window: the same icons, not new ones that nobody
    // would ever destroy.
    const LRESULT big = SendMessageW(window.hwnd, WM_GETICON, ICON_BIG, 0),
                  small = SendMessageW(window.hwnd, WM_GETICON, ICON_SMALL, 0);
    RecordingWindow second(L"ZvKitIconWindow");
    Kit::ApplyWindowIcon(window.hwnd);
    Kit::ApplyWindowIcon(second.hwnd);
    EXPECT_EQ(SendMessageW(window.hwnd, WM_GETICON, ICON_BIG, 0), big);
    EXPECT_EQ(SendMessageW(window.hwnd, WM_GETICON, ICON_SMALL, 0), small);
    EXPECT_EQ(SendMessageW(second.hwnd, WM_GETICON, ICON_BIG, 0), big);
    RecordingWindow other(L"ZvKitIconWindow");
    Kit::Configure({4242, {}}); // no such resource: skipped
    Kit::ApplyWindowIcon(other.hwnd);
    EXPECT_EQ(SendMessageW(other.hwnd, WM_GETICON, ICON_BIG, 0), 0);
    Kit::Configure({});
}

TEST(Kit, SetThemeChoiceRefreshesTheToolkitsWindows) {
    ASSERT_TRUE(TestSupport::InitTestApplication());
    // The prefix comes from the application set up above. The first three windows differ only in
    // the suffix after it, while foreign lacks the prefix altogether.
    const std::wstring prefix = Application::Instance().Options().className;
    RecordingWindow main(prefix + L".Window"), shadow(prefix + L".ShadowWindow"), popup(prefix + L".Popup"),
        foreign(L"SomeoneElse.Window");
    // Windows of the .Window and .ShadowWindow classes get one refresh each; the popup and the
    // foreign window get none.
    Kit::SetThemeChoice(2);
    EXPECT_EQ(Kit::ThemeChoice(), 2);
    EXPECT_EQ(main.refreshes, 1);
    EXPECT_EQ(shadow.refreshes, 1);
    EXPECT_EQ(popup.refreshes, 0); // popups take their owner's theme when they open
    EXPECT_EQ(foreign.refreshes, 0);
    // A further change of choice sends another refresh, so main reaches two.
    Kit::SetThemeChoice(0);
    EXPECT_EQ(main.refreshes, 2);
}

TEST(Kit, FollowThemeChoiceBuildsTheChosenThemeAndAdjustsIt) {
    ThemedWindow window;
    Kit::FollowThemeChoice(window, [](Theme& t) { t.controlHeight = 40; });
    ASSERT_TRUE(window.provider);
    // This is read before switching, because under high contrast every choice yields mode 2 and
    // the expected modes depend on it.
    bool highContrast = IsHighContrast();
    Kit::SetThemeChoice(2);
    Theme dark = window.provider();
    EXPECT_EQ(dark.mode, highContrast ? 2 : 1);
    EXPECT_EQ(dark.controlHeight, 40);
    Kit::SetThemeChoice(1);
    EXPECT_EQ(window.provider().mode, highContrast ? 2 : 0);
    // A null adjustment leaves the built theme as it is, so controlHeight returns to the standard
    // 32.
    Kit::FollowThemeChoice(window, nullptr);
    EXPECT_EQ(window.provider().controlHeight, 32);
    Kit::SetThemeChoice(0);
}

} // namespace
