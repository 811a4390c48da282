// When the host shows and hides tooltips, on a clock of the test's own.
#include "widget/core/test_widgets.h"
#include "widget/input/tooltip.h"

#include <gtest/gtest.h>

using namespace TestWidgets;
using namespace Zembra::Widget::Input;

namespace {

// Two buttons with tips side by side, a plain child inside the first, and a probe without a tip.
struct TipHost {
    // first sits at the origin, 50 by 50, with inner in its top-left corner; second's left margin
    // of 100 puts it at x 100 to 150.
    TipHost() {
        auto root = std::make_unique<Widget>();
        first = Add(*root, 50, 50);
        first->SetToolTip(L"First");
        inner = Add(*first, 10, 10);
        inner->SetHorizontalAlignment(Alignment::Start);
        inner->SetVerticalAlignment(Alignment::Start);
        second = Add(*root, 50, 50);
        second->SetMargin({100, 0, 0, 0});
        second->SetToolTip(L"Second");
        for (Widget* w : {static_cast<Widget*>(first), static_cast<Widget*>(second)}) {
            w->SetHorizontalAlignment(Alignment::Start);
            w->SetVerticalAlignment(Alignment::Start);
        }
        host.SetRoot(std::move(root));
        // The clock reads now, so time moves only through Wait.
        host.SetClock([this] { return now; });
        // Each show is recorded as the text and the pointer's x, and each hide, signalled by a
        // null widget, as "-".
        host.SetTooltipPresenter([this](Widget* w, const std::wstring& text, Point at) {
            shows.push_back(w ? text + L"@" + std::to_wstring(int(at.x)) : L"-");
        });
        host.UpdateLayout();
    }
    void Move(float x, float y) { host.PointerMove({{x, y}}); }
    // The clock advances before the timers run, so any timer due by the new time fires.
    void Wait(double seconds) {
        now += seconds;
        host.RunTimers();
    }
    void Click(float x, float y) {
        PointerEvent e;
        e.position = {x, y};
        e.button = 1;
        e.clickCount = 1;
        host.PointerDown(e);
        host.PointerUp(e);
    }
    Host host;
    Probe* first;
    Probe* inner;
    Probe* second;
    double now = 100;
    std::vector<std::wstring> shows;
};

using Shows = std::vector<std::wstring>;

} // namespace

TEST(TooltipTest, ShowsAfterTheRestAndStaysWhileThePointerMovesWithin) {
    TipHost h;
    h.Move(20, 20);
    h.Wait(0.4);
    h.Move(25, 20); // restarts the wait
    h.Wait(0.4);
    EXPECT_EQ(h.shows, Shows{});
    h.Wait(0.1);
    EXPECT_EQ(h.shows, Shows{L"First@25"});
    EXPECT_TRUE(h.host.TooltipShown());
    h.Move(30, 30);
    // Moving within the same widget keeps the shown tip, with no hide or reshow even after five
    // seconds.
    h.Wait(5);
    EXPECT_EQ(h.shows, Shows{L"First@25"});
}

TEST(TooltipTest, TheNextButtonShowsAtOnceRightAfterATipWasHidden) {
    TipHost h;
    h.Move(20, 20);
    h.Wait(0.5);
    h.Move(120, 20);
    h.Wait(0);
    // Leaving a shown tip for another widget records the hide and then shows the new tip with no
    // wait.
    EXPECT_EQ(h.shows, (Shows{L"First@20", L"-", L"Second@120"}));
    // Half a second after the last tip went, the full wait applies again.
    h.host.PointerLeave();
    h.Wait(0.6);
    h.Move(20, 20);
    h.Wait(0.4);
    // The four entries are First, its hide, Second and the hide from PointerLeave; 0.4 s is too
    // short once more than half a second has passed since the hide.
    EXPECT_EQ(h.shows.size(), 4u);
    h.Wait(0.1);
    EXPECT_EQ(h.shows.back(), L"First@20");
}

TEST(TooltipTest, AClickHidesAndOnlyAMoveSoonAfterShowsItAgainAtOnce) {
    TipHost h;
    h.Move(20, 20);
    h.Wait(0.5);
    h.Click(20, 20);
    h.Wait(0.2);
    // Two tenths of a second after the click's hide, the tip stays hidden until the pointer moves.
    EXPECT_EQ(h.shows, (Shows{L"First@20", L"-"})) << "the click alone brings nothing back";
    h.Move(21, 20);
    h.Wait(0);
    EXPECT_EQ(h.shows.back(), L"First@21");
    h.Click(21, 20);
    h.Wait(1);
    h.Move(22, 20);
    h.Wait(0.3);
    // The four entries are the two shows and the two hides, the second coming from the second
    // click.
    EXPECT_EQ(h.shows.size(), 4u) << "a second after the hide: the full wait";
    h.Wait(0.2);
    EXPECT_EQ(h.shows.back(), L"First@22");
    // Keys hide a shown tip and cancel a pending one.
    h.host.KeyDown({VK_SHIFT});
    EXPECT_EQ(h.shows.back(), L"-");
    h.Wait(1);
    h.Move(23, 20);
    h.host.KeyDown({VK_SHIFT});
    h.Wait(1);
    // The first Shift's hide made the sixth entry; the tip pending after the move is cancelled by
    // the second Shift and adds none.
    EXPECT_EQ(h.shows.size(), 6u);
}

TEST(TooltipTest, AWidgetWithoutTextShowsItsAncestorsTip) {
    TipHost h;
    h.Move(5, 5);
    // inner has no text of its own, so the tip comes from first, shown at the pointer's x.
    ASSERT_EQ(h.host.Hovered(), h.inner);
    h.Wait(0.5);
    EXPECT_EQ(h.shows, Shows{L"First@5"});
}

TEST(TooltipTest, ATextEmptiedBeforeTheTipFiresShowsNothing) {
    TipHost h;
    h.Move(120, 20);
    h.second->SetToolTip(L"");
    h.Wait(0.5);
    EXPECT_EQ(h.shows, Shows{});
    EXPECT_FALSE(h.host.TooltipShown());
    // A text changed meanwhile is read when the tip fires.
    h.second->SetToolTip(L"Later");
    h.Move(121, 20);
    h.second->SetToolTip(L"Latest");
    h.Wait(0.5);
    EXPECT_EQ(h.shows, Shows{L"Latest@121"});
}

TEST(TooltipTest, DisplayTimeGrowsWithTheTextUpToThirtySeconds) {
    TooltipOptions options;
    // The time is 4 s plus 0.05 s per character up to 30 s: 100 characters give 9, and 1000 would
    // give 54 but are capped at 30.
    EXPECT_DOUBLE_EQ(TooltipDisplaySeconds(options, L""), 4.0);
    EXPECT_DOUBLE_EQ(TooltipDisplaySeconds(options, std::wstring(100, L'x')), 9.0);
    EXPECT_DOUBLE_EQ(TooltipDisplaySeconds(options, std::wstring(1000, L'x')), 30.0);
    // Two surrogate pairs count as two characters, so 4 + 2 × 0.05 = 4.1.
    EXPECT_DOUBLE_EQ(TooltipDisplaySeconds(options, L"\xD83D\xDE00\xD83D\xDE00"), 4.1) << "two characters";
}
