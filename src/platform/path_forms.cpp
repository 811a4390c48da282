/*
 * Converts paths between the plain form and the extended "\\?\" form without touching the disk.
 * ExtendedPath finds the root with IsDrivePath or UncRootLength. It leaves the path alone unless
 * it is long or HasTrimmedComponent flags it. Otherwise it rebuilds the path from a prefixed root
 * and the components ResolvedComponents keeps. PlainPath strips the prefix again.
 */
#include "platform/path_forms.h"

#include <vector>

namespace Zembra {

namespace {

constexpr size_t ExtendedThreshold = 240;
constexpr std::wstring_view ExtendedPrefix = L"\\\\?\\";
constexpr std::wstring_view ExtendedUncPrefix = L"\\\\?\\UNC\\";

bool IsSeparator(wchar_t c) {
    return c == L'\\' || c == L'/';
}
bool IsAsciiLetter(wchar_t c) {
    return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z');
}

size_t FindSeparator(std::wstring_view s, size_t from) {
    for (size_t i = from; i < s.size(); ++i)
        if (IsSeparator(s[i])) return i;
    return std::wstring_view::npos;
}

bool IsDrivePath(std::wstring_view s) {
    return s.size() >= 3 && IsAsciiLetter(s[0]) && s[1] == L':' && IsSeparator(s[2]);
}

// The components after the root, with "." dropped and ".." taking back the one before it, as the
// system resolves them before it looks at the disk.
std::vector<std::wstring_view> ResolvedComponents(std::wstring_view rest) {
    std::vector<std::wstring_view> parts;
    size_t start = 0;
    // "<=" also visits the part after the last separator. Empty parts from doubled or trailing
    // separators are dropped, and ".." at the root pops nothing: "a\.\b\..\..\..\c" gives [c].
    while (start <= rest.size()) {
        size_t end = FindSeparator(rest, start);
        if (end == std::wstring_view::npos) end = rest.size();
        std::wstring_view part = rest.substr(start, end - start);
        if (part == L"..") {
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != L".") {
            parts.push_back(part);
        }
        start = end + 1;
    }
    return parts;
}

} // namespace

size_t UncRootLength(std::wstring_view path) {
    if (path.size() <= 4 || !IsSeparator(path[0]) || !IsSeparator(path[1])) return 0;
    // Device forms "\\?\" and "\\.\" are not network roots.
    if (path[2] == L'?' || path[2] == L'.') return 0;
    size_t serverEnd = FindSeparator(path, 2);
    // An empty server ("\\\x") or nothing after the server ("\\srv\") gives 0. For "\\srv\sh\a",
    // serverEnd is 5 and shareEnd 8, so the root is "\\srv\sh".
    if (serverEnd == std::wstring_view::npos || serverEnd == 2 || serverEnd == path.size() - 1) return 0;
    size_t shareEnd = FindSeparator(path, serverEnd + 1);
    return shareEnd == std::wstring_view::npos ? path.size() : shareEnd;
}

bool HasTrimmedComponent(std::wstring_view path) {
    size_t start = 0;
    while (start < path.size()) {
        size_t end = FindSeparator(path, start);
        if (end == std::wstring_view::npos) end = path.size();
        std::wstring_view part = path.substr(start, end - start);
        // "..." counts as trimmed, since only "." and ".." are excluded.
        if (!part.empty() && part != L"." && part != L".." && (part.back() == L'.' || part.back() == L' '))
            return true;
        start = end + 1;
    }
    return false;
}

std::wstring ExtendedPath(std::wstring_view path) {
    if (path.starts_with(ExtendedPrefix)) return std::wstring(path);
    const bool drive = IsDrivePath(path);
    const size_t root = drive ? 3 : UncRootLength(path);
    // Unrooted paths (root 0) come back unchanged even when long.
    if (root == 0 || (path.size() < ExtendedThreshold && !HasTrimmedComponent(path)))
        return std::wstring(path);
    std::wstring out;
    out.reserve(path.size() + ExtendedUncPrefix.size());
    if (drive) {
        out = ExtendedPrefix;
        out += path.substr(0, 2);
    } else {
        out = ExtendedUncPrefix;
        // Only server and share are copied, with "/" turned to "\" because the extended form is
        // not normalised later.
        for (wchar_t c : path.substr(2, root - 2))
            out += IsSeparator(c) ? L'\\' : c;
    }
    // Example: "C:\a\..\b." has root 3 and a trimmed part, so parts is [b.] and the result is
    // "\\?\C:\b.".
    std::vector<std::wstring_view> parts = ResolvedComponents(path.substr(root));
    // Without this, a drive path resolving to no components would end as the bare "\\?\C:".
    if (parts.empty() && drive) out += L'\\';
    for (std::wstring_view part : parts) {
        out += L'\\';
        out += part;
    }
    return out;
}

std::wstring PlainPath(std::wstring_view path) {
    if (path.starts_with(ExtendedUncPrefix))
        return L"\\\\" + std::wstring(path.substr(ExtendedUncPrefix.size()));
    // The prefix is stripped only before a full drive path, so "\\?\C:" and other extended forms
    // stay as given.
    if (path.starts_with(ExtendedPrefix) && IsDrivePath(path.substr(ExtendedPrefix.size())))
        return std::wstring(path.substr(ExtendedPrefix.size()));
    return std::wstring(path);
}

} // namespace Zembra
