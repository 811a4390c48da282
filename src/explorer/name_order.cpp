#include "explorer/name_order.h"

#include <windows.h>

namespace Zembra::Explorer {

namespace {
constexpr DWORD NameFlags = LINGUISTIC_IGNORECASE | SORT_DIGITSASNUMBERS;
}

int CompareNames(std::wstring_view a, std::wstring_view b) {
    int result = CompareStringEx(nullptr, NameFlags, a.data(), static_cast<int>(a.size()), b.data(),
                                 static_cast<int>(b.size()), nullptr, nullptr, 0);
    if (result != 0) return result - CSTR_EQUAL;
    // The system could not compare: fall back to code unit order.
    int ordinal = a.compare(b);
    return ordinal < 0 ? -1 : ordinal > 0 ? 1 : 0;
}

bool NameSortKey(std::wstring_view name, std::vector<uint8_t>& buffer) {
    if (name.empty()) return false;
    const size_t start = buffer.size();
    const int length = static_cast<int>(name.size());
    int capacity = length * 5 + 32;
    buffer.resize(start + capacity);
    int written = LCMapStringEx(nullptr, LCMAP_SORTKEY | NameFlags, name.data(), length,
                                reinterpret_cast<LPWSTR>(buffer.data() + start), capacity, nullptr, nullptr, 0);
    if (written == 0 && GetLastError() == ERROR_INSUFFICIENT_BUFFER) {
        capacity = LCMapStringEx(nullptr, LCMAP_SORTKEY | NameFlags, name.data(), length, nullptr, 0, nullptr,
                                 nullptr, 0);
        if (capacity > 0) {
            buffer.resize(start + capacity);
            written = LCMapStringEx(nullptr, LCMAP_SORTKEY | NameFlags, name.data(), length,
                                    reinterpret_cast<LPWSTR>(buffer.data() + start), capacity, nullptr, nullptr, 0);
        }
    }
    if (written <= 0) {
        buffer.resize(start);
        return false;
    }
    buffer.resize(start + written);
    if (buffer.back() != 0) buffer.push_back(0);
    return true;
}

} // namespace Zembra::Explorer
