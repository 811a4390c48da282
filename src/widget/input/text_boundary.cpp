#include "widget/input/text_boundary.h"

#include <algorithm>
#include <iterator>

namespace Zembra::Widget::Models {

namespace {

struct Range {
    char32_t first;
    char32_t last;
};

template <size_t N> bool InRanges(const Range (&ranges)[N], char32_t cp) {
    // Sorted and disjoint: the last range that starts at or before cp is the only candidate.
    auto it = std::upper_bound(std::begin(ranges), std::end(ranges), cp,
                               [](char32_t c, const Range& r) { return c < r.first; });
    return it != std::begin(ranges) && cp <= std::prev(it)->last;
}

// Grapheme_Cluster_Break=Extend from the Unicode 14 character database, cut down to the 34 ranges
// that matter for the languages this program is used in: the combining diacritical marks of Latin,
// Greek and Cyrillic, the points of Hebrew and Arabic, the non-spacing marks of Devanagari and
// Thai, the Hangul tone marks and kana sound marks, ZWNJ, the variation selectors, the emoji
// skin-tone modifiers and the tags of flag sequences.
constexpr Range ExtendRanges[] = {
    {0x0300, 0x036F}, {0x0483, 0x0489},   {0x0591, 0x05BD},   {0x05BF, 0x05BF},   {0x05C1, 0x05C2},
    {0x05C4, 0x05C5}, {0x05C7, 0x05C7},   {0x0610, 0x061A},   {0x064B, 0x065F},   {0x0670, 0x0670},
    {0x06D6, 0x06DC}, {0x06DF, 0x06E4},   {0x0900, 0x0902},   {0x093A, 0x093A},   {0x093C, 0x093C},
    {0x0941, 0x0948}, {0x094D, 0x094D},   {0x0951, 0x0957},   {0x0962, 0x0963},   {0x0E31, 0x0E31},
    {0x0E34, 0x0E3A}, {0x0E47, 0x0E4E},   {0x1AB0, 0x1AFF},   {0x1DC0, 0x1DFF},   {0x200C, 0x200C},
    {0x20D0, 0x20F0}, {0x302A, 0x302F},   {0x3099, 0x309A},   {0xFE00, 0xFE0F},   {0xFE20, 0xFE2F},
    {0xFF9E, 0xFF9F}, {0x1F3FB, 0x1F3FF}, {0xE0020, 0xE007F}, {0xE0100, 0xE01EF},
};
static_assert(std::size(ExtendRanges) == 34);

// Extended_Pictographic from the Unicode 14 emoji data, merged into 18 ranges (the gaps inside
// a merged range hold few characters, none of which is ever joined by ZWJ). The skin-tone
// modifiers inside 1F201..1FFFD are Extend, which is tested first.
constexpr Range PictographicRanges[] = {
    {0x00A9, 0x00A9},   {0x00AE, 0x00AE},   {0x203C, 0x203C},   {0x2049, 0x2049}, {0x2122, 0x2122},
    {0x2139, 0x2139},   {0x2194, 0x21AA},   {0x231A, 0x23FA},   {0x24C2, 0x24C2}, {0x25AA, 0x25FE},
    {0x2600, 0x27BF},   {0x2934, 0x2935},   {0x2B05, 0x2B55},   {0x3030, 0x303D}, {0x3297, 0x3299},
    {0x1F000, 0x1F0FF}, {0x1F10D, 0x1F1E5}, {0x1F201, 0x1FFFD},
};
static_assert(std::size(PictographicRanges) == 18);

enum class Gcb : uint8_t {
    Other,
    CR,
    LF,
    Control,
    Extend,
    Zwj,
    RegionalIndicator,
    SpacingMark,
    L,
    V,
    T,
    LV,
    LVT,
    Pictographic, // Extended_Pictographic (Grapheme_Cluster_Break Other)
};

Gcb Classify(char32_t cp) {
    if (cp == 0x0D) return Gcb::CR;
    if (cp == 0x0A) return Gcb::LF;
    if (cp < 0x20 || (cp >= 0x7F && cp <= 0x9F) || cp == 0x2028 || cp == 0x2029) return Gcb::Control;
    if (cp < 0x300) return cp == 0xA9 || cp == 0xAE ? Gcb::Pictographic : Gcb::Other; // the common case
    if (cp == 0x200D) return Gcb::Zwj;
    if (cp >= 0x1F1E6 && cp <= 0x1F1FF) return Gcb::RegionalIndicator;
    if ((cp >= 0x1100 && cp <= 0x115F) || (cp >= 0xA960 && cp <= 0xA97C)) return Gcb::L;
    if ((cp >= 0x1160 && cp <= 0x11A7) || (cp >= 0xD7B0 && cp <= 0xD7C6)) return Gcb::V;
    if ((cp >= 0x11A8 && cp <= 0x11FF) || (cp >= 0xD7CB && cp <= 0xD7FB)) return Gcb::T;
    if (cp >= 0xAC00 && cp <= 0xD7A3) return (cp - 0xAC00) % 28 == 0 ? Gcb::LV : Gcb::LVT;
    if (cp == 0x0903 || (cp >= 0x093E && cp <= 0x0940) || (cp >= 0x0949 && cp <= 0x094C))
        return Gcb::SpacingMark;
    if (InRanges(ExtendRanges, cp)) return Gcb::Extend;
    if (InRanges(PictographicRanges, cp)) return Gcb::Pictographic;
    return Gcb::Other;
}

bool IsHigh(wchar_t u) {
    return u >= 0xD800 && u <= 0xDBFF;
}

bool IsLow(wchar_t u) {
    return u >= 0xDC00 && u <= 0xDFFF;
}

// Where the code point that ends at pos starts (pos > 0).
size_t PreviousCodePoint(const wchar_t* text, size_t pos) {
    if (pos >= 2 && IsLow(text[pos - 1]) && IsHigh(text[pos - 2])) return pos - 2;
    return pos - 1;
}

Gcb ClassAt(const wchar_t* text, size_t length, size_t pos) {
    return Classify(CodePointAt(text, length, pos));
}

// Whether UAX #29 puts a cluster boundary at pos, 0 < pos < length, looking back as far as the
// emoji and regional-indicator rules need.
bool BreaksAt(const wchar_t* text, size_t length, size_t pos) {
    if (IsLow(text[pos]) && IsHigh(text[pos - 1])) return false; // inside a surrogate pair
    const size_t prevStart = PreviousCodePoint(text, pos);
    const Gcb prev = ClassAt(text, length, prevStart);
    const Gcb cur = ClassAt(text, length, pos);
    if (prev == Gcb::CR && cur == Gcb::LF) return false;                                         // GB3
    if (prev == Gcb::Control || prev == Gcb::CR || prev == Gcb::LF) return true;                 // GB4
    if (cur == Gcb::Control || cur == Gcb::CR || cur == Gcb::LF) return true;                    // GB5
    if (prev == Gcb::L && (cur == Gcb::L || cur == Gcb::V || cur == Gcb::LV || cur == Gcb::LVT)) // GB6
        return false;
    if ((prev == Gcb::LV || prev == Gcb::V) && (cur == Gcb::V || cur == Gcb::T)) return false; // GB7
    if ((prev == Gcb::LVT || prev == Gcb::T) && cur == Gcb::T) return false;                   // GB8
    if (cur == Gcb::Extend || cur == Gcb::Zwj || cur == Gcb::SpacingMark) return false;        // GB9, GB9a
    if (prev == Gcb::Zwj && cur == Gcb::Pictographic) {                                        // GB11
        size_t at = prevStart;
        while (at > 0) {
            at = PreviousCodePoint(text, at);
            Gcb c = ClassAt(text, length, at);
            if (c == Gcb::Extend) continue;
            return c != Gcb::Pictographic;
        }
        return true;
    }
    if (prev == Gcb::RegionalIndicator && cur == Gcb::RegionalIndicator) { // GB12, GB13
        size_t count = 0;
        for (size_t at = pos; at > 0;) {
            at = PreviousCodePoint(text, at);
            if (ClassAt(text, length, at) != Gcb::RegionalIndicator) break;
            ++count;
        }
        return count % 2 == 0;
    }
    return true; // GB999
}

bool IsOneCharacterRun(WordClass c) {
    return c == WordClass::Punctuation || c == WordClass::Ideograph;
}

} // namespace

char32_t CodePointAt(const wchar_t* text, size_t length, size_t pos, size_t* next) {
    const wchar_t u = text[pos];
    if (IsHigh(u) && pos + 1 < length && IsLow(text[pos + 1])) {
        if (next) *next = pos + 2;
        return 0x10000 + ((char32_t(u) - 0xD800) << 10) + (char32_t(text[pos + 1]) - 0xDC00);
    }
    if (next) *next = pos + 1;
    return char32_t(u);
}

WordClass ClassifyForWords(char32_t cp) {
    if ((cp >= 0x09 && cp <= 0x0D) || cp == 0x20 || cp == 0x85 || cp == 0xA0 || cp == 0x1680 ||
        (cp >= 0x2000 && cp <= 0x200A) || cp == 0x2028 || cp == 0x2029 || cp == 0x202F || cp == 0x205F ||
        cp == 0x3000)
        return WordClass::Space;
    if ((cp >= 0x3400 && cp <= 0x4DBF) || (cp >= 0x4E00 && cp <= 0x9FFF) || (cp >= 0x20000 && cp <= 0x2FFFF))
        return WordClass::Ideograph;
    if (cp >= 0x3040 && cp <= 0x30FF) return WordClass::Kana;
    if (cp < 0x80) {
        bool alnum = (cp >= '0' && cp <= '9') || (cp >= 'a' && cp <= 'z') || (cp >= 'A' && cp <= 'Z');
        return alnum || cp == '_' ? WordClass::Word : WordClass::Punctuation;
    }
    if ((cp >= 0x2000 && cp <= 0x206F) || (cp >= 0x3000 && cp <= 0x303F) || (cp >= 0xFF00 && cp <= 0xFF0F))
        return WordClass::Punctuation;
    return WordClass::Word;
}

bool IsWordCharacter(char32_t cp) {
    if (cp < 0x80)
        return (cp >= '0' && cp <= '9') || (cp >= 'a' && cp <= 'z') || (cp >= 'A' && cp <= 'Z') || cp == '_';
    if (ClassifyForWords(cp) == WordClass::Space) return false;
    return !(cp == 0x85 || cp == 0xA0 || cp == 0xA1 || cp == 0xBF || cp == 0x1680 ||
             (cp >= 0x2000 && cp <= 0x206F) || (cp >= 0x3000 && cp <= 0x303F) ||
             (cp >= 0xFF00 && cp <= 0xFF0F));
}

bool IsGraphemeBoundary(ITextBoundary& boundary, const wchar_t* text, size_t length, size_t pos) {
    if (pos == 0 || pos >= length) return true;
    return boundary.NextCharacter(text, length, boundary.PreviousCharacter(text, length, pos)) == pos;
}

size_t GraphemeStart(ITextBoundary& boundary, const wchar_t* text, size_t length, size_t pos) {
    pos = std::min(pos, length);
    return IsGraphemeBoundary(boundary, text, length, pos) ? pos
                                                           : boundary.PreviousCharacter(text, length, pos);
}

size_t GraphemeEnd(ITextBoundary& boundary, const wchar_t* text, size_t length, size_t pos) {
    pos = std::min(pos, length);
    return IsGraphemeBoundary(boundary, text, length, pos) ? pos : boundary.NextCharacter(text, length, pos);
}

// ---- SimpleTextBoundary ----

size_t SimpleTextBoundary::NextCharacter(const wchar_t* text, size_t length, size_t pos) {
    if (pos >= length) return length;
    size_t at = pos;
    CodePointAt(text, length, at, &at);
    while (at < length && !BreaksAt(text, length, at))
        CodePointAt(text, length, at, &at);
    return at;
}

size_t SimpleTextBoundary::PreviousCharacter(const wchar_t* text, size_t length, size_t pos) {
    size_t at = std::min(pos, length);
    if (at == 0) return 0;
    at = PreviousCodePoint(text, at);
    while (at > 0 && !BreaksAt(text, length, at))
        at = PreviousCodePoint(text, at);
    return at;
}

size_t SimpleTextBoundary::NextWord(const wchar_t* text, size_t length, size_t pos) {
    if (pos >= length) return length;
    // The start of the cluster that holds pos (pos is below the length here, so pos + 1 is past
    // that start and at most the length).
    const size_t start = PreviousCharacter(text, length, pos + 1);
    const WordClass run = ClassifyForWords(CodePointAt(text, length, start));
    size_t at = NextCharacter(text, length, start);
    if (IsOneCharacterRun(run)) return at;
    while (at < length && ClassifyForWords(CodePointAt(text, length, at)) == run)
        at = NextCharacter(text, length, at);
    return at;
}

size_t SimpleTextBoundary::PreviousWord(const wchar_t* text, size_t length, size_t pos) {
    pos = std::min(pos, length);
    if (pos == 0) return 0;
    size_t at = PreviousCharacter(text, length, pos);
    const WordClass run = ClassifyForWords(CodePointAt(text, length, at));
    if (IsOneCharacterRun(run)) return at;
    while (at > 0) {
        size_t before = PreviousCharacter(text, length, at);
        if (ClassifyForWords(CodePointAt(text, length, before)) != run) break;
        at = before;
    }
    return at;
}

} // namespace Zembra::Widget::Models
