// Stored window placements against the system's placement call, for every side the taskbar can
// stand on: the two must meet wherever it is, and a taskbar on the left or at the top moves them
// apart.
#include "widget/core/placement_coordinates.h"

#include <gtest/gtest.h>

using namespace Zembra::Widget;

TEST(PlacementCoordinates, TaskbarsOnEverySideAndTheSecondMonitor) {
    struct Case {
        const char* taskbar;
        RECT monitor, work;
        bool toolWindow;
        POINT screen, workspace; // the same window's corner in both
    } cases[] = {
        {"none", {0, 0, 1280, 800}, {0, 0, 1280, 800}, false, {100, 100}, {100, 100}},
        {"bottom", {0, 0, 1280, 800}, {0, 0, 1280, 760}, false, {100, 100}, {100, 100}},
        {"right", {0, 0, 1280, 800}, {0, 0, 1220, 800}, false, {100, 100}, {100, 100}},
        {"top", {0, 0, 1280, 800}, {0, 40, 1280, 800}, false, {100, 140}, {100, 100}},
        {"left", {0, 0, 1280, 800}, {60, 0, 1280, 800}, false, {160, 100}, {100, 100}},
        {"left and top", {0, 0, 1280, 800}, {60, 40, 1280, 800}, false, {160, 140}, {100, 100}},
        // A second monitor right of the first, its taskbar on the left.
        {"second monitor, left", {1280, 0, 2560, 1024}, {1340, 0, 2560, 1024}, false, {1400, 50}, {1340, 50}},
        // A monitor above the first, its taskbar at the top.
        {"monitor above, top", {0, -900, 1600, 0}, {0, -860, 1600, 0}, false, {20, -800}, {20, -840}},
        // Tool windows are placed in screen coordinates whatever the taskbar does.
        {"top, tool window", {0, 0, 1280, 800}, {0, 40, 1280, 800}, true, {100, 140}, {100, 140}},
        {"left, tool window", {0, 0, 1280, 800}, {60, 0, 1280, 800}, true, {160, 100}, {160, 100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.taskbar);
        const MonitorArea area{c.monitor, c.work};

        // What the system reports, as the window stores it.
        WINDOWPLACEMENT system = {};
        system.length = sizeof(system);
        system.showCmd = SW_SHOWNORMAL;
        system.rcNormalPosition = {c.workspace.x, c.workspace.y, c.workspace.x + 640, c.workspace.y + 480};
        const WindowPlacement stored = PlacementFromSystem(system, area, c.toolWindow);
        EXPECT_TRUE(stored.valid);
        EXPECT_EQ(stored.x, c.screen.x);
        EXPECT_EQ(stored.y, c.screen.y);
        EXPECT_EQ(stored.width, 640);
        EXPECT_EQ(stored.height, 480);
        EXPECT_FALSE(stored.maximized);

        // What the window hands the system for a stored placement.
        const WindowPlacement wanted{c.screen.x, c.screen.y, 800, 600, true, false};
        const RECT normal = SystemNormalRect(wanted, area, c.toolWindow);
        EXPECT_EQ(normal.left, c.workspace.x);
        EXPECT_EQ(normal.top, c.workspace.y);
        EXPECT_EQ(normal.right - normal.left, 800);
        EXPECT_EQ(normal.bottom - normal.top, 600);

        // Stored and applied again, a placement stays where it was.
        system.rcNormalPosition = normal;
        const WindowPlacement again = PlacementFromSystem(system, area, c.toolWindow);
        EXPECT_EQ(again.x, wanted.x);
        EXPECT_EQ(again.y, wanted.y);
    }
}

TEST(PlacementCoordinates, AMaximizedWindowKeepsItsNormalRectangleAndSaysSo) {
    const MonitorArea area{{0, 0, 1280, 800}, {0, 40, 1280, 800}};
    WINDOWPLACEMENT system = {};
    system.length = sizeof(system);
    system.showCmd = SW_SHOWMAXIMIZED;
    system.rcNormalPosition = {10, 20, 410, 320};
    const WindowPlacement stored = PlacementFromSystem(system, area, false);
    EXPECT_TRUE(stored.maximized);
    EXPECT_EQ(stored.x, 10);
    EXPECT_EQ(stored.y, 60);
    EXPECT_EQ(stored.width, 400);
    EXPECT_EQ(stored.height, 300);
}
