// The list models on their own: rows, scrolling physics, scroll bar geometry, selection,
// navigation, finding remembered rows again, type-ahead, columns and the icon cache.
#include "widget/list/column_layout.h"
#include "widget/list/icon_provider.h"
#include "widget/list/row_model.h"
#include "widget/list/scroll_bar_geometry.h"
#include "widget/list/selection_model.h"
#include "widget/list/selection_snapshot.h"
#include "widget/list/type_ahead.h"

#include "platform/com.h"

#include <gtest/gtest.h>

#include <objbase.h>

#include <cmath>
#include <limits>
#include <thread>
#include <string>
#include <vector>

using namespace Zembra::Widget;
using namespace Zembra::Widget::List;
using namespace Zembra::Widget::Models;

namespace {

RowModel Rows(int64_t count, double height, double viewport, double offset = 0) {
    RowModel m;
    m.SetCount(count);
    m.SetRowHeight(height);
    m.SetViewport(viewport);
    m.SetOffset(offset);
    return m;
}

} // namespace

TEST(RowModel, QueriesAtTheEdges) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    RowModel empty = Rows(0, 20, 100, 50);
    EXPECT_EQ(empty.MaxOffset(), 0);
    EXPECT_EQ(empty.Offset(), 0);
    EXPECT_EQ(empty.FirstVisibleRow(), -1);
    EXPECT_TRUE(empty.VisibleRange().Empty());
    EXPECT_EQ(empty.RowAt(10), -1);
    EXPECT_EQ(empty.ScrollTargetFor(5, ScrollAlign::Center), 0);

    for (double bad : {0.0, -5.0, nan})
        EXPECT_EQ(Rows(10, bad, 5).RowHeight(), 1) << bad;
    EXPECT_EQ(Rows(-4, 20, 100).Count(), 0);
    EXPECT_EQ(Rows(10, 20, -1).Viewport(), 0);

    // 10 rows of 20 in 50: at most 150 of scrolling.
    RowModel m = Rows(10, 20, 50, 1000);
    EXPECT_EQ(m.Offset(), 150);
    EXPECT_EQ(m.RowAt(-0.5), -1);
    EXPECT_EQ(m.RowAt(0), 7);
    EXPECT_EQ(m.RowAt(49.9), 9);
    EXPECT_EQ(m.RowAt(50), -1);
    EXPECT_EQ(m.RowsPerPage(), 2);
    EXPECT_EQ(m.VisibleRange(), (RowRange{7, 10}));
    EXPECT_EQ(m.RealizedRange(4), (RowRange{3, 10}));
    EXPECT_EQ(m.RealizedRange(-3), (RowRange{7, 10}));
    // Shrinking the rows clamps the offset to what is left.
    m.SetCount(3);
    EXPECT_EQ(m.Offset(), 10);
    m.SetCount(1);
    EXPECT_EQ(m.Offset(), 0);
    EXPECT_EQ(m.FirstVisibleRow(), 0);
    EXPECT_EQ(Rows(3, 20, 60).RowsPerPage(), 3); // exact fits count whole
}

TEST(RowModel, ScrollTargets) {
    struct Case {
        int64_t row;
        ScrollAlign align;
        double offset, expected;
    } cases[] = {
        {5, ScrollAlign::Nearest, 0, 60},    // below: bottom edge meets the viewport's
        {5, ScrollAlign::Nearest, 150, 100}, // above: top edge
        {5, ScrollAlign::Nearest, 70, 70},   // already shown
        {5, ScrollAlign::Top, 0, 100},       {5, ScrollAlign::Bottom, 0, 60},
        {5, ScrollAlign::Center, 0, 80},     {-3, ScrollAlign::Top, 50, 0}, // clamped to the first row
        {99, ScrollAlign::Top, 0, 140}, // and to the last, and to the most there is to scroll
        {0, ScrollAlign::Center, 100, 0},
    };
    for (const Case& c : cases) {
        RowModel m = Rows(10, 20, 60, c.offset);
        EXPECT_EQ(m.ScrollTargetFor(c.row, c.align), c.expected) << c.row << " " << int(c.align);
    }
}

TEST(RowModel, AMillionRowsLieExactlyWhereTheyShould) {
    RowModel m = Rows(1'000'000, 32, 800);
    for (double fraction : {0.0, 1.0 / 64, 0.5, 31.0 - 1.0 / 64}) {
        const int64_t first = 999'950;
        m.SetOffset(double(first) * 32 + fraction);
        for (int64_t row = first; row < first + 25; ++row) {
            const float top = float(m.RowTop(row));
            EXPECT_EQ(top, float(double(row - first) * 32 - fraction)) << row << " " << fraction;
        }
        EXPECT_EQ(m.VisibleRange().begin, first);
    }
}

TEST(SmoothScroller, ApproachesOnTheFrameClockAndAccumulatesImpulses) {
    SmoothScroller s;
    s.SetMaxPosition(10'000);
    EXPECT_TRUE(s.ApproachTo(700, 1000));
    EXPECT_EQ(s.Step(1000), 0); // no time has passed
    const double afterOneConstant = s.Step(1070);
    EXPECT_NEAR(afterOneConstant, 700 * (1 - std::exp(-1.0)), 1e-9);
    EXPECT_EQ(s.Step(1060), afterOneConstant); // the clock never runs back
    double t = 1070;
    while (s.Moving() && t < 5000)
        s.Step(t += 16);
    EXPECT_FALSE(s.Moving());
    EXPECT_EQ(s.Position(), 700); // snapped, not crept up on

    // Three notches of three 32-DIP rows in quick succession: nine rows from the first target.
    s.JumpTo(0);
    s.Impulse(96, 2000);
    s.Step(2010);
    s.Impulse(96, 2010);
    s.Step(2020);
    s.Impulse(96, 2020);
    EXPECT_EQ(s.Target(), 288);
    EXPECT_LT(s.Position(), 96);

    // The range shrinking under a running approach pulls the target in; a jump stops it.
    s.SetMaxPosition(200);
    EXPECT_EQ(s.Target(), 200);
    s.JumpTo(-50);
    EXPECT_FALSE(s.Moving());
    EXPECT_EQ(s.Position(), 0);
    EXPECT_FALSE(s.ApproachTo(0, 3000));
}

TEST(ScrollBarGeometry, ThumbPartsAndDragging) {
    ScrollBarGeometry bar;
    bar.width = 12;
    bar.height = 200;
    bar.extent = 100'000;
    bar.viewport = 200;
    float start = 0, length = 0;
    ASSERT_TRUE(bar.Thumb(start, length));
    EXPECT_EQ(length, 20); // never shorter than 20 ...
    bar.height = 10;
    ASSERT_TRUE(bar.Thumb(start, length));
    EXPECT_EQ(length, 10);                // ... unless the track is
    EXPECT_EQ(bar.ValueForDrag(5, 0), 0); // and such a thumb cannot be dragged

    bar.height = 200;
    bar.extent = 400;
    bar.viewport = 200;
    bar.value = 100;
    ASSERT_TRUE(bar.Thumb(start, length));
    EXPECT_EQ(length, 100);
    EXPECT_EQ(start, 50);
    EXPECT_EQ(bar.ThumbRect(), (Rect{8, 50, 2, 100}));
    bar.expand = 1;
    EXPECT_EQ(bar.ThumbRect(), (Rect{4, 50, 6, 100}));
    EXPECT_EQ(bar.PartAt({6, 10}), ScrollBarPart::DecreaseTrack);
    EXPECT_EQ(bar.PartAt({6, 50}), ScrollBarPart::Thumb);
    EXPECT_EQ(bar.PartAt({6, 150}), ScrollBarPart::IncreaseTrack);
    EXPECT_EQ(bar.PartAt({6, 200}), ScrollBarPart::None);
    // Grabbed 10 into the thumb: the thumb's start follows the pointer, and stops at the ends.
    EXPECT_EQ(bar.ValueForDrag(60, 10), 100);
    EXPECT_EQ(bar.ValueForDrag(500, 10), 200);
    EXPECT_EQ(bar.ValueForDrag(-30, 10), 0);

    bar.showArrows = true;
    EXPECT_EQ(bar.PartAt({6, 5}), ScrollBarPart::DecreaseArrow);
    EXPECT_EQ(bar.PartAt({6, 195}), ScrollBarPart::IncreaseArrow);
    bar.vertical = false;
    bar.width = 200;
    bar.height = 12;
    EXPECT_EQ(bar.PartAt({195, 6}), ScrollBarPart::IncreaseArrow);

    bar.viewport = 400; // everything shown: nothing to hit
    EXPECT_FALSE(bar.Scrollable());
    EXPECT_EQ(bar.PartAt({100, 6}), ScrollBarPart::None);
    EXPECT_EQ(bar.ThumbRect(), Rect{});
}

TEST(SelectionModel, OperationsAndWhatTheyReport) {
    SelectionModel s;
    std::vector<SelectionChange> reported;
    s.changed = [&](const SelectionChange& c) { reported.push_back(c); };
    s.SetCount(100);
    EXPECT_TRUE(reported.empty()) << "nothing changed";

    s.SelectOnly(10);
    s.SelectFromAnchor(14);
    EXPECT_EQ(s.Ranges(), (std::vector<RowRange>{{10, 15}}));
    EXPECT_EQ(s.Anchor(), 10);
    EXPECT_EQ(s.Focus(), 14);
    s.SelectFromAnchor(8); // the range swings round the anchor
    EXPECT_EQ(s.Ranges(), (std::vector<RowRange>{{8, 11}}));
    s.ExtendFromAnchor(20); // the anchor is kept; the new range is added
    EXPECT_EQ(s.Ranges(), (std::vector<RowRange>{{8, 21}}));
    s.Toggle(15);
    EXPECT_EQ(s.Ranges(), (std::vector<RowRange>{{8, 15}, {16, 21}}));
    EXPECT_EQ(s.SelectedCount(), 12);
    EXPECT_TRUE(s.IsSelected(8));
    EXPECT_FALSE(s.IsSelected(15));
    EXPECT_TRUE(s.IsSelected(20));
    EXPECT_FALSE(s.IsSelected(21));
    EXPECT_EQ(reported.back().removed, (std::vector<RowRange>{{15, 16}}));
    EXPECT_TRUE(reported.back().added.empty());

    s.InvertSelection();
    EXPECT_EQ(s.Ranges(), (std::vector<RowRange>{{0, 8}, {15, 16}, {21, 100}}));
    s.SetRanges({{50, 60}, {5, 10}, {55, 70}, {-5, 2}, {95, 500}});
    EXPECT_EQ(s.Ranges(), (std::vector<RowRange>{{0, 2}, {5, 10}, {50, 70}, {95, 100}}));
    s.SelectAll();
    EXPECT_EQ(s.SelectedCount(), 100);

    const size_t before = reported.size();
    s.SelectOnly(100); // outside the rows
    s.SelectOnly(-1);
    s.SetFocusRow(100);
    EXPECT_EQ(reported.size(), before);
    EXPECT_EQ(s.SelectedCount(), 100);

    // Shift without an anchor selects only the row, which becomes the anchor.
    SelectionModel fresh;
    fresh.SetCount(10);
    fresh.SelectFromAnchor(4);
    EXPECT_EQ(fresh.Ranges(), (std::vector<RowRange>{{4, 5}}));
    EXPECT_EQ(fresh.Anchor(), 4);
    // Reloading clears everything and reports it.
    fresh.changed = [&](const SelectionChange& c) { reported.push_back(c); };
    fresh.SetCount(3);
    EXPECT_EQ(reported.back().removed, (std::vector<RowRange>{{4, 5}}));
    EXPECT_EQ(reported.back().newAnchor, -1);

    SelectionModel single(SelectionMode::Single);
    single.SetCount(10);
    single.Toggle(3);
    single.Toggle(5);
    EXPECT_EQ(single.Ranges(), (std::vector<RowRange>{{5, 6}}));
    single.Toggle(5);
    EXPECT_EQ(single.SelectedCount(), 0);
    single.SelectAll();
    EXPECT_EQ(single.SelectedCount(), 0);
}

TEST(SelectionModel, NavigationKeys) {
    // 100 rows; the page shows rows 10 .. 19 (10 rows).
    struct Case {
        NavigateAction action;
        int64_t focus, expected;
    } cases[] = {
        {NavigateAction::Up, 0, 0},         {NavigateAction::Up, 5, 4},       {NavigateAction::Down, 99, 99},
        {NavigateAction::Down, 5, 6},       {NavigateAction::Home, 50, 0},    {NavigateAction::End, 50, 99},
        {NavigateAction::PageDown, 12, 19}, // to the last visible row first
        {NavigateAction::PageDown, 19, 28}, // then a page less one row further
        {NavigateAction::PageDown, 95, 99}, {NavigateAction::PageUp, 15, 10}, {NavigateAction::PageUp, 10, 1},
        {NavigateAction::PageUp, 3, 0},     {NavigateAction::Down, -1, 0},    {NavigateAction::Home, -1, 0},
        {NavigateAction::PageDown, -1, 0},  {NavigateAction::Up, -1, 99},     {NavigateAction::End, -1, 99},
        {NavigateAction::PageUp, -1, 99},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NavigateTarget(c.action, c.focus, 100, 10, 10), c.expected)
            << int(c.action) << " " << c.focus;
    EXPECT_EQ(NavigateTarget(NavigateAction::Down, 0, 0, 0, 10), -1);

    SelectionModel s;
    s.SetCount(100);
    s.SelectOnly(10);
    Navigate(s, NavigateAction::Down, true, false, 0, 10); // Ctrl: the focus moves alone
    EXPECT_EQ(s.Focus(), 11);
    EXPECT_EQ(s.Ranges(), (std::vector<RowRange>{{10, 11}}));
    Navigate(s, NavigateAction::Down, false, true, 0, 10); // Shift: from the anchor
    EXPECT_EQ(s.Ranges(), (std::vector<RowRange>{{10, 13}}));
    s.SelectOnly(40);
    s.SetFocusRow(42);
    s.SetAnchorRow(42);
    Navigate(s, NavigateAction::Down, true, true, 0, 10); // Ctrl+Shift: added to what is selected
    EXPECT_EQ(s.Ranges(), (std::vector<RowRange>{{40, 41}, {42, 44}}));
    Navigate(s, NavigateAction::Home, false, false, 0, 10);
    EXPECT_EQ(s.Ranges(), (std::vector<RowRange>{{0, 1}}));
}

TEST(FindKeyRows, KeysOnTheirRowsOrFoundByOnePass) {
    // Keys of the rows before a change; each case changes them and asks for some keys again.
    struct Case {
        const char* what;
        std::vector<uint64_t> after;   // the rows' keys afterwards
        std::vector<KeyAtRow> wanted;  // key and the row it stood on
        std::vector<int64_t> expected; // rows found, -1 for none
        int64_t maxLookups;            // key reads allowed
    };
    const std::vector<uint64_t> tenRows = {10, 11, 12, 13, 14, 15, 16, 17, 18, 19};
    const Case cases[] = {
        {"nothing moved: one read per key", tenRows, {{12, 2}, {19, 9}, {10, 0}}, {2, 9, 0}, 3},
        {"the rows reversed", {19, 18, 17, 16, 15, 14, 13, 12, 11, 10}, {{12, 2}, {19, 9}}, {7, 0}, 2 + 8},
        {"a row gone before them: found at the rows they slid to",
         {10, 12, 13, 14, 15, 16, 17, 18, 19},
         {{13, 3}, {19, 9}},
         {2, 8},
         2 + 9},
        {"a key no longer listed, and a row past the end", {10, 11, 12}, {{15, 5}, {12, 12}}, {-1, 2}, 2 + 3},
        {"no old row known", tenRows, {{17, -1}}, {7}, 8},
        {"one key wanted twice", {11, 10, 12}, {{10, 0}, {10, 0}, {12, 2}}, {1, 1, 2}, 3 + 2},
        {"a key on two rows: its old row wins, else the first",
         {10, 11, 10, 11},
         {{10, 2}, {11, 0}},
         {2, 1},
         2 + 2},
        {"no rows at all", {}, {{10, 0}}, {-1}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int64_t lookups = 0;
        auto keyOf = [&](int64_t row) {
            ++lookups;
            EXPECT_GE(row, 0);
            EXPECT_LT(row, int64_t(c.after.size()));
            return c.after[size_t(row)];
        };
        EXPECT_EQ(FindKeyRows(c.wanted, int64_t(c.after.size()), keyOf), c.expected);
        EXPECT_LE(lookups, c.maxLookups);
    }
}

TEST(FindKeyRows, AnExactIdentityWinsOverARowWithTheKeyAlone) {
    // Rows as (key, exact identity): names that differ only in case share a key, as 0.txt, A.txt
    // and a.txt would be {1, 10}, {2, 20}, {2, 21}.
    struct Row {
        uint64_t key, exact;
    };
    struct Case {
        const char* what;
        std::vector<Row> after;
        std::vector<KeyAtRow> wanted; // key, the row it stood on, exact identity
        std::vector<int64_t> expected;
        int64_t maxExactReads;
    };
    const Case cases[] = {
        {"a row inserted before two twins: the one wanted, not its twin on its old row",
         {{1, 10}, {2, 20}, {2, 21}},
         {{2, 1, 21}},
         {2},
         1 + 2},
        {"the twins swapped places", {{2, 21}, {2, 20}}, {{2, 0, 20}, {2, 1, 21}}, {1, 0}, 2 + 2},
        {"nothing moved: one exact read per key", {{2, 20}, {2, 21}}, {{2, 0, 20}, {2, 1, 21}}, {0, 1}, 2},
        {"no old row: the twin first in the rows is passed over", {{2, 21}, {2, 20}}, {{2, -1, 20}}, {1}, 2},
        {"the name's case changed and no row has it exactly: its old row",
         {{1, 10}, {2, 22}},
         {{2, 1, 21}},
         {1},
         2},
        {"no exact match and the old row gone: the first row with the key",
         {{2, 22}, {2, 23}},
         {{2, 5, 21}},
         {0},
         2},
        {"a key without an exact identity matches on its old row", {{2, 21}, {2, 20}}, {{2, 1, 0}}, {1}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int64_t exactReads = 0;
        auto keyOf = [&](int64_t row) { return c.after[size_t(row)].key; };
        auto exactOf = [&](int64_t row) {
            ++exactReads;
            return c.after[size_t(row)].exact;
        };
        EXPECT_EQ(FindKeyRows(c.wanted, int64_t(c.after.size()), keyOf, exactOf), c.expected);
        EXPECT_LE(exactReads, c.maxExactReads);
    }
    // An owner without exact identities finds the key on its old row, whatever stands there.
    const std::vector<uint64_t> keys = {1, 2, 2};
    EXPECT_EQ(FindKeyRows({{2, 1, 21}}, 3, [&](int64_t row) { return keys[size_t(row)]; }),
              (std::vector<int64_t>{1}));
}

TEST(TypeAhead, FindsRowsAsTyped) {
    std::vector<std::wstring> rows = {L"apple",  L"b1",  L"b2", L"b3", L"Banana", L"\xD64D\xAE38\xB3D9",
                                      L"\xD55C", L"zeta"};
    auto textOf = [&](int64_t row) { return std::wstring_view(rows[size_t(row)]); };
    const int64_t n = int64_t(rows.size());
    TypeAhead t;
    // Typing "b" twice from "b1" steps to "b2", then "b3".
    ASSERT_TRUE(t.Add('b', 0));
    EXPECT_EQ(t.Find(1, n, textOf), 2);
    ASSERT_TRUE(t.Add('b', 300));
    EXPECT_EQ(t.Find(2, n, textOf), 3);
    // "ba", case folded, from the focus on.
    t.Clear();
    t.Add('b', 1000);
    t.Add('A', 1100);
    EXPECT_EQ(t.Find(3, n, textOf), 4);
    // After a pause of more than a second the text starts afresh.
    t.Add('z', 2200);
    EXPECT_EQ(t.Buffer(), U"z");
    EXPECT_EQ(t.Find(4, n, textOf), 7);
    // A typed initial consonant matches syllables that start with it, wrapping past the end.
    t.Clear();
    t.Add(0x314E, 5000); // ㅎ
    EXPECT_EQ(t.Find(7, n, textOf), 5);
    EXPECT_EQ(t.Find(5, n, textOf), 6);
    t.koreanInitials = false;
    EXPECT_EQ(t.Find(7, n, textOf), -1);
    t.koreanInitials = true;
    // A syllable itself matches only itself.
    t.Clear();
    t.Add(0xD55C, 6000);
    EXPECT_EQ(t.Find(0, n, textOf), 6);
    EXPECT_EQ(t.Find(0, 0, textOf), -1);
}

TEST(TypeAhead, KeptFirstLettersFollowTheRows) {
    // First letters outside the Basic Multilingual Plane, folded ones, syllables and empty texts.
    std::vector<std::wstring> rows = {L"\xD83D\xDE00 smile", L"\x03A9mega", L"", L"\xD55C", L"beta"};
    auto textOf = [&](int64_t row) { return std::wstring_view(rows[size_t(row)]); };
    TypeAhead t;
    struct Case {
        std::u32string typed;
        int64_t row;
    } cases[] = {{U"\x1F600 s", 0}, {U"\x1F600x", -1}, {U"\x03C9m", 1},
                 {U"\x314E", 3},    {U"b", 4},         {U"z", -1}};
    double now = 0;
    for (const Case& c : cases) {
        now += 2000;
        for (char32_t ch : c.typed)
            t.Add(ch, now);
        EXPECT_EQ(t.Find(-1, int64_t(rows.size()), textOf), c.row) << int(c.typed[0]);
    }
    // Changed texts are read again once the rows are forgotten, or when their count changes.
    rows[4] = L"zeta";
    t.ForgetRows();
    EXPECT_EQ(t.Find(-1, int64_t(rows.size()), textOf), 4);
    rows.push_back(L"Zz");
    EXPECT_EQ(t.Find(4, int64_t(rows.size()), textOf), 5);
}

TEST(TypeAhead, SpacesControlsAndFolding) {
    TypeAhead t;
    // A space that would start a search is Space, which selects: it never enters the text.
    EXPECT_FALSE(t.Add(' ', 0));
    EXPECT_TRUE(t.Buffer().empty());
    EXPECT_FALSE(t.InProgress(0));
    t.Add('a', 10);
    EXPECT_TRUE(t.InProgress(500));
    EXPECT_TRUE(t.Add(' ', 500)); // inside a search it is part of the text
    EXPECT_EQ(t.Buffer(), U"a ");
    EXPECT_FALSE(t.InProgress(1600));
    EXPECT_FALSE(t.Add(' ', 1600)); // and after a pause it starts nothing
    EXPECT_TRUE(t.Buffer().empty());
    for (uint32_t control : {0x08u, 0x1Bu, 0x7Fu, 0x85u, 0x9Fu})
        EXPECT_FALSE(t.Add(control, 2000)) << control;
    // Letters AltGr types are letters.
    EXPECT_TRUE(t.Add(0x141, 2000)); // Ł
    EXPECT_EQ(t.Buffer(), U"\x0142");

    struct Fold {
        uint32_t in, out;
    } folds[] = {{'Q', 'q'},     {0xC9, 0xE9},   {0xD7, 0xD7},     {0xDF, 0xDF},     {0x100, 0x101},
                 {0x130, 0x130}, {0x131, 0x131}, {0x138, 0x138},   {0x141, 0x142},   {0x149, 0x149},
                 {0x178, 0xFF},  {0x17D, 0x17E}, {0x391, 0x3B1},   {0x3A3, 0x3C3},   {0x3C2, 0x3C3},
                 {0x386, 0x3AC}, {0x38F, 0x3CE}, {0x401, 0x451},   {0x416, 0x436},   {0x490, 0x491},
                 {0x4C1, 0x4C2}, {0x4C0, 0x4CF}, {0xFF21, 0xFF41}, {0xAC00, 0xAC00}, {0x1F600, 0x1F600}};
    for (const Fold& f : folds)
        EXPECT_EQ(FoldForTypeAhead(f.in), f.out) << std::hex << f.in;
    EXPECT_TRUE(StartsWithTyped(L"\xD83D\xDE00 smile", U"\x1F600 s", false));
    EXPECT_FALSE(StartsWithTyped(L"\xD83D", U"\x1F600", false));
}

TEST(ColumnLayout, WidthsHitsResizingAndMoving) {
    ColumnLayout c;
    const int name = c.Add({300, 50, 1000, true, true});
    const int date = c.Add({10, 80, 200, true, true});  // clamped up to its minimum
    const int size = c.Add({120, 40, 60, false, true}); // and down to its maximum
    EXPECT_EQ(c.Column(date).width, 80);
    EXPECT_EQ(c.Column(size).width, 60);
    EXPECT_EQ(c.TotalWidth(), 440);
    c.SetViewportWidth(400);
    c.SetOffset(1000);
    EXPECT_EQ(c.Offset(), 40);
    c.SetViewportWidth(500);
    EXPECT_EQ(c.Offset(), 0);

    EXPECT_EQ(c.HitTest(150, 5).column, name);
    EXPECT_FALSE(c.HitTest(150, 5).edge);
    EXPECT_TRUE(c.HitTest(297, 5).edge);
    EXPECT_FALSE(c.HitTest(297, 0).edge);
    EXPECT_EQ(c.HitTest(437, 5).column, size);
    EXPECT_FALSE(c.HitTest(437, 5).edge) << "a fixed column has no edge";
    EXPECT_EQ(c.HitTest(445, 5).column, -1);

    c.BeginResize(name, 300);
    c.ResizeTo(-500);
    EXPECT_EQ(c.Column(name).width, 50);
    c.ResizeTo(420);
    EXPECT_EQ(c.Column(name).width, 420);
    c.EndResize();
    c.ResizeTo(0);
    EXPECT_EQ(c.Column(name).width, 420);

    // Dragging "name" (0 .. 420) right past the middle of "date" (420 .. 500) lands after it.
    EXPECT_EQ(c.DropPosition(name, 300), 0);
    EXPECT_EQ(c.DropPosition(name, 470), 1);
    EXPECT_TRUE(c.MoveToVisiblePosition(name, c.DropPosition(name, 470)));
    EXPECT_EQ(c.DisplayOrder(), (std::vector<int>{date, name, size}));
    EXPECT_EQ(c.ColumnX(name), 80);
    EXPECT_FALSE(c.MoveToVisiblePosition(name, 1));
    // Hidden columns keep their places and take no room.
    c.SetVisible(date, false);
    EXPECT_EQ(c.ColumnX(name), 0);
    EXPECT_TRUE(c.MoveToVisiblePosition(size, 0));
    EXPECT_EQ(c.DisplayOrder(), (std::vector<int>{date, size, name}));
    EXPECT_EQ(c.VisibleCount(), 2);
}

TEST(IconCache, OneIconPerExtensionAndSize) {
    struct Asked {
        std::wstring extension;
        int32_t size;
        bool folder;
    };
    std::vector<Asked> asked;
    IconCache cache([&](std::wstring_view extension, int32_t size, bool folder) {
        asked.push_back({std::wstring(extension), size, folder});
        if (extension == L".none") return Bitmap();
        return Bitmap::FromPixels(size, size, std::vector<uint8_t>(size_t(size) * size * 4, 0xFF));
    });
    Bitmap a = cache.IconForName(L"notes.TXT", 16);
    EXPECT_TRUE(a);
    EXPECT_EQ(a.Width(), 16u);
    EXPECT_EQ(cache.IconForName(L"txt", 16).GetImpl(), a.GetImpl());
    EXPECT_EQ(cache.IconForName(L".txt", 16).GetImpl(), a.GetImpl());
    EXPECT_EQ(cache.IconForName(L"C:\\x.y\\readme.txt", 16).GetImpl(), a.GetImpl());
    EXPECT_NE(cache.IconForName(L"notes.txt", 32).GetImpl(), a.GetImpl());
    cache.IconForName(L"C:\\x.y\\Makefile", 16); // a dot only in a folder's name: no extension
    cache.FolderIcon(16);
    cache.FolderIcon(16);
    EXPECT_FALSE(cache.IconForName(L"a.none", 16));
    EXPECT_FALSE(cache.IconForName(L"b.none", 16)); // failures are remembered too
    ASSERT_EQ(asked.size(), 5u);
    EXPECT_EQ(asked[0].extension, L".txt");
    EXPECT_EQ(asked[2].extension, L".");
    EXPECT_TRUE(asked[3].folder);
    EXPECT_EQ(cache.CachedCount(), 5u);

    struct Extension {
        const wchar_t* text;
        std::wstring expected;
    } extensions[] = {
        {L"archive.tar.GZ", L".gz"},
        {L"TXT", L".txt"},
        {L".profile", L".profile"},
        {L"dir/file", L""},
        {L"dir\\", L""},
        {L"", L""},
        {L"a.b/c", L""},
        {L"name.", L"."},
    };
    for (const Extension& e : extensions)
        EXPECT_EQ(IconExtension(e.text), e.expected) << e.text;
    EXPECT_EQ(IconExtension(L"x." + std::wstring(100, L'Q')).size(), 39u);
    EXPECT_EQ(IconExtension(std::wstring(100, L'Q')).size(), 38u);
}

TEST(IconCache, TheSystemGivesIconsForFilesAndFolders) {
    // Whatever the system draws for them, a known extension and a folder have an icon.
    IIconProvider& system = SystemProvider::Instance();
    Bitmap file = system.IconForName(L"readme.txt", 16);
    Bitmap folder = system.FolderIcon(32);
    ASSERT_TRUE(file);
    ASSERT_TRUE(folder);
    EXPECT_EQ(file.Width(), 16u);
    EXPECT_EQ(folder.Width(), 32u);
    EXPECT_EQ(system.IconForName(L"other.TXT", 16).GetImpl(), file.GetImpl());
}

TEST(IconCache, LoadingLeavesTheThreadsComAsItFoundIt) {
    // A thread that set up COM itself keeps it: loading an icon never takes it down.
    std::thread own([] {
        ASSERT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
        SystemProvider::LoadSystemIcon(L".txt", 16, false);
        EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_FALSE) << "still initialised";
        CoUninitialize();
        CoUninitialize();
    });
    own.join();
    // A thread without COM gets it, and an icon.
    std::thread bare([] {
        EXPECT_TRUE(SystemProvider::LoadSystemIcon(L".txt", 16, false));
        EXPECT_TRUE(Zembra::ThreadComInitialized());
    });
    bare.join();
}
