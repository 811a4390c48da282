#include "widget/graphics/text_raster.h"

#include "pixels.h"
#include "widget/graphics/text_layout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Zembra::Widget;
using GraphicsTest::At;
using GraphicsTest::CountInked;
using GraphicsTest::Render;

namespace {

constexpr Color Black = {0, 0, 0, 1};

struct Ink {
    int left = 1 << 20, top = 1 << 20, right = -1, bottom = -1, count = 0;
};

Ink InkOf(const BitmapData& image, int threshold = 96) {
    Ink ink;
    for (uint32_t y = 0; y < image.height; ++y)
        for (uint32_t x = 0; x < image.width; ++x)
            if (At(image, x, y).a >= threshold) {
                ink.left = std::min(ink.left, int(x));
                ink.top = std::min(ink.top, int(y));
                ink.right = std::max(ink.right, int(x));
                ink.bottom = std::max(ink.bottom, int(y));
                ++ink.count;
            }
    return ink;
}

// Draws with the masks switched as asked, and puts the switch back.
BitmapData Draw(bool masks, uint32_t width, uint32_t height, float dpi,
                const std::function<void(Canvas&)>& draw) {
    const bool was = Detail::TextAtlas::Enabled();
    Detail::TextAtlas::SetEnabled(masks);
    BitmapData image = Render(width, height, draw, dpi);
    Detail::TextAtlas::SetEnabled(was);
    return image;
}

} // namespace

// The masks must put the ink where the platform's own text drawing puts it: same box to a pixel,
// about the same amount, for plain, trimmed, underlined, wrapped, aligned and Hangul text, at 96 and
// 144 DPI, at a fractional origin and under a translation.
TEST(TextAtlas, DrawsWhereThePlatformDraws) {
    struct Case {
        const wchar_t* name;
        std::wstring text;
        Size box;
        TextOptions options;
        bool underline;
        float dpi;
    };
    const Case cases[] = {
        {L"plain", L"document 123456 draft.txt", {400, 40}, {}, false, 96},
        {L"trimmed with an ellipsis",
         L"a rather long file name that cannot fit.txt",
         {140, 40},
         {0, 1, 0, 2},
         false,
         96},
        {L"underlined", L"Open in new tab", {300, 40}, {}, true, 96},
        {L"wrapped", L"one two three four five six seven", {90, 200}, {0, 0, 1, 0}, false, 96},
        {L"right aligned", L"12,345 KB", {200, 40}, {2, 1, 0, 0}, false, 96},
        {L"Hangul", L"\uD55C\uAE00 \uD30C\uC77C \uC774\uB984", {300, 40}, {}, false, 96},
        {L"plain at 120 DPI", L"document 123456 draft.txt", {400, 40}, {}, false, 120},
        {L"plain at 144 DPI", L"document 123456 draft.txt", {400, 40}, {}, false, 144},
        {L"trimmed at 144 DPI",
         L"a rather long file name that cannot fit.txt",
         {140, 40},
         {0, 1, 0, 2},
         false,
         144},
        {L"Hangul at 192 DPI", L"\uD55C\uAE00 \uD30C\uC77C \uC774\uB984", {300, 40}, {}, false, 192},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name);
        TextLayout layout = TextLayout::Create(c.text, FontSpec{L"", 14}, c.box, c.options);
        ASSERT_TRUE(layout);
        if (c.underline) layout.SetUnderline(0, 4, true);
        for (Point origin : {Point{10, 6}, Point{10.4f, 6.6f}}) {
            auto draw = [&](Canvas& canvas) {
                canvas.PushTransform(Matrix::Translation(3, 2));
                canvas.DrawTextLayout(layout, origin, Black);
                canvas.PopTransform();
            };
            const uint32_t w = uint32_t(c.box.width * c.dpi / 96) + 40,
                           h = uint32_t(c.box.height * c.dpi / 96) + 40;
            Ink platform = InkOf(Draw(false, w, h, c.dpi, draw));
            Ink masks = InkOf(Draw(true, w, h, c.dpi, draw));
            ASSERT_GT(platform.count, 20);
            EXPECT_EQ(layout.RasterSlot()->scale, c.dpi / 96) << "the platform drew it, not the masks";
            EXPECT_NEAR(masks.left, platform.left, 1);
            EXPECT_NEAR(masks.right, platform.right, 1);
            EXPECT_NEAR(masks.top, platform.top, 1);
            EXPECT_NEAR(masks.bottom, platform.bottom, 1);
            EXPECT_NEAR(masks.count, platform.count, platform.count / 5 + 4);
        }
    }
}

// Text drawn inside a widget's own clip, far from the origin (as a pane's header or status line),
// shows at every display scale, from the masks and from the platform alike, and its ink is the
// 100% ink scaled: in place, about as wide and as tall. Such texts once vanished at 125% and above
// because the clip landed short of them.
TEST(TextAtlas, TextInsideAClipFarFromTheOriginShowsScaledAtEveryScale) {
    TextLayout layout = TextLayout::Create(L"Date modified  12,345 KB", FontSpec{L"", 14}, {300, 24},
                                           TextOptions{0, 1, 0, 2});
    ASSERT_TRUE(layout);
    auto draw = [&](Canvas& canvas) {
        canvas.PushTransform(Matrix::Translation(40, 100));
        canvas.PushClip({0, 0, 300, 24});
        canvas.DrawTextLayout(layout, {6, 0}, Black);
        canvas.PopClip();
        canvas.PopTransform();
    };
    for (bool masks : {false, true}) {
        const Ink reference = InkOf(Draw(masks, 360, 140, 96, draw));
        ASSERT_GT(reference.count, 40);
        for (float dpi : {120.0f, 144.0f, 192.0f}) {
            SCOPED_TRACE(testing::Message() << (masks ? "masks" : "platform") << " at " << dpi << " DPI");
            const float s = dpi / 96;
            const Ink ink = InkOf(Draw(masks, uint32_t(360 * s), uint32_t(140 * s), dpi, draw));
            ASSERT_GT(ink.count, 0) << "the text vanished";
            if (masks) {
                EXPECT_EQ(layout.RasterSlot()->scale, s) << "the platform drew it, not the masks";
            }
            EXPECT_NEAR(ink.left, reference.left * s, 2 * s);
            EXPECT_NEAR(ink.top, reference.top * s, 2 * s);
            EXPECT_NEAR(ink.right, reference.right * s, 4 * s);
            EXPECT_NEAR(ink.bottom, reference.bottom * s, 2 * s);
            EXPECT_NEAR(ink.count, reference.count * s * s, reference.count * s * s * 0.35);
        }
    }
}

// A kept mask is dropped when the layout changes, and one whose atlas place was given away (the
// atlas filled up and started again) is made anew, never drawn from what now sits there.
TEST(TextAtlas, KeptMasksFollowTheLayoutAndSurviveTheAtlasStartingAgain) {
    Detail::TextAtlas::SetEnabled(true);
    TextLayout layout = TextLayout::Create(L"quarterly report final.docx", FontSpec{L"", 14}, {400, 30},
                                           TextOptions{0, 0, 0, 2});
    ASSERT_TRUE(layout);
    auto once = [&] { return Render(420, 40, [&](Canvas& c) { c.DrawTextLayout(layout, {4, 4}, Black); }); };
    const BitmapData first = once();
    const Ink wide = InkOf(first);
    ASSERT_GT(wide.count, 40);
    EXPECT_EQ(once().pixels, first.pixels);

    const uint64_t generation = Detail::TextAtlas::Instance().Generation();
    Render(8, 8, [&](Canvas& c) {
        for (int i = 0; Detail::TextAtlas::Instance().Generation() == generation && i < 20000; ++i) {
            TextLayout filler =
                TextLayout::Create(L"filler line number " + std::to_wstring(i) + L" with some width",
                                   FontSpec{L"", 14}, {600, 30}, {});
            c.DrawTextLayout(filler, {0, 0}, Black);
        }
    });
    ASSERT_NE(Detail::TextAtlas::Instance().Generation(), generation) << "the atlas never filled";
    // The filler now sits where the layout's mask was.
    EXPECT_EQ(once().pixels, first.pixels);

    layout.SetMaxSize({90, 30});
    const Ink narrow = InkOf(once());
    EXPECT_LT(narrow.right, wide.right - 40);
}

// The glyph cache starts again empty when it is full, but never while a layout is being composed:
// the glyphs already placed point into it. With room for two masks, composing four glyphs (and
// composing them again, from a full cache) gives what the default room gives.
TEST(TextAtlas, AFullGlyphCacheKeepsTheMasksOfTheLayoutBeingComposed) {
    const std::wstring texts[] = {L"abcd", L"\uD55C\uAE00 \uD30C\uC77C \uC774\uB984 \uBAA9\uB85D"};
    for (const std::wstring& text : texts) {
        SCOPED_TRACE(testing::Message() << "text of " << text.size() << " characters");
        TextLayout layout = TextLayout::Create(text, FontSpec{L"", 14}, {400, 30}, {});
        ASSERT_TRUE(layout);
        auto compose = [&] {
            Detail::TextMask mask;
            EXPECT_TRUE(Detail::RasterizeLayout(layout.Native(), 1, mask));
            return mask;
        };
        Detail::SetGlyphCacheLimitForTesting(0);
        const Detail::TextMask expected = compose();
        ASSERT_GT(expected.coverage.size(), 40u);
        Detail::SetGlyphCacheLimitForTesting(2);
        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE(round == 0 ? "from an empty cache" : "from a full cache");
            const Detail::TextMask tight = compose();
            EXPECT_EQ(tight.left, expected.left);
            EXPECT_EQ(tight.top, expected.top);
            EXPECT_EQ(tight.width, expected.width);
            EXPECT_EQ(tight.height, expected.height);
            EXPECT_TRUE(tight.coverage == expected.coverage);
        }
    }
    Detail::SetGlyphCacheLimitForTesting(0);
}

// Widgets set their access-key underline on every paint. Setting the state a range already has keeps
// the layout's pixels where they are in the atlas; a real change draws it anew.
TEST(TextAtlas, SettingAnUnchangedUnderlineKeepsTheKeptMask) {
    struct Range {
        uint32_t start, length;
        bool underline;
    };
    struct Case {
        const char* name;
        std::vector<Range> before;
        Range set;
        bool drawnAgain;
    };
    const Case cases[] = {
        {"never underlined, set off", {}, {0, 1, false}, false},
        {"underlined, set on again", {{0, 4, true}}, {0, 4, true}, false},
        {"underlined, part of it set on again", {{0, 4, true}}, {1, 2, true}, false},
        {"underlined then cleared, set off again", {{0, 4, true}, {0, 4, false}}, {0, 4, false}, false},
        {"not underlined, set on", {}, {0, 1, true}, true},
        {"underlined, set off", {{0, 4, true}}, {2, 1, false}, true},
        {"partly underlined, all set on", {{0, 2, true}}, {0, 4, true}, true},
    };
    Detail::TextAtlas::SetEnabled(true);
    Detail::TextAtlas& atlas = Detail::TextAtlas::Instance();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TextLayout layout = TextLayout::Create(L"Open in new tab", FontSpec{L"", 14}, {300, 30}, {});
        ASSERT_TRUE(layout);
        for (const Range& r : c.before)
            layout.SetUnderline(r.start, r.length, r.underline);
        auto draw = [&] {
            return Render(320, 40, [&](Canvas& canvas) { canvas.DrawTextLayout(layout, {4, 4}, Black); });
        };
        const BitmapData first = draw();
        const Detail::TextRasterSlot slot = *layout.RasterSlot();
        const uint64_t rasterized = atlas.Rasterized();
        ASSERT_EQ(slot.atlasGeneration, atlas.Generation());

        layout.SetUnderline(c.set.start, c.set.length, c.set.underline);
        const BitmapData second = draw();
        EXPECT_EQ(atlas.Rasterized(), rasterized + (c.drawnAgain ? 1 : 0));
        if (c.drawnAgain) {
            EXPECT_NE(second.pixels, first.pixels);
            continue;
        }
        const Detail::TextRasterSlot& kept = *layout.RasterSlot();
        EXPECT_EQ(kept.atlasGeneration, slot.atlasGeneration);
        EXPECT_EQ(atlas.Generation(), slot.atlasGeneration);
        EXPECT_EQ(kept.x, slot.x);
        EXPECT_EQ(kept.y, slot.y);
        EXPECT_EQ(second.pixels, first.pixels);
    }
}

// One icon glyph drawn in two colours in a frame (a back button usable in one pane and not in the
// next) keeps a mask for each: the next frame rasterises neither again.
TEST(TextAtlas, AnIconGlyphInTwoColoursKeepsAMaskForEach) {
    Detail::TextAtlas::SetEnabled(true);
    Detail::TextAtlas& atlas = Detail::TextAtlas::Instance();
    const Color grey = {0.5f, 0.5f, 0.5f, 1};
    auto frame = [&] {
        return Render(80, 30, [&](Canvas& canvas) {
            for (int i = 0; i < 4; ++i)
                canvas.DrawIconGlyph(0xE72B, {float(4 + 18 * i), 6, 16, 16}, 16, i % 2 ? grey : Black);
        });
    };
    const BitmapData first = frame();
    const uint64_t rasterized = atlas.Rasterized();
    EXPECT_EQ(frame().pixels, first.pixels);
    EXPECT_EQ(atlas.Rasterized(), rasterized);
}
