// The main window at the display scales people use: moved to a monitor of 125%, 150% and 200% it
// draws what it draws at 100%, scaled, on the screen and in its captures, and moved back it draws
// exactly what it drew before.
#include "app/panes/address_bar.h"
#include "app/panes/pane_grid.h"
#include "app/panes/pane_view.h"
#include "app/panes/tab_strip.h"
#include "app/shell/fake_shell_actions.h"
#include "app/views/file_list_view.h"
#include "app/window/main_window.h"
#include "app/window/main_window_fixture.h"
#include "explorer/session_file.h"
#include "startup/startup.h"
#include "support/png_file.h"
#include "support/temp_dir.h"
#include "support/ui_loop.h"
#include "widget/core/kit.h"
#include "widget/graphics/bitmap.h"
#include "widget/input/menu_bar.h"
#include "widget/input/text_box.h"
#include "widget/input/toolbar.h"

#include <gtest/gtest.h>

#include <ole2.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

using namespace App;
using Zembra::Widget::BitmapData;
using Zembra::Widget::Rect;
using Zembra::Widget::Widget;

namespace {

// The client size the window keeps in DIPs at every scale: at 200% it still fits the test display.
constexpr float ClientWidth = 600, ClientHeight = 380;
// Two captures of one scene may differ in a few pixels (a line snapped the other way); a wrong
// icon or text differs in hundreds.
constexpr int SpeckPixels = 20;

// A part of the window that draws something a person reads, in client DIPs.
struct Region {
    std::string name;
    Rect rect;
};

// Where a region's ink (pixels unlike the region's most common colour) lies, in DIPs.
struct Ink {
    float left = 0, top = 0, right = 0, bottom = 0;
    int count = 0; // in pixels
};

uint32_t ColorAt(const BitmapData& image, int x, int y) {
    const uint8_t* p = &image.pixels[(size_t(y) * image.width + size_t(x)) * 4];
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
}

bool Unlike(uint32_t a, uint32_t b) {
    for (int shift : {0, 8, 16})
        if (std::abs(int((a >> shift) & 255) - int((b >> shift) & 255)) >= 48) return true;
    return false;
}

Ink InkIn(const BitmapData& image, Rect dips, float scale) {
    const int x0 = std::max(0, int(std::ceil(dips.x * scale)));
    const int y0 = std::max(0, int(std::ceil(dips.y * scale)));
    const int x1 = std::min(int(image.width), int(std::floor((dips.x + dips.width) * scale)));
    const int y1 = std::min(int(image.height), int(std::floor((dips.y + dips.height) * scale)));
    Ink ink;
    if (x1 <= x0 || y1 <= y0) return ink;
    std::map<uint32_t, int> histogram;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            ++histogram[ColorAt(image, x, y)];
    uint32_t background = 0;
    int most = -1;
    for (const auto& [color, n] : histogram)
        if (n > most) most = n, background = color;
    std::vector<int> columns(size_t(x1 - x0)), rows(size_t(y1 - y0));
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (Unlike(ColorAt(image, x, y), background)) {
                ++columns[size_t(x - x0)];
                ++rows[size_t(y - y0)];
                ++ink.count;
            }
    if (ink.count == 0) return ink;
    // The box of all but the outermost 1% of the ink on each side: a rounded corner of a border
    // that reaches into the region by a pixel at one scale and not at another is no text.
    const int spare = ink.count / 100;
    auto first = [spare](const std::vector<int>& counts) {
        int seen = 0;
        for (size_t i = 0; i < counts.size(); ++i)
            if ((seen += counts[i]) > spare) return int(i);
        return int(counts.size()) - 1;
    };
    auto last = [spare](const std::vector<int>& counts) {
        int seen = 0;
        for (size_t i = counts.size(); i-- > 0;)
            if ((seen += counts[i]) > spare) return int(i);
        return 0;
    };
    ink.left = float(x0 + first(columns)) / scale;
    ink.top = float(y0 + first(rows)) / scale;
    ink.right = float(x0 + last(columns) + 1) / scale;
    ink.bottom = float(y0 + last(rows) + 1) / scale;
    return ink;
}

// The share of a strip's DIPs whose colour at 100% the scaled capture shows at the scaled place
// (within a device pixel, for lines snapped to one side or the other).
float SameAsAtHundredPercent(const BitmapData& reference, const BitmapData& shot, float scale, Rect strip) {
    int samples = 0, same = 0;
    for (int y = int(strip.y); y < int(strip.y + strip.height); ++y)
        for (int x = int(strip.x); x < int(strip.x + strip.width); ++x) {
            if (x < 0 || y < 0 || x >= int(reference.width) || y >= int(reference.height)) continue;
            ++samples;
            const uint32_t want = ColorAt(reference, x, y);
            const int sx = int((float(x) + 0.5f) * scale), sy = int((float(y) + 0.5f) * scale);
            bool found = false;
            for (int dy = -1; dy <= 1 && !found; ++dy)
                for (int dx = -1; dx <= 1 && !found; ++dx) {
                    const int px = sx + dx, py = sy + dy;
                    found = px >= 0 && py >= 0 && px < int(shot.width) && py < int(shot.height) &&
                            !Unlike(ColorAt(shot, px, py), want);
                }
            if (found) ++same;
        }
    return samples ? float(same) / float(samples) : 0;
}

// Pixels whose colour differs between two captures of one size.
int Differing(const BitmapData& a, const BitmapData& b) {
    if (a.width != b.width || a.height != b.height) return -1;
    int n = 0;
    for (uint32_t y = 0; y < a.height; ++y)
        for (uint32_t x = 0; x < a.width; ++x)
            if (Unlike(ColorAt(a, int(x), int(y)), ColorAt(b, int(x), int(y)))) ++n;
    return n;
}

Rect HostRect(const Widget& w) {
    const Zembra::Widget::Point at = w.PointToHost({0, 0});
    return {at.x, at.y, w.Bounds().width, w.Bounds().height};
}

void FindByType(const Widget& w, const char* type, std::vector<const Widget*>& out) {
    if (!w.IsVisible()) return;
    if (std::string(w.TypeName()) == type) out.push_back(&w);
    for (const auto& child : w.Children())
        FindByType(*child, type, out);
}

class MainWindowScaleTest : public TestSupport::MainWindowFixture {
protected:

    // Panes in details view on a folder of a few files, at the fixed client size.
    MainWindow& OpenOn(const std::wstring& folder, const std::wstring& layout, int panes) {
        Zembra::Explorer::SessionRecord r;
        r.layout = layout;
        r.cols = std::vector<float>(size_t(panes), 1.0f / float(panes));
        r.rows = {1};
        for (int i = 0; i < panes; ++i) {
            Zembra::Explorer::PaneRecord p;
            p.tabs.push_back(
                {folder, Zembra::Explorer::SortKey::Name, true, Zembra::Explorer::ViewMode::Details});
            p.tabs.push_back(
                {L"::pc", Zembra::Explorer::SortKey::Name, true, Zembra::Explorer::ViewMode::Details});
            r.panes.push_back(p);
        }
        r.favoritesBar = false;
        EXPECT_TRUE(Zembra::Explorer::SaveSession(sessionPath, r));
        Open();
        EXPECT_TRUE(TestSupport::PumpUntil([&] { return Loaded(); }, 30));
        MoveToScale(96);
        return *window;
    }

    // As the system does when the window moves to a monitor of another scale: WM_DPICHANGED with a
    // rectangle that keeps the client size in DIPs (the frame taken as it is).
    void MoveToScale(UINT dpi) {
        HWND hwnd = window->Handle();
        RECT frame = {}, client = {};
        GetWindowRect(hwnd, &frame);
        GetClientRect(hwnd, &client);
        const float scale = float(dpi) / 96;
        RECT suggested = frame;
        suggested.right =
            frame.left + (frame.right - frame.left - client.right) + LONG(std::lround(ClientWidth * scale));
        suggested.bottom =
            frame.top + (frame.bottom - frame.top - client.bottom) + LONG(std::lround(ClientHeight * scale));
        if (window->Dpi() != float(dpi))
            SendMessageW(hwnd, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
        else
            SetWindowPos(hwnd, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
                         suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
        // Whatever the change started (posted work, animations) ends before a capture.
        EXPECT_TRUE(TestSupport::RunPostedWork());
        window->Animator().FinishAll();
        window->UpdateLayout();
    }

    // What a person reads, found in the window's tree: menus, toolbar, and per pane its tabs,
    // address crumbs, filter box (its placeholder), list header, rows and status line. Each is
    // taken 3 DIPs inside its edges, where borders and the first pixels of a column cut off at the
    // list's edge fall on one side of a pixel or the other depending on the scale.
    std::vector<Region> Regions() {
        std::vector<Region> regions;
        auto add = [&](std::string name, Rect r) {
            if (r.width > 6 && r.height > 6)
                regions.push_back({std::move(name), {r.x + 3, r.y + 3, r.width - 6, r.height - 6}});
        };
        add("menu bar", HostRect(*window->MenuBar()));
        add("toolbar", HostRect(*window->Toolbar()));
        for (int i = 0; i < window->Grid()->VisibleCount(); ++i) {
            PaneView* pane = window->PaneAt(i);
            const std::string n = "pane " + std::to_string(i) + " ";
            add(n + "tabs", HostRect(*pane->Tabs()));
            add(n + "address", HostRect(*pane->Address()));
            if (pane->FilterBox()->IsVisible()) add(n + "filter", HostRect(*pane->FilterBox()));
            std::vector<const Widget*> headers;
            FindByType(*pane, "ListHeader", headers);
            Rect rows = HostRect(*pane->List());
            for (const Widget* h : headers) {
                const Rect header = HostRect(*h);
                add(n + "header", header);
                rows.height -= header.y + header.height - rows.y;
                rows.y = header.y + header.height;
            }
            add(n + "rows", rows);
            const Rect status = pane->StatusRect();
            const Zembra::Widget::Point at = pane->PointToHost({status.x, status.y});
            add(n + "status", {at.x, at.y, status.width, status.height});
        }
        return regions;
    }

    // Opens the window at 100% on the layout, then moves it through the scales and back: at each,
    // the window keeps its layout in DIPs and every region's ink is the 100% ink scaled; the
    // panes reach the grid's edges; the frame on the screen is the capture; and a scale seen before
    // draws what it drew then.
    void CheckEveryScale(const std::wstring& layout, int panes, const std::wstring& pngName);
};

void MainWindowScaleTest::CheckEveryScale(const std::wstring& layout, int panes,
                                          const std::wstring& pngName) {
    const std::wstring folder = dir.MakeFolder(L"work");
    for (const wchar_t* name : {L"alpha report.txt", L"beta notes.txt", L"gamma.csv"})
        dir.MakeFile(std::wstring(L"work\\") + name, "some text");
    dir.MakeFolder(L"work\\inner");
    MainWindow& w = OpenOn(folder, layout, panes);
    ASSERT_EQ(w.Dpi(), 96.0f);
    ASSERT_EQ(w.Grid()->VisibleCount(), panes);
    ASSERT_NEAR(w.ClientSize().width, ClientWidth, 0.5f);
    ASSERT_NEAR(w.ClientSize().height, ClientHeight, 0.5f);

    const std::vector<Region> regions = Regions();
    const BitmapData reference = w.Capture();
    ASSERT_EQ(reference.width, uint32_t(ClientWidth));
    TestSupport::SavePng(reference, std::wstring(ZV_SCALE_PNG_PREFIX) + pngName + L"-96.png");
    std::map<std::string, Ink> expected;
    for (const Region& r : regions) {
        expected[r.name] = InkIn(reference, r.rect, 1);
        EXPECT_GT(expected[r.name].count, 0) << r.name << " shows nothing even at 100%";
    }

    std::map<UINT, BitmapData> first = {{96u, reference}};
    for (UINT dpi : {120u, 144u, 192u, 144u, 96u}) {
        SCOPED_TRACE(testing::Message() << dpi << " DPI");
        const float scale = float(dpi) / 96;
        MoveToScale(dpi);
        ASSERT_EQ(w.Dpi(), float(dpi));
        EXPECT_NEAR(w.ClientSize().width, ClientWidth, 0.5f);
        EXPECT_NEAR(w.ClientSize().height, ClientHeight, 0.5f);
        const BitmapData shot = w.Capture();
        ASSERT_EQ(shot.width, uint32_t(std::lround(ClientWidth * scale)));
        ASSERT_EQ(shot.height, uint32_t(std::lround(ClientHeight * scale)));
        if (!first.count(dpi))
            TestSupport::SavePng(shot,
                    std::wstring(ZV_SCALE_PNG_PREFIX) + pngName + L"-" + std::to_wstring(dpi) + L".png");

        const std::vector<Region> now = Regions();
        ASSERT_EQ(now.size(), regions.size());
        for (size_t i = 0; i < now.size(); ++i) {
            const Region& r = now[i];
            SCOPED_TRACE(r.name);
            EXPECT_NEAR(r.rect.x, regions[i].rect.x, 0.01f);
            EXPECT_NEAR(r.rect.width, regions[i].rect.width, 0.01f);
            const Ink& want = expected[r.name];
            const Ink got = InkIn(shot, r.rect, scale);
            if (got.count == 0) {
                ADD_FAILURE() << "nothing drawn";
                continue;
            }
            // Text is hinted per scale: a long line may end a few DIPs earlier or later.
            const float across = 3 + 0.02f * r.rect.width, down = 4;
            EXPECT_NEAR(got.left, want.left, across);
            EXPECT_NEAR(got.right, want.right, across);
            EXPECT_NEAR(got.top, want.top, down);
            EXPECT_NEAR(got.bottom, want.bottom, down);
            const float area = float(want.count) * scale * scale;
            EXPECT_GT(float(got.count), area * 0.5f);
            EXPECT_LT(float(got.count), area * 2.0f);
        }
        // The panes reach the grid's right and bottom edges: the last DIPs there look as at 100%.
        const Rect grid = HostRect(*w.Grid());
        EXPECT_GT(
            SameAsAtHundredPercent(reference, shot, scale, {grid.x, grid.y + grid.height - 4, grid.width, 4}),
            0.9f);
        EXPECT_GT(
            SameAsAtHundredPercent(reference, shot, scale, {grid.x + grid.width - 4, grid.y, 4, grid.height}),
            0.9f);

        // What goes to the screen is what the capture shows.
        const BitmapData frame = w.CaptureFrame();
        ASSERT_EQ(frame.width, shot.width);
        ASSERT_EQ(frame.height, shot.height);
        EXPECT_LE(Differing(frame, shot), SpeckPixels);

        // Coming back to a scale draws what was drawn there before: nothing kept from another scale.
        if (first.count(dpi))
            EXPECT_LE(Differing(shot, first[dpi]), SpeckPixels);
        else
            first[dpi] = shot;
    }
}

} // namespace

TEST_F(MainWindowScaleTest, OnePaneDrawsItsHundredPercentSelfScaledAtEveryScale) {
    CheckEveryScale(L"1", 1, L"one-pane");
}

TEST_F(MainWindowScaleTest, TwoPanesSideBySideDrawTheirHundredPercentSelvesScaledAtEveryScale) {
    CheckEveryScale(L"2h", 2, L"two-panes");
}
