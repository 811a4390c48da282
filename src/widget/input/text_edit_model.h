// The non-visual model of a single-line text input: text, caret and selection, input-method
// composition, undo and redo. Every operation returns what changed; the widget applies it.
#pragma once

#include "widget/input/text_boundary.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Zembra::Widget::Models {

struct EditResult {
    bool textChanged = false;
    bool selectionChanged = false;   // the caret or the anchor moved
    bool compositionChanged = false; // the composition started, changed or ended
    // The changed range when textChanged.
    size_t start = 0;
    size_t removedLength = 0;
    size_t insertedLength = 0;

    // Two results of one operation: the flags or-ed, the range the union of both.
    EditResult& operator|=(const EditResult& other);
};

// Decides undo merging.
enum class EditKind : int32_t { Other = 0, Typing = 1, Backspace = 2, DeleteForward = 3 };

struct UndoRecord {
    size_t start = 0;
    std::wstring removed;
    std::wstring inserted;
    size_t caretBefore = 0;
    size_t anchorBefore = 0;
    size_t caretAfter = 0;
    size_t anchorAfter = 0;
    EditKind kind = EditKind::Other;
    double time = 0; // milliseconds
};

struct CompositionClause {
    size_t start = 0;
    size_t end = 0;
    uint8_t attribute = 0; // the input method's attribute code of the run
    friend bool operator==(const CompositionClause&, const CompositionClause&) = default;
};

class TextEditModel {
public:
    struct CutResult {
        std::wstring text; // empty when nothing was selected
        EditResult result;
    };

    // Without a boundary: ICU when icu.dll opens, else the built-in rules.
    explicit TextEditModel(std::unique_ptr<ITextBoundary> boundary = nullptr);
    TextEditModel(const TextEditModel&) = delete;
    TextEditModel& operator=(const TextEditModel&) = delete;
    TextEditModel(TextEditModel&&) = default;
    TextEditModel& operator=(TextEditModel&&) = default;

    // Ends any composition without committing, sanitises, puts the caret at the end and clears
    // the history.
    EditResult SetText(std::wstring_view text);
    const std::wstring& Text() const { return text; }
    // While composing: the text with the composition in place of the range it will replace.
    std::wstring DisplayText() const;

    // Times are milliseconds; edits of one kind within mergeWindow of each other undo together.
    EditResult InsertChar(uint16_t unit, double time);
    EditResult InsertText(std::wstring_view s, double time);
    // Each run of line breaks becomes one space; its own undo step.
    EditResult InsertSingleLine(std::wstring_view s, double time);
    EditResult Backspace(bool word, double time);
    EditResult DeleteForward(bool word, double time);

    EditResult MoveLeft(bool extend, bool word);
    EditResult MoveRight(bool extend, bool word);
    EditResult MoveHome(bool extend);
    EditResult MoveEnd(bool extend);
    // Clamped to the length and snapped back to the start of its grapheme; a boundary (the end
    // included) stays where it is.
    EditResult MoveCaret(size_t index, bool extend);
    EditResult SelectAll();
    EditResult SelectWordAt(size_t index);

    size_t Caret() const { return caret; }
    size_t Anchor() const { return anchor; }
    size_t SelectionStart() const { return caret < anchor ? caret : anchor; }
    size_t SelectionEnd() const { return caret < anchor ? anchor : caret; }
    bool HasSelection() const { return caret != anchor; }
    // None while composing or when the selection is empty.
    std::optional<std::wstring> SelectedText() const;
    CutResult Cut(double time);

    EditResult Undo();
    EditResult Redo();
    bool CanUndo() const { return !undo.empty(); }
    bool CanRedo() const { return !redo.empty(); }
    const std::deque<UndoRecord>& UndoRecords() const { return undo; }

    EditResult UpdateComposition(std::wstring_view s, size_t cursor,
                                 const std::vector<CompositionClause>& clauses);
    EditResult CommitComposition(double time);
    EditResult CommitText(std::wstring_view s, double time);
    EditResult CancelComposition();
    bool IsComposing() const { return composing; }
    const std::wstring& Composition() const { return composition; }
    const std::vector<CompositionClause>& Clauses() const { return clauses; }
    // The caret in the displayed text: inside the composition while composing, else the caret.
    size_t CompositionCaret() const { return composing ? compositionStart + compositionCursor : caret; }
    size_t CompositionStart() const { return compositionStart; }
    size_t CompositionEnd() const { return compositionEnd; }

    ITextBoundary& Boundary() const { return *boundary; }

    double mergeWindow = 1000.0;
    size_t undoLimit = 1000;

private:
    // Drops controls, makes unpaired surrogates U+FFFD.
    static std::wstring Sanitize(std::wstring_view s);
    bool IsBoundary(size_t pos) const;
    size_t SnapBack(size_t pos) const;
    size_t SnapForward(size_t pos) const;
    size_t PreviousCharacter(size_t pos) const;
    size_t NextCharacter(size_t pos) const;
    size_t WordLeft(size_t pos) const;
    size_t WordRight(size_t pos) const;
    bool HasWordCharacter(size_t from, size_t to) const;

    EditResult Replace(size_t start, size_t removeLength, std::wstring_view insert, EditKind kind);
    EditResult Insert(std::wstring_view s, EditKind kind);
    void Push(UndoRecord record);
    // Moves caret and anchor; clears canMerge when either changed.
    EditResult Select(size_t newCaret, size_t newAnchor);
    void EndComposition();

    std::unique_ptr<ITextBoundary> boundary;
    std::wstring text;
    size_t caret = 0;
    size_t anchor = 0;
    std::deque<UndoRecord> undo;
    std::deque<UndoRecord> redo;
    bool canMerge = false;
    uint16_t pendingHighSurrogate = 0;
    double now = 0;
    bool composing = false;
    size_t compositionStart = 0;
    size_t compositionEnd = 0;
    std::wstring composition;
    size_t compositionCursor = 0;
    std::vector<CompositionClause> clauses;
    bool compositionHadText = false;
};

} // namespace Zembra::Widget::Models
