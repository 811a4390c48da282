/*
 * Turns counts, byte sizes and file times into display text through the Windows locale functions.
 * The user's separators and digit grouping are read once into a cached NumberFormat, which
 * FormatCount hands to GetNumberFormatEx. FormatKilobytes builds on FormatCount, while FormatSize
 * and the date functions format on their own.
 */
#include "explorer/display_format.h"

namespace Zembra::Explorer {

namespace {

std::wstring LocaleText(const wchar_t* localeName, LCTYPE type, int capacity, const wchar_t* fallback) {
    std::wstring buffer(capacity, L'\0');
    // The count includes the terminating null, hence the resize to n - 1. Any failure, including a
    // value longer than capacity, gives the fallback.
    int n = GetLocaleInfoEx(localeName, type, buffer.data(), capacity);
    if (n <= 0) return fallback;
    buffer.resize(n - 1);
    return buffer;
}

} // namespace

unsigned GroupingFromText(std::wstring_view text) {
    // Grouping "3;2" is passed to NUMBERFMTW as 32. Otherwise only the first digit counts, so
    // "3;0" gives 3, and "0;0" or empty text falls back to 3.
    if (text.starts_with(L"3;2")) return 32;
    if (!text.empty() && text[0] >= L'1' && text[0] <= L'9') return text[0] - L'0';
    return 3;
}

NumberFormat NumberFormatOf(const wchar_t* localeName) {
    NumberFormat f;
    f.decimal = LocaleText(localeName, LOCALE_SDECIMAL, 8, L".");
    f.thousand = LocaleText(localeName, LOCALE_STHOUSAND, 8, L",");
    f.grouping = GroupingFromText(LocaleText(localeName, LOCALE_SGROUPING, 16, L"3;0"));
    return f;
}

const NumberFormat& UserNumberFormat() {
    // The format is read once, on first use; settings changed later in the process are not seen.
    static const NumberFormat format = NumberFormatOf(LOCALE_NAME_USER_DEFAULT);
    return format;
}

std::wstring FormatCountWith(uint64_t n, const NumberFormat& format, const wchar_t* localeName) {
    // The digits carry no sign or separators. With NumDigits 0, a count of 1234567 with grouping 3
    // and "," becomes "1,234,567".
    std::wstring digits = std::to_wstring(n);
    NUMBERFMTW nf = {};
    nf.NumDigits = 0;
    nf.LeadingZero = 0;
    nf.Grouping = format.grouping;
    nf.lpDecimalSep = const_cast<wchar_t*>(format.decimal.c_str());
    nf.lpThousandSep = const_cast<wchar_t*>(format.thousand.c_str());
    nf.NegativeOrder = 1;
    wchar_t out[64] = {};
    // Some implementations answer 0 with an empty text: fall back to the digits then as well.
    if (GetNumberFormatEx(localeName, 0, digits.c_str(), &nf, out, 64) <= 0 || out[0] == L'\0') return digits;
    return out;
}

std::wstring FormatCount(uint64_t n) { return FormatCountWith(n, UserNumberFormat(), LOCALE_NAME_USER_DEFAULT); }

std::wstring FormatKilobytes(uint64_t bytes) {
    // Any partial kilobyte rounds up: 1 byte and 1024 bytes give 1KB, 1025 bytes give 2KB, and 0
    // gives 0KB.
    uint64_t kilobytes = bytes / 1024 + (bytes % 1024 != 0 ? 1 : 0);
    return FormatCount(kilobytes) + L"KB";
}

std::wstring FormatSize(uint64_t bytes, std::wstring_view unitWord) {
    if (bytes < 1024) return std::to_wstring(bytes) + std::wstring(unitWord);
    static constexpr const wchar_t* Units[] = {L"KB", L"MB", L"GB", L"TB", L"PB"};
    // Whole numbers throughout: a double's rounding lifts values just under a step (1.2099... PB)
    // to the step, and sizes are truncated, never rounded up.
    using Wide = unsigned __int128;
    int unit = 0;
    Wide divisor = 1024;
    // A unit is left once the value reaches 1000 of it, not 1024. So 1,000,000 bytes stays in KB
    // as 976KB, while 1,500,000 bytes moves to MB as 1.43MB. PB is the last unit.
    while (Wide(bytes) >= 1000 * divisor && unit < 4) {
        divisor *= 1024;
        ++unit;
    }
    const uint64_t hundredths = static_cast<uint64_t>(Wide(bytes) * 100 / divisor);
    std::wstring number;
    // Three significant digits: 100 and over are whole, 10 to 99.9 get one decimal, and smaller
    // values get two.
    if (hundredths >= 10000)
        number = std::to_wstring(hundredths / 100);
    else if (hundredths >= 1000)
        number = std::to_wstring(hundredths / 100) + L'.' + std::to_wstring(hundredths / 10 % 10);
    else
        number = std::to_wstring(hundredths / 100) + L'.' + wchar_t(L'0' + hundredths / 10 % 10) +
                 wchar_t(L'0' + hundredths % 10);
    return number + Units[unit];
}

std::wstring FormatDateTimeIn(int64_t fileTime, const wchar_t* localeName) {
    if (fileTime <= 0) return {};
    FILETIME ft;
    ft.dwLowDateTime = static_cast<DWORD>(static_cast<uint64_t>(fileTime) & 0xffffffffu);
    ft.dwHighDateTime = static_cast<DWORD>(static_cast<uint64_t>(fileTime) >> 32);
    SYSTEMTIME utc, local;
    // A null zone converts with the system's current time zone. A failed conversion gives empty
    // text, as a zero or negative time does.
    if (!FileTimeToSystemTime(&ft, &utc) || !SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local)) return {};
    wchar_t date[64] = {}, time[64] = {};
    GetDateFormatEx(localeName, DATE_SHORTDATE, &local, nullptr, date, 64, nullptr);
    GetTimeFormatEx(localeName, TIME_NOSECONDS, &local, nullptr, time, 64);
    return std::wstring(date) + L" " + time;
}

std::wstring FormatDateTime(int64_t fileTime) { return FormatDateTimeIn(fileTime, LOCALE_NAME_USER_DEFAULT); }

} // namespace Zembra::Explorer
