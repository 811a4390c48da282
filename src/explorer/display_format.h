// Numbers, sizes and times as the file lists and the status line show them.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace Zembra::Explorer {

// The user's digit separators and grouping (3, or 32 for the 3-then-2 grouping).
struct NumberFormat {
    std::wstring decimal = L".";
    std::wstring thousand = L",";
    unsigned grouping = 3;
};

// The grouping value for a locale's grouping text ("3;0" gives 3, "3;2;0" gives 32, "0" gives 3).
unsigned GroupingFromText(std::wstring_view text);

// Read from the locale once per process.
const NumberFormat& UserNumberFormat();
NumberFormat NumberFormatOf(const wchar_t* localeName);

std::wstring FormatCount(uint64_t n);
std::wstring FormatCountWith(uint64_t n, const NumberFormat& format, const wchar_t* localeName);

// The Size column of a file: whole kilobytes, rounded up, with "KB".
std::wstring FormatKilobytes(uint64_t bytes);

// Bytes below 1,024 with unitWord; above, scaled to KB, MB, GB, TB or PB with three significant
// digits, truncated. The decimal point is always '.'.
std::wstring FormatSize(uint64_t bytes, std::wstring_view unitWord);

// The Date modified column: short date and time without seconds in the user's formats, in the
// current time zone; empty for 0 or below.
std::wstring FormatDateTime(int64_t fileTime);
std::wstring FormatDateTimeIn(int64_t fileTime, const wchar_t* localeName);

} // namespace Zembra::Explorer
