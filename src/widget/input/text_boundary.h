// Grapheme-cluster and word boundaries of UTF-16 text, for the text editing model. All positions
// are code-unit indexes into a text given as (pointer, length).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace Zembra::Widget::Models {

class ITextBoundary {
public:
    virtual ~ITextBoundary() = default;
    // The first grapheme-cluster boundary after pos; the length when pos is at or past the end.
    virtual size_t NextCharacter(const wchar_t* text, size_t length, size_t pos) = 0;
    // The last grapheme-cluster boundary before min(pos, length); 0 when pos is 0.
    virtual size_t PreviousCharacter(const wchar_t* text, size_t length, size_t pos) = 0;
    // The first word boundary after pos; the length at or past the end.
    virtual size_t NextWord(const wchar_t* text, size_t length, size_t pos) = 0;
    // The last word boundary before min(pos, length); 0 when pos is 0.
    virtual size_t PreviousWord(const wchar_t* text, size_t length, size_t pos) = 0;
    // "icu" or "simple".
    virtual const char* Name() const = 0;
};

// Built-in rules: the extended grapheme clusters of Unicode UAX #29 over a subset of the property
// classes, and words as runs of characters of one class (space, word, punctuation, ideograph,
// kana), where a punctuation or ideograph character is a run of one.
class SimpleTextBoundary : public ITextBoundary {
public:
    size_t NextCharacter(const wchar_t* text, size_t length, size_t pos) override;
    size_t PreviousCharacter(const wchar_t* text, size_t length, size_t pos) override;
    size_t NextWord(const wchar_t* text, size_t length, size_t pos) override;
    size_t PreviousWord(const wchar_t* text, size_t length, size_t pos) override;
    const char* Name() const override { return "simple"; }
};

// The classes of SimpleTextBoundary's word runs.
enum class WordClass : int32_t { Space = 0, Word = 1, Punctuation = 2, Ideograph = 3, Kana = 4 };
WordClass ClassifyForWords(char32_t cp);

// Letters and digits of any script (and the underscore): what word moves look for. Spaces,
// punctuation and symbols of ASCII and the general and CJK punctuation blocks are not.
bool IsWordCharacter(char32_t cp);

// The code point at pos (a surrogate pair is one; an unpaired surrogate stands alone) and, in
// next, where the following one starts. pos must be below length.
char32_t CodePointAt(const wchar_t* text, size_t length, size_t pos, size_t* next = nullptr);

// pos (clamped to the length) is a grapheme boundary: 0, the length, or a position where a cluster
// starts.
bool IsGraphemeBoundary(ITextBoundary& boundary, const wchar_t* text, size_t length, size_t pos);
// The start of the cluster that contains pos (clamped to the length); a boundary, the end
// included, stays where it is.
size_t GraphemeStart(ITextBoundary& boundary, const wchar_t* text, size_t length, size_t pos);
// The end of the cluster that pos lies inside of (clamped to the length); a boundary stays.
size_t GraphemeEnd(ITextBoundary& boundary, const wchar_t* text, size_t length, size_t pos);

} // namespace Zembra::Widget::Models
