/*
 * Renders small scenes offscreen through the Canvas interface and checks the premultiplied pixels
 * that come back. Each test hands a drawing lambda to Render, then samples the result with At,
 * Near, Blank and CountInked, or with the local InkBox, which finds the bounding box of the ink.
 * Coordinates are DIPs, mapped to device pixels by dpi / 96. Opacity layers and dashes, which some
 * Direct2D builds ignore, are first probed on a bare device context, and the checks that rely on
 * them are skipped or relaxed.
 */
#include "widget/graphics/d2d_canvas.h"

#include "pixels.h"
#include "widget/graphics/bitmap_impl.h"
#include "widget/graphics/graphics_hub.h"
#include "widget/graphics/text_layout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

using namespace Zembra::Widget;
using GraphicsTest::At;
using GraphicsTest::Blank;
using GraphicsTest::CountInked;
using GraphicsTest::Near;
using GraphicsTest::Render;

namespace {

constexpr Color Red = {1, 0, 0, 1};
constexpr Color Blue = {0, 0, 1, 1};
constexpr Color Black = {0, 0, 0, 1};

TEST(D2DCanvas, FillRectCoversExactlyItsPixels) {
    // The rectangle is x, y, width, height, so 10, 10, 20, 20 covers pixels 10 to 29 both ways.
    // The checks sample just inside two corners and just outside.
    BitmapData image = Render(40, 40, [](Canvas& c) { c.FillRect({10, 10, 20, 20}, Red); });
    ASSERT_EQ(image.width, 40u);
    EXPECT_TRUE(Near(At(image, 10, 10), 255, 0, 0));
    EXPECT_TRUE(Near(At(image, 29, 29), 255, 0, 0));
    EXPECT_TRUE(Blank(At(image, 9, 10)));
    EXPECT_TRUE(Blank(At(image, 30, 29)));
}

TEST(D2DCanvas, StrokesStayInsideTheirShape) {
    BitmapData image = Render(40, 40, [](Canvas& c) {
        // A stroke of width 2 lies inside the rectangle's edges rather than centred on them:
        // columns 10, 11 and 28, 29 are inked, and 9 and 30 are not.
        c.StrokeRect({10, 10, 20, 20}, Red, 2);
        c.StrokeRoundedRect({0, 32, 40, 8}, 2, Blue, 2);
    });
    EXPECT_TRUE(Near(At(image, 10, 10), 255, 0, 0));
    EXPECT_TRUE(Near(At(image, 11, 20), 255, 0, 0));
    EXPECT_TRUE(Near(At(image, 29, 20), 255, 0, 0));
    EXPECT_TRUE(Blank(At(image, 9, 20)));
    EXPECT_TRUE(Blank(At(image, 30, 20)));
    EXPECT_TRUE(Blank(At(image, 20, 20))); // the inside stays empty
    // All the rectangle's ink lies within 10..29, so counting over the top 32 rows finds the same
    // number as counting inside it. The rounded rectangle starts at row 32.
    EXPECT_EQ(CountInked(image, 0, 0, 40, 32, 1), CountInked(image, 10, 10, 30, 30, 1));
    EXPECT_TRUE(Near(At(image, 20, 32), 0, 0, 255));
    EXPECT_TRUE(Blank(At(image, 20, 31)));
}

// A stroke at least as wide as its shape fills the shape, and only the shape.
TEST(D2DCanvas, StrokeWiderThanItsShapeFillsIt) {
    struct Case {
        const char* name;
        std::function<void(Canvas&)> draw;
    };
    const Case cases[] = {
        {"rect",
         [](Canvas& c) {
             // A width of 10 against a side of 6 makes the inset stroke overlap itself. The result
             // must be exactly the 6 by 20 pixels of the shape.
             c.StrokeRect({10, 10, 6, 20}, Red, 10);
         }},
        {"styled rect",
         [](Canvas& c) {
             c.StrokeRectStyled({10, 10, 6, 20}, Red, Stroke{6, 1, 0, 0, 0});
         }},
        {"rounded rect",
         [](Canvas& c) {
             c.StrokeRoundedRect({10, 10, 6, 20}, 0, Red, 10);
         }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        BitmapData image = Render(40, 40, k.draw);
        // Both counts must be 120, so no pixel is inked outside the shape and none inside is
        // missed.
        EXPECT_EQ(CountInked(image, 0, 0, 40, 40), 6 * 20);
        EXPECT_EQ(CountInked(image, 10, 10, 16, 30), 6 * 20);
    }
    // Radius 5 with a stroke of 10 leaves no hole. Row 26 is one past the radius from centre row
    // 20, so it stays blank.
    BitmapData ellipse = Render(40, 40, [](Canvas& c) { c.StrokeEllipse({20, 20}, 5, 5, Red, 10); });
    EXPECT_TRUE(Near(At(ellipse, 20, 20), 255, 0, 0)); // filled, not a ring
    EXPECT_TRUE(Blank(At(ellipse, 20, 26)));
}

TEST(D2DCanvas, ClipsLimitDrawingAndPopInOrder) {
    // Probed first, so that the half-opacity check below runs only where Direct2D applies layers.
    bool layers = GraphicsTest::PlatformDrawsOpacityLayers();
    BitmapData image = Render(40, 40, [](Canvas& c) {
        c.PushClip({0, 0, 20, 20});
        c.PushOpacity(0.5f);
        c.PopClip(); // not the last pushed item: ignored
        c.FillRect({0, 0, 40, 40}, Red);
        c.PopOpacity();
        // This pop removes the clip, so the blue fill at 30..39 is unclipped.
        c.PopClip();
        c.FillRect({30, 30, 10, 10}, Blue);
    });
    if (layers) {
        // Red at half opacity, premultiplied, reads about 128 in both red and alpha.
        EXPECT_TRUE(Near(At(image, 5, 5), 128, 0, 0, 128, 4));
    }
    // This holds whether layers work or not, since red is drawn at either full or half strength.
    EXPECT_GT(At(image, 5, 5).r, 100);
    // Nothing appears outside the 20 by 20 clip in either direction.
    EXPECT_TRUE(Blank(At(image, 25, 5)));
    EXPECT_TRUE(Blank(At(image, 5, 25)));
    EXPECT_TRUE(Near(At(image, 35, 35), 0, 0, 255));
}

TEST(D2DCanvas, RoundedClipCutsTheCorners) {
    if (!GraphicsTest::PlatformDrawsOpacityLayers()) GTEST_SKIP() << "this Direct2D ignores layers";
    BitmapData image = Render(40, 40, [](Canvas& c) {
        c.PushRoundedClip({0, 0, 40, 40}, 100); // limited to a circle
        c.FillRect({0, 0, 40, 40}, Red);
        c.PopClip();
    });
    EXPECT_TRUE(Near(At(image, 20, 20), 255, 0, 0));
    // Both pixels lie outside the circle of radius 20 centred at 20, 20.
    EXPECT_TRUE(Blank(At(image, 1, 1)));
    EXPECT_TRUE(Blank(At(image, 38, 38)));
}

TEST(D2DCanvas, ClearIgnoresClipsAndTransforms) {
    BitmapData image = Render(20, 20, [](Canvas& c) {
        c.PushTransform(Matrix::Translation(10, 10));
        c.PushClip({0, 0, 5, 5});
        // Clear fills the whole target despite the translation and the 5 by 5 clip, as pixels 0, 0
        // and 19, 19 show. The red fill afterwards lands only in the clip, moved to 10..14.
        c.Clear(Blue);
        c.FillRect({0, 0, 20, 20}, Red); // still clipped afterwards
        c.PopClip();
        c.PopTransform();
    });
    EXPECT_TRUE(Near(At(image, 0, 0), 0, 0, 255));
    EXPECT_TRUE(Near(At(image, 19, 19), 0, 0, 255));
    EXPECT_TRUE(Near(At(image, 12, 12), 255, 0, 0));
}

TEST(D2DCanvas, TransformsComposeAndPop) {
    BitmapData image = Render(40, 40, [](Canvas& c) {
        c.PushTransform(Matrix::Translation(10, 0));
        c.PushTransform(Matrix{2, 0, 0, 2, 0, 5}); // scaled first, then moved by the outer one
        c.FillRect({0, 0, 5, 5}, Red);
        c.PopTransform();
        c.PopTransform();
        // With both transforms popped, this square is drawn untransformed at 0, 30.
        c.FillRect({0, 30, 4, 4}, Blue);
    });
    // Scaled by 2 and moved 5 down, then moved 10 right, the 5 by 5 square covers columns 10..19
    // and rows 5..14.
    EXPECT_TRUE(Near(At(image, 10, 5), 255, 0, 0));
    EXPECT_TRUE(Near(At(image, 19, 14), 255, 0, 0));
    EXPECT_TRUE(Blank(At(image, 20, 5)));
    EXPECT_TRUE(Blank(At(image, 9, 5)));
    EXPECT_TRUE(Near(At(image, 1, 31), 0, 0, 255));
}

TEST(D2DCanvas, SnapRectRoundsEdgesUnderTheTranslation) {
    struct Case {
        float dpi;
        float tx, ty;
        Rect in;
        Rect out;
    };
    // Edges land where (translation + edge) * scale is whole; halves round away from zero.
    const Case cases[] = {
        {96, 0, 0, {1.4f, 2.5f, 3.2f, 4.4f}, {1, 3, 4, 4}},
        {96, 0.3f, 0.3f, {1.4f, 2.5f, 3, 3}, {1.7f, 2.7f, 3, 3}},
        {96, 0, 0, {-1.5f, -0.5f, 1, 1}, {-2, -1, 1, 2}},
        {120, 0, 0, {1, 1, 1, 1}, {0.8f, 0.8f, 1.6f, 1.6f}},
        {120, 0.5f, 0.3f, {1, 1, 2, 2}, {1.1f, 1.3f, 1.6f, 1.6f}},
        {144, 0, 0, {1, 1, 1, 1}, {4 / 3.0f, 4 / 3.0f, 2 / 3.0f, 2 / 3.0f}},
        {144, 1, 0.5f, {0, 0, 2, 2}, {1 / 3.0f, 1 / 6.0f, 2, 2}},
        {192, 0.3f, 0.2f, {1.1f, 0.2f, 1, 1}, {1.2f, 0.3f, 1, 1}},
    };
    // At dpi 120 the scale is 1.25, so a left edge at 1 becomes 1.25 pixels, rounds to 1, and maps
    // back to 0.8 DIPs. The right edge at 2 becomes 2.5, rounds to 3, and maps back to 2.4, giving
    // a width of 1.6.
    for (const Case& k : cases) {
        Rect snapped;
        // Only the canvas is needed here: an 8 by 8 target is rendered so that SnapRect runs at
        // each case's DPI under the pushed translation.
        Render(
            8, 8,
            [&](Canvas& c) {
                c.PushTransform(Matrix::Translation(k.tx, k.ty));
                snapped = c.SnapRect(k.in);
                c.PopTransform();
            },
            k.dpi);
        SCOPED_TRACE(testing::Message() << "dpi " << k.dpi << " translation " << k.tx << ", " << k.ty);
        EXPECT_NEAR(snapped.x, k.out.x, 1e-4);
        EXPECT_NEAR(snapped.y, k.out.y, 1e-4);
        EXPECT_NEAR(snapped.width, k.out.width, 1e-4);
        EXPECT_NEAR(snapped.height, k.out.height, 1e-4);
    }
}

// Where a rectangle of DIPs lands in device pixels: every corner of the fixture sits on a whole
// pixel at each scale (multiples of 4 DIPs), so the ink's box is exact.
struct PixelBox {
    int left, top, right, bottom; // inclusive
    bool operator==(const PixelBox&) const = default;
};

std::ostream& operator<<(std::ostream& out, const PixelBox& b) {
    return out << "(" << b.left << "," << b.top << ")-(" << b.right << "," << b.bottom << ")";
}

// Returns the smallest inclusive box holding every pixel whose alpha is at least threshold. With
// no such pixel, left and top stay 1 << 20 and right and bottom stay -1.
PixelBox InkBox(const BitmapData& image, int threshold = 128) {
    PixelBox box{1 << 20, 1 << 20, -1, -1};
    for (uint32_t y = 0; y < image.height; ++y)
        for (uint32_t x = 0; x < image.width; ++x)
            if (At(image, x, y).a >= threshold) {
                box.left = std::min(box.left, int(x));
                box.top = std::min(box.top, int(y));
                box.right = std::max(box.right, int(x));
                box.bottom = std::max(box.bottom, int(y));
            }
    return box;
}

// Rounds each edge times scale, and takes one off the right and bottom to make them inclusive. At
// scale 1.5, the DIP rectangle 36, 28, 40, 12 gives (54,42)-(113,59).
PixelBox Scaled(Rect dips, float scale) {
    return {int(std::lround(dips.x * scale)), int(std::lround(dips.y * scale)),
            int(std::lround((dips.x + dips.width) * scale)) - 1,
            int(std::lround((dips.y + dips.height) * scale)) - 1};
}

// Clips, fills and bitmaps under translations land where their DIPs say at every display scale: a
// clip pushed under a translation once fell short by the translation times (scale - 1) pixels,
// which cut panes short and hid the texts of widgets drawn inside their own clip.
TEST(D2DCanvas, EveryScalePutsClipsFillsAndBitmapsWhereTheirDipsSay) {
    // Sixteen opaque red pixels, bytes in blue, green, red, alpha order.
    std::vector<uint8_t> pixels;
    for (int i = 0; i < 4 * 4; ++i)
        pixels.insert(pixels.end(), {0, 0, 255, 255});
    const Bitmap bitmap = Bitmap::FromPixels(4, 4, pixels);
    ASSERT_TRUE(bitmap);
    struct Case {
        const char* name;
        std::function<void(Canvas&)> draw;
        Rect expected; // DIPs
    };
    const Case cases[] = {
        {"fill under a translation",
         [](Canvas& c) {
             c.PushTransform(Matrix::Translation(32, 20));
             c.FillRect({4, 8, 40, 12}, Red);
             c.PopTransform();
         },
         {36, 28, 40, 12}},
        {"clip under a translation",
         [](Canvas& c) {
             c.PushTransform(Matrix::Translation(32, 20));
             c.PushClip({4, 8, 40, 12});
             // The transform is popped before the fill, yet the clip keeps the place it was given
             // under the translation. So the oversized fill lands only at 36, 28.
             c.PopTransform();
             c.FillRect({0, 0, 400, 400}, Red);
             c.PopClip();
         },
         {36, 28, 40, 12}},
        {"clips nested under two translations",
         [](Canvas& c) {
             c.PushTransform(Matrix::Translation(100, 60));
             c.PushClip({0, 0, 80, 40});
             c.PushTransform(Matrix::Translation(40, 24));
             // Under both translations the inner clip starts at 132, 80. Intersected with the
             // outer clip, which spans 100..180 by 60..100, it leaves 132..180 by 80..100, the
             // expected 48 by 20.
             c.PushClip({-8, -4, 100, 100}); // reaches past the outer clip
             c.FillRect({-400, -400, 800, 800}, Red);
             c.PopClip();
             c.PopTransform();
             c.PopClip();
             c.PopTransform();
         },
         {132, 80, 48, 20}},
        {"clip pushed far down, as a pane's status line",
         [](Canvas& c) {
             c.PushTransform(Matrix::Translation(8, 160));
             c.PushClip({0, 0, 120, 20});
             c.FillRect({0, 0, 400, 400}, Red);
             c.PopClip();
             c.PopTransform();
         },
         {8, 160, 120, 20}},
        {"bitmap under a translation and a clip",
         [&](Canvas& c) {
             c.PushTransform(Matrix::Translation(60, 40));
             c.PushClip({0, 0, 16, 16});
             // The 4 by 4 bitmap is stretched over the 8 by 8 destination at 4, 4, so after the
             // translation it covers 64, 44 to 72, 52.
             c.DrawBitmap(bitmap, {4, 4, 8, 8}, {}, 1, 0);
             c.PopClip();
             c.PopTransform();
         },
         {64, 44, 8, 8}},
    };
    for (float dpi : {96.0f, 120.0f, 144.0f, 192.0f}) {
        const float scale = dpi / 96;
        for (const Case& k : cases) {
            SCOPED_TRACE(testing::Message() << k.name << " at " << dpi << " DPI");
            // The target is 200 DIPs square at each scale, and every expected box ends by 180
            // DIPs.
            BitmapData image = Render(uint32_t(200 * scale), uint32_t(200 * scale), k.draw, dpi);
            ASSERT_GT(image.width, 0u);
            EXPECT_EQ(InkBox(image), Scaled(k.expected, scale));
        }
    }
}

// A rectangle snapped under a fractional translation fills exactly the device pixels between its
// rounded edges at every scale: the snapping and the canvas's own mapping of DIPs to pixels agree.
TEST(D2DCanvas, SnappedRectanglesFillTheirRoundedPixelsAtEveryScale) {
    struct Case {
        Point translation;
        Rect rect;
    };
    const Case cases[] = {
        {{3.3f, 5.7f}, {1.1f, 2.45f, 17.3f, 9.6f}},
        {{13.7f, 0.45f}, {2.2f, 7.7f, 13.9f, 3.3f}},
    };
    for (float dpi : {96.0f, 120.0f, 144.0f, 192.0f}) {
        const float s = dpi / 96;
        for (const Case& k : cases) {
            SCOPED_TRACE(testing::Message()
                         << dpi << " DPI, translation " << k.translation.x << ", " << k.translation.y);
            BitmapData image = Render(
                80, 80,
                [&](Canvas& c) {
                    c.PushTransform(Matrix::Translation(k.translation.x, k.translation.y));
                    // Snapping and filling happen under the same translation, so the fill's edges
                    // must fall on the pixels SnapRect rounded to.
                    c.FillRect(c.SnapRect(k.rect), Red);
                    c.PopTransform();
                },
                dpi);
            // Each expected edge is the translated edge rounded at scale s, halves away from zero.
            // At 96 DPI in the first case, left is round(3.3 + 1.1) = 4 and right is round(3.3 +
            // 18.4) - 1 = 21.
            auto edge = [s](float t, float at) { return int(std::lround((t + at) * s)); };
            const PixelBox expected = {edge(k.translation.x, k.rect.x), edge(k.translation.y, k.rect.y),
                                       edge(k.translation.x, k.rect.x + k.rect.width) - 1,
                                       edge(k.translation.y, k.rect.y + k.rect.height) - 1};
            // A threshold of 1 counts even faint coverage, so any anti-aliased fringe past the
            // rounded edges would widen the box.
            EXPECT_EQ(InkBox(image, 1), expected);
        }
    }
}

TEST(D2DCanvas, GradientsAndPathsFillTheirShapes) {
    BitmapData image = Render(40, 40, [](Canvas& c) {
        Gradient g;
        g.startX = 0;
        g.endX = 40;
        g.stops = {{0, Black}, {2, Color{1, 1, 1, 1}}}; // 2 is clamped to the end
        c.FillRectGradient({0, 0, 40, 10}, g);
        Path triangle = {{PathCommand::MoveTo, {{0, 20}}},
                         {PathCommand::LineTo, {{20, 20}}},
                         {PathCommand::LineTo, {{0, 40}}},
                         {PathCommand::Close, {}}};
        c.FillPath(triangle, Red);
        Path curve = {{PathCommand::MoveTo, {{22, 22}}},
                      {PathCommand::CubicTo, {{30, 22}, {38, 30}, {38, 38}}}};
        c.StrokePath(curve, Blue, Stroke{2, 0, 0, 1, 1});
    });
    // Red must rise from left to right across the black-to-white gradient.
    EXPECT_LT(At(image, 2, 5).r, At(image, 20, 5).r);
    EXPECT_LT(At(image, 20, 5).r, At(image, 37, 5).r);
    // The triangle's corners are 0,20, 20,20 and 0,40. So 3, 23 is inside it, and 18, 38 lies past
    // its long edge, where x + y exceeds 40.
    EXPECT_TRUE(Near(At(image, 3, 23), 255, 0, 0));
    EXPECT_TRUE(Blank(At(image, 18, 38)));
    EXPECT_GT(CountInked(image, 22, 20, 40, 40), 20);
    // The curve bends right from 22, 22 before turning down to 38, 38, so 24, 36 lies away from
    // its stroke.
    EXPECT_TRUE(Blank(At(image, 24, 36)));
}

TEST(D2DCanvas, DashedLinesLeaveGaps) {
    if (!GraphicsTest::PlatformDrawsDashes()) GTEST_SKIP() << "this Direct2D draws dashes solid";
    BitmapData image = Render(60, 10, [](Canvas& c) {
        c.DrawLineStyled({0, 5}, {60, 5}, Red, Stroke{2, 1, 0, 0, 0});
    });
    // Solid, this line of width 2 would ink 120 pixels in rows 4 and 5.
    int inked = CountInked(image, 0, 4, 60, 6);
    EXPECT_GT(inked, 40);  // four parts on ...
    EXPECT_LT(inked, 100); // ... two parts off of 120 pixels
}

TEST(D2DCanvas, BitmapsDrawAndFollowTheirResourceSet) {
    std::vector<uint8_t> pixels;
    for (int i = 0; i < 4 * 4; ++i)
        pixels.insert(pixels.end(), {0, 0, 255, 255});
    Bitmap bitmap = Bitmap::FromPixels(4, 4, pixels);
    ASSERT_TRUE(bitmap);
    // Starts at 0, and the first round's id must differ from it. Each later round compares with
    // the round before.
    uint64_t firstSet = 0;
    for (int round = 0; round < 2; ++round) {
        BitmapData image = Render(20, 20, [&](Canvas& c) {
            c.DrawBitmap(bitmap, {4, 4, 8, 8}, {}, 1, 0);
            c.DrawBitmap(Bitmap(), {0, 0, 20, 20}, {}, 1, 0); // no image: nothing
        });
        // The bitmap's bytes 0, 0, 255, 255 read back through At as red, because At takes blue
        // first.
        EXPECT_TRUE(Near(At(image, 4, 4), 255, 0, 0));
        EXPECT_TRUE(Near(At(image, 11, 11), 255, 0, 0));
        EXPECT_TRUE(Blank(At(image, 12, 12)));
        // Every offscreen render is a set of its own, so the device copy is made again.
        EXPECT_NE(bitmap.GetImpl()->resourceSetId, firstSet);
        firstSet = bitmap.GetImpl()->resourceSetId;
    }
}

TEST(D2DCanvas, TextInLatinAndHangulInksInsideItsBox) {
    for (const wchar_t* text : {L"Hello", L"\uD55C\uAE00 \uD14C\uC2A4\uD2B8"}) {
        // Each string is laid out at size 20 in a 300 by 100 box with the default family.
        TextLayout layout = TextLayout::Create(text, FontSpec{L"", 20}, {300, 100}, {});
        ASSERT_TRUE(layout);
        Size size = layout.Size();
        ASSERT_GT(size.width, 10);
        BitmapData image = Render(320, 80, [&](Canvas& c) { c.DrawTextLayout(layout, {10, 10}, Black); });
        // The box runs from the 10, 10 origin over the layout size, rounded up plus one pixel.
        // Matching the whole-image count proves that no ink falls outside it.
        int box = CountInked(image, 10, 10, 10 + int(std::ceil(size.width)) + 1,
                             10 + int(std::ceil(size.height)) + 1);
        EXPECT_GT(box, 20);
        EXPECT_EQ(CountInked(image, 0, 0, 320, 80), box);
    }
}

TEST(D2DCanvas, IconGlyphIsCentredInItsRectangle) {
    // The plus sign of the icon font, symmetric both ways: the box around its ink is centred.
    BitmapData image = Render(60, 60, [](Canvas& c) { c.DrawIconGlyph(0xE710, {0, 0, 60, 60}, 20, Black); });
    // Starting past the extremes lets any inked pixel tighten the bounds. If right stays below
    // left, nothing reached alpha 64.
    int left = 60, right = -1, top = 60, bottom = -1;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 60; ++x)
            if (At(image, uint32_t(x), uint32_t(y)).a >= 64) {
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
    ASSERT_GE(right, left) << "the icon family draws nothing: is its font installed?";
    // The centre of the inclusive box is (left + right + 1) / 2, which must be within 1.5 pixels
    // of the 60-pixel rectangle's centre at 30.
    EXPECT_NEAR((left + right + 1) / 2.0, 30, 1.5);
    EXPECT_NEAR((top + bottom + 1) / 2.0, 30, 1.5);
    // A missing icon font draws every code point as the same empty box; a real one draws a cross
    // for "close" where it draws a plus for "add".
    BitmapData close = Render(60, 60, [](Canvas& c) { c.DrawIconGlyph(0xE711, {0, 0, 60, 60}, 20, Black); });
    ASSERT_EQ(close.pixels.size(), image.pixels.size());
    int differing = 0;
    for (size_t i = 0; i < image.pixels.size(); ++i)
        differing += image.pixels[i] != close.pixels[i];
    EXPECT_GT(differing, 40) << "every icon draws the same picture: the icon family has no glyphs";
}

TEST(D2DCanvas, ContextWithoutTargetDrawsNothing) {
    auto& hub = Detail::GraphicsHub::Instance();
    // Devices must exist before a device context can be made from the hub's Direct2D device.
    ASSERT_TRUE(hub.EnsureDevices());
    Zembra::ComPtr<ID2D1DeviceContext> context;
    ASSERT_TRUE(
        SUCCEEDED(hub.D2DDevice()->CreateDeviceContext(D2D1_DEVICE_CONTEXT_OPTIONS_NONE, context.Put())));
    // The context is never given a target bitmap, so the fill and the clip calls must not crash,
    // and Scale still reports 1.
    Detail::D2DCanvas canvas(context.Get(), 1, 1);
    canvas.FillRect({0, 0, 10, 10}, Red);
    canvas.PushClip({0, 0, 5, 5});
    canvas.PopClip();
    EXPECT_EQ(canvas.Scale(), 1.0f);
}

} // namespace
