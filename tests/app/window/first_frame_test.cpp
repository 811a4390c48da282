// The main window's first frame at start-up: it waits for every visible pane's first answer, never
// longer than its bound, never spins on paint messages meanwhile, and later loads never hold one.
#include "app/commands/command_ids.h"
#include "app/panes/pane_grid.h"
#include "app/panes/pane_layouts.h"
#include "app/panes/pane_view.h"
#include "app/window/main_window.h"
#include "app/window/main_window_fixture.h"
#include "explorer/session_file.h"
#include "support/ui_loop.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace App;
using TestSupport::DispatchPaints;
using TestSupport::PumpUntil;

namespace {

class FirstFrameTest : public TestSupport::MainWindowFixture {
protected:
    // A saved session of one pane on each folder, side by side, and the window opened on it.
    MainWindow& OpenPanesOn(const std::vector<std::wstring>& folders) {
        Zembra::Explorer::SessionRecord r;
        r.layout = folders.size() == 3 ? L"3h" : L"2h";
        for (const std::wstring& folder : folders) {
            Zembra::Explorer::PaneRecord pane;
            pane.tabs.push_back({folder});
            r.panes.push_back(pane);
        }
        EXPECT_TRUE(Zembra::Explorer::SaveSession(sessionPath, r));
        return Open();
    }
    // The window's timers run on this clock when a test asks for it: the bound passes only when
    // the test moves it.
    void StopTheClock() {
        clock = [this] { return now; };
    }

    double now = 0;
};

} // namespace

TEST_F(FirstFrameTest, TheFirstFrameWaitsForTheLastVisiblePanesFirstAnswerWhateverItIs) {
    const std::wstring full = dir.MakeFolder(L"full");
    dir.MakeFile(L"full\\a.txt", "a");
    const std::wstring empty = dir.MakeFolder(L"empty");
    StopTheClock();
    MainWindow& w = OpenPanesOn({full, empty, dir.PathOf(L"gone")});
    ASSERT_EQ(w.Grid()->VisibleCount(), 3);
    EXPECT_TRUE(w.FramesHeld());
    EXPECT_EQ(w.FramesPresented(), 0) << "showing the window painted a frame of empty panes";

    bool early = false;
    ASSERT_TRUE(PumpUntil(
        [&] {
            if (!Loaded() && (!w.FramesHeld() || w.FramesPresented() > 0)) early = true;
            return Loaded();
        },
        30));
    EXPECT_FALSE(early) << "a frame was let through before every visible pane had answered";
    EXPECT_FALSE(w.FramesHeld()) << "the last answer ends the hold";
    EXPECT_TRUE(PumpUntil([&] { return w.FramesPresented() > 0; }));
    // The three kinds of first answer: rows, an empty folder and a folder that cannot be read.
    EXPECT_FALSE(w.PaneAt(0)->ActiveTab().rows.Listing().entries.empty());
    EXPECT_TRUE(w.PaneAt(1)->ActiveTab().rows.Listing().entries.empty());
    EXPECT_EQ(w.PaneAt(1)->ActiveTab().rows.Listing().error, 0);
    EXPECT_NE(w.PaneAt(2)->ActiveTab().rows.Listing().error, 0);
}

TEST_F(FirstFrameTest, PanesThatHaveNotAnsweredByTheBoundGetAFrameThenAndPaintsNeverSpinMeanwhile) {
    const std::wstring folder = dir.MakeFolder(L"work");
    StopTheClock();
    MainWindow& w = OpenPanesOn({folder, folder});
    const HWND hwnd = w.Handle();
    // Only paint messages are dispatched: the panes' answers stay in the queue, as answers from a
    // share that does not reply would stay away. The system asks for a paint meanwhile (the test
    // window lies off-screen, where showing it asks for none).
    InvalidateRect(hwnd, nullptr, FALSE);
    EXPECT_LE(DispatchPaints(hwnd, 0.3), 1) << "a held paint left the window invalid";
    EXPECT_EQ(w.FramesPresented(), 0);
    now = MainWindow::FirstAnswersWait - 0.01;
    w.RunTimers();
    EXPECT_TRUE(w.FramesHeld());

    now = MainWindow::FirstAnswersWait + 0.01;
    w.RunTimers(); // as the window's timer message would
    EXPECT_FALSE(w.FramesHeld());
    DispatchPaints(hwnd, 0.5);
    EXPECT_EQ(w.FramesPresented(), 1);
    EXPECT_FALSE(Loaded()) << "the frame came with the answers, not at the bound";
}

TEST_F(FirstFrameTest, NavigationsAndPanesShownAfterStartUpNeverHoldAFrame) {
    const std::wstring folder = dir.MakeFolder(L"work");
    const std::wstring other = dir.MakeFolder(L"other");
    MainWindow& w = OpenPanesOn({folder, folder});
    ASSERT_TRUE(PumpUntil([&] { return Loaded() && w.FramesPresented() > 0; }, 30));
    const int threePanes = LayoutIndex(L"3h");
    ASSERT_GE(threePanes, 0);
    struct Step {
        const char* name;
        std::function<void()> act;
        int pane; // the pane whose load is out afterwards
    };
    const Step steps[] = {
        {"a navigation", [&] { w.PaneAt(0)->Navigate(other, L""); }, 0},
        {"a pane a layout shows", [&] { w.ExecuteCommand(Cmd::Layout(threePanes)); }, 2},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        const int frames = w.FramesPresented();
        step.act();
        InvalidateRect(w.Handle(), nullptr, FALSE);
        DispatchPaints(w.Handle(), 0.3);
        EXPECT_FALSE(w.FramesHeld());
        EXPECT_GT(w.FramesPresented(), frames);
        EXPECT_FALSE(w.PaneAt(step.pane)->ActiveTab().loadedOnce) << "the frame came after the answer";
        ASSERT_TRUE(PumpUntil([&] { return Loaded(); }, 30));
    }
}
