// Identities of names and relative paths exactly as written, beside the case-blind NameKey and
// EntryKey: two names that differ only in case (a case-sensitive folder holds both) have different
// ones. A row is found by its exact identity first, and by its case-blind key only when no row
// matches exactly.
#pragma once

#include <cstdint>
#include <string_view>

namespace Zembra::Explorer {

namespace Detail {

// FNV-1a over each UTF-16 unit as two bytes, low byte first, nothing folded.
inline uint64_t HashExactUnits(uint64_t h, std::wstring_view text) {
    constexpr uint64_t FnvPrime = 1099511628211ull;
    for (wchar_t c : text) {
        const auto unit = static_cast<uint16_t>(c);
        h = (h ^ (unit & 0xff)) * FnvPrime;
        h = (h ^ (unit >> 8)) * FnvPrime;
    }
    return h;
}

} // namespace Detail

// The identity of a name found in relativeFolder (empty for the listed folder itself). Never 0;
// ExactEntryKey(L"", name) == ExactNameKey(name).
inline uint64_t ExactEntryKey(std::wstring_view relativeFolder, std::wstring_view name) {
    uint64_t h = 14695981039346656037ull;
    if (!relativeFolder.empty()) h = Detail::HashExactUnits(Detail::HashExactUnits(h, relativeFolder), L"\\");
    h = Detail::HashExactUnits(h, name);
    return h == 0 ? 1 : h;
}

inline uint64_t ExactNameKey(std::wstring_view name) {
    return ExactEntryKey({}, name);
}

} // namespace Zembra::Explorer
