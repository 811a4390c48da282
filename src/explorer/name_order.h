// The order every list of the program uses for names: the user's language, case ignored, numbers
// in names compared by value.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace Zembra::Explorer {

// Negative, 0 or positive. file2 comes before file10, apple before Banana; case does not count.
int CompareNames(std::wstring_view a, std::wstring_view b);

// Appends the name's sort key (ending in a 0 byte) to buffer: comparing two keys byte by byte
// orders like CompareNames. False, with the buffer unchanged, for an empty name or when the system
// cannot produce a key.
bool NameSortKey(std::wstring_view name, std::vector<uint8_t>& buffer);

} // namespace Zembra::Explorer
