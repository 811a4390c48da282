/*
 * Checks how counts, byte sizes and file times become display text. Digit grouping is read from a
 * locale's grouping text, and counts are written with a format's separators. Kilobyte counts round
 * up, while sizes keep three significant digits and never round up. Date-times are shown in local
 * time by a locale's patterns. Where the result depends on the machine's settings, the expected
 * text is built from the same system calls.
 */
#include "explorer/display_format.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <limits>

using namespace Zembra::Explorer;

TEST(DisplayFormat, GroupingComesFromTheLocalesText) {
    struct Case {
        const wchar_t* text;
        unsigned grouping;
    };
    // A grouping text lists group sizes separated by semicolons, and these become digits of one
    // number: "3;2;0" and "3;2" both give 32. A missing or 0 group, an empty text or an unreadable
    // one falls back to 3.
    for (Case c : {Case{L"3;0", 3}, Case{L"3;2;0", 32}, Case{L"3;2", 32}, Case{L"0", 3}, Case{L"", 3},
                   Case{L"4;0", 4}, Case{L"x", 3}})
        EXPECT_EQ(GroupingFromText(c.text), c.grouping) << c.text;
    // These read the system's locale data for en-US and en-IN.
    EXPECT_EQ(NumberFormatOf(L"en-US").grouping, 3u);
    EXPECT_EQ(NumberFormatOf(L"en-IN").grouping, 32u);
}

TEST(DisplayFormat, CountsUseTheGroupingAndSeparators) {
    NumberFormat us;
    NumberFormat indian;
    // A grouping of 32 means one group of three, then groups of two, so 1234567 becomes 12,34,567.
    indian.grouping = 32;
    NumberFormat german;
    german.thousand = L".";
    german.decimal = L",";
    struct Case {
        uint64_t n;
        const NumberFormat* format;
        const wchar_t* expected;
    };
    const Case cases[] = {
        {0, &us, L"0"},
        {999, &us, L"999"},
        {1000, &us, L"1,000"},
        {1234567, &us, L"1,234,567"},
        {std::numeric_limits<uint64_t>::max(), &us, L"18,446,744,073,709,551,615"},
        {1234567, &indian, L"12,34,567"},
        {1234567, &german, L"1.234.567"},
    };
    // The german case still gets dots with en-US passed as the locale, so the format's own
    // separators decide the text.
    for (const Case& c : cases) EXPECT_EQ(FormatCountWith(c.n, *c.format, L"en-US"), c.expected) << c.n;
}

TEST(DisplayFormat, KilobytesRoundUp) {
    // The separator comes from the user's settings, so 1048576 bytes (1024 KB) is expected with it
    // rather than with a fixed comma.
    const std::wstring& sep = UserNumberFormat().thousand;
    EXPECT_EQ(FormatKilobytes(0), L"0KB");
    EXPECT_EQ(FormatKilobytes(1), L"1KB");
    EXPECT_EQ(FormatKilobytes(1024), L"1KB");
    // One byte past a whole kilobyte already counts as the next one.
    EXPECT_EQ(FormatKilobytes(1025), L"2KB");
    EXPECT_EQ(FormatKilobytes(1048576), L"1" + sep + L"024KB");
}

TEST(DisplayFormat, SizesKeepThreeDigitsAndNeverRoundUp) {
    constexpr uint64_t K = 1024, M = K * K, G = M * K, T = G * K;
    struct Case {
        uint64_t bytes;
        const wchar_t* unit;
        const wchar_t* expected;
    };
    // Below 1024 bytes the count is shown whole with the given unit text. Above that, digits are
    // cut, not rounded: 1536/1024 = 1.5 gives "1.50KB". 1000 or more of a unit moves to the next
    // unit: 1024000 bytes is 1000 KB, so 0.976 MB, shown as "0.97MB".
    const Case cases[] = {
        {0, L"B", L"0B"},
        {512, L" bytes", L"512 bytes"},
        {1023, L" bytes", L"1023 bytes"},
        {1024, L"B", L"1.00KB"},
        {1536, L"B", L"1.50KB"},
        {10 * K - 1, L"B", L"9.99KB"},
        {10 * K, L"B", L"10.0KB"},
        {100 * K - 1, L"B", L"99.9KB"},
        {100 * K, L"B", L"100KB"},
        {1023999, L"B", L"999KB"},
        {1024000, L"B", L"0.97MB"},
        {1048575, L"B", L"0.99MB"},
        {1048576, L"B", L"1.00MB"},
        {1000 * M - 1, L"B", L"999MB"},
        {1000 * M, L"B", L"0.97GB"},
        {500107862016, L"B", L"465GB"},
        {1000 * G - 1, L"B", L"999GB"},
        {1000 * G, L"B", L"0.97TB"},
        {1000 * T - 1, L"B", L"999TB"},
        {1000 * T, L"B", L"0.97PB"},
        {std::numeric_limits<uint64_t>::max(), L"B", L"16383PB"}, // 16,383.99... PB
        // Just under a step: a floating-point division rounds these up.
        {1362338887279575, L"B", L"1.20PB"},
        {100 * T * 1024 - 1, L"B", L"99.9PB"},
        {10 * M - 1, L"B", L"9.99MB"},
    };
    for (const Case& c : cases) EXPECT_EQ(FormatSize(c.bytes, c.unit), c.expected) << c.bytes;
}

namespace {

// Returns 100-nanosecond ticks for a UTC calendar time, with seconds and milliseconds zero because
// st starts zeroed.
int64_t FileTimeOf(WORD year, WORD month, WORD day, WORD hour, WORD minute) {
    SYSTEMTIME st = {};
    st.wYear = year;
    st.wMonth = month;
    st.wDay = day;
    st.wHour = hour;
    st.wMinute = minute;
    FILETIME ft;
    SystemTimeToFileTime(&st, &ft);
    return (int64_t(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
}

SYSTEMTIME LocalOf(int64_t fileTime) {
    // Splits the ticks into low and high halves, then converts from UTC to the machine's time
    // zone, the time FormatDateTimeIn is expected to show.
    FILETIME ft = {DWORD(fileTime & 0xffffffff), DWORD(fileTime >> 32)};
    SYSTEMTIME utc, local;
    FileTimeToSystemTime(&ft, &utc);
    SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local);
    return local;
}

std::wstring Designator(const wchar_t* locale, int hour) {
    wchar_t text[16] = {};
    // LOCALE_S1159 is the locale's morning designator and LOCALE_S2359 its afternoon one.
    GetLocaleInfoEx(locale, hour < 12 ? LOCALE_S1159 : LOCALE_S2359, text, 16);
    return text;
}

} // namespace

TEST(DisplayFormat, DatesFollowTheLocaleInLocalTime) {
    // Zero and negative file times give empty text.
    EXPECT_EQ(FormatDateTime(0), L"");
    EXPECT_EQ(FormatDateTime(-5), L"");

    int64_t when = FileTimeOf(2024, 3, 5, 14, 7);
    SYSTEMTIME t = LocalOf(when);
    // 12-hour clock: hours 0 and 12 show as 12, and 14 shows as 2.
    int hour12 = t.wHour % 12 == 0 ? 12 : t.wHour % 12;
    wchar_t expected[128];
    // en-US: M/d/yyyy h:mm tt
    swprintf(expected, 128, L"%d/%d/%d %d:%02d %ls", t.wMonth, t.wDay, t.wYear, hour12, t.wMinute,
             Designator(L"en-US", t.wHour).c_str());
    EXPECT_EQ(FormatDateTimeIn(when, L"en-US"), expected);
    // ko-KR: the locale's short date (its pattern differs between system versions), then tt h:mm with
    // the locale's own designator.
    wchar_t date[64] = {};
    GetDateFormatEx(L"ko-KR", DATE_SHORTDATE, &t, nullptr, date, 64, nullptr);
    EXPECT_NE(std::wstring(date).find(L"2024"), std::wstring::npos);
    // ko-KR order: date, designator, then the unpadded hour and two-digit minutes.
    swprintf(expected, 128, L"%ls %ls %d:%02d", date, Designator(L"ko-KR", t.wHour).c_str(), hour12, t.wMinute);
    EXPECT_EQ(FormatDateTimeIn(when, L"ko-KR"), expected);
}
