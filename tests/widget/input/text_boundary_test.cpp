/*
 * Checks the grapheme and word rules of each ITextBoundary from Available() against hand-listed
 * boundary offsets, querying from every position 0 through one past the end. Each suite is
 * instantiated once per available implementation, and cases marked simpleOnly are skipped when
 * that instance is ICU. Offsets count UTF-16 code units, so a character above U+FFFF spans two:
 * "x", a thumbs-up, a skin tone and "y" are 1+2+2+1 = 6 units with boundaries 0, 1, 5, 6. Two free
 * tests cover the default factory's choice and the per-code-point word classes.
 */
#include "boundaries.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace TestBoundaries;

namespace {

// Spells out the text as hex code units for failure traces, so a surrogate pair shows as two
// values and an unpaired surrogate is visible.
std::string Hex(const std::wstring& s) {
    std::string out;
    char buffer[8];
    for (wchar_t u : s) {
        snprintf(buffer, sizeof buffer, "%04X ", unsigned(u));
        out += buffer;
    }
    return out;
}

// Checks every query of one kind against the full list of boundaries of a text (0 and the
// length included), at every position from 0 to past the end.
void CheckAgainst(const std::wstring& text, const std::vector<size_t>& boundaries,
                  size_t (ITextBoundary::*next)(const wchar_t*, size_t, size_t),
                  size_t (ITextBoundary::*previous)(const wchar_t*, size_t, size_t), ITextBoundary& b) {
    // Positions run up to length + 1 so that the query one past the end is checked as well.
    const size_t length = text.size();
    for (size_t p = 0; p <= length + 1; ++p) {
        SCOPED_TRACE("at " + std::to_string(p));
        // With no listed boundary above p, including every p at or past the end, the expected next
        // boundary is the length.
        size_t expectedNext = length;
        for (size_t x : boundaries)
            if (x > p) {
                expectedNext = x;
                break;
            }
        // Clamping p to the length makes a position past the end behave like the end: its previous
        // boundary is the last one below the length.
        size_t expectedPrevious = 0;
        for (size_t x : boundaries)
            if (x < std::min(p, length)) expectedPrevious = x;
        EXPECT_EQ((b.*next)(text.data(), length, p), expectedNext);
        EXPECT_EQ((b.*previous)(text.data(), length, p), expectedPrevious);
    }
}

// One grapheme case: a text and every cluster boundary in it, 0 and the length included.
struct BoundaryCase {
    const char* name;
    std::wstring text;
    std::vector<size_t> boundaries;
    bool simpleOnly; // ICU's full rules differ here from the subset
};

// A case such as "CR LF is one cluster, CR CR is two" reads "a\r\r\nb" as a, CR, CR LF, b, giving
// 0, 1, 2, 4, 5.
const BoundaryCase GraphemeCases[] = {
    {"empty text", L"", {0}, false},
    {"Latin", L"abc", {0, 1, 2, 3}, false},
    {"combining marks", L"e\u0301x\u0308\u0323", {0, 2, 5}, false},
    {"a mark alone at the start", L"\u0301a", {0, 1, 2}, false},
    {"CR LF is one cluster, CR CR is two", L"a\r\r\nb", {0, 1, 2, 4, 5}, false},
    {"nothing attaches to a line feed", L"\n\u0301", {0, 1, 2}, false},
    {"LV syllable with a trailing jamo", L"\uAC00\u11A8x", {0, 2, 3}, false},
    {"LVT syllable takes T, not V", L"\uAC01\u11A8\u1161", {0, 2, 3}, false},
    {"conjoining jamo L V T, L L V", L"\u1112\u1161\u11AB\u1100\u1100\u1161", {0, 3, 6}, false},
    {"a trailing jamo after Latin stands alone", L"a\u11A8", {0, 1, 2}, false},
    {"emoji with a skin tone", L"x\U0001F44D\U0001F3FDy", {0, 1, 5, 6}, false},
    {"ZWJ family", L"\U0001F468\u200D\U0001F469\u200D\U0001F467!", {0, 8, 9}, false},
    {"ZWJ sequence over a variation selector", L"\U0001F3F3\uFE0F\u200D\U0001F308", {0, 6}, false},
    {"ZWJ after a letter joins nothing", L"a\u200D\U0001F469", {0, 2, 4}, false},
    {"two flags", L"\U0001F1F0\U0001F1F7\U0001F1EF\U0001F1F5", {0, 4, 8}, false},
    {"three regional indicators", L"\U0001F1F0\U0001F1F7\U0001F1EF", {0, 4, 6}, false},
    {"keycap", L"1\uFE0F\u20E3#", {0, 3, 4}, false},
    {"surrogate pair", L"a\U00020BB7b", {0, 1, 3, 4}, false},
    {"Devanagari spacing mark", L"\u0915\u093F\u0916", {0, 2, 3}, false},
    {"unpaired surrogates stand alone",
     L"a\xD800"
     L"b\xDC00",
     {0, 1, 2, 3, 4},
     true},
    {"a mark after an unpaired surrogate joins it", L"\xDC00\u0301", {0, 2}, true},
};

// One word case, laid out like BoundaryCase, with word boundaries instead of cluster boundaries.
struct WordCase {
    const char* name;
    std::wstring text;
    std::vector<size_t> boundaries;
    bool simpleOnly;
};

// Spaces form one run, while each punctuation character stands alone: "a,,b" breaks at every
// offset.
const WordCase WordCases[] = {
    {"empty text", L"", {0}, false},
    {"words, punctuation and spaces", L"foo, bar", {0, 3, 4, 5, 8}, false},
    {"a run of spaces is one", L"hello  world", {0, 5, 7, 12}, false},
    {"leading spaces", L"  x", {0, 2, 3}, false},
    {"underscore inside a word", L"foo_bar baz", {0, 7, 8, 11}, false},
    {"Latin-1 letters and marks", L"cafe\u0301 \u00E0", {0, 5, 6, 7}, false},
    {"punctuation is one character a run", L"a,,b", {0, 1, 2, 3, 4}, false},
    {"digits and a point", L"3.14", {0, 1, 2, 4}, true},
    {"ideographs one by one", L"\u4E2D\u6587\U00020BB7x", {0, 1, 2, 4, 5}, true},
    {"kana in one run", L"\u3072\u3089\u30AB\u30BF.", {0, 4, 5}, true},
    {"Hangul words", L"\uC548\uB155 \uD558\uC138\uC694", {0, 2, 3, 6}, true},
    {"emoji count as word characters", L"a\U0001F44D\U0001F3FDb c", {0, 6, 7, 8}, true},
};

// Both fixtures take one boundary implementation as their parameter; NewBoundary and Icu answer
// for that instance.
class GraphemeBoundaries : public PerBoundary {};
class WordBoundaries : public PerBoundary {};

} // namespace

TEST_P(GraphemeBoundaries, NextAndPreviousCharacterFromEveryPosition) {
    auto b = NewBoundary();
    for (const BoundaryCase& c : GraphemeCases) {
        // A simpleOnly case lists the built-in subset's answer, which ICU's full rules do not
        // give.
        if (c.simpleOnly && Icu()) continue;
        SCOPED_TRACE(std::string(c.name) + ": " + Hex(c.text));
        CheckAgainst(c.text, c.boundaries, &ITextBoundary::NextCharacter, &ITextBoundary::PreviousCharacter,
                     *b);
    }
}

// The start of the cluster around a position: a boundary, the end included, stays where it is.
// (Snapping as PreviousCharacter(pos + 1) moved the end onto the start of the last cluster.)
TEST_P(GraphemeBoundaries, SnappingKeepsEveryBoundaryTheEndIncluded) {
    // For each position, start is the last boundary at or before it and end the first at or after
    // it, so a position on a boundary has start and end both equal to it.
    auto b = NewBoundary();
    for (const BoundaryCase& c : GraphemeCases) {
        if (c.simpleOnly && Icu()) continue;
        SCOPED_TRACE(std::string(c.name) + ": " + Hex(c.text));
        const size_t length = c.text.size();
        for (size_t p = 0; p <= length + 1; ++p) {
            SCOPED_TRACE("at " + std::to_string(p));
            const size_t q = std::min(p, length);
            size_t start = 0, end = length;
            for (size_t x : c.boundaries) {
                if (x <= q) start = x;
                // The end == length test keeps the first boundary at or after q; a later, larger
                // boundary never replaces it.
                if (x >= q && end == length) end = std::min(end, x);
            }
            const bool isBoundary =
                std::find(c.boundaries.begin(), c.boundaries.end(), q) != c.boundaries.end();
            EXPECT_EQ(IsGraphemeBoundary(*b, c.text.data(), length, p), isBoundary);
            EXPECT_EQ(GraphemeStart(*b, c.text.data(), length, p), start);
            EXPECT_EQ(GraphemeEnd(*b, c.text.data(), length, p), end);
        }
        // Snapping the end itself gives the end, not the start of the last cluster.
        EXPECT_EQ(GraphemeStart(*b, c.text.data(), length, length), length);
    }
}

TEST_P(WordBoundaries, NextAndPreviousWordFromEveryPosition) {
    auto b = NewBoundary();
    for (const WordCase& c : WordCases) {
        if (c.simpleOnly && Icu()) continue;
        SCOPED_TRACE(std::string(c.name) + ": " + Hex(c.text));
        CheckAgainst(c.text, c.boundaries, &ITextBoundary::NextWord, &ITextBoundary::PreviousWord, *b);
    }
}

// Each available implementation becomes one named instance of each suite.
INSTANTIATE_TEST_SUITE_P(Boundaries, GraphemeBoundaries, testing::ValuesIn(Available()), ParamName);
INSTANTIATE_TEST_SUITE_P(Boundaries, WordBoundaries, testing::ValuesIn(Available()), ParamName);

TEST(TextBoundary, TheDefaultIsIcuWhereItOpensElseTheBuiltInRules) {
    // The built-in rules can always be built and report the name "simple".
    EXPECT_STREQ(SimpleTextBoundary().Name(), "simple");
    // Where icu.dll is missing (Wine, Windows before 1903) the built-in rules take over silently.
    auto icu = IcuTextBoundary::Open();
    // The factory's result is compared with whether ICU opens right here, so the test holds on
    // hosts with and without icu.dll.
    EXPECT_STREQ(CreateTextBoundary()->Name(), icu ? "icu" : "simple");
    // The skip comes after the factory check, which has already run with the built-in rules.
    if (!icu)
        GTEST_SKIP() << "no icu.dll here: the boundary and model tests ran with the built-in rules only";
    EXPECT_STREQ(icu->Name(), "icu");
}

// Class and word-character status are checked separately: two of these code points are classed
// Word yet are not word characters, so the class alone does not decide IsWordCharacter.
TEST(TextBoundary, WordClassesAndWordCharacters) {
    const struct {
        char32_t cp;
        WordClass cls;
        bool wordCharacter;
    } cases[] = {
        {U'a', WordClass::Word, true},           {U'_', WordClass::Word, true},
        {U'7', WordClass::Word, true},           {U' ', WordClass::Space, false},
        {U'\t', WordClass::Space, false},        {0xA0, WordClass::Space, false},
        {0x3000, WordClass::Space, false},       {0x2003, WordClass::Space, false},
        {U',', WordClass::Punctuation, false},   {0x2014, WordClass::Punctuation, false},
        {0x3001, WordClass::Punctuation, false}, {0xFF01, WordClass::Punctuation, false},
        {0x4E2D, WordClass::Ideograph, true},    {0x20BB7, WordClass::Ideograph, true},
        {0x3072, WordClass::Kana, true},         {0x30AB, WordClass::Kana, true},
        {0xD55C, WordClass::Word, true},         {0xE9, WordClass::Word, true},
        {0xBF, WordClass::Word, false},          {0xA1, WordClass::Word, false},
        {0x1F44D, WordClass::Word, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(uint32_t(c.cp)));
        EXPECT_EQ(ClassifyForWords(c.cp), c.cls);
        EXPECT_EQ(IsWordCharacter(c.cp), c.wordCharacter);
    }
}
