#include "boundaries.h"

#include "widget/input/text_edit_model.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace TestBoundaries;

namespace {

// Korean syllables and compatibility jamo, as an input method composes them.
const std::wstring Han = L"\uD55C";   // 한
const std::wstring Gul = L"\uAE00";   // 글
const std::wstring Ha = L"\uD558";    // 하
const std::wstring Hieut = L"\u314E"; // ㅎ

class Model : public PerBoundary {
protected:
    TextEditModel Make(std::wstring_view text = {}) const {
        TextEditModel m(NewBoundary());
        m.SetText(text);
        return m;
    }
    // Types each character of s, each a millisecond after the last, starting at time.
    static void Type(TextEditModel& m, std::wstring_view s, double time) {
        for (wchar_t c : s)
            m.InsertChar(uint16_t(c), time++);
    }
};

std::wstring Selected(const TextEditModel& m) {
    return m.SelectedText().value_or(L"<none>");
}

// ---- Caret moves and deletions over mixed text ----

struct Piece {
    const char* name;
    std::wstring text;
};

// Each is one grapheme cluster of several code units.
const Piece Pieces[] = {
    {"combining marks", L"e\u0301\u0323"},
    {"Hangul syllable", L"\uD55C"},
    {"syllable with a trailing jamo", L"\uAC00\u11A8"},
    {"conjoining jamo", L"\u1112\u1161\u11AB"},
    {"emoji with a skin tone", L"\U0001F44D\U0001F3FD"},
    {"ZWJ family", L"\U0001F468\u200D\U0001F469\u200D\U0001F467"},
    {"ZWJ rainbow flag", L"\U0001F3F3\uFE0F\u200D\U0001F308"},
    {"flag", L"\U0001F1F0\U0001F1F7"},
    {"keycap", L"1\uFE0F\u20E3"},
    {"surrogate pair", L"\U00020BB7"},
};

TEST_P(Model, CaretMovesAndDeletionsCrossWholeClustersAtTheStartMiddleAndEnd) {
    for (const Piece& piece : Pieces) {
        const std::wstring& p = piece.text;
        const struct {
            const char* where;
            std::wstring before, after;
        } contexts[] = {{"start", L"", L"xy"}, {"middle", L"x", L"y"}, {"end", L"xy", L""}};
        for (const auto& c : contexts) {
            SCOPED_TRACE(std::string(piece.name) + " at the " + c.where);
            const std::wstring text = c.before + p + c.after;
            const std::wstring without = c.before + c.after;
            const size_t s = c.before.size(), e = s + p.size();
            TextEditModel m = Make(text);

            m.MoveCaret(e, false);
            EXPECT_EQ(m.Caret(), e); // at the end too: a boundary stays
            m.MoveLeft(false, false);
            EXPECT_EQ(m.Caret(), s);
            m.MoveRight(false, false);
            EXPECT_EQ(m.Caret(), e);
            m.MoveLeft(true, false);
            EXPECT_EQ(Selected(m), p);
            m.MoveRight(false, false); // collapses to the selection's end
            EXPECT_EQ(m.Caret(), e);
            EXPECT_FALSE(m.HasSelection());

            for (size_t inside = s + 1; inside < e; ++inside) {
                m.MoveCaret(inside, false);
                EXPECT_EQ(m.Caret(), s) << "inside at " << inside;
            }

            // The rename editor selects the stem: up to the end when the name has no dot.
            m.MoveCaret(0, false);
            m.MoveCaret(e, true);
            EXPECT_EQ(Selected(m), text.substr(0, e));

            m.MoveCaret(e, false);
            m.Backspace(false, 0);
            EXPECT_EQ(m.Text(), without);
            EXPECT_EQ(m.Caret(), s);
            m.Undo();
            EXPECT_EQ(m.Text(), text);
            EXPECT_EQ(m.Caret(), e);

            m.MoveCaret(s, false);
            m.DeleteForward(false, 0);
            EXPECT_EQ(m.Text(), without);
            EXPECT_EQ(m.Caret(), s);
        }
    }
}

// CR LF is one cluster for the boundaries (see the boundary tests), but never reaches the model's
// text: line breaks are dropped or become spaces.
TEST_P(Model, LineBreaksAndControlsNeverEnterTheText) {
    TextEditModel m = Make(L"a\r\nb\tc\x7F\x85");
    EXPECT_EQ(m.Text(), L"abc");
    m.InsertSingleLine(L"a\r\nb\n\nc", 0);
    EXPECT_EQ(m.Text(), L"abca b c");
    m.InsertText(L"\r\n\t!", 5000);
    EXPECT_EQ(m.Text(), L"abca b c!");
    m.InsertText(L"\xD800-\xDC00", 10000);
    EXPECT_EQ(m.Text(), L"abca b c!\uFFFD-\uFFFD");
    m.InsertChar(0x09, 20000);
    m.InsertChar(0x0D, 20001);
    m.InsertChar(0x9F, 20002);
    EXPECT_EQ(m.Text(), L"abca b c!\uFFFD-\uFFFD");
    m.InsertSingleLine(L"\u2028\u2029", 30000);
    EXPECT_EQ(m.Text(), L"abca b c!\uFFFD-\uFFFD ");
}

TEST_P(Model, SurrogatesTypedOneUnitAtATime) {
    TextEditModel m = Make();
    const std::wstring emoji = L"\U0001F600";
    m.InsertChar(uint16_t(emoji[0]), 0);
    EXPECT_EQ(m.Text(), L""); // held until its low half comes
    m.InsertChar(uint16_t(emoji[1]), 1);
    EXPECT_EQ(m.Text(), emoji);
    m.InsertChar(0xDC00, 2); // a low half alone is dropped
    m.InsertChar(0xD800, 3);
    m.InsertChar(L'a', 4); // a high half followed by anything else is dropped
    EXPECT_EQ(m.Text(), emoji + L"a");
    EXPECT_EQ(m.Caret(), 3u);
}

TEST_P(Model, AnInsertionThatCompletesAClusterPutsTheCaretAfterIt) {
    // A leading jamo typed before a vowel jamo makes one syllable block: the caret cannot sit
    // inside it.
    TextEditModel m = Make(L"\u1161");
    m.MoveHome(false);
    m.InsertText(L"\u1100", 0);
    EXPECT_EQ(m.Text(), L"\u1100\u1161");
    EXPECT_EQ(m.Caret(), 2u);
}

// ---- Words ----

TEST_P(Model, WordMovesSkipSpacesAndPunctuation) {
    TextEditModel m = Make(L"foo, bar");
    m.MoveCaret(3, false);
    m.MoveRight(false, true);
    EXPECT_EQ(m.Caret(), 5u); // before "bar"
    m.MoveRight(false, true);
    EXPECT_EQ(m.Caret(), 8u);
    m.MoveRight(false, true);
    EXPECT_EQ(m.Caret(), 8u);
    m.MoveLeft(false, true);
    EXPECT_EQ(m.Caret(), 5u); // the start of "bar"
    m.MoveLeft(false, true);
    EXPECT_EQ(m.Caret(), 0u); // the start of "foo"
    m.MoveLeft(false, true);
    EXPECT_EQ(m.Caret(), 0u);
    m.MoveRight(true, true);
    EXPECT_EQ(Selected(m), L"foo, ");

    m.SetText(L"  hello   world  ");
    m.MoveHome(false);
    m.MoveRight(false, true);
    EXPECT_EQ(m.Caret(), 2u);
    m.MoveEnd(false);
    m.MoveLeft(false, true);
    EXPECT_EQ(m.Caret(), 10u);
    m.Backspace(true, 0);
    EXPECT_EQ(m.Text(), L"  world  ");
    m.DeleteForward(true, 0);
    EXPECT_EQ(m.Text(), L"  ");
}

TEST_P(Model, SelectWordAtPicksTheWordOrTheRunOfSpaces) {
    TextEditModel m = Make(L"foo, bar  baz");
    m.SelectWordAt(6);
    EXPECT_EQ(Selected(m), L"bar");
    EXPECT_EQ(m.Caret(), 8u);
    EXPECT_EQ(m.Anchor(), 5u);
    m.SelectWordAt(8);
    EXPECT_EQ(Selected(m), L"  ");
    m.SelectWordAt(3);
    EXPECT_EQ(Selected(m), L",");
    m.SelectWordAt(100); // past the end: the last word
    EXPECT_EQ(Selected(m), L"baz");
}

TEST_P(Model, HangulAndKanaWordsAndIdeographsOneByOne) {
    if (Icu()) GTEST_SKIP() << "ICU splits these by its dictionaries";
    TextEditModel m = Make(L"\uC548\uB155 \uD558\uC138\uC694");
    m.MoveHome(false);
    m.MoveRight(false, true);
    EXPECT_EQ(m.Caret(), 3u);
    m.SelectWordAt(4);
    EXPECT_EQ(Selected(m), L"\uD558\uC138\uC694");
    m.SetText(L"\u4E2D\u6587\u3072\u3089");
    m.MoveLeft(false, true);
    EXPECT_EQ(m.Caret(), 2u);
    m.MoveLeft(false, true);
    EXPECT_EQ(m.Caret(), 1u);
}

// ---- Undo ----

TEST_P(Model, TypingWithinASecondUndoesTogether) {
    TextEditModel m = Make();
    m.InsertChar(L'a', 0);
    m.InsertChar(L'b', 600);
    m.InsertChar(L'c', 1500); // within a second of the last key: the window slides
    m.Undo();
    EXPECT_EQ(m.Text(), L"");
    m.Redo();
    EXPECT_EQ(m.Text(), L"abc");
    EXPECT_EQ(m.Caret(), 3u);

    m.SetText(L"");
    m.InsertChar(L'a', 0);
    m.InsertChar(L'b', 100);
    m.InsertChar(L'c', 1200);
    m.Undo();
    EXPECT_EQ(m.Text(), L"ab");
    m.Undo();
    EXPECT_EQ(m.Text(), L"");
    EXPECT_FALSE(m.CanUndo());
}

TEST_P(Model, MovesSelectionsUndoAndOtherKindsEndAStep) {
    TextEditModel m = Make();
    m.InsertChar(L'a', 0);
    m.InsertChar(L'b', 1);
    m.MoveLeft(false, false);
    m.MoveRight(false, false);
    m.InsertChar(L'c', 2);
    m.Undo();
    EXPECT_EQ(m.Text(), L"ab");

    // A clock that goes back does not merge either.
    m.SetText(L"");
    m.InsertChar(L'a', 500);
    m.InsertChar(L'b', 400);
    m.Undo();
    EXPECT_EQ(m.Text(), L"a");

    // Typing over a selection starts a step that the following keys join.
    m.SetText(L"hello");
    m.SelectAll();
    Type(m, L"xyz", 0);
    EXPECT_EQ(m.Text(), L"xyz");
    EXPECT_EQ(m.UndoRecords().size(), 1u);
    m.Undo();
    EXPECT_EQ(m.Text(), L"hello");
    EXPECT_EQ(Selected(m), L"hello");

    // Pasting (Other) is its own step and ends merging.
    m.SetText(L"");
    Type(m, L"ab", 0);
    m.InsertSingleLine(L"cd", 5);
    Type(m, L"ef", 6);
    EXPECT_EQ(m.UndoRecords().size(), 3u);
}

TEST_P(Model, BackspacesAndDeletesMergeByKind) {
    TextEditModel m = Make(L"abcdef");
    m.Backspace(false, 0);
    m.Backspace(false, 10);
    m.Backspace(false, 20);
    EXPECT_EQ(m.Text(), L"abc");
    m.Undo();
    EXPECT_EQ(m.Text(), L"abcdef");
    EXPECT_EQ(m.Caret(), 6u);
    m.Redo();
    EXPECT_EQ(m.Text(), L"abc");
    EXPECT_EQ(m.Caret(), 3u);

    // A word backspace is a step of its own, and does not merge with plain ones.
    m.SetText(L"one two three");
    m.Backspace(false, 0);
    m.Backspace(true, 10);
    m.Backspace(false, 20);
    EXPECT_EQ(m.Text(), L"one two");
    EXPECT_EQ(m.UndoRecords().size(), 3u);
    m.Undo();
    EXPECT_EQ(m.Text(), L"one two ");
    m.Undo();
    EXPECT_EQ(m.Text(), L"one two thre");

    m.SetText(L"abcdef");
    m.MoveHome(false);
    m.DeleteForward(false, 0);
    m.DeleteForward(false, 10);
    m.Backspace(false, 20); // another kind: a new step (and nothing to delete at the start)
    m.DeleteForward(false, 30);
    EXPECT_EQ(m.Text(), L"def");
    EXPECT_EQ(m.UndoRecords().size(), 1u);
    m.Undo();
    EXPECT_EQ(m.Text(), L"abcdef");
    EXPECT_EQ(m.Caret(), 0u);
}

TEST_P(Model, ANewEditEmptiesRedoAndTheHistoryIsBounded) {
    TextEditModel m = Make();
    Type(m, L"ab", 0);
    m.Undo();
    EXPECT_TRUE(m.CanRedo());
    m.InsertChar(L'x', 5000);
    EXPECT_FALSE(m.CanRedo());
    m.Redo();
    EXPECT_EQ(m.Text(), L"x");

    m.undoLimit = 3;
    for (int i = 0; i < 5; ++i)
        m.InsertSingleLine(L"-", 10000 + i);
    EXPECT_EQ(m.UndoRecords().size(), 3u);
    while (m.CanUndo())
        m.Undo();
    EXPECT_EQ(m.Text(), L"x--");
}

TEST_P(Model, CutReturnsTheSelectionAsOneStep) {
    TextEditModel m = Make(L"hello world");
    auto nothing = m.Cut(0);
    EXPECT_EQ(nothing.text, L"");
    EXPECT_FALSE(nothing.result.textChanged);
    m.SelectWordAt(7);
    auto cut = m.Cut(10);
    EXPECT_EQ(cut.text, L"world");
    EXPECT_TRUE(cut.result.textChanged);
    EXPECT_EQ(cut.result.start, 6u);
    EXPECT_EQ(cut.result.removedLength, 5u);
    EXPECT_EQ(m.Text(), L"hello ");
    m.Undo();
    EXPECT_EQ(Selected(m), L"world");
}

// ---- Input-method composition ----

TEST_P(Model, AHangulCompositionIsShownInPlaceAndCommitted) {
    TextEditModel m = Make(L"ab");
    m.MoveCaret(1, false);
    auto r = m.UpdateComposition(Hieut, 1, {});
    EXPECT_TRUE(r.compositionChanged);
    EXPECT_TRUE(r.selectionChanged);
    EXPECT_TRUE(m.IsComposing());
    EXPECT_EQ(m.Text(), L"ab"); // the text itself waits for the commit
    EXPECT_EQ(m.DisplayText(), L"a" + Hieut + L"b");
    EXPECT_EQ(m.CompositionCaret(), 2u); // after the jamo, not before it
    EXPECT_EQ(m.Clauses(), (std::vector<CompositionClause>{{0, 1, 0}}));
    EXPECT_EQ(m.SelectedText(), std::nullopt);

    m.UpdateComposition(Ha, 1, {});
    m.UpdateComposition(Han, 1, {{0, 1, 1}});
    EXPECT_EQ(m.DisplayText(), L"a" + Han + L"b");
    EXPECT_EQ(m.CompositionCaret(), 2u);

    // The next syllable starts: the input method commits the first and composes the second.
    r = m.CommitText(Han, 100);
    EXPECT_TRUE(r.compositionChanged);
    EXPECT_TRUE(r.textChanged);
    EXPECT_FALSE(m.IsComposing());
    EXPECT_EQ(m.Text(), L"a" + Han + L"b");
    EXPECT_EQ(m.Caret(), 2u);
    m.UpdateComposition(Gul, 1, {});
    EXPECT_EQ(m.CompositionCaret(), 3u);
    // Any other operation commits the composition first.
    m.MoveEnd(false);
    EXPECT_FALSE(m.IsComposing());
    EXPECT_EQ(m.Text(), L"a" + Han + Gul + L"b");
    EXPECT_EQ(m.Caret(), 4u);

    // Syllables committed one after another undo together, like typing.
    m.Undo();
    EXPECT_EQ(m.Text(), L"ab");
}

TEST_P(Model, ACompositionOfSeveralSyllablesKeepsItsCursorAtTheEnd) {
    TextEditModel m = Make();
    m.UpdateComposition(Han + Gul, 2, {{0, 1, 1}, {1, 2, 0}, {2, 9, 3}, {5, 1, 0}});
    EXPECT_EQ(m.CompositionCaret(), 2u);
    // Ends are clamped to the composition and empty clauses dropped.
    EXPECT_EQ(m.Clauses(), (std::vector<CompositionClause>{{0, 1, 1}, {1, 2, 0}}));
    m.UpdateComposition(Han + Gul, 7, {});
    EXPECT_EQ(m.CompositionCaret(), 2u);
    m.UpdateComposition(L"e\u0301x", 1, {}); // inside a cluster: back to its start
    EXPECT_EQ(m.CompositionCaret(), 0u);
}

TEST_P(Model, ACancelledCompositionLeavesTextAndSelection) {
    TextEditModel m = Make(L"hello");
    m.MoveCaret(1, false);
    m.MoveCaret(4, true);
    m.UpdateComposition(Han, 1, {});
    EXPECT_EQ(m.DisplayText(), L"h" + Han + L"o");
    auto r = m.CancelComposition();
    EXPECT_TRUE(r.compositionChanged);
    EXPECT_FALSE(m.IsComposing());
    EXPECT_EQ(m.Text(), L"hello");
    EXPECT_EQ(Selected(m), L"ell");
    EXPECT_FALSE(m.CanUndo());
}

TEST_P(Model, ACompositionEmptiedBeforeItsCommitDeletesTheSelectionItReplaced) {
    TextEditModel m = Make(L"hello");
    m.SelectAll();
    m.UpdateComposition(Hieut, 1, {});
    m.UpdateComposition(L"", 0, {}); // the jamo was erased inside the input method
    EXPECT_EQ(m.DisplayText(), L"");
    auto r = m.CommitText(L"", 0);
    EXPECT_TRUE(r.compositionChanged);
    EXPECT_TRUE(r.textChanged);
    EXPECT_EQ(m.Text(), L"");
    m.Undo();
    EXPECT_EQ(m.Text(), L"hello");

    // A composition that never showed anything leaves the selection alone.
    m.SelectAll();
    m.UpdateComposition(L"", 0, {});
    m.CommitText(L"", 0);
    EXPECT_EQ(m.Text(), L"hello");
    // So does an empty result without a selection.
    m.MoveEnd(false);
    m.UpdateComposition(Hieut, 1, {});
    m.CommitText(L"", 0);
    EXPECT_EQ(m.Text(), L"hello");
}

TEST_P(Model, SetTextEndsACompositionWithoutCommitting) {
    TextEditModel m = Make(L"ab");
    m.UpdateComposition(Han, 1, {});
    auto r = m.SetText(L"xyz");
    EXPECT_TRUE(r.compositionChanged);
    EXPECT_FALSE(m.IsComposing());
    EXPECT_EQ(m.Text(), L"xyz");
    EXPECT_EQ(r.removedLength, 2u);
    EXPECT_EQ(r.insertedLength, 3u);
    EXPECT_FALSE(m.CanUndo());
}

// ---- Empty text ----

TEST_P(Model, AnEmptyTextEverywhere) {
    TextEditModel m = Make();
    EXPECT_EQ(m.Text(), L"");
    EXPECT_EQ(m.Caret(), 0u);
    auto check = [&](const char* what, EditResult r) {
        SCOPED_TRACE(what);
        EXPECT_FALSE(r.textChanged);
        EXPECT_FALSE(r.selectionChanged);
        EXPECT_EQ(m.Text(), L"");
        EXPECT_EQ(m.Caret(), 0u);
        EXPECT_EQ(m.Anchor(), 0u);
    };
    check("left", m.MoveLeft(false, false));
    check("word left", m.MoveLeft(true, true));
    check("right", m.MoveRight(false, false));
    check("word right", m.MoveRight(true, true));
    check("home", m.MoveHome(true));
    check("end", m.MoveEnd(true));
    check("caret", m.MoveCaret(5, true));
    check("select all", m.SelectAll());
    check("select word at 0", m.SelectWordAt(0));
    check("select word at 3", m.SelectWordAt(3));
    check("backspace", m.Backspace(false, 0));
    check("word backspace", m.Backspace(true, 0));
    check("delete", m.DeleteForward(false, 0));
    check("word delete", m.DeleteForward(true, 0));
    check("insert nothing", m.InsertText(L"", 0));
    check("insert only controls", m.InsertText(L"\r\n", 0));
    check("undo", m.Undo());
    check("redo", m.Redo());
    check("commit without composition", m.CommitComposition(0));
    check("cancel without composition", m.CancelComposition());
    check("cut", m.Cut(0).result);
    EXPECT_EQ(m.SelectedText(), std::nullopt);
    EXPECT_FALSE(m.CanUndo());
    m.UpdateComposition(L"", 0, {});
    EXPECT_TRUE(m.Clauses().empty());
    EXPECT_EQ(m.CompositionCaret(), 0u);
    EXPECT_EQ(m.DisplayText(), L"");
    check("commit an empty composition", m.CommitComposition(0));
    EXPECT_FALSE(m.IsComposing());

    ITextBoundary& b = m.Boundary();
    const wchar_t* none = L"";
    EXPECT_EQ(b.NextCharacter(none, 0, 0), 0u);
    EXPECT_EQ(b.PreviousCharacter(none, 0, 3), 0u);
    EXPECT_EQ(b.NextWord(none, 0, 0), 0u);
    EXPECT_EQ(b.PreviousWord(none, 0, 3), 0u);
    EXPECT_EQ(GraphemeStart(b, none, 0, 2), 0u);
}

INSTANTIATE_TEST_SUITE_P(Boundaries, Model, testing::ValuesIn(Available()), ParamName);

TEST(TextEditModel, ResultsOfOneOperationMergeIntoTheUnionOfTheirRanges) {
    EditResult a;
    a.textChanged = true;
    a.start = 4;
    a.removedLength = 2;
    a.insertedLength = 1;
    EditResult b;
    b.selectionChanged = true;
    b.textChanged = true;
    b.start = 2;
    b.removedLength = 1;
    b.insertedLength = 1;
    a |= b;
    EXPECT_TRUE(a.textChanged);
    EXPECT_TRUE(a.selectionChanged);
    EXPECT_FALSE(a.compositionChanged);
    EXPECT_EQ(a.start, 2u);
    EXPECT_EQ(a.removedLength, 4u);
    EXPECT_EQ(a.insertedLength, 3u);

    EditResult none;
    none |= b;
    EXPECT_EQ(none.start, 2u);
    EXPECT_EQ(none.removedLength, 1u);
}

TEST(TextEditModel, WithoutABoundaryItUsesIcuOrTheBuiltInRules) {
    TextEditModel m;
    EXPECT_STREQ(m.Boundary().Name(), IcuTextBoundary::Open() ? "icu" : "simple");
}

} // namespace
