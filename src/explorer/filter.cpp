#include "explorer/filter.h"

#include <windows.h>

#include <emmintrin.h>

#include <algorithm>

namespace Zembra::Explorer {

namespace {

constexpr wchar_t FirstConsonant = 0x3131, LastConsonant = 0x314E;
constexpr wchar_t FirstSyllable = 0xAC00, LastSyllable = 0xD7A3;
constexpr int SyllablesPerInitial = 588;

uint16_t* BuildFoldTable() {
    auto* table = new uint16_t[65536];
    for (uint32_t i = 0; i < 65536; ++i)
        table[i] = static_cast<uint16_t>(i);
    // Surrogates and U+0000 keep their value; each range is mapped whole or not at all.
    auto mapRange = [table](uint32_t first, uint32_t last) {
        int count = static_cast<int>(last - first + 1);
        std::wstring source(count, L'\0'), mapped(count, L'\0');
        for (int i = 0; i < count; ++i)
            source[i] = static_cast<wchar_t>(first + i);
        if (LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_LOWERCASE, source.data(), count, mapped.data(), count,
                          nullptr, nullptr, 0) != count)
            return;
        for (int i = 0; i < count; ++i)
            table[first + i] = static_cast<uint16_t>(mapped[i]);
    };
    mapRange(0x0001, 0xD7FF);
    mapRange(0xE000, 0xFFFF);
    return table;
}

bool IsConsonant(wchar_t c) {
    return c >= FirstConsonant && c <= LastConsonant;
}

// The units that fold to another unit, by the unit they fold to: all a folded unit needs, besides
// itself, to be spelled every way. Made on first use, never freed.
const std::vector<std::pair<uint16_t, uint16_t>>& Unfoldings() {
    static const auto* table = [] {
        auto* pairs = new std::vector<std::pair<uint16_t, uint16_t>>;
        const uint16_t* fold = FoldTable();
        for (uint32_t u = 1; u < 65536; ++u)
            if (fold[u] != u) pairs->push_back({fold[u], static_cast<uint16_t>(u)});
        std::sort(pairs->begin(), pairs->end());
        return pairs;
    }();
    return *table;
}

// Every unit that folds to the folded unit, in ascending order.
template <class Add> void Spellings(const uint16_t* fold, wchar_t unit, Add&& add) {
    const auto folded = static_cast<uint16_t>(unit);
    std::vector<uint16_t> units;
    if (folded != 0 && fold[folded] == folded) units.push_back(folded);
    const auto& unfoldings = Unfoldings();
    for (auto it =
             std::lower_bound(unfoldings.begin(), unfoldings.end(), std::pair<uint16_t, uint16_t>{folded, 0});
         it != unfoldings.end() && it->first == folded; ++it)
        units.push_back(it->second);
    std::sort(units.begin(), units.end());
    for (uint16_t u : units)
        add(static_cast<wchar_t>(u));
}

// Pattern unit p (folded) against name unit c. With initials, a consonant also matches every
// syllable that begins with it.
template <bool Initials> inline bool UnitsEqual(const uint16_t* fold, wchar_t p, wchar_t c) {
    if (p == static_cast<wchar_t>(fold[static_cast<uint16_t>(c)])) return true;
    if constexpr (Initials)
        return IsConsonant(p) && c >= FirstSyllable && c <= LastSyllable &&
               p == InitialConsonants[(c - FirstSyllable) / SyllablesPerInitial];
    return false;
}

template <bool Initials> bool EqualAt(const uint16_t* fold, std::wstring_view pattern, const wchar_t* name) {
    for (size_t k = 0; k < pattern.size(); ++k)
        if (!UnitsEqual<Initials>(fold, pattern[k], name[k])) return false;
    return true;
}

template <bool Initials>
bool WildcardMatch(const uint16_t* fold, std::wstring_view p, std::wstring_view name) {
    size_t i = 0, j = 0, star = std::wstring_view::npos, mark = 0;
    while (i < name.size()) {
        if (j < p.size() && p[j] == L'*') {
            star = j++;
            mark = i;
        } else if (j < p.size() && (p[j] == L'?' || UnitsEqual<Initials>(fold, p[j], name[i]))) {
            ++i;
            ++j;
        } else if (star != std::wstring_view::npos) {
            // Let the last '*' swallow one more unit and try again from there.
            j = star + 1;
            i = ++mark;
        } else {
            return false;
        }
    }
    while (j < p.size() && p[j] == L'*')
        ++j;
    return j == p.size();
}

template <bool Initials> bool Contains(const uint16_t* fold, std::wstring_view p, std::wstring_view name) {
    if (p.empty()) return true;
    if (name.size() < p.size()) return false;
    const wchar_t first = p[0];
    const std::wstring_view rest = p.substr(1);
    const size_t last = name.size() - p.size();
    for (size_t i = 0; i <= last; ++i)
        if (UnitsEqual<Initials>(fold, first, name[i]) && EqualAt<Initials>(fold, rest, name.data() + i + 1))
            return true;
    return false;
}

// Contains for a pattern whose first unit has few spellings: eight name units are compared with
// every spelling at once, and only the places where one fits are checked further.
bool ContainsByFirstUnits(const uint16_t* fold, const FilterTerm& term, std::wstring_view name) {
    std::wstring_view p = term.pattern;
    if (name.size() < p.size()) return false;
    const std::wstring_view rest = p.substr(1);
    const size_t last = name.size() - p.size(); // the last place a match can start
    __m128i spellings[4];
    for (int k = 0; k < term.firstUnitCount; ++k)
        spellings[k] = _mm_set1_epi16(static_cast<short>(term.firstUnits[k]));
    size_t i = 0;
    for (; i + 8 <= last + 1; i += 8) {
        __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(name.data() + i));
        __m128i hits = _mm_cmpeq_epi16(units, spellings[0]);
        for (int k = 1; k < term.firstUnitCount; ++k)
            hits = _mm_or_si128(hits, _mm_cmpeq_epi16(units, spellings[k]));
        unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(hits));
        while (mask) {
            unsigned bit = static_cast<unsigned>(__builtin_ctz(mask));
            if (EqualAt<false>(fold, rest, name.data() + i + bit / 2 + 1)) return true;
            mask &= ~(3u << bit);
        }
    }
    for (; i <= last; ++i) {
        wchar_t c = name[i];
        bool spelled = false;
        for (int k = 0; k < term.firstUnitCount; ++k)
            spelled |= c == term.firstUnits[k];
        if (spelled && EqualAt<false>(fold, rest, name.data() + i + 1)) return true;
    }
    return false;
}

template <bool Initials>
bool TermMatchesAs(const uint16_t* fold, const FilterTerm& term, std::wstring_view name) {
    std::wstring_view p = term.pattern;
    switch (term.kind) {
    case MatchKind::Contains:
        if (!Initials && term.firstUnitCount > 0) return ContainsByFirstUnits(fold, term, name);
        return Contains<Initials>(fold, p, name);
    case MatchKind::StartsWith:
        return name.size() >= p.size() && EqualAt<Initials>(fold, p, name.data());
    case MatchKind::EndsWith:
        return name.size() >= p.size() && EqualAt<Initials>(fold, p, name.data() + name.size() - p.size());
    case MatchKind::Wildcard:
        return WildcardMatch<Initials>(fold, p, name);
    }
    return false;
}

bool TermMatches(const uint16_t* fold, const FilterTerm& term, std::wstring_view name) {
    return term.initials ? TermMatchesAs<true>(fold, term, name) : TermMatchesAs<false>(fold, term, name);
}

FilterTerm MakeTerm(const std::wstring& raw, bool negate) {
    const uint16_t* fold = FoldTable();
    FilterTerm term;
    term.negate = negate;
    for (wchar_t c : raw) {
        wchar_t folded = static_cast<wchar_t>(fold[static_cast<uint16_t>(c)]);
        if (IsConsonant(folded)) term.initials = true;
        if (folded == L'*' && !term.pattern.empty() && term.pattern.back() == L'*') continue;
        term.pattern += folded;
    }
    std::wstring& p = term.pattern;
    size_t stars = 0;
    bool question = false;
    for (wchar_t c : p) {
        stars += c == L'*';
        question |= c == L'?';
    }
    if (stars == 0 && !question) {
        term.kind = MatchKind::Contains;
    } else if (p == L"*") {
        term.kind = MatchKind::Contains;
        p.clear();
    } else if (question) {
        term.kind = MatchKind::Wildcard;
    } else if (stars == 1 && p.front() == L'*') {
        term.kind = MatchKind::EndsWith;
        p.erase(0, 1);
    } else if (stars == 1 && p.back() == L'*') {
        term.kind = MatchKind::StartsWith;
        p.pop_back();
    } else if (stars == 2 && p.front() == L'*' && p.back() == L'*') {
        term.kind = MatchKind::Contains;
        p = p.substr(1, p.size() - 2);
    } else {
        term.kind = MatchKind::Wildcard;
    }
    if (term.kind == MatchKind::Contains && !p.empty() && !term.initials) {
        size_t count = 0;
        Spellings(fold, p[0], [&](wchar_t u) {
            if (count < 4) term.firstUnits[count] = u;
            ++count;
        });
        term.firstUnitCount = count <= 4 ? static_cast<uint8_t>(count) : 0;
    }
    return term;
}

} // namespace

const uint16_t* FoldTable() {
    static const uint16_t* table = BuildFoldTable();
    return table;
}

Filter CompileFilter(std::wstring_view text) {
    Filter filter;
    std::vector<FilterTerm> alternative;
    std::wstring chars;
    bool negate = false, started = false, quoted = false;

    auto finishTerm = [&] {
        if (!chars.empty()) alternative.push_back(MakeTerm(chars, negate));
        chars.clear();
        negate = false;
        started = false;
    };
    auto finishAlternative = [&] {
        finishTerm();
        if (!alternative.empty()) filter.alternatives.push_back(std::move(alternative));
        alternative.clear();
    };

    for (wchar_t ch : text) {
        if (ch == L'"') {
            quoted = !quoted;
            started = true;
        } else if (quoted) {
            chars += ch;
        } else if (ch == L' ' || ch == L'\t') {
            finishTerm();
        } else if (ch == L'!') {
            if (!started)
                negate = true;
            else
                chars += ch;
            started = true;
        } else if (ch == L'|') {
            finishAlternative();
        } else {
            chars += ch;
            started = true;
        }
    }
    finishAlternative();
    return filter;
}

namespace {

// How far ahead of a search through names the next units are asked for, in units: the processor
// alone does not fetch far enough ahead to keep one thread busy.
constexpr size_t StreamAhead = 512;

// Words whose first two units are compared together, at most.
constexpr size_t MaxPairWords = 4;

// Wide comparisons: which of eight units belong to a set.
struct WideSet {
    __m128i units[8];
    __m128i lows[2], widths[2];
    size_t unitCount = 0, rangeCount = 0;

    // A set too large to compare this way holds nothing here; callers check Fits first.
    template <class Set> static bool Fits(const Set& set) {
        return set.units.size() <= 8 && set.ranges.size() <= 2;
    }
    template <class Set> explicit WideSet(const Set& set) {
        if (!Fits(set)) return;
        unitCount = set.units.size();
        rangeCount = set.ranges.size();
        // Unused places repeat a unit of the set (or one no name has), so that four comparisons
        // are always made without counting.
        wchar_t pad = unitCount ? set.units[0] : L'\xFFFF';
        for (size_t k = 0; k < 8; ++k)
            units[k] = _mm_set1_epi16(static_cast<short>(k < unitCount ? set.units[k] : pad));
        for (size_t k = 0; k < rangeCount; ++k) {
            lows[k] = _mm_set1_epi16(static_cast<short>(set.ranges[k].first));
            widths[k] = _mm_set1_epi16(static_cast<short>(set.ranges[k].second - set.ranges[k].first));
        }
    }
    __m128i Test(__m128i block) const {
        __m128i hits =
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi16(block, units[0]), _mm_cmpeq_epi16(block, units[1])),
                         _mm_or_si128(_mm_cmpeq_epi16(block, units[2]), _mm_cmpeq_epi16(block, units[3])));
        if (unitCount > 4) {
            hits = _mm_or_si128(
                hits, _mm_or_si128(_mm_cmpeq_epi16(block, units[4]), _mm_cmpeq_epi16(block, units[5])));
            hits = _mm_or_si128(
                hits, _mm_or_si128(_mm_cmpeq_epi16(block, units[6]), _mm_cmpeq_epi16(block, units[7])));
        }
        for (size_t k = 0; k < rangeCount; ++k) {
            // unit - low <= width, unsigned: the saturating difference from the width is zero.
            __m128i offset = _mm_sub_epi16(block, lows[k]);
            hits =
                _mm_or_si128(hits, _mm_cmpeq_epi16(_mm_subs_epu16(offset, widths[k]), _mm_setzero_si128()));
        }
        return hits;
    }
    size_t Cost() const { return std::max<size_t>(unitCount, 4) + 3 * rangeCount; }
};

} // namespace

struct FilterLocator::Wide {
    std::vector<std::pair<WideSet, WideSet>> pairs; // each word's first and second units
    WideSet starts;
    // When every word begins with two units whose spellings differ only in case (ASCII), each
    // word's two units folded by setting bit 5, as one 32-bit value.
    std::vector<uint32_t> caselessPairs;

    explicit Wide(const FilterLocator& locator) : starts(locator.starts_) {
        for (const Word& word : locator.words_)
            if (!word.second.units.empty() || !word.second.ranges.empty())
                pairs.emplace_back(WideSet(word.first), WideSet(word.second));
        auto caseless = [](wchar_t unit, const UnitSet& set) {
            if (unit >= 0x80 || !set.ranges.empty()) return false;
            for (wchar_t spelling : set.units)
                if ((spelling | 0x20) != (unit | 0x20)) return false;
            return true;
        };
        for (const Word& word : locator.words_) {
            if (word.pattern.size() < 2 || !caseless(word.pattern[0], word.first) ||
                !caseless(word.pattern[1], word.second) || locator.words_.size() > MaxPairWords) {
                caselessPairs.clear();
                break;
            }
            caselessPairs.push_back(uint32_t(word.pattern[0] | 0x20) | uint32_t(word.pattern[1] | 0x20)
                                                                           << 16);
        }
    }
};

// The locator's words as names kept at one byte a unit can hold them: each unit of a word must
// have a spelling below 0x100 (no syllable does, so a word with initials or Hangul is left out).
struct FilterLocator::Narrow {
    struct Word {
        std::wstring pattern; // folded
    };
    std::vector<Word> words;
    bool starts[256] = {};          // the bytes any word can begin with
    std::vector<uint8_t> startList; // the same, listed, when few enough to compare at once
    // When every word begins with two ASCII units whose one-byte spellings differ only in case:
    // each word's two units with bit 5 set, as one 16-bit value (as for wide names).
    std::vector<uint16_t> caselessPairs;

    explicit Narrow(const FilterLocator& locator) {
        const uint16_t* fold = FoldTable();
        auto oneByteSpellings = [fold](wchar_t unit) {
            std::vector<uint8_t> bytes;
            Spellings(fold, unit, [&bytes](wchar_t u) {
                if (u < 0x100) bytes.push_back(static_cast<uint8_t>(u));
            });
            return bytes;
        };
        bool caseless = locator.words_.size() <= MaxPairWords;
        for (const FilterLocator::Word& word : locator.words_) {
            bool fits = !word.pattern.empty();
            for (wchar_t unit : word.pattern)
                fits = fits && !oneByteSpellings(unit).empty();
            if (!fits) continue;
            for (uint8_t b : oneByteSpellings(word.pattern[0]))
                starts[b] = true;
            auto caselessUnit = [&](wchar_t unit) {
                if (unit >= 0x80) return false;
                for (uint8_t b : oneByteSpellings(unit))
                    if ((b | 0x20) != (unit | 0x20)) return false;
                return true;
            };
            caseless = caseless && word.pattern.size() >= 2 && caselessUnit(word.pattern[0]) &&
                       caselessUnit(word.pattern[1]);
            if (caseless)
                caselessPairs.push_back(uint16_t(word.pattern[0] | 0x20) | uint16_t(word.pattern[1] | 0x20)
                                                                               << 8);
            words.push_back({word.pattern});
        }
        if (!caseless || words.empty()) caselessPairs.clear();
        for (int b = 0; b < 256; ++b)
            if (starts[b]) startList.push_back(static_cast<uint8_t>(b));
        if (startList.size() > 8) startList.clear();
    }

    bool WordAt(const uint8_t* units, size_t count, size_t at) const {
        const uint16_t* fold = FoldTable();
        for (const Word& word : words) {
            const std::wstring& p = word.pattern;
            if (at + p.size() > count) continue;
            size_t k = 0;
            while (k < p.size() && fold[units[at + k]] == static_cast<uint16_t>(p[k]))
                ++k;
            if (k == p.size()) return true;
        }
        return false;
    }
};

bool FilterLocator::UnitSet::Holds(wchar_t c) const {
    if (std::find(units.begin(), units.end(), c) != units.end()) return true;
    for (const auto& [low, high] : ranges)
        if (c >= low && c <= high) return true;
    return false;
}

FilterLocator::FilterLocator(const Filter& filter) {
    if (filter.alternatives.empty()) return;
    const uint16_t* fold = FoldTable();
    auto spell = [fold](wchar_t unit, bool initials, UnitSet& set) {
        // A cluster (ㄳ, ㄺ, ...) lies among the consonants but begins no syllable: it matches itself.
        const wchar_t* initial =
            std::find(std::begin(InitialConsonants), std::end(InitialConsonants) - 1, unit);
        if (initials && IsConsonant(unit) && initial != std::end(InitialConsonants) - 1) {
            wchar_t from =
                static_cast<wchar_t>(FirstSyllable + (initial - InitialConsonants) * SyllablesPerInitial);
            std::pair range{from, static_cast<wchar_t>(from + SyllablesPerInitial - 1)};
            if (std::find(set.ranges.begin(), set.ranges.end(), range) == set.ranges.end())
                set.ranges.push_back(range);
        }
        Spellings(fold, unit, [&set](wchar_t u) {
            if (std::find(set.units.begin(), set.units.end(), u) == set.units.end()) set.units.push_back(u);
        });
    };
    for (const auto& alternative : filter.alternatives) {
        // The longest word the alternative cannot match without: the fewest places to check. A
        // name that ends with a word holds it too.
        const FilterTerm* pick = nullptr;
        for (const FilterTerm& term : alternative) {
            bool literal = term.kind != MatchKind::Wildcard;
            if (!term.negate && literal && !term.pattern.empty() &&
                (!pick || term.pattern.size() > pick->pattern.size()))
                pick = &term;
        }
        if (!pick) return;
        Word word{pick->pattern, pick->initials, {}, {}};
        spell(word.pattern[0], word.initials, word.first);
        spell(word.pattern[0], word.initials, starts_);
        if (word.pattern.size() > 1) spell(word.pattern[1], word.initials, word.second);
        words_.push_back(std::move(word));
    }
    // Past this many comparisons per eight units, testing them costs more than it saves.
    constexpr size_t Budget = 16;
    size_t pairCost = 0;
    pairs_ = true;
    for (const Word& word : words_) {
        pairs_ = pairs_ && word.pattern.size() > 1 && WideSet::Fits(word.first) && WideSet::Fits(word.second);
        pairCost += word.first.units.size() + word.second.units.size() +
                    3 * (word.first.ranges.size() + word.second.ranges.size());
    }
    pairs_ = pairs_ && pairCost <= Budget && words_.size() <= MaxPairWords;
    if (pairs_ || (WideSet::Fits(starts_) && WideSet(starts_).Cost() <= Budget)) {
        wide_ = std::make_shared<Wide>(*this);
        narrow_ = std::make_shared<Narrow>(*this);
    }
}

bool FilterLocator::WordAt(std::wstring_view units, size_t at) const {
    const uint16_t* fold = FoldTable();
    for (const Word& word : words_) {
        if (at + word.pattern.size() > units.size()) continue;
        if (word.initials ? EqualAt<true>(fold, word.pattern, units.data() + at)
                          : EqualAt<false>(fold, word.pattern, units.data() + at))
            return true;
    }
    return false;
}

size_t FilterLocator::Next(std::wstring_view units, size_t from) const {
    const size_t n = units.size();
    const wchar_t* data = units.data();
    size_t i = from;
    auto check = [&](unsigned mask, size_t& found) {
        while (mask) {
            unsigned bit = static_cast<unsigned>(__builtin_ctz(mask));
            if (WordAt(units, i + bit / 2)) {
                found = i + bit / 2;
                return true;
            }
            mask &= ~(3u << bit);
        }
        return false;
    };
    size_t found = n;
    if (wide_ && !wide_->caselessPairs.empty()) {
        // Both units of every word at once, at even places from one load and at odd places from
        // the next; setting bit 5 folds ASCII case (and makes a few other units look alike, which
        // the check of the whole word sorts out).
        const __m128i caseBit = _mm_set1_epi16(0x20);
        __m128i pairs[MaxPairWords];
        const size_t count = wide_->caselessPairs.size();
        for (size_t w = 0; w < count; ++w)
            pairs[w] = _mm_set1_epi32(static_cast<int>(wide_->caselessPairs[w]));
        for (; i + 9 <= n; i += 8) {
            if ((i & 31) == 0)
                _mm_prefetch(reinterpret_cast<const char*>(data + i + StreamAhead), _MM_HINT_T0);
            __m128i even = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i)), caseBit);
            __m128i odd =
                _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i + 1)), caseBit);
            __m128i evenHits = _mm_setzero_si128(), oddHits = _mm_setzero_si128();
            for (size_t w = 0; w < count; ++w) {
                evenHits = _mm_or_si128(evenHits, _mm_cmpeq_epi32(even, pairs[w]));
                oddHits = _mm_or_si128(oddHits, _mm_cmpeq_epi32(odd, pairs[w]));
            }
            unsigned mask = (static_cast<unsigned>(_mm_movemask_epi8(evenHits)) & 0x3333) |
                            (static_cast<unsigned>(_mm_movemask_epi8(oddHits)) & 0x3333) << 2;
            if (check(mask, found)) return found;
        }
    } else if (pairs_) {
        // A word's second unit is compared only in the blocks where its first one appears: few
        // places are left to check, and blocks without any first unit cost no more than before.
        const auto& sets = wide_->pairs;
        const size_t count = sets.size();
        __m128i firsts[MaxPairWords];
        for (; i + 9 <= n; i += 8) {
            if ((i & 31) == 0)
                _mm_prefetch(reinterpret_cast<const char*>(data + i + StreamAhead), _MM_HINT_T0);
            __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
            __m128i any = _mm_setzero_si128();
            for (size_t w = 0; w < count; ++w)
                any = _mm_or_si128(any, firsts[w] = sets[w].first.Test(block));
            if (!_mm_movemask_epi8(any)) continue;
            __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i + 1));
            __m128i hits = _mm_setzero_si128();
            for (size_t w = 0; w < count; ++w)
                hits = _mm_or_si128(hits, _mm_and_si128(firsts[w], sets[w].second.Test(next)));
            if (check(static_cast<unsigned>(_mm_movemask_epi8(hits)), found)) return found;
        }
    } else if (wide_) {
        const WideSet& starts = wide_->starts;
        for (; i + 8 <= n; i += 8) {
            if ((i & 31) == 0)
                _mm_prefetch(reinterpret_cast<const char*>(data + i + StreamAhead), _MM_HINT_T0);
            __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
            if (check(static_cast<unsigned>(_mm_movemask_epi8(starts.Test(block))), found)) return found;
        }
    }
    for (; i < n; ++i)
        if (starts_.Holds(data[i]) && WordAt(units, i)) return i;
    return n;
}

size_t FilterLocator::Next(const uint8_t* data, size_t n, size_t from) const {
    if (!narrow_ || narrow_->words.empty()) return n;
    const Narrow& narrow = *narrow_;
    size_t i = from;
    auto check = [&](unsigned mask, size_t& found) {
        while (mask) {
            const unsigned bit = static_cast<unsigned>(__builtin_ctz(mask));
            if (narrow.WordAt(data, n, i + bit)) {
                found = i + bit;
                return true;
            }
            mask &= mask - 1;
        }
        return false;
    };
    size_t found = n;
    if (!narrow.caselessPairs.empty()) {
        // Both units of every word at once, sixteen places a step: even places from one load, odd
        // ones from the next; setting bit 5 folds ASCII case (the check of the word sorts out the
        // few other bytes it makes look alike).
        const __m128i caseBit = _mm_set1_epi8(0x20);
        __m128i pairs[MaxPairWords];
        const size_t count = narrow.caselessPairs.size();
        for (size_t w = 0; w < count; ++w)
            pairs[w] = _mm_set1_epi16(static_cast<short>(narrow.caselessPairs[w]));
        for (; i + 17 <= n; i += 16) {
            if (((i - from) & 63) == 0)
                _mm_prefetch(reinterpret_cast<const char*>(data + i + 2 * StreamAhead), _MM_HINT_T0);
            __m128i even = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i)), caseBit);
            __m128i odd =
                _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i + 1)), caseBit);
            __m128i evenHits = _mm_setzero_si128(), oddHits = _mm_setzero_si128();
            for (size_t w = 0; w < count; ++w) {
                evenHits = _mm_or_si128(evenHits, _mm_cmpeq_epi16(even, pairs[w]));
                oddHits = _mm_or_si128(oddHits, _mm_cmpeq_epi16(odd, pairs[w]));
            }
            const unsigned mask = (static_cast<unsigned>(_mm_movemask_epi8(evenHits)) & 0x5555) |
                                  (static_cast<unsigned>(_mm_movemask_epi8(oddHits)) & 0x5555) << 1;
            if (check(mask, found)) return found;
        }
    } else if (!narrow.startList.empty()) {
        const size_t count = narrow.startList.size();
        __m128i starts[8];
        for (size_t k = 0; k < count; ++k)
            starts[k] = _mm_set1_epi8(static_cast<char>(narrow.startList[k]));
        for (; i + 16 <= n; i += 16) {
            if (((i - from) & 63) == 0)
                _mm_prefetch(reinterpret_cast<const char*>(data + i + 2 * StreamAhead), _MM_HINT_T0);
            const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
            __m128i hits = _mm_cmpeq_epi8(block, starts[0]);
            for (size_t k = 1; k < count; ++k)
                hits = _mm_or_si128(hits, _mm_cmpeq_epi8(block, starts[k]));
            if (check(static_cast<unsigned>(_mm_movemask_epi8(hits)), found)) return found;
        }
    }
    for (; i < n; ++i)
        if (narrow.starts[data[i]] && narrow.WordAt(data, n, i)) return i;
    return n;
}

bool FilterIsActive(std::wstring_view text) {
    return !CompileFilter(text).alternatives.empty();
}

bool Filter::Matches(std::wstring_view name) const {
    if (alternatives.empty()) return true;
    const uint16_t* fold = FoldTable();
    for (const auto& alternative : alternatives) {
        bool passes = true;
        for (const FilterTerm& term : alternative) {
            if (TermMatches(fold, term, name) == term.negate) {
                passes = false;
                break;
            }
        }
        if (passes) return true;
    }
    return false;
}

} // namespace Zembra::Explorer
