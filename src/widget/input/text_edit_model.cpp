/*
 * Holds the editable text with a caret and an anchor that bound the selection, undo and redo
 * stacks of replacement records, and an input-method composition kept apart from the text until it
 * is committed. Most editing and moving methods first commit a running composition, and each
 * returns an EditResult, combined with |=, that tells callers what changed. Edits go through
 * Replace, which records a step and lets Push merge it into the previous one when it continues it;
 * SetText, Undo and Redo change the text directly. Caret positions are kept on grapheme-cluster
 * boundaries through the owned ITextBoundary.
 */
#include "widget/input/text_edit_model.h"

#include "widget/input/icu_text_boundary.h"

#include <algorithm>

namespace Zembra::Widget::Models {

namespace {

bool IsHigh(wchar_t u) {
    return u >= 0xD800 && u <= 0xDBFF;
}

bool IsLow(wchar_t u) {
    return u >= 0xDC00 && u <= 0xDFFF;
}

bool IsControl(uint32_t u) {
    return u < 0x20 || (u >= 0x7F && u <= 0x9F);
}

bool IsLineBreak(wchar_t u) {
    return u == 0x0A || u == 0x0D || u == 0x2028 || u == 0x2029;
}

} // namespace

// Grows to one span covering both changes. Example: {start 5, removed 0, inserted 3} merged with
// {start 2, removed 1, inserted 0} gives start 2, removed 3 (up to 5) and inserted 6 (up to 8).
EditResult& EditResult::operator|=(const EditResult& other) {
    if (other.textChanged) {
        if (!textChanged) {
            start = other.start;
            removedLength = other.removedLength;
            insertedLength = other.insertedLength;
        } else {
            const size_t first = std::min(start, other.start);
            const size_t removedEnd = std::max(start + removedLength, other.start + other.removedLength);
            const size_t insertedEnd = std::max(start + insertedLength, other.start + other.insertedLength);
            start = first;
            removedLength = removedEnd - first;
            insertedLength = insertedEnd - first;
        }
    }
    textChanged |= other.textChanged;
    selectionChanged |= other.selectionChanged;
    compositionChanged |= other.compositionChanged;
    return *this;
}

// A null boundary is replaced by the one CreateTextBoundary makes.
TextEditModel::TextEditModel(std::unique_ptr<ITextBoundary> b)
    : boundary(b ? std::move(b) : CreateTextBoundary()) {}

// ---- Text ----

std::wstring TextEditModel::Sanitize(std::wstring_view s) {
    // Keeps valid surrogate pairs, turns each unpaired surrogate into U+FFFD and drops C0
    // controls, DEL and C1 controls, tab and line feed included; so "a", tab, "b" becomes "ab".
    std::wstring out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        const wchar_t u = s[i];
        if (IsHigh(u) && i + 1 < s.size() && IsLow(s[i + 1])) {
            out.push_back(u);
            out.push_back(s[++i]);
        } else if (IsHigh(u) || IsLow(u)) {
            out.push_back(0xFFFD);
        } else if (!IsControl(u)) {
            out.push_back(u);
        }
    }
    return out;
}

EditResult TextEditModel::SetText(std::wstring_view s) {
    EditResult r;
    // A running composition is discarded, not committed; the composition change is reported only
    // if one ran.
    r.compositionChanged = composing;
    EndComposition();
    const size_t oldLength = text.size(), oldCaret = caret, oldAnchor = anchor;
    text = Sanitize(s);
    // The caret lands at the end, and the history, merging and any waiting surrogate half are all
    // reset.
    caret = anchor = text.size();
    undo.clear();
    redo.clear();
    canMerge = false;
    pendingHighSurrogate = 0;
    r.textChanged = true;
    r.start = 0;
    r.removedLength = oldLength;
    r.insertedLength = text.size();
    r.selectionChanged = caret != oldCaret || anchor != oldAnchor;
    return r;
}

std::wstring TextEditModel::DisplayText() const {
    if (!composing) return text;
    // The composition replaces the range from compositionStart to compositionEnd, the selection it
    // was started over.
    return text.substr(0, compositionStart) + composition + text.substr(compositionEnd);
}

// ---- Boundaries ----

bool TextEditModel::IsBoundary(size_t pos) const {
    return IsGraphemeBoundary(*boundary, text.data(), text.size(), pos);
}

// SnapBack moves a position inside a cluster to the cluster's start, SnapForward to its end;
// boundaries stay where they are.
size_t TextEditModel::SnapBack(size_t pos) const {
    return GraphemeStart(*boundary, text.data(), text.size(), pos);
}

size_t TextEditModel::SnapForward(size_t pos) const {
    return GraphemeEnd(*boundary, text.data(), text.size(), pos);
}

size_t TextEditModel::PreviousCharacter(size_t pos) const {
    return boundary->PreviousCharacter(text.data(), text.size(), pos);
}

size_t TextEditModel::NextCharacter(size_t pos) const {
    return boundary->NextCharacter(text.data(), text.size(), pos);
}

bool TextEditModel::HasWordCharacter(size_t from, size_t to) const {
    // Steps by code point: CodePointAt moves at past a surrogate pair as one.
    to = std::min(to, text.size());
    for (size_t at = from; at < to;)
        if (IsWordCharacter(CodePointAt(text.data(), text.size(), at, &at))) return true;
    return false;
}

size_t TextEditModel::WordRight(size_t pos) const {
    const size_t length = text.size();
    // After the first boundary, segments without a letter or digit are skipped. Example: in "foo
    // bar" from 0, NextWord gives 3, the spaces from 3 to 5 are skipped, and 5 to 8 holds a word,
    // so 5 is returned.
    size_t r = boundary->NextWord(text.data(), length, pos);
    while (r < length) {
        const size_t n = boundary->NextWord(text.data(), length, r);
        // n <= r ends the loop when a boundary makes no progress.
        if (n <= r || HasWordCharacter(r, n)) break;
        r = n;
    }
    return r;
}

size_t TextEditModel::WordLeft(size_t pos) const {
    size_t q = std::min(pos, text.size());
    for (;;) {
        const size_t r = boundary->PreviousWord(text.data(), text.size(), q);
        // Walks back one segment at a time until one holds a word character; in "foo  bar" from 5
        // the segment 3 to 5 is only spaces, so q becomes 3 and 0 is returned.
        if (HasWordCharacter(r, q)) return r;
        // Reaching 0, or a boundary that makes no progress, also ends the walk.
        if (r == 0 || r >= q) return r;
        q = r;
    }
}

// ---- Editing ----

void TextEditModel::Push(UndoRecord record) {
    // Any new edit drops the redo history.
    redo.clear();
    if (canMerge && !undo.empty()) {
        UndoRecord& top = undo.back();
        // Only a record no earlier than the top and within mergeWindow of it can merge, so a clock
        // that goes back never merges.
        const bool inTime = record.time >= top.time && record.time - top.time <= mergeWindow;
        bool merged = false;
        if (inTime && record.kind == top.kind) {
            switch (record.kind) {
            case EditKind::Typing:
                // Typing that continues where the top's insertion ends: a top at 3 with "ab" plus
                // a record at 5 with "c" becomes "abc" at 3.
                if (record.removed.empty() && top.start + top.inserted.size() == record.start) {
                    top.inserted += record.inserted;
                    merged = true;
                }
                break;
            case EditKind::Backspace:
                // A backspace right before the top's range: a top at 5 removing "c" plus a record
                // at 4 removing "b" becomes "bc" removed at 4.
                if (record.inserted.empty() && record.start + record.removed.size() == top.start) {
                    top.removed.insert(0, record.removed);
                    top.start = record.start;
                    merged = true;
                }
                break;
            case EditKind::DeleteForward:
                // Repeated forward deletes at one position append to what was removed.
                if (record.inserted.empty() && top.start == record.start) {
                    top.removed += record.removed;
                    merged = true;
                }
                break;
            default:
                break;
            }
        }
        if (merged) {
            top.caretAfter = record.caretAfter;
            top.anchorAfter = record.anchorAfter;
            top.time = record.time; // the window slides with each keystroke
            return;
        }
    }
    // Nothing merges into an Other record, since canMerge turns false after it.
    const bool mergeable = record.kind != EditKind::Other;
    undo.push_back(std::move(record));
    canMerge = mergeable;
    // The oldest steps are dropped beyond undoLimit.
    while (undo.size() > undoLimit)
        undo.pop_front();
}

EditResult TextEditModel::Replace(size_t start, size_t removeLength, std::wstring_view insert,
                                  EditKind kind) {
    // Out-of-range arguments are clamped, not rejected.
    start = std::min(start, text.size());
    removeLength = std::min(removeLength, text.size() - start);
    UndoRecord record;
    record.start = start;
    record.removed = text.substr(start, removeLength);
    record.inserted = std::wstring(insert);
    record.caretBefore = caret;
    record.anchorBefore = anchor;
    record.kind = kind;
    record.time = now;
    const size_t oldCaret = caret, oldAnchor = anchor;
    text.replace(start, removeLength, insert);
    // The caret collapses after the insertion, moved forward to a cluster end if the insertion
    // ended inside one.
    caret = anchor = SnapForward(std::min(text.size(), start + insert.size()));
    record.caretAfter = caret;
    record.anchorAfter = anchor;
    Push(std::move(record));

    EditResult r;
    r.textChanged = true;
    r.start = start;
    r.removedLength = removeLength;
    r.insertedLength = insert.size();
    r.selectionChanged = caret != oldCaret || anchor != oldAnchor;
    return r;
}

EditResult TextEditModel::Insert(std::wstring_view s, EditKind kind) {
    // Sanitized here; text that sanitizes to nothing changes nothing, not even the selection.
    const std::wstring clean = Sanitize(s);
    if (clean.empty()) return {};
    // Replaces the selection, or inserts at the caret when the selection is empty.
    return Replace(SelectionStart(), SelectionEnd() - SelectionStart(), clean, kind);
}

EditResult TextEditModel::InsertChar(uint16_t unit, double time) {
    // Stored so the caret moves, which take no time, reuse the latest one for their commits.
    now = time;
    EditResult r = CommitComposition(time);
    // A high surrogate waits for its low half and inserts nothing yet.
    if (IsHigh(unit)) {
        pendingHighSurrogate = unit;
        return r;
    }
    if (IsLow(unit)) {
        // A low surrogate with no high half waiting is dropped.
        if (pendingHighSurrogate) {
            const wchar_t pair[2] = {wchar_t(pendingHighSurrogate), wchar_t(unit)};
            pendingHighSurrogate = 0;
            r |= Insert(std::wstring_view(pair, 2), EditKind::Typing);
        }
        return r;
    }
    // Any other unit discards a waiting high half.
    pendingHighSurrogate = 0;
    if (IsControl(unit)) return r;
    const wchar_t c = wchar_t(unit);
    r |= Insert(std::wstring_view(&c, 1), EditKind::Typing);
    return r;
}

EditResult TextEditModel::InsertText(std::wstring_view s, double time) {
    now = time;
    EditResult r = CommitComposition(time);
    r |= Insert(s, EditKind::Typing);
    return r;
}

EditResult TextEditModel::InsertSingleLine(std::wstring_view s, double time) {
    now = time;
    EditResult r = CommitComposition(time);
    std::wstring line;
    line.reserve(s.size());
    bool inBreak = false;
    // Each run of line breaks becomes one space: "a", CR, LF, "b" gives "a b".
    for (wchar_t u : s) {
        if (IsLineBreak(u)) {
            if (!inBreak) line.push_back(L' ');
            inBreak = true;
        } else {
            line.push_back(u);
            inBreak = false;
        }
    }
    // Recorded as Other, so each paste is its own undo step.
    r |= Insert(line, EditKind::Other);
    return r;
}

EditResult TextEditModel::Backspace(bool word, double time) {
    now = time;
    EditResult r = CommitComposition(time);
    // A selection is removed as a whole, as a step that never merges.
    if (HasSelection()) {
        r |= Replace(SelectionStart(), SelectionEnd() - SelectionStart(), {}, EditKind::Other);
    } else if (caret > 0) {
        // Word deletion is recorded as Other and never merges; single backspaces do.
        const size_t target = word ? WordLeft(caret) : PreviousCharacter(caret);
        if (target < caret)
            r |= Replace(target, caret - target, {}, word ? EditKind::Other : EditKind::Backspace);
    }
    return r;
}

EditResult TextEditModel::DeleteForward(bool word, double time) {
    now = time;
    EditResult r = CommitComposition(time);
    if (HasSelection()) {
        r |= Replace(SelectionStart(), SelectionEnd() - SelectionStart(), {}, EditKind::Other);
    } else if (caret < text.size()) {
        // A word delete goes to WordRight, past the following spaces and punctuation.
        const size_t target = word ? WordRight(caret) : NextCharacter(caret);
        if (target > caret)
            r |= Replace(caret, target - caret, {}, word ? EditKind::Other : EditKind::DeleteForward);
    }
    return r;
}

// ---- Caret and selection ----

EditResult TextEditModel::Select(size_t newCaret, size_t newAnchor) {
    EditResult r;
    // An unchanged selection reports nothing and keeps merging possible; a real move ends it, so
    // typing afterwards starts a new undo step.
    if (newCaret == caret && newAnchor == anchor) return r;
    caret = newCaret;
    anchor = newAnchor;
    canMerge = false;
    r.selectionChanged = true;
    return r;
}

EditResult TextEditModel::MoveLeft(bool extend, bool word) {
    EditResult r = CommitComposition(now);
    // Without Shift or Ctrl, a selection collapses to its start and the caret moves no further.
    if (!extend && HasSelection() && !word) {
        r |= Select(SelectionStart(), SelectionStart());
        return r;
    }
    const size_t target = caret == 0 ? 0 : (word ? WordLeft(caret) : PreviousCharacter(caret));
    r |= Select(target, extend ? anchor : target);
    return r;
}

EditResult TextEditModel::MoveRight(bool extend, bool word) {
    EditResult r = CommitComposition(now);
    if (!extend && HasSelection() && !word) {
        r |= Select(SelectionEnd(), SelectionEnd());
        return r;
    }
    const size_t length = text.size();
    const size_t target = caret >= length ? length : (word ? WordRight(caret) : NextCharacter(caret));
    r |= Select(target, extend ? anchor : target);
    return r;
}

EditResult TextEditModel::MoveHome(bool extend) {
    EditResult r = CommitComposition(now);
    r |= Select(0, extend ? anchor : 0);
    return r;
}

EditResult TextEditModel::MoveEnd(bool extend) {
    EditResult r = CommitComposition(now);
    r |= Select(text.size(), extend ? anchor : text.size());
    return r;
}

EditResult TextEditModel::MoveCaret(size_t index, bool extend) {
    EditResult r = CommitComposition(now);
    // A click inside a cluster lands at the cluster's start.
    const size_t target = SnapBack(std::min(index, text.size()));
    r |= Select(target, extend ? anchor : target);
    return r;
}

EditResult TextEditModel::SelectAll() {
    EditResult r = CommitComposition(now);
    // The caret goes to the end, the anchor to 0.
    r |= Select(text.size(), 0);
    return r;
}

EditResult TextEditModel::SelectWordAt(size_t index) {
    EditResult r = CommitComposition(now);
    const size_t length = text.size();
    // Empty text has only position 0.
    if (length == 0) {
        r |= Select(0, 0);
        return r;
    }
    // Clamped to the last unit so a click past the end selects the last word. Example: in "foo
    // bar" at 5, NextWord gives 7 and PreviousWord(7) gives 4, so 4 to 7 is selected with the
    // caret at 7.
    const size_t q = SnapBack(std::min(index, length - 1));
    const size_t end = boundary->NextWord(text.data(), length, q);
    const size_t start = boundary->PreviousWord(text.data(), length, end);
    r |= Select(end, start);
    return r;
}

std::optional<std::wstring> TextEditModel::SelectedText() const {
    // Nothing while composing or without a selection.
    if (composing || !HasSelection()) return std::nullopt;
    return text.substr(SelectionStart(), SelectionEnd() - SelectionStart());
}

TextEditModel::CutResult TextEditModel::Cut(double time) {
    now = time;
    CutResult cut{{}, CommitComposition(time)};
    if (!HasSelection()) return cut;
    cut.text = text.substr(SelectionStart(), SelectionEnd() - SelectionStart());
    // Removed as one Other step; the caller gets both the text and the merged result.
    cut.result |= Replace(SelectionStart(), cut.text.size(), {}, EditKind::Other);
    return cut;
}

// ---- Undo ----

EditResult TextEditModel::Undo() {
    EditResult r = CommitComposition(now);
    if (undo.empty()) return r;
    // The top record is reversed: its inserted text is replaced by what it removed, and the caret
    // and anchor return to their positions before it.
    UndoRecord record = std::move(undo.back());
    undo.pop_back();
    const size_t oldCaret = caret, oldAnchor = anchor;
    text.replace(record.start, record.inserted.size(), record.removed);
    caret = record.caretBefore;
    anchor = record.anchorBefore;
    // Merging stops, so the next typing cannot join the record now on top.
    canMerge = false;
    EditResult step;
    step.textChanged = true;
    step.start = record.start;
    step.removedLength = record.inserted.size();
    step.insertedLength = record.removed.size();
    step.selectionChanged = caret != oldCaret || anchor != oldAnchor;
    // The record stays redoable until a new edit clears the redo stack in Push.
    redo.push_back(std::move(record));
    r |= step;
    return r;
}

EditResult TextEditModel::Redo() {
    EditResult r = CommitComposition(now);
    if (redo.empty()) return r;
    UndoRecord record = std::move(redo.back());
    redo.pop_back();
    const size_t oldCaret = caret, oldAnchor = anchor;
    // Applies the record again and restores the caret and anchor it left.
    text.replace(record.start, record.removed.size(), record.inserted);
    caret = record.caretAfter;
    anchor = record.anchorAfter;
    canMerge = false;
    EditResult step;
    step.textChanged = true;
    step.start = record.start;
    step.removedLength = record.removed.size();
    step.insertedLength = record.inserted.size();
    step.selectionChanged = caret != oldCaret || anchor != oldAnchor;
    undo.push_back(std::move(record));
    r |= step;
    return r;
}

// ---- Composition ----

void TextEditModel::EndComposition() {
    // The text stays as it is; only the composition state is reset.
    composing = false;
    composition.clear();
    clauses.clear();
    compositionCursor = 0;
    compositionHadText = false;
}

EditResult TextEditModel::UpdateComposition(std::wstring_view s, size_t cursor,
                                            const std::vector<CompositionClause>& newClauses) {
    EditResult r;
    const size_t caretBefore = CompositionCaret();
    // The first update fixes where the composition sits: over the current selection, which a
    // commit replaces.
    if (!composing) {
        composing = true;
        compositionStart = SelectionStart();
        compositionEnd = SelectionEnd();
        compositionHadText = false;
        pendingHighSurrogate = 0;
    }
    composition = Sanitize(s);
    const size_t length = composition.size();
    // Remembers whether the composition ever held text, which CommitText uses for an empty commit.
    compositionHadText |= length > 0;
    // The cursor at the end of the composition stays there (after the last syllable).
    compositionCursor = GraphemeStart(*boundary, composition.data(), length, std::min(cursor, length));
    clauses.clear();
    // Clauses are clipped to the composition and empty ones dropped; with none left, one clause of
    // attribute 0 covers all of it.
    for (const CompositionClause& c : newClauses) {
        const size_t end = std::min(c.end, length);
        if (c.start < end) clauses.push_back({c.start, end, c.attribute});
    }
    if (clauses.empty() && length > 0) clauses.push_back({0, length, 0});
    r.compositionChanged = true;
    // The text is unchanged; only the caret inside the composition may have moved.
    r.selectionChanged = CompositionCaret() != caretBefore;
    return r;
}

EditResult TextEditModel::CommitText(std::wstring_view s, double time) {
    now = time;
    EditResult r;
    size_t start = SelectionStart(), end = SelectionEnd();
    bool hadText = false;
    if (composing) {
        // The stored range is clamped to the current text.
        start = std::min(compositionStart, text.size());
        end = std::min(std::max(compositionEnd, start), text.size());
        hadText = compositionHadText;
        EndComposition();
        r.compositionChanged = true;
    }
    const std::wstring clean = Sanitize(s);
    // Non-empty text replaces the range as typing, so it can merge with typing before it; an empty
    // commit removes the covered selection only if the composition once held text, and otherwise
    // leaves it.
    if (!clean.empty())
        r |= Replace(start, end - start, clean, EditKind::Typing);
    else if (hadText && end > start)
        r |= Replace(start, end - start, {}, EditKind::Other);
    return r;
}

EditResult TextEditModel::CommitComposition(double time) {
    if (!composing) return {};
    // Copied because CommitText ends the composition, which clears the member that a view would
    // refer to.
    const std::wstring s = composition;
    return CommitText(s, time);
}

EditResult TextEditModel::CancelComposition() {
    EditResult r;
    if (!composing) return r;
    const size_t caretBefore = CompositionCaret();
    EndComposition();
    r.compositionChanged = true;
    // The text is untouched; the selection is reported changed when the caret shown during
    // composition differs from the model's caret.
    r.selectionChanged = caret != caretBefore;
    return r;
}

} // namespace Zembra::Widget::Models
