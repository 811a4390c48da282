/*
 * Tests a window's RenderResources through Paint, which draws a callback's content over a
 * background colour, returns a Frame result and can copy the presented pixels into a BitmapData.
 * Each test makes a visible PlainWindow, paints a red square on grey through PaintSquare, and
 * checks the pixels, the resource set id and the generation shared with the GraphicsHub singleton.
 * The device-loss tests call SimulateDeviceLossForTesting, expect DeviceLost from the next paint
 * and expect a presented frame with a new set id from a later one.
 */
#include "widget/graphics/render_resources.h"

#include "pixels.h"
#include "widget/graphics/bitmap_impl.h"
#include "widget/graphics/graphics_hub.h"

#include "support/test_window.h"

#include <gtest/gtest.h>

using namespace Zembra::Widget;
using Detail::GraphicsHub;
using Detail::RenderResources;
using Frame = RenderResources::Frame;
using GraphicsTest::At;
using GraphicsTest::Near;

namespace {

// A window of the test's own with the render resources of one toolkit window.
class PlainWindow : public TestSupport::TestWindow {
public:
    // The default 160 by 120 is the frame size that PaintsAFrameIntoTheWindow asserts.
    PlainWindow(int width = 160, int height = 120) : TestWindow(L"ZvPlainPaintWindow", width, height) {
        // Only a visible window collects the paint requests the recovery makes.
        ShowWindow(hwnd, SW_SHOWNOACTIVATE);
    }
    // Releases the resources in the destructor body, which runs before the TestWindow base and its
    // window are torn down.
    ~PlainWindow() { resources.Release(); }
    // Passing FALSE only queries the update region and erases nothing, so a test can see the
    // repaint that the device-loss recovery requested.
    bool NeedsPaint() const { return GetUpdateRect(hwnd, nullptr, FALSE) != FALSE; }

    RenderResources resources;
};

constexpr Color Grey = {0.5f, 0.5f, 0.5f, 1};
constexpr Color Red = {1, 0, 0, 1};

// Validates the whole window first, so any update region NeedsPaint sees afterwards comes from
// this paint. At dpi 192 the square at 10 DIPs with size 20 spans pixels 20 to 59, which is why
// pixel (59,59) is red and (61,30) is grey.
Frame PaintSquare(PlainWindow& w, BitmapData* capture = nullptr, float dpi = 96) {
    ValidateRect(w.hwnd, nullptr);
    return w.resources.Paint(
        w.hwnd, dpi, Grey,
        [](Canvas& c) {
            // At 96 DPI this covers pixels 10 to 29: (15,15) is red, while (0,0) and (31,31) keep
            // the grey background.
            c.FillRect({10, 10, 20, 20}, Red);
        },
        capture);
}

TEST(RenderResources, PaintsAFrameIntoTheWindow) {
    PlainWindow w;
    ASSERT_TRUE(w.hwnd);
    BitmapData frame;
    ASSERT_EQ(PaintSquare(w, &frame), Frame::Presented);
    ASSERT_EQ(frame.width, 160u);
    ASSERT_EQ(frame.height, 120u);
    // Grey 0.5 maps to about 128 per channel, and the tolerance of 2 absorbs rounding.
    EXPECT_TRUE(Near(At(frame, 0, 0), 128, 128, 128, 255, 2));
    EXPECT_TRUE(Near(At(frame, 15, 15), 255, 0, 0));
    EXPECT_TRUE(Near(At(frame, 31, 31), 128, 128, 128, 255, 2));
    EXPECT_GT(w.resources.FirstFrameMs(), 0);
    // The resources record the hub generation they were built under, and after a first paint it
    // equals the current one.
    EXPECT_EQ(w.resources.Generation(), GraphicsHub::Instance().Generation());
}

TEST(RenderResources, FollowsTheWindowSizeAndDpi) {
    PlainWindow w(100, 80);
    ASSERT_EQ(PaintSquare(w), Frame::Presented);
    uint64_t set = w.resources.ResourceSetId();
    // The new size shows in the next captured frame (150 by 60), while the set id stays the same.
    ASSERT_TRUE(w.resources.ResizeTarget(150, 60));
    BitmapData frame;
    // At twice the DPI the 20-DIP square covers 40 pixels.
    ASSERT_EQ(PaintSquare(w, &frame, 192), Frame::Presented);
    EXPECT_EQ(frame.width, 150u);
    EXPECT_EQ(frame.height, 60u);
    EXPECT_TRUE(Near(At(frame, 59, 59), 255, 0, 0));
    EXPECT_TRUE(Near(At(frame, 61, 30), 128, 128, 128, 255, 2));
    EXPECT_EQ(w.resources.ResourceSetId(), set); // resizing keeps the set
}

TEST(RenderResources, TransparencyAndCompositionStillPaint) {
    PlainWindow w;
    w.resources.wantsTransparency = true;
    w.resources.composition = true;
    BitmapData frame;
    ASSERT_EQ(PaintSquare(w, &frame), Frame::Presented);
    // Composition is the first choice; where it cannot be made the window's own swap chain serves.
    EXPECT_TRUE(Near(At(frame, 15, 15), 255, 0, 0));
    EXPECT_TRUE(w.resources.Ready());
}

// Two windows losing the device in the same frame recreate it once and both paint again.
TEST(RenderResources, TwoWindowsLosingTheDeviceRecreateItOnce) {
    PlainWindow a, b;
    ASSERT_EQ(PaintSquare(a), Frame::Presented);
    ASSERT_EQ(PaintSquare(b), Frame::Presented);
    auto& hub = GraphicsHub::Instance();
    int32_t generation = hub.Generation();
    uint64_t setA = a.resources.ResourceSetId(), setB = b.resources.ResourceSetId();
    // Both windows lose the device before either repaints. The first DeviceLost paint recreates
    // the shared device and the second must not, so the generation rises by exactly one.
    a.resources.SimulateDeviceLossForTesting();
    b.resources.SimulateDeviceLossForTesting();
    EXPECT_EQ(PaintSquare(a), Frame::DeviceLost);
    EXPECT_EQ(PaintSquare(b), Frame::DeviceLost);
    EXPECT_EQ(hub.Generation(), generation + 1);
    // A DeviceLost paint leaves its window invalidated even though PaintSquare validated it just
    // before, so another paint request follows.
    EXPECT_TRUE(a.NeedsPaint());
    EXPECT_TRUE(b.NeedsPaint());
    BitmapData frame;
    EXPECT_EQ(PaintSquare(a, &frame), Frame::Presented);
    EXPECT_TRUE(Near(At(frame, 15, 15), 255, 0, 0));
    EXPECT_EQ(PaintSquare(b), Frame::Presented);
    // Presenting after the recovery creates no further device, so the generation is still one
    // above the start.
    EXPECT_EQ(hub.Generation(), generation + 1);
    EXPECT_NE(a.resources.ResourceSetId(), setA);
    EXPECT_NE(b.resources.ResourceSetId(), setB);
    EXPECT_EQ(a.resources.Generation(), hub.Generation());
}

// A recreation that fails must not leave the window blank for good: the next paint tries again.
TEST(RenderResources, FailedRecreationIsRetriedAtTheNextPaint) {
    PlainWindow w;
    ASSERT_EQ(PaintSquare(w), Frame::Presented);
    auto& hub = GraphicsHub::Instance();
    // A filter that returns false whatever its argument makes every recreation fail until it is
    // cleared with nullptr.
    hub.SetDeviceFilterForTesting([](bool) { return false; });
    w.resources.SimulateDeviceLossForTesting();
    EXPECT_EQ(PaintSquare(w), Frame::DeviceLost);
    // With no device the paint after DeviceLost is Skipped and Ready stays false. Once the filter
    // is cleared, the next paint recreates the device and presents.
    EXPECT_EQ(PaintSquare(w), Frame::Skipped);
    EXPECT_FALSE(w.resources.Ready());
    hub.SetDeviceFilterForTesting(nullptr);
    BitmapData frame;
    EXPECT_EQ(PaintSquare(w, &frame), Frame::Presented);
    EXPECT_TRUE(Near(At(frame, 15, 15), 255, 0, 0));
}

TEST(RenderResources, BitmapsUploadAgainForANewSet) {
    PlainWindow w;
    // A 4 by 4 image at four bytes per pixel, all set to 255, so pixel (1,1) of the frame reads
    // white.
    std::vector<uint8_t> pixels(4 * 4 * 4, 255);
    Bitmap bitmap = Bitmap::FromPixels(4, 4, pixels);
    auto draw = [&](Canvas& c) { c.DrawBitmap(bitmap, {0, 0, 4, 4}, {}, 1, 1); };
    ASSERT_EQ(w.resources.Paint(w.hwnd, 96, Grey, draw), Frame::Presented);
    EXPECT_EQ(bitmap.GetImpl()->resourceSetId, w.resources.ResourceSetId());
    // Holding a reference keeps the first device copy alive, so a new copy after the loss cannot
    // reuse its address and fool the pointer comparison.
    Zembra::ComPtr<ID2D1Bitmap> first = bitmap.GetImpl()->deviceCopy;
    ASSERT_EQ(w.resources.Paint(w.hwnd, 96, Grey, draw), Frame::Presented);
    EXPECT_EQ(bitmap.GetImpl()->deviceCopy.Get(), first.Get()); // kept while the set lives
    w.resources.SimulateDeviceLossForTesting();
    ASSERT_EQ(w.resources.Paint(w.hwnd, 96, Grey, draw), Frame::DeviceLost);
    BitmapData frame;
    ASSERT_EQ(w.resources.Paint(w.hwnd, 96, Grey, draw, &frame), Frame::Presented);
    // The frame after the loss stamps the bitmap with the new set id and uploads a different
    // device copy.
    EXPECT_EQ(bitmap.GetImpl()->resourceSetId, w.resources.ResourceSetId());
    EXPECT_NE(bitmap.GetImpl()->deviceCopy.Get(), first.Get());
    EXPECT_TRUE(Near(At(frame, 1, 1), 255, 255, 255));
}

} // namespace
