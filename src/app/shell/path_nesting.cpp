#include "app/shell/path_nesting.h"

#include <windows.h>

#include <string>

namespace App::Shell {

namespace {

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

// The path as plain names joined by single backslashes, without the extended-length prefix and
// without a separator at the end. A network path keeps its two leading backslashes.
std::wstring Comparable(std::wstring_view path) {
    std::wstring_view rest = path;
    std::wstring out;
    if (rest.starts_with(L"\\\\?\\UNC\\")) {
        rest.remove_prefix(8);
        out = L"\\\\";
    } else if (rest.starts_with(L"\\\\?\\")) {
        rest.remove_prefix(4);
    } else if (rest.size() >= 2 && IsSeparator(rest[0]) && IsSeparator(rest[1])) {
        rest.remove_prefix(2);
        out = L"\\\\";
    }
    for (wchar_t c : rest) {
        if (!IsSeparator(c))
            out += c;
        else if (!out.empty() && out.back() != L'\\')
            out += L'\\';
    }
    if (out.size() > 2 && out.back() == L'\\') out.pop_back();
    return out;
}

} // namespace

bool IsSameOrBelow(std::wstring_view path, std::wstring_view folder) {
    std::wstring p = Comparable(path), f = Comparable(folder);
    if (f.empty() || f == L"\\\\" || p.size() < f.size()) return false;
    if (p.size() > f.size() && p[f.size()] != L'\\') return false;
    return CompareStringOrdinal(p.data(), int(f.size()), f.data(), int(f.size()), TRUE) == CSTR_EQUAL;
}

} // namespace App::Shell
