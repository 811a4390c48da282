/*
 * Matches typed text against row labels for type-ahead. Each typed or read character is first
 * folded to lower case by FoldForTypeAhead. StartsWithTyped then compares a row's UTF-16 text with
 * the folded buffer one code point at a time. TypeAhead gathers keys into that buffer until a
 * pause longer than timeoutMs. Find scans the rows in a circle from the focus, reading only rows
 * whose cached first letter could match. When koreanInitials is set, a typed initial consonant
 * also matches any Hangul syllable that begins with it.
 */
#include "widget/list/type_ahead.h"

#include <algorithm>
#include <iterator>

namespace Zembra::Widget::List {

namespace {

// The 19 initial consonants in syllable order, as compatibility jamo.
constexpr char32_t Initials[19] = {0x3131, 0x3132, 0x3134, 0x3137, 0x3138, 0x3139, 0x3141,
                                   0x3142, 0x3143, 0x3145, 0x3146, 0x3147, 0x3148, 0x3149,
                                   0x314A, 0x314B, 0x314C, 0x314D, 0x314E};

// Hangul syllables are laid out so each initial consonant owns a run of 588 consecutive code
// points from 0xAC00, so dividing the offset by 588 gives the index into Initials: 0xAC00 gives
// index 0, and 0xAC00 + 588 gives index 1.
bool IsInitialOf(char32_t typed, char32_t syllable) {
    if (syllable < 0xAC00 || syllable > 0xD7A3) return false;
    return Initials[(syllable - 0xAC00) / 588] == typed;
}

bool IsSurrogate(char32_t c) {
    return c >= 0xD800 && c <= 0xDFFF;
}

bool IsInitial(char32_t c) {
    return std::find(std::begin(Initials), std::end(Initials), c) != std::end(Initials);
}

// Even code points are capitals, the odd one after each its small letter.
uint32_t EvenToOdd(uint32_t c) {
    return c % 2 == 0 ? c + 1 : c;
}
// Used for blocks where the pairs start on an odd code point: an odd capital maps to the following
// even letter.
uint32_t OddToEven(uint32_t c) {
    return c % 2 == 1 ? c + 1 : c;
}

} // namespace

// Folding only adds fixed offsets or steps within a pair, so a Basic Multilingual Plane input
// always folds to a value that fits in 16 bits. Code points outside the listed ranges, surrogates
// included, come back unchanged.
uint32_t FoldForTypeAhead(uint32_t c) {
    if (c < 0x80) return c >= 'A' && c <= 'Z' ? c + 32 : c;
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 32;
    if (c >= 0x100 && c <= 0x17F) {
        // These four code points have no simple pairing inside this block, so they keep their own
        // value.
        if (c == 0x130 || c == 0x131 || c == 0x138 || c == 0x149) return c;
        if (c == 0x178) return 0xFF;
        if (c <= 0x137 || (c >= 0x14A && c <= 0x177)) return EvenToOdd(c);
        if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) return OddToEven(c);
        return c;
    }
    if (c >= 0x370 && c <= 0x3FF) {
        // Greek capitals are 32 below their small letters. 0x3A2 is skipped because it has no
        // capital.
        if (c >= 0x391 && c <= 0x3AB && c != 0x3A2) return c + 32;
        if (c == 0x386) return 0x3AC;
        if (c >= 0x388 && c <= 0x38A) return c + 37;
        if (c == 0x38C) return 0x3CC;
        if (c == 0x38E || c == 0x38F) return c + 63;
        if (c == 0x3C2) return 0x3C3; // final sigma
        return c;
    }
    if (c >= 0x400 && c <= 0x52F) {
        // The first sixteen Cyrillic capitals are 80 below their small forms, and the next
        // thirty-two are 32 below theirs.
        if (c <= 0x40F) return c + 80;
        if (c <= 0x42F) return c + 32;
        if (c >= 0x460 && c <= 0x481) return EvenToOdd(c);
        if (c >= 0x48A && c <= 0x4BF) return EvenToOdd(c);
        if (c == 0x4C0) return 0x4CF;
        if (c >= 0x4C1 && c <= 0x4CE) return c % 2 == 1 ? c + 1 : c;
        if (c >= 0x4D0) return EvenToOdd(c);
        return c;
    }
    if (c >= 0xFF21 && c <= 0xFF3A) return c + 32;
    return c;
}

// An empty prefix always matches. Text shorter than the prefix never matches.
bool StartsWithTyped(std::wstring_view text, std::u32string_view prefix, bool koreanInitials) {
    size_t i = 0;
    for (char32_t want : prefix) {
        if (i >= text.size()) return false;
        char32_t c = text[i++];
        // A valid lead and trail pair is joined into one code point. A lone surrogate is compared
        // as it stands.
        if (c >= 0xD800 && c <= 0xDBFF && i < text.size() && text[i] >= 0xDC00 && text[i] <= 0xDFFF)
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i++] - 0xDC00);
        c = FoldForTypeAhead(c);
        if (c == want) continue;
        // This lets a typed initial consonant stand for any whole syllable that starts with it.
        if (koreanInitials && IsInitialOf(want, c)) continue;
        return false;
    }
    return true;
}

bool TypeAhead::InProgress(double nowMs) const {
    return !buffer_.empty() && nowMs - lastTimeMs_ <= timeoutMs;
}

bool TypeAhead::Add(uint32_t codePoint, double nowMs) {
    // C0 controls, DEL, C1 controls and values beyond the Unicode range are refused. Add then
    // returns false, so the caller leaves the key unhandled.
    if (codePoint < 0x20 || (codePoint >= 0x7F && codePoint <= 0x9F) || codePoint > 0x10FFFF) return false;
    // A key after the timeout starts a new search rather than extending the old one.
    if (!InProgress(nowMs)) buffer_.clear();
    if (buffer_.empty() && codePoint == U' ') return false;
    buffer_.push_back(char32_t(FoldForTypeAhead(codePoint)));
    lastTimeMs_ = nowMs;
    return true;
}

int64_t TypeAhead::Find(int64_t focus, int64_t count,
                        const std::function<std::wstring_view(int64_t row)>& textOf) {
    if (count <= 0 || buffer_.empty()) return -1;
    // The cache is rebuilt whenever the row count differs from the last call. A change of text at
    // the same count needs ForgetRows.
    if (firsts_.size() != size_t(count)) {
        firsts_.resize(size_t(count));
        for (int64_t row = 0; row < count; ++row) {
            const std::wstring_view text = textOf(row);
            const uint16_t first = text.empty() ? 0 : uint16_t(text[0]);
            // Storing a lead surrogate unfolded makes mayMatch treat such rows as possible
            // matches, so StartsWithTyped checks them in full.
            firsts_[size_t(row)] = IsSurrogate(first) ? first : uint16_t(FoldForTypeAhead(first));
        }
    }
    const bool hasFocus = focus >= 0 && focus < count;
    auto scan = [&](std::u32string_view typed, int64_t start) -> int64_t {
        // Only a typed initial consonant matches syllables; the syllables themselves match exactly.
        const bool initials = koreanInitials && std::any_of(typed.begin(), typed.end(), IsInitial);
        const char32_t want = typed[0];
        const bool wantsSyllables = initials && IsInitial(want);
        // Most rows fail on their first letter, which is kept: only the others are read.
        auto mayMatch = [&](uint16_t first) {
            return first == want || IsSurrogate(first) || (wantsSyllables && IsInitialOf(want, first));
        };
        for (int64_t k = 0; k < count; ++k) {
            // This wraps the scan past the last row back to row 0, so every row is tried once.
            const int64_t row = start + k < count ? start + k : start + k - count;
            if (mayMatch(firsts_[size_t(row)]) && StartsWithTyped(textOf(row), typed, initials)) return row;
        }
        return -1;
    };
    // A single letter searches from the row after the focus, so each fresh letter moves on. A
    // longer buffer starts at the focus, so the current row stays selected while it still matches.
    // Example: rows apple, avocado, banana with focus 0. Typing a starts at row 1 and finds
    // avocado.
    int64_t start = hasFocus ? (buffer_.size() == 1 ? (focus + 1) % count : focus) : 0;
    int64_t found = scan(buffer_, start);
    if (found >= 0) return found;
    // When the buffer is one letter repeated, it steps through the rows starting with that letter.
    // Continuing the example, a second a gives aa, which matches nothing. The scan for a then
    // starts at row 2 and wraps to apple.
    const bool repeated = buffer_.size() > 1 && std::all_of(buffer_.begin(), buffer_.end(),
                                                            [this](char32_t c) { return c == buffer_[0]; });
    if (!repeated) return -1;
    return scan(std::u32string_view(buffer_).substr(0, 1), hasFocus ? (focus + 1) % count : 0);
}

} // namespace Zembra::Widget::List
