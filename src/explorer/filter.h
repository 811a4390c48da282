// The filter box's language: words that must all match, '|' between alternatives, '!' to negate,
// double quotes around spaces, '*' and '?' as wildcards; case ignored, Korean initial consonants
// match the syllables they begin.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Zembra::Explorer {

// The lower-case form of every UTF-16 unit (invariant mapping). Built on first use, never freed.
const uint16_t* FoldTable();

// The 19 initial consonants as compatibility jamo, in syllable order.
inline constexpr wchar_t InitialConsonants[] = L"ㄱㄲㄴㄷㄸㄹㅁㅂㅃㅅㅆㅇㅈㅉㅊㅋㅌㅍㅎ";

enum class MatchKind : uint8_t { Contains = 0, StartsWith = 1, EndsWith = 2, Wildcard = 3 };

struct FilterTerm {
    std::wstring pattern; // folded
    MatchKind kind = MatchKind::Contains;
    bool negate = false;
    bool initials = false; // the pattern holds a consonant
    // Every name unit that folds to the pattern's first unit (at most 4; none when there are more),
    // so a search can skip ahead to where a match may start without folding each unit.
    wchar_t firstUnits[4] = {};
    uint8_t firstUnitCount = 0;
};

struct Filter {
    // Any alternative may pass; within one, every term must. None at all matches everything.
    std::vector<std::vector<FilterTerm>> alternatives;

    // Allocates nothing; safe to call from many threads at once.
    bool Matches(std::wstring_view name) const;
};

Filter CompileFilter(std::wstring_view text);
// The text holds at least one word: it filters something.
bool FilterIsActive(std::wstring_view text);

} // namespace Zembra::Explorer
