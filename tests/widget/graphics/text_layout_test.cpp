/*
 * Tests TextLayout sizing, trimming, wrapping, caret rectangles, hit tests and range rectangles,
 * mostly with a font of size 14 in a box of unbounded height. The hit-test cases run twice through
 * a fixture with a bool parameter, once on the default path and once with
 * ForceMetricHitTestsForTesting set. The fixture's TearDown turns the switch back off so that
 * later tests run on the default path.
 */
#include "widget/graphics/text_layout.h"

#include <gtest/gtest.h>

using namespace Zembra::Widget;

namespace {

const FontSpec Body{L"", 14};

TEST(TextLayout, TrimmedLineReportsItsMaximumWidth) {
    std::wstring longText(200, L'x');
    TextOptions trimmed;
    trimmed.trimming = 2;
    // 200 characters in a 100-wide box stay on one line. Size is held within the box, while
    // NaturalWidth keeps the full untrimmed extent above 1000.
    TextLayout layout = TextLayout::Create(longText, Body, {100, Infinity}, trimmed);
    ASSERT_TRUE(layout);
    // Never the natural width: at most the box, and most of it filled.
    EXPECT_LE(layout.Size().width, 100);
    EXPECT_GT(layout.Size().width, 80);
    EXPECT_GT(layout.NaturalWidth(), 1000);
    EXPECT_EQ(layout.LineCount(), 1);
}

TEST(TextLayout, WrappingMakesMoreLinesInLessWidth) {
    const std::wstring text = L"The quick brown fox jumps over the lazy dog";
    TextOptions wrap;
    wrap.wrapping = 1;
    Size wide = MeasureText(text, Body, Infinity, wrap);
    // A box a third of the one-line width forces at least three lines, each no wider than the box
    // give or take 0.5 for rounding.
    TextLayout narrow = TextLayout::Create(text, Body, {wide.width / 3, Infinity}, wrap);
    EXPECT_GT(wide.width, 0);
    EXPECT_GT(narrow.LineCount(), 2);
    EXPECT_GT(narrow.Size().height, wide.height * 2);
    EXPECT_LE(narrow.Size().width, wide.width / 3 + 0.5f);
    // Growing the box again undoes the wrap.
    narrow.SetMaxSize({Infinity, Infinity});
    EXPECT_EQ(narrow.LineCount(), 1);
}

TEST(TextLayout, UnknownFamilyOrEmptyHandleIsHarmless) {
    TextLayout empty;
    EXPECT_FALSE(empty);
    // A default-constructed handle answers every query with zero, no lines or no rectangles rather
    // than failing.
    EXPECT_EQ(empty.Size(), Size{});
    EXPECT_EQ(empty.LineCount(), 0);
    EXPECT_TRUE(empty.RangeRects(0, 3).empty());
    EXPECT_EQ(MeasureText(L"", Body, 100, {}).width, 0);
}

// DirectWrite's own hit tests where they exist, and the answers built from cluster metrics.
class TextHitTests : public testing::TestWithParam<bool> {
protected:
    // Chooses the hit-test path before the test body runs, from the instance's parameter.
    void SetUp() override { TextLayout::ForceMetricHitTestsForTesting(GetParam()); }
    void TearDown() override { TextLayout::ForceMetricHitTestsForTesting(false); }
};

TEST_P(TextHitTests, CaretsAdvanceAndHitTestsFindThem) {
    // Every character here is a single UTF-16 unit, including the two Hangul syllables, so index i
    // is both a code unit and a caret position.
    const std::wstring text = L"abc \uD55C\uAE00 def";
    TextLayout layout = TextLayout::Create(text, Body, {Infinity, Infinity}, {});
    ASSERT_TRUE(layout);
    float height = layout.Size().height;
    float previous = -1;
    for (uint32_t i = 0; i < text.size(); ++i) {
        SCOPED_TRACE(i);
        Rect caret = layout.CaretRect(i, false);
        EXPECT_GT(caret.x, previous);
        EXPECT_EQ(caret.width, 0);
        EXPECT_NEAR(caret.height, height, 1);
        Rect after = layout.CaretRect(i, true);
        EXPECT_GT(after.x, caret.x);
        // A point just inside the character's leading half lands on it, not trailing.
        TextHit hit = layout.HitTest({caret.x + (after.x - caret.x) / 4, height / 2});
        EXPECT_EQ(hit.index, i);
        EXPECT_FALSE(hit.trailing);
        EXPECT_TRUE(hit.inside);
        TextHit late = layout.HitTest({caret.x + (after.x - caret.x) * 3 / 4, height / 2});
        EXPECT_EQ(late.index, i);
        EXPECT_TRUE(late.trailing);
        previous = caret.x;
    }
    // Points left of the text clamp to index 0 and points right of it to the last index, trailing;
    // both report inside as false.
    TextHit before = layout.HitTest({-20, height / 2});
    EXPECT_EQ(before.index, 0u);
    EXPECT_FALSE(before.inside);
    TextHit beyond = layout.HitTest({layout.Size().width + 50, height / 2});
    EXPECT_EQ(beyond.index, text.size() - 1);
    EXPECT_TRUE(beyond.trailing);
    EXPECT_FALSE(beyond.inside);
}

TEST_P(TextHitTests, RangeRectsCoverTheRangeLineByLine) {
    TextOptions wrap;
    wrap.wrapping = 1;
    const std::wstring text = L"alpha beta gamma delta epsilon zeta";
    // The box is the width of "alpha beta gamma" plus 2, so those words fit on the first line and
    // the rest wraps.
    float oneLine = MeasureText(L"alpha beta gamma", Body, Infinity, {}).width;
    TextLayout layout = TextLayout::Create(text, Body, {oneLine + 2, Infinity}, wrap);
    ASSERT_GE(layout.LineCount(), 2);
    // Indices 6 to 9 lie on the first line, so there is one rectangle, from the leading caret of 6
    // to the trailing caret of 9.
    std::vector<Rect> single = layout.RangeRects(6, 4); // "beta"
    ASSERT_EQ(single.size(), 1u);
    EXPECT_NEAR(single[0].x, layout.CaretRect(6, false).x, 0.5f);
    EXPECT_NEAR(single[0].x + single[0].width, layout.CaretRect(9, true).x, 0.5f);
    std::vector<Rect> all = layout.RangeRects(0, uint32_t(text.size()));
    ASSERT_EQ(int(all.size()), layout.LineCount());
    for (size_t i = 1; i < all.size(); ++i)
        EXPECT_GE(all[i].y, all[i - 1].y + all[i - 1].height - 0.5f);
    // The second line starts where the hit test of its first character says.
    TextHit second = layout.HitTest({all[1].x + 1, all[1].y + all[1].height / 2});
    // The second line begins after "gamma", so its first character is past index 10.
    EXPECT_GT(second.index, 10u);
    // A zero-length range yields no rectangles.
    EXPECT_TRUE(layout.RangeRects(3, 0).empty());
}

INSTANTIATE_TEST_SUITE_P(Paths, TextHitTests, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) {
                             // Gives each instance a readable name for the hit-test path it runs.
                             return info.param ? "ClusterMetrics" : "DirectWrite";
                         });

TEST(TextLayout, CenteredTextHitTestsFromItsOffset) {
    TextOptions centred;
    centred.alignment = 1;
    // Sets the switch by hand because this test is outside the fixture, and clears it at the end.
    TextLayout::ForceMetricHitTestsForTesting(true);
    TextLayout layout = TextLayout::Create(L"mid", Body, {300, Infinity}, centred);
    float width = MeasureText(L"mid", Body, Infinity, {}).width;
    Rect first = layout.CaretRect(0, false);
    // Centring in a 300-wide box puts the first caret at (300 - width) / 2; a text 24 wide starts
    // at 138.
    EXPECT_NEAR(first.x, (300 - width) / 2, 1);
    EXPECT_EQ(layout.HitTest({first.x + 1, 5}).index, 0u);
    EXPECT_FALSE(layout.HitTest({first.x - 5, 5}).inside);
    TextLayout::ForceMetricHitTestsForTesting(false);
}

} // namespace
