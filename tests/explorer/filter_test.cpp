#include "explorer/filter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace Zembra::Explorer;

namespace {
struct Row {
    const wchar_t* filter;
    const wchar_t* name;
    bool matches;
};
} // namespace

TEST(Filter, MatchTable) {
    const Row rows[] = {
        // No words: no filter at all.
        {L"", L"anything", true},
        {L"   ", L"anything", true},
        {L"!", L"anything", true},
        {L"\"\"", L"anything", true},
        {L"*", L"anything", true},
        {L"*", L"", true},
        // Words must all match, anywhere, in any case.
        {L"report pdf", L"Report-2024.PDF", true},
        {L"report pdf", L"report.docx", false},
        {L"jpg | png", L"a.JPG", true},
        {L"jpg | png", L"b.png", true},
        {L"jpg | png", L"c.gif", false},
        {L"jpg|png", L"b.png", true},
        // Negation.
        {L"!tmp", L"file.txt", true},
        {L"!tmp", L"file.tmp", false},
        {L"log !old", L"app.log", true},
        {L"log !old", L"app.old.log", false},
        {L"a!b", L"xa!by", true},
        {L"a!b", L"ab", false},
        {L"!\"my file\"", L"my file.txt", false},
        // Quotes keep spaces and specials.
        {L"\"my file\"", L"the my file.txt", true},
        {L"\"my file\"", L"my-file.txt", false},
        {L"\"a|b\"", L"xa|b", true},
        {L"\"unclosed quote", L"an unclosed quote here", true},
        // Starts, ends, contains.
        {L"*.exe", L"setup.EXE", true},
        {L"*.exe", L"setup.exe.bak", false},
        {L"**.exe", L"setup.exe", true},
        {L"**.exe", L"setup.exe.bak", false},
        {L"setup*", L"setup.exe", true},
        {L"setup*", L"mysetup.exe", false},
        {L"*set*", L"mysetup.exe", true},
        {L"longer than name", L"short", false},
        // Long names are searched eight units at a time; matches may start in any of them.
        {L"photo", L"my summer holiday PHOTO album.jpg", true},
        {L"photo", L"my summer holiday PHOT album.jpg", false},
        {L"kelvin", L"the temperature in KELVIN.txt", true},
        {L"album", L"0123456album", true},
        {L"album", L"01234567album", true},
        {L"mn", L"0123456789abcdefmn", true},
        // Wildcards cover the whole name and backtrack.
        {L"s?t*", L"set.txt", true},
        {L"s?t*", L"sat", true},
        {L"s?t*", L"mset", false},
        {L"a?c", L"abc", true},
        {L"a?c", L"xabcx", false},
        {L"a*b*c", L"aXbYc", true},
        {L"a*b*c", L"aXbYcZ", false},
        {L"a*b*c", L"abbbc", true},
        {L"a*bc", L"abcbc", true},
        {L"*a*b", L"xxaxxbxb", true},
        {L"a*b*c*", L"aXbYcZ", true},
        {L"???", L"ab", false},
        // Korean initial consonants, alone and mixed with syllables.
        {L"ㅎㄱ", L"한국어", true},
        {L"ㅎㄱ", L"대한국", true},
        {L"한ㄱ", L"한국", true},
        {L"ㅎㄱ", L"하나", false},
        {L"ㄱ", L"abc", false},
        {L"ㅅㅈ", L"사진2024.jpg", true},
        {L"ㅅㅈ*", L"사진.jpg", true},
        {L"ㅅㅈ*", L"옛사진.jpg", false},
        {L"ㄲ", L"까치", true},
        {L"ㄱ", L"까치", false},
        // Greek and Cyrillic fold like Latin.
        {L"ΩMEGA", L"ωmega.txt", true},
        {L"ПРИВЕТ", L"привет мир", true},
        {L"привет", L"ПРИВЕТ", true},
    };
    for (const Row& r : rows)
        EXPECT_EQ(CompileFilter(r.filter).Matches(r.name), r.matches) << "filter «" << r.filter << "» name " << r.name;
}

TEST(Filter, EveryUnitThatFoldsToTheFirstUnitCanStartAMatch) {
    // Whatever units the system folds to 'k' (the Kelvin sign, on some systems) start a match too.
    const uint16_t* fold = FoldTable();
    const wchar_t kelvin = 0x212A;
    std::wstring name = std::wstring(L"the temperature in ") + kelvin + L"elvin.txt";
    EXPECT_EQ(CompileFilter(L"kelvin").Matches(name), fold[kelvin] == L'k');
    FilterTerm term = CompileFilter(L"kelvin").alternatives[0][0];
    for (int k = 0; k < term.firstUnitCount; ++k) EXPECT_EQ(fold[uint16_t(term.firstUnits[k])], L'k');
    EXPECT_GE(term.firstUnitCount, 2);
}

TEST(Filter, CompiledShape) {
    EXPECT_FALSE(FilterIsActive(L""));
    EXPECT_FALSE(FilterIsActive(L" \t "));
    EXPECT_FALSE(FilterIsActive(L"! \"\" |"));
    EXPECT_TRUE(FilterIsActive(L"*"));

    Filter f = CompileFilter(L"A*B*C | *.EXE !Tmp \"x y\"* ab* *cd* ?");
    ASSERT_EQ(f.alternatives.size(), 2u);
    ASSERT_EQ(f.alternatives[0].size(), 1u);
    EXPECT_EQ(f.alternatives[0][0].pattern, L"a*b*c");
    EXPECT_EQ(f.alternatives[0][0].kind, MatchKind::Wildcard);
    const auto& second = f.alternatives[1];
    ASSERT_EQ(second.size(), 6u);
    EXPECT_EQ(second[0].kind, MatchKind::EndsWith);
    EXPECT_EQ(second[0].pattern, L".exe");
    EXPECT_TRUE(second[1].negate);
    EXPECT_EQ(second[1].pattern, L"tmp");
    EXPECT_EQ(second[2].kind, MatchKind::StartsWith);
    EXPECT_EQ(second[2].pattern, L"x y");
    EXPECT_EQ(second[3].kind, MatchKind::StartsWith);
    EXPECT_EQ(second[4].kind, MatchKind::Contains);
    EXPECT_EQ(second[4].pattern, L"cd");
    EXPECT_EQ(second[5].kind, MatchKind::Wildcard);
    EXPECT_TRUE(CompileFilter(L"한ㄱ").alternatives[0][0].initials);
    EXPECT_FALSE(CompileFilter(L"한국").alternatives[0][0].initials);
}

TEST(Filter, FoldTableIsBuiltOnceForEveryThread) {
    // The threads are released together, so that their first calls overlap while the table is
    // being made (ctest runs each test in a process of its own: these are the process's first).
    constexpr int Threads = 4;
    const uint16_t* seen[Threads] = {};
    std::atomic<int> ready{0};
    std::atomic<bool> go{false};
    std::thread threads[Threads];
    for (int i = 0; i < Threads; ++i)
        threads[i] = std::thread([&, i] {
            ++ready;
            while (!go) std::this_thread::yield();
            seen[i] = FoldTable();
        });
    while (ready < Threads) std::this_thread::yield();
    go = true;
    for (auto& t : threads) t.join();
    for (const uint16_t* table : seen) EXPECT_EQ(table, seen[0]);
    const uint16_t* fold = FoldTable();
    EXPECT_EQ(fold[L'A'], L'a');
    EXPECT_EQ(fold[0x0394], 0x03B4);   // Greek capital delta
    EXPECT_EQ(fold[0x0416], 0x0436);   // Cyrillic capital zhe
    EXPECT_EQ(fold[0], 0);
    EXPECT_EQ(fold[0xD800], 0xD800);   // surrogates stay as they are
    EXPECT_EQ(fold[0xFF21], 0xFF41);   // fullwidth A
}

TEST(FilterLocator, FindsWordsInNamesStoredBackToBack) {
    struct Case {
        const wchar_t* filter;
        bool usable;
    };
    // Usable only when every alternative needs a word it cannot match without (a name that begins
    // or ends with a word holds it).
    for (Case c : {Case{L"photo", true}, Case{L"photo | scan !.jpg", true}, Case{L"ㅅㅈ", true}, Case{L"ab*", true},
                   Case{L"x !y", true}, Case{L"*.jpg", true}, Case{L"photo | *.jpg", true}, Case{L"", false},
                   Case{L"!photo", false}, Case{L"a*b*c", false}, Case{L"a?c", false}, Case{L"*", false},
                   Case{L"photo | !x", false}})
        EXPECT_EQ(FilterLocator(CompileFilter(c.filter)).Usable(), c.usable) << c.filter;

    // Positions in the whole run, whichever name they fall in; a word may run across two names.
    std::wstring names = std::wstring(L"abcxph") + L"OTOsnap" + L"서재사진" + L"PHOTO";
    FilterLocator photo(CompileFilter(L"photo"));
    EXPECT_EQ(photo.Next(names, 0), 4u);
    EXPECT_EQ(photo.Next(names, 5), 17u);
    EXPECT_EQ(photo.Next(names, 18), names.size());
    EXPECT_EQ(photo.Next(L"xphoto", 0), 1u); // shorter than one wide comparison
    EXPECT_EQ(photo.Next(L"xphot", 0), 5u);
    FilterLocator initials(CompileFilter(L"ㅅㅈ"));
    EXPECT_EQ(initials.Next(names, 0), 13u); // 서재
    EXPECT_EQ(initials.Next(names, 14), 15u); // 사진
    FilterLocator either(CompileFilter(L"zz | snap"));
    EXPECT_EQ(either.Next(names, 0), 9u);
}

TEST(FilterLocator, ConsonantClustersMatchOnlyThemselves) {
    // A cluster typed by a Korean keyboard lies among the consonants but begins no syllable. Each
    // run holds every other unit first, so any range of syllables wrongly given to a cluster is found.
    const std::wstring clusters = L"ㄳㄵㄶㄺㄻㄼㄽㄾㄿㅀㅄ";
    // Each cluster adds only itself to the units a search looks for: three one-unit words are few
    // enough to look for at once (three ranges of syllables would not be).
    EXPECT_TRUE(FilterLocator(CompileFilter(L"ㄳ | ㄵ | ㅄ")).Usable());
    for (wchar_t cluster : clusters) {
        std::wstring alone, paired;
        for (unsigned u = 1; u <= 0xFFFF; ++u) {
            if (clusters.find(static_cast<wchar_t>(u)) != std::wstring::npos) continue;
            alone += static_cast<wchar_t>(u);
            paired += L'가';
            paired += static_cast<wchar_t>(u);
        }
        const size_t aloneAt = alone.size(), pairedAt = paired.size();
        alone += cluster;
        paired += L'가';
        paired += cluster;
        std::wstring word = std::wstring(1, cluster), pair = std::wstring(L"가") + cluster;
        EXPECT_EQ(FilterLocator(CompileFilter(word)).Next(alone, 0), aloneAt) << int(cluster);
        EXPECT_EQ(FilterLocator(CompileFilter(pair)).Next(paired, 0), pairedAt) << int(cluster);
        EXPECT_TRUE(CompileFilter(word).Matches(L"x" + word));
        EXPECT_FALSE(CompileFilter(word).Matches(L"가각갂"));
    }
}
