// The filter box's language: words that must all match, '|' between alternatives, '!' to negate,
// double quotes around spaces, '*' and '?' as wildcards; case ignored, Korean initial consonants
// match the syllables they begin.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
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

// Finds, in many names stored back to back, the places where a name may match, without looking at
// each name: every alternative of the filter needs one of its words somewhere in a matching name,
// so only the names that hold such a word need matching in full. Some filters have no such word
// for every alternative (only negations, wildcards, endings); Usable() is false for them.
class FilterLocator {
public:
    explicit FilterLocator(const Filter& filter);
    bool Usable() const { return wide_ != nullptr; }
    // The first position at or after from where one of the words starts, or units.size() when
    // none does. A word found may run across the end of one name into the next.
    size_t Next(std::wstring_view units, size_t from) const;
    // The same over names kept at one byte a unit (each byte the unit of that value): only the
    // words such a name can hold are looked for, so a word of other scripts finds none at once.
    size_t Next(const uint8_t* units, size_t count, size_t from) const;

private:
    // The name units one pattern unit matches: its spellings, and for an initial consonant the
    // syllables it begins.
    struct UnitSet {
        std::vector<wchar_t> units;
        std::vector<std::pair<wchar_t, wchar_t>> ranges;
        bool Holds(wchar_t c) const;
    };
    struct Word {
        std::wstring pattern; // folded
        bool initials = false;
        UnitSet first, second; // second: empty for a word of one unit
    };
    std::vector<Word> words_;
    UnitSet starts_;     // every word's first units together
    bool pairs_ = false; // every word has two units, few enough spellings to test both at once
    struct Wide;         // the sets above as wide comparisons, made once; none when not usable
    std::shared_ptr<const Wide> wide_;
    struct Narrow; // the words a one-byte name can hold, and how to find them; made with wide_
    std::shared_ptr<const Narrow> narrow_;

    bool WordAt(std::wstring_view units, size_t at) const;
};

Filter CompileFilter(std::wstring_view text);
// The text holds at least one word: it filters something.
bool FilterIsActive(std::wstring_view text);

} // namespace Zembra::Explorer
