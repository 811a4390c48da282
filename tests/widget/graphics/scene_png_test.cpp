// Renders a small scene with text in Latin and Hangul to a PNG file in the build folder, for people
// to look at, and checks what can be checked by pixels.
#include "pixels.h"
#include "widget/core/theme.h"
#include "widget/graphics/text_layout.h"

#include <gtest/gtest.h>

#include <cstdio>

using namespace Zembra::Widget;
using GraphicsTest::At;
using GraphicsTest::CountInked;

namespace {

TEST(ScenePng, WritesASceneWithLatinAndHangulText) {
    // The accent colour is given as bytes divided by 255 to fit the 0 to 1 range of Color.
    Theme theme = Theme::Light(Color{0, 120 / 255.0f, 212 / 255.0f, 1});
    TextLayout title =
        TextLayout::Create(L"Canvas scene: Files & Folders", FontSpec{L"", 20, 600}, {380, 40}, {});
    TextLayout hangul =
        TextLayout::Create(L"\uD30C\uC77C \uD0D0\uC0C9\uAE30 \u2014 \uD55C\uAE00 \uD14D\uC2A4\uD2B8",
                           FontSpec{L"", 20}, {380, 40}, {});
    TextOptions trimmed;
    // Trimming value 2 on a 200-wide box keeps the long sentence on one line within the box, as
    // the text layout tests check for the same value.
    trimmed.trimming = 2;
    TextLayout longLine = TextLayout::Create(L"A long line that is trimmed with an ellipsis at the end",
                                             FontSpec{L"", 14}, {200, 20}, trimmed);
    ASSERT_TRUE(title && hangul && longLine);
    std::vector<uint8_t> checker;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            // Each checker square is 2 by 2 pixels. The parity of x/2 + y/2 picks v, so (0,0) and
            // (1,1) get 0 and (2,0) gets 255. Each pixel is written as the four bytes v, 120,
            // 255-v, 255.
            uint8_t v = ((x / 2 + y / 2) % 2) ? 255 : 0;
            checker.insert(checker.end(), {v, uint8_t(120), uint8_t(255 - v), 255});
        }
    Bitmap bitmap = Bitmap::FromPixels(8, 8, checker);

    BitmapData image = GraphicsTest::Render(400, 240, [&](Canvas& c) {
        c.Clear(theme.windowBackground);
        c.FillRoundedRect({10, 10, 380, 220}, theme.cornerRadius * 2, theme.cardBackground);
        c.StrokeRoundedRect({10, 10, 380, 220}, theme.cornerRadius * 2, theme.controlStrongStroke, 1);
        c.DrawTextLayout(title, {24, 20}, theme.textPrimary);
        c.DrawTextLayout(hangul, {24, 56}, theme.textPrimary);
        c.DrawTextLayout(longLine, {24, 92}, theme.textSecondary);
        Gradient g;
        g.startX = 24;
        g.endX = 224;
        g.stops = {{0, theme.accent}, {1, theme.critical}};
        c.FillRectGradient({24, 120, 200, 24}, g);
        c.FillEllipse({280, 150}, 30, 20, theme.success);
        c.StrokeEllipse({350, 150}, 20, 20, theme.caution, 4);
        c.DrawLineStyled({24, 160}, {224, 160}, theme.textPrimary, Stroke{2, 1, 0, 0, 0});
        c.DrawBitmap(bitmap, {24, 176, 40, 40}, {}, 1, 0);
        c.PushOpacity(0.5f);
        c.FillRect({80, 176, 60, 40}, theme.accent);
        c.PopOpacity();
    });
    ASSERT_EQ(image.width, 400u);

    // Both lines of text leave ink of the text colour where they were drawn.
    int latinInk = CountInked(image, 24, 20, 380, 50, 0);
    EXPECT_GT(latinInk, 0);
    int dark = 0, darkHangul = 0;
    for (uint32_t y = 20; y < 90; ++y)
        for (uint32_t x = 24; x < 380; ++x) {
            auto p = At(image, x, y);
            // Rows above 50 hold the Latin title drawn at y 20, and rows 50 to 89 hold the Hangul
            // line drawn at y 56, so each line must leave more than 50 dark pixels of its own.
            if (p.r < 90 && p.g < 90 && p.b < 90) (y < 50 ? dark : darkHangul)++;
        }
    EXPECT_GT(dark, 50);
    EXPECT_GT(darkHangul, 50);

    std::vector<uint8_t> png = Bitmap::Encode(image, {0, 90});
    ASSERT_FALSE(png.empty());
    // Binary mode writes the encoded bytes unchanged, with no newline translation.
    FILE* f = _wfopen(ZV_SCENE_PNG, L"wb");
    ASSERT_TRUE(f);
    // With an item size of 1, fwrite's count of items equals the number of bytes written.
    EXPECT_EQ(fwrite(png.data(), 1, png.size(), f), png.size());
    fclose(f);
}

} // namespace
