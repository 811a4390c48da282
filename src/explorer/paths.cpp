#include "explorer/paths.h"

#include "platform/shell_items.h"

#include <knownfolders.h>
#include <shlwapi.h>
#include <windows.h>

namespace Zembra::Explorer {

namespace {

constexpr DWORD LongBuffer = 32768;

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }
bool IsAsciiLetter(wchar_t c) { return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z'); }
wchar_t FoldAscii(wchar_t c) { return (c >= L'A' && c <= L'Z') ? wchar_t(c + (L'a' - L'A')) : c; }

std::wstring_view TrimTrailingSeparators(std::wstring_view s) {
    while (!s.empty() && IsSeparator(s.back())) s.remove_suffix(1);
    return s;
}

bool IsDriveSpec(std::wstring_view s) { return s.size() == 2 && IsAsciiLetter(s[0]) && s[1] == L':'; }

size_t FindSeparator(std::wstring_view s, size_t from) {
    for (size_t i = from; i < s.size(); ++i)
        if (IsSeparator(s[i])) return i;
    return std::wstring_view::npos;
}

size_t FindLastSeparator(std::wstring_view s) {
    for (size_t i = s.size(); i-- > 0;)
        if (IsSeparator(s[i])) return i;
    return std::wstring_view::npos;
}

// A drive path (C:\...) or a network path (\\server\share...).
bool IsFileSystemPath(std::wstring_view s) {
    if (s.size() >= 3 && IsAsciiLetter(s[0]) && s[1] == L':' && IsSeparator(s[2])) return true;
    return UncRootLength(s) != 0;
}

bool IsTrimmedChar(wchar_t c) { return c == L'\t' || c == L'\n' || c == L'\r' || c == L' ' || c == L'"'; }
// No name holds these, so they are never part of a location's text.
bool IsNeverInName(wchar_t c) {
    return c == L'\t' || c == L'\n' || c == L'\r' || c == L'"';
}

constexpr uint64_t FnvOffset = 14695981039346656037ull;
constexpr uint64_t FnvPrime = 1099511628211ull;

// FNV-1a over each UTF-16 unit as two bytes, low byte first; folded keys fold ASCII letters.
uint64_t HashUnits(uint64_t h, std::wstring_view text, bool fold = true) {
    for (wchar_t c : text) {
        auto unit = static_cast<uint16_t>(fold ? FoldAscii(c) : c);
        h = (h ^ (unit & 0xff)) * FnvPrime;
        h = (h ^ (unit >> 8)) * FnvPrime;
    }
    return h;
}

} // namespace

namespace {

std::wstring UnifiedSeparators(std::wstring_view text) {
    std::wstring s(text);
    std::replace(s.begin(), s.end(), L'/', L'\\');
    if (s == ThisPcLocation) return s;
    if (IsDriveSpec(s)) return s + L'\\';
    while (s.size() > 3 && s.back() == L'\\') s.pop_back();
    return s;
}

std::wstring NormalizeOnce(std::wstring_view text) {
    while (!text.empty() && IsTrimmedChar(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsTrimmedChar(text.back()))
        text.remove_suffix(1);
    return UnifiedSeparators(text);
}

bool StartsAbsolute(std::wstring_view s) {
    return (s.size() >= 2 && IsAsciiLetter(s[0]) && s[1] == L':') ||
           (s.size() >= 2 && IsSeparator(s[0]) && IsSeparator(s[1]));
}

// Spaces at the end belong to the last name ("notes "), unless a quote or a line break closes the
// text before them; at the start they belong to a relative name, never to a drive or network path.
std::wstring NormalizeExactOnce(std::wstring_view text) {
    size_t end = text.size();
    while (end > 0 && IsTrimmedChar(text[end - 1]))
        --end;
    size_t kept = end;
    while (kept < text.size() && text[kept] == L' ')
        ++kept;
    if (kept == text.size() || IsNeverInName(text[kept])) end = kept;
    text = text.substr(0, end);
    size_t begin = 0;
    while (begin < text.size() && IsTrimmedChar(text[begin]))
        ++begin;
    size_t name = begin;
    while (name > 0 && text[name - 1] == L' ')
        --name;
    if (name == 0 || IsNeverInName(text[name - 1])) {
        if (!StartsAbsolute(text.substr(begin))) begin = name;
    }
    return UnifiedSeparators(text.substr(begin));
}

// Locations never carry the extended prefix: typed "\\?\C:\a" is the folder C:\a, with that folder's
// crumbs, parent and title. Normalising leaves "\\?\C:" of a typed "\\?\C:\".
std::wstring WithoutExtendedPrefix(const std::wstring& text) {
    constexpr std::wstring_view prefix = L"\\\\?\\";
    if (text.size() == prefix.size() + 2 && text.starts_with(prefix) &&
        IsDriveSpec(std::wstring_view(text).substr(prefix.size())))
        return text.substr(prefix.size()) + L'\\';
    return PlainPath(text);
}

} // namespace

std::wstring NormalizeLocation(std::wstring_view text) {
    // Dropping a separator can uncover more to trim (C:\ \ becomes C:\ then C:\), so the steps repeat
    // until nothing changes: a normalised location then normalises to itself.
    std::wstring s = NormalizeOnce(text);
    for (std::wstring next = NormalizeOnce(s); next != s; next = NormalizeOnce(s))
        s = std::move(next);
    return s;
}

std::wstring NormalizeExactLocation(std::wstring_view text) {
    std::wstring s = NormalizeExactOnce(text);
    for (std::wstring next = NormalizeExactOnce(s); next != s; next = NormalizeExactOnce(s))
        s = std::move(next);
    return s;
}

std::wstring JoinPath(std::wstring_view base, std::wstring_view name) {
    std::wstring out(base);
    if (!base.empty() && !IsSeparator(base.back())) out += L'\\';
    out += name;
    return out;
}

bool IsRoot(std::wstring_view path) {
    std::wstring_view s = TrimTrailingSeparators(path);
    if (IsDriveSpec(s)) return true;
    size_t shareEnd = UncRootLength(s);
    return shareEnd != 0 && shareEnd == s.size();
}

std::wstring LeafName(std::wstring_view path) {
    std::wstring_view s = TrimTrailingSeparators(path);
    if (IsRoot(s)) return std::wstring(s);
    size_t sep = FindLastSeparator(s);
    return std::wstring(sep == std::wstring_view::npos ? s : s.substr(sep + 1));
}

std::wstring Extension(std::wstring_view name) {
    size_t dot = name.rfind(L'.');
    if (dot == std::wstring_view::npos || dot == 0 || dot == name.size() - 1) return {};
    std::wstring out(name.substr(dot));
    for (wchar_t& c : out) c = FoldAscii(c);
    return out;
}

std::wstring ParentLocation(std::wstring_view location) {
    if (location.empty() || location == ThisPcLocation) return {};
    if (IsRoot(location)) return std::wstring(ThisPcLocation);
    std::wstring_view s = TrimTrailingSeparators(location);
    size_t sep = FindLastSeparator(s);
    if (sep == std::wstring_view::npos || sep < 2) return std::wstring(ThisPcLocation);
    std::wstring parent(s.substr(0, sep));
    if (parent.size() == 2 && parent[1] == L':') parent += L'\\';
    return parent;
}

bool SameLocation(std::wstring_view a, std::wstring_view b) {
    a = TrimTrailingSeparators(a);
    b = TrimTrailingSeparators(b);
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (IsSeparator(a[i]) && IsSeparator(b[i])) continue;
        if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
    }
    return true;
}

bool IsSameOrInside(std::wstring_view location, std::wstring_view folder) {
    return PathBelow(location, folder).has_value();
}

std::optional<std::wstring> PathBelow(std::wstring_view location, std::wstring_view folder) {
    if (location.empty() || folder.empty()) return std::nullopt;
    std::wstring current(location), below;
    while (!current.empty()) {
        if (SameLocation(current, folder)) return below;
        if (current == ThisPcLocation) break;
        const std::wstring leaf = LeafName(current);
        below = below.empty() ? leaf : leaf + L'\\' + below;
        current = ParentLocation(current);
    }
    return std::nullopt;
}

std::vector<PathPart> SplitPath(std::wstring_view location) {
    std::vector<PathPart> parts;
    if (location.empty() || location == ThisPcLocation) return parts;
    std::wstring_view s = TrimTrailingSeparators(location);
    size_t i = 0;
    if (size_t unc = UncRootLength(s)) {
        parts.push_back({std::wstring(s.substr(0, unc)), std::wstring(s.substr(0, unc))});
        i = unc;
    } else if (s.size() >= 2 && IsAsciiLetter(s[0]) && s[1] == L':') {
        parts.push_back({std::wstring(s.substr(0, 2)), std::wstring(s.substr(0, 2)) + L'\\'});
        i = 2;
    }
    while (i < s.size()) {
        if (IsSeparator(s[i])) ++i;
        size_t end = FindSeparator(s, i);
        if (end == std::wstring_view::npos) end = s.size();
        parts.push_back({std::wstring(s.substr(i, end - i)), std::wstring(s.substr(0, end))});
        i = end;
    }
    return parts;
}

namespace {

std::wstring ExpandedAndAnchored(std::wstring text, std::wstring_view current) {
    if (text.find(L'%') != std::wstring::npos) {
        std::vector<wchar_t> buffer(LongBuffer, L'\0');
        DWORD n = ExpandEnvironmentStringsW(text.c_str(), buffer.data(), LongBuffer);
        if (n >= 1 && n <= LongBuffer) text = buffer.data();
    }
    if (PathIsRelativeW(text.c_str()) && !current.empty() && current != ThisPcLocation)
        text = JoinPath(current, text);
    return text;
}

// The full path of a text that is not yet one: a drive-relative (D:data), root-relative (\data) or
// relative text is put where the full-path call would put it, without that call's trimming.
std::wstring FullPathKeepingNames(const std::wstring& text) {
    if (IsFileSystemPath(text)) return text;
    std::wstring base, rest;
    if (text.size() >= 2 && IsAsciiLetter(text[0]) && text[1] == L':') {
        base = text.substr(0, 2);
        rest = text.substr(2);
    } else if (!text.empty() && IsSeparator(text[0]) && !(text.size() >= 2 && IsSeparator(text[1]))) {
        base = L"\\";
        rest = text.substr(1);
    } else if (!text.empty() && !IsSeparator(text[0])) {
        base = L".";
        rest = text;
    } else {
        return text;
    }
    std::vector<wchar_t> buffer(LongBuffer, L'\0');
    DWORD n = GetFullPathNameW(base.c_str(), LongBuffer, buffer.data(), nullptr);
    if (n == 0 || n >= LongBuffer) return text;
    return JoinPath(buffer.data(), rest);
}

// The full path as the system's full-path call gives it, normalised; text itself when that fails.
// That call drops a trailing dot or space from every name.
std::wstring FullPath(const std::wstring& text) {
    std::vector<wchar_t> buffer(LongBuffer, L'\0');
    DWORD n = GetFullPathNameW(text.c_str(), LongBuffer, buffer.data(), nullptr);
    return n > 0 && n < LongBuffer ? NormalizeLocation(buffer.data()) : text;
}

// The existing item text names as it stands, as a location, a name ending in a dot or a space
// included; empty when it names nothing.
std::wstring ExistingAsGiven(const std::wstring& text) {
    std::wstring full;
    if (HasTrimmedComponent(text)) {
        const std::wstring extended = ExtendedPath(FullPathKeepingNames(text));
        if (!extended.starts_with(L"\\\\?\\")) return {};
        full = PlainPath(extended);
    } else {
        full = FullPath(text);
    }
    return PathKind(full) != 0 ? full : std::wstring();
}

} // namespace

std::wstring ResolveLocation(std::wstring_view rawText, std::wstring_view current) {
    std::wstring text = WithoutExtendedPrefix(NormalizeLocation(rawText));
    if (text.empty() || text == ThisPcLocation) return text;

    if (text.starts_with(L"shell:") || text.starts_with(L"::{")) {
        ItemIdList list = ParseDisplayName(text);
        std::wstring path = PathFromIdList(list.get(), MAX_PATH);
        // Some shells hand back a virtual item's name ("::{...}") as its path: only a real
        // file-system path counts.
        if (IsFileSystemPath(path)) return path;
        if (text.starts_with(L"shell:")) {
            // The shell did not know the name: ask the known folders for it directly.
            std::wstring_view name = std::wstring_view(text).substr(6);
            size_t sep = name.find(L'\\');
            std::wstring folder = KnownFolderPathByName(std::wstring(name.substr(0, sep)));
            if (!folder.empty())
                return sep == std::wstring_view::npos ? folder : JoinPath(folder, name.substr(sep + 1));
        }
        return text;
    }

    // Typed text loses the spaces around it, but a name may begin or end with one (" notes",
    // "notes "): when the text as given names an existing item, that item is meant, not another one
    // the trimmed text names.
    if (const std::wstring asGiven = WithoutExtendedPrefix(NormalizeExactLocation(rawText)); asGiven != text)
        if (std::wstring found = ExistingAsGiven(ExpandedAndAnchored(asGiven, current)); !found.empty())
            return found;

    text = ExpandedAndAnchored(std::move(text), current);
    // The full-path call drops a trailing dot or space from every name, as the system's parsing
    // does: a name that really ends so is kept when it exists.
    if (HasTrimmedComponent(text))
        if (std::wstring found = ExistingAsGiven(text); !found.empty()) return found;
    return FullPath(text);
}

int PathKind(std::wstring_view path) {
    // A device (con, nul, com1, also with an extension: the system resolves them to \\.\con) is
    // neither a folder nor a file to open, whatever its attributes say.
    if (path.starts_with(L"\\\\.\\")) return 0;
    DWORD attributes = GetFileAttributesW(ExtendedPath(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return 0;
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) ? 2 : 1;
}

uint64_t NameKey(std::wstring_view text) {
    uint64_t h = HashUnits(FnvOffset, text);
    return h == 0 ? 1 : h;
}

uint64_t ExactEntryKey(std::wstring_view relativeFolder, std::wstring_view name) {
    uint64_t h = FnvOffset;
    if (!relativeFolder.empty()) h = HashUnits(HashUnits(h, relativeFolder, false), L"\\", false);
    h = HashUnits(h, name, false);
    return h == 0 ? 1 : h;
}

uint64_t ExactNameKey(std::wstring_view name) {
    return ExactEntryKey({}, name);
}

uint64_t EntryKeyFolderPart(std::wstring_view relativeFolder) {
    if (relativeFolder.empty()) return FnvOffset;
    return HashUnits(HashUnits(FnvOffset, relativeFolder), L"\\");
}

uint64_t EntryKeyFromFolder(uint64_t folderPart, std::wstring_view name) {
    uint64_t h = HashUnits(folderPart, name);
    return h == 0 ? 1 : h;
}

uint64_t EntryKey(std::wstring_view relativeFolder, std::wstring_view name) {
    return EntryKeyFromFolder(EntryKeyFolderPart(relativeFolder), name);
}

std::wstring KnownPlaceLocation(KnownPlace place) {
    switch (place) {
    case KnownPlace::Desktop: return KnownFolderPath(FOLDERID_Desktop);
    case KnownPlace::Documents: return KnownFolderPath(FOLDERID_Documents);
    case KnownPlace::Downloads: return KnownFolderPath(FOLDERID_Downloads);
    case KnownPlace::Home: return KnownFolderPath(FOLDERID_Profile);
    }
    return {};
}

} // namespace Zembra::Explorer
