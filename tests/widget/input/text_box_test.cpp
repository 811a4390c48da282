// The text box on a bare widget tree: keys, characters, the clipboard, the input method, the pointer,
// focus and blinking, scrolling, the edit menu and painting.
#include "text_box_fixture.h"

#include "strings/toolkit_strings.h"
#include "widget/core/theme.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace TextBoxTesting;

namespace {

// Short names for the modifier bits used in key events below.
constexpr uint8_t Shift = Modifiers::Shift, Ctrl = Modifiers::Ctrl, Alt = Modifiers::Alt;
// AltGr arrives as Ctrl and Alt held together.
constexpr uint8_t AltGr = Ctrl | Alt;

const std::wstring Hieut = L"\u314E"; // ㅎ
const std::wstring Ha = L"\uD558";    // 하
const std::wstring Han = L"\uD55C";   // 한
const std::wstring Gieuk = L"\u3131"; // ㄱ
const std::wstring Geu = L"\uADF8";   // 그

// ---- Keys ----

TEST_F(TextBoxTest, KeysMapToMovesAndDeletionsWithShiftAndCtrl) {
    // Each case starts from "foo, bar" with a collapsed caret at caretBefore; an anchor equal to
    // the caret means no selection.
    const struct {
        const char* name;
        uint32_t key;
        uint8_t modifiers;
        size_t caretBefore;
        std::wstring text;
        size_t caret, anchor;
    } cases[] = {
        {"Left", VK_LEFT, 0, 8, L"foo, bar", 7, 7},
        {"Shift+Left", VK_LEFT, Shift, 8, L"foo, bar", 7, 8},
        {"Ctrl+Left", VK_LEFT, Ctrl, 8, L"foo, bar", 5, 5},
        {"Ctrl+Shift+Left", VK_LEFT, Ctrl | Shift, 8, L"foo, bar", 5, 8},
        {"Right", VK_RIGHT, 0, 3, L"foo, bar", 4, 4},
        {"Ctrl+Right", VK_RIGHT, Ctrl, 3, L"foo, bar", 5, 5},
        {"Shift+Right", VK_RIGHT, Shift, 3, L"foo, bar", 4, 3},
        {"Home", VK_HOME, 0, 5, L"foo, bar", 0, 0},
        {"Shift+Home", VK_HOME, Shift, 5, L"foo, bar", 0, 5},
        {"End", VK_END, 0, 2, L"foo, bar", 8, 8},
        {"Shift+End", VK_END, Shift, 2, L"foo, bar", 8, 2},
        {"Backspace", VK_BACK, 0, 8, L"foo, ba", 7, 7},
        {"Ctrl+Backspace", VK_BACK, Ctrl, 8, L"foo, ", 5, 5},
        {"Delete", VK_DELETE, 0, 0, L"oo, bar", 0, 0},
        {"Ctrl+Delete", VK_DELETE, Ctrl, 5, L"foo, ", 5, 5},
        {"Ctrl+A", 'A', Ctrl, 3, L"foo, bar", 8, 0},
        {"Ctrl+Shift+A", 'A', Ctrl | Shift, 3, L"foo, bar", 8, 0},
    };
    // Ctrl+Right from 3 lands on 5, the start of "bar", not on the word boundary 4 after the
    // comma; Ctrl+Backspace from 8 and Ctrl+Delete from 5 both remove "bar".
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        box->SetText(L"foo, bar");
        box->Model().MoveCaret(c.caretBefore, false);
        EXPECT_TRUE(Key(c.key, c.modifiers));
        EXPECT_EQ(box->Text(), c.text);
        EXPECT_EQ(box->Model().Caret(), c.caret);
        EXPECT_EQ(box->Model().Anchor(), c.anchor);
    }
}

// A plain arrow over a selection collapses to the selection's edge on that side, whichever end the
// caret is on: 2..4 goes to 2 on Left, 4..2 goes to 4 on Right.
TEST_F(TextBoxTest, LeftOrRightWithASelectionCollapsesItWithoutMovingFurther) {
    Select(L"abcdef", 2, 4);
    EXPECT_TRUE(Key(VK_LEFT));
    EXPECT_EQ(box->Model().Caret(), 2u);
    EXPECT_FALSE(box->Model().HasSelection());
    Select(L"abcdef", 4, 2);
    EXPECT_TRUE(Key(VK_RIGHT));
    EXPECT_EQ(box->Model().Caret(), 4u);
}

// Every key here must come back unhandled with the text, the selection, the change count and the
// clipboard untouched.
TEST_F(TextBoxTest, KeysThatAreNotTheBoxsGoOnToTheHost) {
    const struct {
        const char* name;
        uint32_t key;
        uint8_t modifiers;
    } cases[] = {
        {"Tab", VK_TAB, 0},
        {"Up", VK_UP, 0},
        {"Down", VK_DOWN, 0},
        {"Page Up", VK_PRIOR, 0},
        {"Page Down", VK_NEXT, 0},
        {"Ctrl+B", 'B', Ctrl},
        {"Ctrl+F", 'F', Ctrl},
        {"a plain letter", 'A', 0},
        {"the input method's key", VK_PROCESSKEY, 0},
        {"Caps Lock", VK_CAPITAL, 0},
        {"Alt+Left", VK_LEFT, Alt},
        {"Alt+Backspace", VK_BACK, Alt},
        {"Alt+A", 'A', Alt},
        {"Enter without onSubmit", VK_RETURN, 0},
        {"Esc without a composition", VK_ESCAPE, 0},
        {"plain Insert", VK_INSERT, 0},
        {"F10 without Shift", VK_F10, 0},
        {"AltGr+A", 'A', AltGr},
        {"AltGr+C", 'C', AltGr},
        {"AltGr+X", 'X', AltGr},
        {"AltGr+V", 'V', AltGr},
        {"AltGr+Z", 'Z', AltGr},
        {"AltGr+Y", 'Y', AltGr},
        {"AltGr+Insert", VK_INSERT, AltGr},
    };
    clipboard.text = L"pasted";
    clipboard.hasText = true;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        box->SetText(L"report");
        // Typing leaves an undo step, so a key wrongly taken as Ctrl+Z would show as a changed
        // text.
        Type(L".txt"); // something to undo
        box->Model().MoveCaret(0, false);
        box->Model().MoveCaret(6, true);
        const int changesBefore = changes;
        // OnKeyDown is called on the box directly, so the host's own handling cannot hide the
        // box's answer.
        EXPECT_FALSE(box->OnKeyDown(KeyEvent{c.key, 0, c.modifiers}));
        EXPECT_EQ(box->Text(), L"report.txt");
        EXPECT_EQ(Selected(), L"report");
        EXPECT_EQ(changes, changesBefore);
    }
    EXPECT_EQ(clipboard.writes, 0);
    EXPECT_EQ(clipboard.reads, 0);
}

// Polish AltGr+A types "ą": the key arrives with Ctrl and Alt held, then the character.
TEST_F(TextBoxTest, AltGrLettersTypeCharactersAndRunNoShortcuts) {
    // The last case types a plain "v", so AltGr+V must type rather than paste.
    const struct {
        uint32_t key;
        wchar_t typed;
    } cases[] = {{'A', L'\u0105'}, {'C', L'\u0107'}, {'X', L'\u017A'}, {'Z', L'\u017C'}, {'V', L'v'}};
    clipboard.text = L"PASTED";
    clipboard.hasText = true;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(1, char(c.key)));
        // A fresh box per case starts each from "report" plus the typed "s".
        Build(200, L"report");
        EXPECT_TRUE(Type(L"s")); // an edit that Ctrl+Z would undo
        // The key's result is not checked; only that no shortcut ran, seen through the clipboard
        // counts and the text.
        host->KeyDown(KeyEvent{c.key, 0, AltGr});
        EXPECT_TRUE(host->Char(CharEvent{uint32_t(c.typed), AltGr, false}));
        EXPECT_EQ(box->Text(), std::wstring(L"reports") + c.typed);
    }
    EXPECT_EQ(clipboard.writes, 0);
    EXPECT_EQ(clipboard.reads, 0);
    EXPECT_EQ(clipboard.text, L"PASTED");
}

// Without a handler Enter is unhandled and goes on to the host.
TEST_F(TextBoxTest, EnterSubmitsOnlyWithAHandler) {
    int submits = 0;
    box->onSubmit = [&] { ++submits; };
    EXPECT_TRUE(Key(VK_RETURN));
    EXPECT_EQ(submits, 1);
    box->onSubmit = nullptr;
    EXPECT_FALSE(Key(VK_RETURN));
    EXPECT_EQ(submits, 1);
}

// The rename editor commits on Enter and on focus loss, and goes away while doing so.
TEST_F(TextBoxTest, HandlersMayRemoveTheBox) {
    // Each handler below detaches the box from inside its own callback; removed keeps it alive
    // until reset, so the box must not touch freed state while returning.
    Focus();
    std::unique_ptr<Widget> removed;
    box->onSubmit = [&] { removed = box->Parent()->RemoveChild(box); };
    Key(VK_RETURN);
    ASSERT_TRUE(removed);
    removed.reset();

    Build(200, L"name");
    Focus();
    // The open composition is committed before onFocusLost runs, so the removed box holds "name"
    // plus the syllable.
    Ime(ImeEvent::Composition, Han);
    box->onFocusLost = [&] { removed = box->Parent()->RemoveChild(box); };
    ASSERT_TRUE(host->SetFocus(other, FocusReason::Pointer));
    ASSERT_TRUE(removed);
    EXPECT_EQ(static_cast<TextBox*>(removed.get())->Text(), L"name" + Han);
    removed.reset();

    // The third case removes the box from onChanged while a typed character is being handled.
    Build(200);
    Focus();
    box->onChanged = [&] { removed = box->Parent()->RemoveChild(box); };
    Type(L"x");
    ASSERT_TRUE(removed);
}

// ---- Characters ----

TEST_F(TextBoxTest, CharactersAreFilteredTypedOrLeftAlone) {
    // The filter is offered every character, refused ones too, and onChanged counts only the three
    // accepted.
    std::vector<wchar_t> offered;
    box->charFilter = [&](wchar_t c) {
        offered.push_back(c);
        return c != L'/' && c != L':';
    };
    EXPECT_TRUE(Type(L"a/b:c"));
    EXPECT_EQ(box->Text(), L"abc");
    EXPECT_EQ(offered, (std::vector<wchar_t>{L'a', L'/', L'b', L':', L'c'}));
    EXPECT_EQ(changes, 3);

    // Above U+FFFF the filter is not asked, even one that refuses everything.
    box->charFilter = [&](wchar_t) { return false; };
    // A code point above U+FFFF in one character event goes in as a surrogate pair.
    EXPECT_TRUE(host->Char(CharEvent{0x20BB7, 0, false}));
    EXPECT_EQ(box->Text(), L"abc\U00020BB7");
    EXPECT_EQ(changes, 4);

    // Control characters, backspace, return and escape among them, are left unhandled and insert
    // nothing.
    for (uint32_t control : {0x01u, 0x08u, 0x0Du, 0x1Bu, 0x1Fu, 0x7Fu}) {
        SCOPED_TRACE(control);
        EXPECT_FALSE(box->OnChar(CharEvent{control, 0, false}));
    }
    EXPECT_EQ(box->Text(), L"abc\U00020BB7");
}

// Ctrl+Y and Ctrl+Shift+Z both redo the replacement undone by Ctrl+Z.
TEST_F(TextBoxTest, TypingReplacesTheSelectionAndUndoesInOneStep) {
    Select(L"hello world", 6, 11);
    EXPECT_TRUE(Type(L"there"));
    EXPECT_EQ(box->Text(), L"hello there");
    EXPECT_TRUE(Key('Z', Ctrl));
    EXPECT_EQ(box->Text(), L"hello world");
    EXPECT_TRUE(Key('Y', Ctrl));
    EXPECT_EQ(box->Text(), L"hello there");
    EXPECT_TRUE(Key('Z', Ctrl));
    EXPECT_TRUE(Key('Z', Ctrl | Shift));
    EXPECT_EQ(box->Text(), L"hello there");
}

// ---- Clipboard ----

TEST_F(TextBoxTest, CopyCutAndPasteThroughTheClipboard) {
    // Each case starts from "one two" with "two" selected and "a\r\nb" on the clipboard; pasting
    // turns the CR LF into one space, giving "one a b".
    const struct {
        const char* name;
        uint32_t key;
        uint8_t modifiers;
        std::wstring text, clipboardText;
        int writes, reads;
    } cases[] = {
        {"Ctrl+C", 'C', Ctrl, L"one two", L"two", 1, 0},
        {"Ctrl+Insert", VK_INSERT, Ctrl, L"one two", L"two", 1, 0},
        {"Ctrl+X", 'X', Ctrl, L"one ", L"two", 1, 0},
        {"Shift+Delete", VK_DELETE, Shift, L"one ", L"two", 1, 0},
        {"Ctrl+V", 'V', Ctrl, L"one a b", L"a\r\nb", 0, 1},
        {"Shift+Insert", VK_INSERT, Shift, L"one a b", L"a\r\nb", 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh fake clipboard resets the read, write and owner counts for each case.
        clipboard = FakeClipboard();
        clipboard.text = L"a\r\nb";
        clipboard.hasText = true;
        Select(L"one two", 4, 7);
        const int changesBefore = changes;
        EXPECT_TRUE(Key(c.key, c.modifiers));
        EXPECT_EQ(box->Text(), c.text);
        EXPECT_EQ(clipboard.text, c.clipboardText);
        EXPECT_EQ(clipboard.writes, c.writes);
        EXPECT_EQ(clipboard.reads, c.reads);
        // Copies leave the text as it was and raise no change; each other command raises exactly
        // one.
        EXPECT_EQ(changes - changesBefore, c.text == L"one two" ? 0 : 1);
        // The host has no window, so every clipboard call passes a null owner.
        EXPECT_EQ(clipboard.owners, std::vector<HWND>(size_t(c.writes + c.reads), nullptr)); // no window
    }
    // Undo brings a cut back; a paste is its own step.
    Select(L"one two", 4, 7);
    Key('X', Ctrl);
    Key('V', Ctrl);
    Key('V', Ctrl);
    EXPECT_EQ(box->Text(), L"one twotwo");
    Key('Z', Ctrl);
    EXPECT_EQ(box->Text(), L"one two");
    Key('Z', Ctrl);
    EXPECT_EQ(box->Text(), L"one ");
    Key('Z', Ctrl);
    EXPECT_EQ(box->Text(), L"one two");
}

// Copy and cut with nothing selected are still handled but write nothing.
TEST_F(TextBoxTest, NothingSelectedOrNothingOnTheClipboardChangesNothing) {
    box->SetText(L"one");
    EXPECT_TRUE(Key('C', Ctrl));
    EXPECT_TRUE(Key('X', Ctrl));
    EXPECT_EQ(clipboard.writes, 0);
    Select(L"one", 0, 3);
    // The read is made, fails, and the selected "one" stays in place.
    EXPECT_TRUE(Key('V', Ctrl)); // the clipboard has no text
    EXPECT_EQ(clipboard.reads, 1);
    EXPECT_EQ(box->Text(), L"one");
    EXPECT_EQ(Selected(), L"one");
    EXPECT_EQ(changes, 0);
}

// Cut by Ctrl+X, by Shift+Delete and from the menu each tries one write; a failed write deletes
// nothing and leaves no undo step, three writes in all.
TEST_F(TextBoxTest, ACutWhoseClipboardWriteFailsKeepsTheText) {
    clipboard.failWrites = true;
    for (auto cut : {std::pair<uint32_t, uint8_t>{'X', Ctrl}, {VK_DELETE, Shift}}) {
        Select(L"keep this", 5, 9);
        EXPECT_TRUE(Key(cut.first, cut.second));
        EXPECT_EQ(box->Text(), L"keep this");
        EXPECT_EQ(Selected(), L"this");
    }
    Select(L"keep this", 5, 9);
    box->RunEditCommand(int32_t(EditMenuId::Cut));
    EXPECT_EQ(box->Text(), L"keep this");
    EXPECT_EQ(clipboard.writes, 3);
    EXPECT_EQ(changes, 0);
    EXPECT_FALSE(box->Model().CanUndo());
}

// ---- Input method ----

TEST_F(TextBoxTest, AHangulCompositionIsTypedAndCommitted) {
    // The composition shows in DisplayText but not in Text, and raises no change until the input
    // method sends a result.
    Focus();
    box->SetText(L"a");
    EXPECT_TRUE(Ime(ImeEvent::Start));
    EXPECT_TRUE(Ime(ImeEvent::Composition, Hieut, 1));
    EXPECT_TRUE(box->Model().IsComposing());
    EXPECT_EQ(box->Text(), L"a");
    EXPECT_EQ(box->Model().DisplayText(), L"a" + Hieut);
    EXPECT_TRUE(Ime(ImeEvent::Composition, Ha, 1));
    EXPECT_TRUE(Ime(ImeEvent::Composition, Han, 1));
    EXPECT_EQ(changes, 0);
    // The next consonant starts the next syllable: the first is committed.
    EXPECT_TRUE(Ime(ImeEvent::Result, Han));
    EXPECT_TRUE(Ime(ImeEvent::Composition, Gieuk, 1));
    EXPECT_EQ(box->Text(), L"a" + Han);
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(Ime(ImeEvent::Composition, Geu, 1));
    EXPECT_TRUE(Ime(ImeEvent::Result, Geu));
    EXPECT_TRUE(Ime(ImeEvent::End));
    EXPECT_EQ(box->Text(), L"a" + Han + Geu);
    EXPECT_FALSE(box->Model().IsComposing());
    EXPECT_EQ(changes, 2);
    EXPECT_TRUE(ime.cancels.empty()); // the input method committed by itself
    // The caret follows the composition, so the input method's window does too.
    const Rect caret = box->ImeCaretRect();
    EXPECT_EQ(caret.x, box->Layout().CaretRect(3, false).x + box->TextOrigin().x);
    EXPECT_GT(caret.height, 0);
}

// A composition over a selection hides the covered text only in the display; Esc cancels it, asks
// the input method to cancel too, and brings the selection back.
TEST_F(TextBoxTest, ACompositionOverASelectionCancelledByEscKeepsTheSelection) {
    Focus();
    Select(L"abc", 1, 2);
    Ime(ImeEvent::Composition, Hieut, 1);
    EXPECT_EQ(box->Text(), L"abc");
    EXPECT_EQ(box->Model().DisplayText(), L"a" + Hieut + L"c");
    EXPECT_TRUE(Key(VK_ESCAPE));
    EXPECT_FALSE(box->Model().IsComposing());
    EXPECT_EQ(box->Text(), L"abc");
    EXPECT_EQ(Selected(), L"b");
    EXPECT_EQ(ime.cancels, std::vector<HWND>{nullptr});
    EXPECT_EQ(changes, 0);
}

// A composition emptied inside the input method and then ended is a cancellation: the covered
// selection returns.
TEST_F(TextBoxTest, AnEndWithAnEmptyCompositionCancelsIt) {
    Select(L"abc", 1, 2);
    Ime(ImeEvent::Composition, Hieut, 1);
    Ime(ImeEvent::Composition, L"", 0); // backspaced away in the input method
    Ime(ImeEvent::End);
    EXPECT_FALSE(box->Model().IsComposing());
    EXPECT_EQ(box->Text(), L"abc");
    EXPECT_EQ(Selected(), L"b");
    EXPECT_EQ(changes, 0);
}

// An empty result ends a composition that had text, so the covered "b" is deleted: "abc" becomes
// "ac" in one change.
TEST_F(TextBoxTest, AnEmptyResultAfterACompositionWithTextDeletesTheCoveredSelection) {
    Select(L"abc", 1, 2);
    Ime(ImeEvent::Composition, Hieut, 1);
    Ime(ImeEvent::Result, L"");
    Ime(ImeEvent::End);
    EXPECT_EQ(box->Text(), L"ac");
    EXPECT_EQ(changes, 1);
    // Without a composition an empty result changes nothing.
    Select(L"abc", 1, 2);
    Ime(ImeEvent::Result, L"");
    EXPECT_EQ(box->Text(), L"abc");
    EXPECT_EQ(Selected(), L"b");
}

// SetText drops the composition and cancels it in the input method; SetText raises no change.
TEST_F(TextBoxTest, SetTextCancelsTheCompositionInTheInputMethodToo) {
    Focus();
    box->SetText(L"old");
    Ime(ImeEvent::Composition, Han, 1);
    box->SetText(L"new");
    EXPECT_EQ(ime.cancels, std::vector<HWND>{nullptr});
    EXPECT_FALSE(box->Model().IsComposing());
    EXPECT_EQ(box->Model().DisplayText(), L"new");
    // The input method's end, which the cancellation brings, commits nothing.
    Ime(ImeEvent::End);
    EXPECT_EQ(box->Text(), L"new");
    // And without a composition the input method is left alone.
    box->SetText(L"newer");
    EXPECT_EQ(ime.cancels.size(), 1u);
    EXPECT_EQ(changes, 0);
}

// Each action first commits the composition, which cancels it in the input method once, then acts
// on the text with "ab" plus the syllable: Backspace and Ctrl+Z then take the syllable away again.
TEST_F(TextBoxTest, CommandsPressesAndFocusLossCommitTheCompositionFirst) {
    struct Case {
        const char* name;
        std::function<void(TextBoxTest&)> act;
        std::wstring text;
    };
    const Case cases[] = {
        {"Left", [](TextBoxTest& t) { t.Key(VK_LEFT); }, L"ab" + Han},
        {"Backspace", [](TextBoxTest& t) { t.Key(VK_BACK); }, L"ab"},
        {"Ctrl+A then Delete",
         [](TextBoxTest& t) {
             t.Key('A', Ctrl);
             t.Key(VK_DELETE);
         },
         L""},
        {"Ctrl+Z", [](TextBoxTest& t) { t.Key('Z', Ctrl); }, L"ab"},
        {"a press", [](TextBoxTest& t) { t.Press(t.At(0)); }, L"ab" + Han},
        {"focus loss", [](TextBoxTest& t) { t.host->SetFocus(t.other, FocusReason::Pointer); }, L"ab" + Han},
        {"Enter", [](TextBoxTest& t) { t.Key(VK_RETURN); }, L"ab" + Han},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Build(200, L"ab");
        // An empty onSubmit makes Enter handled, so its case is about the commit alone.
        box->onSubmit = [] {};
        Focus();
        Ime(ImeEvent::Composition, Han, 1);
        // The fake input method lives across rebuilds, so its cancels are cleared before each
        // action.
        ime.cancels.clear();
        c.act(*this);
        EXPECT_FALSE(box->Model().IsComposing());
        EXPECT_EQ(box->Text(), c.text);
        EXPECT_EQ(ime.cancels.size(), 1u);
    }
}

TEST_F(TextBoxTest, CompositionClausesFollowTheAttributeRuns) {
    box->SetText(L"x");
    // Equal attributes in a row form one clause of start, end and attribute: 1,1,0,0,4 gives 0..2,
    // 2..4 and 4..5.
    Ime(ImeEvent::Composition, L"abcde", 2, {1, 1, 0, 0, 4});
    EXPECT_EQ(box->Model().Clauses(),
              (std::vector<Models::CompositionClause>{{0, 2, 1}, {2, 4, 0}, {4, 5, 4}}));
    // The caret is placed inside the composition; a negative one counts as its start.
    EXPECT_EQ(box->Model().CompositionCaret(), 3u);
    Ime(ImeEvent::Composition, L"abcde", -1, {3, 3, 3, 3, 3});
    EXPECT_EQ(box->Model().Clauses(), (std::vector<Models::CompositionClause>{{0, 5, 3}}));
    // A caret of -1 counts as the composition's start, index 1.
    EXPECT_EQ(box->Model().CompositionCaret(), 1u);
}

// ---- Pointer ----

TEST_F(TextBoxTest, ClicksPlaceTheCaretAtTheNearerEdgeOfACharacter) {
    // A point just right of the edge before c gives 2, just left of the edge after it 3; x alone
    // decides, even above the text.
    box->SetText(L"abcdef");
    const struct {
        const char* name;
        Point point;
        size_t caret;
    } cases[] = {
        {"left half of c", At(2, 1), 2},        {"right half of c", At(3, -1), 3},
        {"left of the text", {1, 16}, 0},       {"past the end", {190, 16}, 6},
        {"above the text", {At(4, 1).x, 1}, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(Press(c.point));
        Release(c.point);
        EXPECT_EQ(box->Model().Caret(), c.caret);
        EXPECT_FALSE(box->Model().HasSelection());
    }
}

// A press starts a drag from 1; moves update the caret until the release, after which moves change
// nothing.
TEST_F(TextBoxTest, DraggingAndShiftClickingSelect) {
    box->SetText(L"abcdefgh");
    Press(At(1, 1));
    EXPECT_TRUE(box->IsSelecting());
    Move(At(5, 1));
    EXPECT_EQ(Selected(), L"bcde");
    Move(At(3, 1));
    EXPECT_EQ(Selected(), L"bc");
    Release(At(3, 1));
    EXPECT_FALSE(box->IsSelecting());
    Move(At(7, 1)); // no longer selecting
    EXPECT_EQ(Selected(), L"bc");

    // Shift+click keeps the anchor at 1 and moves the caret to 6.
    Press(At(6, 1), 1, 1, Shift);
    Release(At(6, 1));
    EXPECT_EQ(Selected(), L"bcdef");
    EXPECT_EQ(box->Model().Anchor(), 1u);

    // The capture taken away ends the drag.
    Press(At(1, 1));
    // Losing the capture ends the drag, so the following move selects nothing.
    host->CaptureLost();
    EXPECT_FALSE(box->IsSelecting());
    Move(At(4, 1));
    EXPECT_FALSE(box->Model().HasSelection());
}

// In "foo bar baz" index 7 is the space after "bar", so a double click there selects just the
// space.
TEST_F(TextBoxTest, DoubleClickSelectsTheWordOrTheSpace) {
    box->SetText(L"foo bar baz");
    const struct {
        const char* name;
        Point point;
        std::wstring selected;
    } cases[] = {
        {"inside bar", At(5, 1), L"bar"},
        {"on the space", At(7, 1), L" "},
        {"at the start of foo", At(0, 1), L"foo"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The single click comes first, then the second with a click count of 2.
        Press(c.point, 1, 1);
        Release(c.point);
        Press(c.point, 1, 2);
        Release(c.point);
        EXPECT_EQ(Selected(), c.selected);
    }
}

// A right click inside the selection keeps it; outside it collapses at the click and starts no
// drag.
TEST_F(TextBoxTest, RightClickKeepsASelectionItFallsInside) {
    Select(L"abcdefgh", 2, 6);
    EXPECT_TRUE(Press(At(4, 1), 2));
    EXPECT_TRUE(Release(At(4, 1), 2)); // no window: no menu
    EXPECT_EQ(Selected(), L"cdef");
    EXPECT_TRUE(Press(At(7, 1), 2));
    EXPECT_FALSE(box->Model().HasSelection());
    EXPECT_EQ(box->Model().Caret(), 7u);
    EXPECT_FALSE(box->IsSelecting());
    // The middle button is not handled and leaves the caret where it was.
    EXPECT_FALSE(Press(At(2, 1), 3)); // middle button
    EXPECT_EQ(box->Model().Caret(), 7u);
}

// ---- Focus and blinking ----

TEST_F(TextBoxTest, FocusFromTheKeyboardSelectsEverythingAndFromAClickNot) {
    // Keyboard focus selects all, a click places the caret, and an empty text has nothing to
    // select.
    Build(200, L"abc", false);
    ASSERT_TRUE(host->MoveFocus(true));
    ASSERT_TRUE(box->IsFocused());
    EXPECT_EQ(Selected(), L"abc");

    Build(200, L"abc", false);
    Press(At(1, 1));
    ASSERT_TRUE(box->IsFocused());
    EXPECT_FALSE(box->Model().HasSelection());
    EXPECT_EQ(box->Model().Caret(), 1u);

    Build(200, L"", false);
    ASSERT_TRUE(host->MoveFocus(true));
    EXPECT_FALSE(box->Model().HasSelection());
}

// A blink time of INFINITE or 0 means no timer and a caret that stays visible; otherwise one host
// timer toggles it.
TEST_F(TextBoxTest, TheCaretBlinksAtTheSystemRateWhileFocused) {
    const struct {
        const char* name;
        UINT blink;
        bool timer;
    } cases[] = {{"500 ms", 500, true}, {"never (INFINITE)", INFINITE, false}, {"never (0)", 0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        blinkTime = c.blink;
        Build(200, L"abc", false);
        EXPECT_FALSE(box->CaretVisible());
        EXPECT_EQ(box->BlinkTimer(), 0u);
        int lost = 0;
        box->onFocusLost = [&] { ++lost; };
        Focus();
        EXPECT_TRUE(box->CaretVisible());
        EXPECT_EQ(box->BlinkTimer() != 0, c.timer);
        EXPECT_EQ(host->Timers().Count(), c.timer ? 1u : 0u);
        // At 500 ms: the first half second hides the caret; typing at 100.75 shows it and restarts
        // the period, so 101.125 still shows it and 101.25 hides it.
        now += 0.5;
        host->RunTimers();
        EXPECT_EQ(box->CaretVisible(), !c.timer);
        // Typing shows the caret again and starts the period over.
        now += 0.25;
        Type(L"x");
        EXPECT_TRUE(box->CaretVisible());
        now += 0.375;
        host->RunTimers();
        EXPECT_TRUE(box->CaretVisible());
        now += 0.125;
        host->RunTimers();
        EXPECT_EQ(box->CaretVisible(), !c.timer);

        // Focus loss hides the caret, kills the timer and calls onFocusLost once.
        host->SetFocus(other, FocusReason::Keyboard);
        EXPECT_FALSE(box->CaretVisible());
        EXPECT_EQ(box->BlinkTimer(), 0u);
        EXPECT_EQ(host->Timers().Count(), 0u);
        EXPECT_EQ(lost, 1);
    }
}

TEST_F(TextBoxTest, EditTimesComeFromTheHostsClock) {
    // The clock gives seconds while mergeWindow and record times are in milliseconds: 2 s apart is
    // past 1000 ms, so "cd" undoes alone.
    box->Model().mergeWindow = 1000;
    Type(L"ab");
    now += 2; // seconds: past the merge window
    Type(L"cd");
    Key('Z', Ctrl);
    EXPECT_EQ(box->Text(), L"ab");
    // The remaining record is the "ab" typed at 100 s, stamped 100000 ms.
    EXPECT_EQ(box->Model().UndoRecords().back().time, 100 * 1000.0);
}

// ---- Scrolling ----

TEST_F(TextBoxTest, ScrollingKeepsTheCaretInTheTextArea) {
    // Width 100 gives an area of 82, and 150 below gives 132, the same 18 less.
    Build(100); // a text area of 82
    const std::wstring text = L"the quick brown fox jumps over the lazy dog";
    box->SetText(text);
    const float area = 82;
    const float full = box->Layout().Size().width;
    ASSERT_GT(full, 2 * area);
    // With the caret at the end the view scrolls so the text end plus 2 meets the area's right
    // edge; a full width of 200 would give 200 + 2 - 82 = 120.
    EXPECT_FLOAT_EQ(box->ScrollX(), full + 2 - area); // SetText leaves the caret at the end
    // Caret positions are in layout coordinates, before the scroll is taken off.
    auto caretX = [&] { return box->Layout().CaretRect(uint32_t(box->Model().Caret()), false).x; };

    Key(VK_HOME);
    EXPECT_EQ(box->ScrollX(), 0);
    // Stepping right: the view stays until the caret would leave it, then follows it.
    for (size_t i = 1; i <= text.size(); ++i) {
        SCOPED_TRACE(i);
        Key(VK_RIGHT);
        const float x = caretX() - box->ScrollX();
        EXPECT_GE(x, 0);
        EXPECT_LE(x, area - 2 + 0.01f);
        if (caretX() <= area - 2) {
            EXPECT_EQ(box->ScrollX(), 0);
        }
    }
    // Stepping back left the view stays put until the caret reaches its left edge.
    const float end = box->ScrollX();
    // One step left from the end stays inside the view, so the scroll does not move.
    Key(VK_LEFT);
    EXPECT_EQ(box->ScrollX(), end);
    Key(VK_LEFT, Ctrl);
    Key(VK_LEFT, Ctrl);
    Key(VK_LEFT, Ctrl);
    // Once the caret passes the view's left edge, the scroll follows it there.
    EXPECT_EQ(box->ScrollX(), std::min(end, caretX()));
    // Deleting the tail never leaves empty space on the right.
    Key(VK_END, Shift);
    Key(VK_DELETE);
    // After the tail is deleted the scroll shrinks so no empty space shows past the text end,
    // never below 0.
    EXPECT_EQ(box->ScrollX(), std::max(0.0f, box->Layout().Size().width + 2 - area));
    // The text origin moves with the scroll.
    EXPECT_EQ(box->TextOrigin().x, 10 - box->ScrollX());

    box->SetText(L"short");
    EXPECT_EQ(box->ScrollX(), 0);
    // A narrower box after an arrange scrolls the caret back in.
    box->SetText(text);
    Key(VK_HOME);
    Key(VK_END);
    box->SetWidth(150);
    host->UpdateLayout();
    EXPECT_FLOAT_EQ(box->ScrollX(), full + 2 - 132);
}

// ---- Accessibility and notifications ----

TEST_F(TextBoxTest, ValueChangesAreAnnouncedAndOnlyTheUsersCallOnChanged) {
    // Setting the same text again is no value change and announces nothing.
    box->SetText(L"one");
    EXPECT_EQ(host->Count(box, AccessibilityEvent::ValueChanged), 1);
    box->SetText(L"one");
    EXPECT_EQ(host->Count(box, AccessibilityEvent::ValueChanged), 1);
    EXPECT_EQ(changes, 0);
    // Only user edits and SetValue call onChanged; SetText and caret moves do not.
    Type(L"s");
    EXPECT_EQ(host->Count(box, AccessibilityEvent::ValueChanged), 2);
    EXPECT_EQ(changes, 1);
    Key(VK_LEFT); // a move alone is no value change
    EXPECT_EQ(host->Count(box, AccessibilityEvent::ValueChanged), 2);

    EXPECT_TRUE(box->SetValue(L"two"));
    EXPECT_EQ(box->Text(), L"two");
    EXPECT_EQ(changes, 2);
    box->SetEnabled(false);
    // A disabled box refuses SetValue and keeps its text.
    EXPECT_FALSE(box->SetValue(L"three"));
    EXPECT_EQ(box->Text(), L"two");

    EXPECT_EQ(box->Value(), L"two");
    EXPECT_EQ(box->Role(), Zembra::Widget::Role::Edit);
    // The placeholder serves as the accessible name until one is set.
    box->SetPlaceholder(L"Filter");
    EXPECT_EQ(box->AccessibleName(), L"Filter");
    box->SetAccessibleName(L"Rename");
    EXPECT_EQ(box->AccessibleName(), L"Rename");
}

TEST_F(TextBoxTest, MeasuresTheAvailableWidthAndTheControlHeight) {
    // A box outside any host still measures: 200 wide when unconstrained, the given width
    // otherwise, 32 high either way.
    TextBox loose;
    EXPECT_EQ(loose.Measure({Infinity, Infinity}), (Size{200, 32}));
    EXPECT_EQ(loose.Measure({120, Infinity}), (Size{120, 32}));
}

// ---- Edit menu ----

TEST_F(TextBoxTest, TheEditMenuEnablesWhatTheTextAllows) {
    // Encodes each item as its id when enabled, minus its id when disabled, and 0 for a separator.
    auto enabled = [&] {
        std::vector<int> ids;
        for (const MenuItem& item : box->EditMenuItems())
            ids.push_back(item.kind == MenuItemKind::Separator ? 0 : item.enabled ? item.id : -item.id);
        return ids;
    };
    // Paste stays enabled even though the fake clipboard holds no text.
    EXPECT_EQ(enabled(), (std::vector<int>{-1, 0, -2, -3, 4, -5, 0, -6})); // empty
    box->SetText(L"abc");
    EXPECT_EQ(enabled(), (std::vector<int>{-1, 0, -2, -3, 4, -5, 0, 6})); // no selection
    Key(VK_LEFT, Shift);
    // A selection enables Cut, Copy and Delete; Select All needs any text.
    EXPECT_EQ(enabled(), (std::vector<int>{-1, 0, 2, 3, 4, 5, 0, 6}));
    Type(L"x");
    // Typing over the selection clears it and makes Undo available.
    EXPECT_EQ(enabled(), (std::vector<int>{1, 0, -2, -3, 4, -5, 0, 6}));

    // Items are checked by position, separators included, against the toolkit strings and shortcut
    // labels.
    const std::vector<MenuItem> items = box->EditMenuItems();
    const struct {
        size_t index;
        Zembra::Widget::ToolkitStr text;
        const wchar_t* shortcut;
    } texts[] = {{0, Zembra::Widget::ToolkitStr::Undo, L"Ctrl+Z"},
                 {2, Zembra::Widget::ToolkitStr::Cut, L"Ctrl+X"},
                 {3, Zembra::Widget::ToolkitStr::Copy, L"Ctrl+C"},
                 {4, Zembra::Widget::ToolkitStr::Paste, L"Ctrl+V"},
                 {5, Zembra::Widget::ToolkitStr::Delete, L"Del"},
                 {7, Zembra::Widget::ToolkitStr::SelectAll, L"Ctrl+A"}};
    for (const auto& t : texts) {
        EXPECT_EQ(items[t.index].text, Zembra::Widget::ToolkitText(t.text));
        EXPECT_EQ(items[t.index].shortcut, t.shortcut);
    }
}

TEST_F(TextBoxTest, EditMenuCommands) {
    clipboard.text = L"P";
    clipboard.hasText = true;
    const struct {
        const char* name;
        EditMenuId id;
        std::wstring text, selected, clipboardText;
    } cases[] = {
        {"Cut", EditMenuId::Cut, L"ad", L"<none>", L"bc"},
        {"Copy", EditMenuId::Copy, L"abcd", L"bc", L"bc"},
        {"Paste", EditMenuId::Paste, L"aPd", L"<none>", L"P"},
        {"Delete", EditMenuId::Delete, L"ad", L"<none>", L"P"},
        {"Select All", EditMenuId::SelectAll, L"abcd", L"abcd", L"P"},
    };
    // Each command runs on "abcd" with "bc" selected; Cut and Copy leave "bc" on the clipboard, so
    // it is reset to "P" each time.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clipboard.text = L"P";
        Select(L"abcd", 1, 3);
        box->RunEditCommand(int32_t(c.id));
        EXPECT_EQ(box->Text(), c.text);
        EXPECT_EQ(Selected(), c.selected);
        EXPECT_EQ(clipboard.text, c.clipboardText);
    }
    Select(L"abcd", 1, 3);
    Type(L"x");
    box->RunEditCommand(int32_t(EditMenuId::Undo));
    EXPECT_EQ(box->Text(), L"abcd");
    // Delete without a selection deletes nothing.
    box->Model().MoveCaret(0, false);
    box->RunEditCommand(int32_t(EditMenuId::Delete));
    EXPECT_EQ(box->Text(), L"abcd");
}

// ---- Painting ----

// Records the colours of rounded fills too.
class ColourCanvas : public RecordingCanvas {
public:
    using RecordingCanvas::RecordingCanvas;
    std::vector<Color> rounded;
    std::vector<Rect> rects;
    void FillRoundedRect(Rect r, float radius, Color c) override {
        rounded.push_back(c);
        RecordingCanvas::FillRoundedRect(r, radius, c);
    }
    void FillRect(Rect r, Color c) override {
        rects.push_back(r);
        RecordingCanvas::FillRect(r, c);
    }
    int CountColour(Color c) const {
        int n = 0;
        for (const Color& x : colors)
            n += x == c;
        return n;
    }
};

// Returns a copy of the colour with its alpha replaced.
Color Alpha(Color c, float a) {
    c.a = a;
    return c;
}

TEST_F(TextBoxTest, PaintsTheStateTheSelectionAndTheCaret) {
    const Theme& theme = box->GetTheme();
    // Takes away the focus SetUp gave, so the first paint is the unfocused state.
    host->SetFocus(nullptr, FocusReason::Programmatic);
    {
        ColourCanvas canvas;
        box->SetPlaceholder(L"Filter");
        box->Render(canvas);
        EXPECT_EQ(canvas.rounded, std::vector<Color>{theme.controlFill});
        EXPECT_EQ(canvas.colors.front(), theme.controlStrongStroke); // the thin bottom line
        EXPECT_EQ(canvas.rects.front().height, 1);
        EXPECT_EQ(std::count(canvas.calls.begin(), canvas.calls.end(), "DrawTextLayout"),
                  2); // placeholder, text
    }
    Select(L"abcdef", 1, 4);
    Focus();
    {
        ColourCanvas canvas(2);
        box->Render(canvas);
        EXPECT_EQ(canvas.rounded, std::vector<Color>{theme.cardBackground});
        EXPECT_EQ(canvas.colors.front(), theme.accent);
        EXPECT_EQ(canvas.rects.front().height, 2);
        EXPECT_EQ(canvas.CountColour(Alpha(theme.accent, 0.4f)), 1); // the selection, no caret
        EXPECT_EQ(canvas.CountColour(theme.textPrimary), 0);
        EXPECT_EQ(std::count(canvas.calls.begin(), canvas.calls.end(), "DrawTextLayout"), 1);
    }
    Key(VK_END);
    {
        ColourCanvas canvas(2);
        box->Render(canvas);
        EXPECT_EQ(canvas.CountColour(Alpha(theme.accent, 0.4f)), 0);
        ASSERT_EQ(canvas.CountColour(theme.textPrimary), 1); // the caret
        const Rect caret = canvas.rects.back();
        EXPECT_EQ(caret.width, 1);
        // The caret x is snapped to halves: round(x * 2) / 2, so 12.3 becomes 12.5.
        EXPECT_EQ(caret.x, std::round(box->ImeCaretRect().x * 2) / 2);
    }
    box->SetEnabled(false);
    {
        ColourCanvas canvas;
        box->Render(canvas);
        // Disabled: the disabled fill, no caret and no accent.
        EXPECT_EQ(canvas.rounded, std::vector<Color>{theme.controlFillDisabled});
        EXPECT_EQ(canvas.CountColour(theme.textPrimary), 0);
        EXPECT_EQ(canvas.CountColour(theme.accent), 0);
    }
}

TEST_F(TextBoxTest, PaintsCompositionClausesWithTheTargetHighlighted) {
    const Theme& theme = box->GetTheme();
    Focus();
    Select(L"ab", 0, 2);
    // Attributes 1, 0 and 4 make three one-character clauses; the composition covers the whole
    // selected "ab".
    Ime(ImeEvent::Composition, L"xyz", 1, {1, 0, 4});
    ColourCanvas canvas;
    box->Render(canvas);
    // The target clause is highlighted and underlined thick; the others thin, an error in red.
    EXPECT_EQ(canvas.CountColour(Alpha(theme.accent, 0.4f)), 1);
    EXPECT_EQ(canvas.CountColour(theme.critical), 1);
    std::vector<float> underlines;
    // Only the underlines, in the text colour or in red, and the caret are kept, by the height of
    // each filled rect.
    for (size_t i = 0; i < canvas.rects.size(); ++i)
        if (canvas.colors[i] == theme.critical || canvas.colors[i] == theme.textPrimary)
            underlines.push_back(canvas.rects[i].height);
    // The target's underline of 2, the plain clause's and the red one of 1, then the caret.
    ASSERT_EQ(underlines.size(), 4u);
    EXPECT_EQ(underlines[0], 2);
    EXPECT_EQ(underlines[1], 1);
    EXPECT_EQ(underlines[2], 1);
    // The caret is taller than any underline.
    EXPECT_GT(underlines[3], 2);
    // Nothing of the covered selection shows, and the placeholder is not drawn over a composition.
    box->SetPlaceholder(L"hint");
    box->SetText(L"");
    // An empty text with a composition draws only the composition, not the placeholder.
    Ime(ImeEvent::Composition, L"x", 1);
    ColourCanvas second;
    box->Render(second);
    EXPECT_EQ(std::count(second.calls.begin(), second.calls.end(), "DrawTextLayout"), 1);
}

} // namespace

namespace {

// Keeps every layout it is asked to draw, so that no two of them can share an address.
class LayoutKeepingCanvas : public RecordingCanvas {
public:
    // Copies of every drawn layout are held, so a freed layout's address cannot be reused and a
    // shared Native() handle means the same layout.
    std::vector<TextLayout> layouts;
    void DrawTextLayout(const TextLayout& layout, Point origin, Color color) override {
        layouts.push_back(layout);
        RecordingCanvas::DrawTextLayout(layout, origin, color);
    }
};

// A layout made anew each paint is rasterised anew each frame: the placeholder is laid out once and
// drawn from then on, until its text or the theme changes.
TEST_F(TextBoxTest, ThePlaceholderIsLaidOutOnceAcrossPaints) {
    // The box must be unfocused with an empty text for the placeholder to be drawn.
    host->SetFocus(nullptr, FocusReason::Programmatic);
    box->SetPlaceholder(L"Filter");
    LayoutKeepingCanvas canvas;
    auto placeholder = [&] {
        const size_t before = canvas.layouts.size();
        box->Render(canvas);
        EXPECT_EQ(canvas.layouts.size(), before + 2); // the placeholder, then the empty text
        // The first layout drawn in this paint is the placeholder's.
        return before < canvas.layouts.size() ? canvas.layouts[before] : TextLayout{};
    };
    const TextLayout first = placeholder();
    ASSERT_TRUE(first);
    // Later paints hand over the same native layout.
    EXPECT_EQ(placeholder().Native(), first.Native());
    EXPECT_EQ(placeholder().Native(), first.Native());

    // New placeholder text makes a new, wider layout, then reuses it.
    box->SetPlaceholder(L"Search this folder");
    const TextLayout renamed = placeholder();
    ASSERT_TRUE(renamed);
    EXPECT_NE(renamed.Native(), first.Native());
    EXPECT_GT(renamed.Size().width, first.Size().width);
    EXPECT_EQ(placeholder().Native(), renamed.Native());

    // A theme with larger body text lays the placeholder out again, taller.
    Theme larger = DefaultTheme();
    larger.bodyTextSize += 6;
    host->SetTheme(larger);
    const TextLayout themed = placeholder();
    ASSERT_TRUE(themed);
    EXPECT_GT(themed.Size().height, renamed.Size().height);
}

} // namespace
