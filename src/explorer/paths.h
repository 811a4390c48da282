// Locations: the strings that name every place a tab, the folder tree, a favorite or the session
// can point at, and the small functions that take them apart and put them together.
#pragma once

#include "platform/path_forms.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Zembra::Explorer {

// This PC, the list of drives. Compared exactly: "::PC" is not This PC.
inline constexpr std::wstring_view ThisPcLocation = L"::pc";

struct PathPart {
    std::wstring label; // shown to the user
    std::wstring path;  // location of that part
};

// Places offered in the Go menu.
enum class KnownPlace { Desktop, Documents, Downloads, Home };

// Typed text to location form: the spaces, quotes and line breaks around it go, separators become
// backslashes, a drive gets its root, trailing backslashes go.
std::wstring NormalizeLocation(std::wstring_view text);
// The same for a location the program wrote (a favorite, a pane's folder): spaces at its end are kept,
// since a name may end in one ("notes "); spaces before a drive or network path still go.
std::wstring NormalizeExactLocation(std::wstring_view text);
// The form a path reaches the file system in (long paths, names ending in a dot or a space).
using Zembra::ExtendedPath;
std::wstring JoinPath(std::wstring_view base, std::wstring_view name);
std::wstring LeafName(std::wstring_view path);
std::wstring Extension(std::wstring_view name);
std::wstring ParentLocation(std::wstring_view location);
bool IsRoot(std::wstring_view path);
using Zembra::UncRootLength;
bool SameLocation(std::wstring_view a, std::wstring_view b);
// location is folder itself or lies anywhere below it.
bool IsSameOrInside(std::wstring_view location, std::wstring_view folder);
// The components of location below folder, joined with '\\' ("" for folder itself); nothing when
// location does not lie there.
std::optional<std::wstring> PathBelow(std::wstring_view location, std::wstring_view folder);
std::vector<PathPart> SplitPath(std::wstring_view location);

// Typed or command-line text to a location, relative to the current location. Text that names an
// existing item as it stands (spaces around it, a trailing dot or space) means that item, not the
// look-alike its trimmed form names. The result may name something that does not exist; ask
// PathKind.
std::wstring ResolveLocation(std::wstring_view text, std::wstring_view current);

// 0 missing or inaccessible, 1 file, 2 folder.
int PathKind(std::wstring_view path);

// Identity of a name or relative path; texts that differ only in ASCII case share it. Never 0.
uint64_t NameKey(std::wstring_view text);
// Identity of a subfolder-search result row.
uint64_t EntryKey(std::wstring_view relativeFolder, std::wstring_view name);
// EntryKey in two steps, for many names in one folder: the folder's part is hashed once.
// EntryKeyFromFolder(EntryKeyFolderPart(f), n) == EntryKey(f, n).
uint64_t EntryKeyFolderPart(std::wstring_view relativeFolder);
uint64_t EntryKeyFromFolder(uint64_t folderPart, std::wstring_view name);
// Identities of names as written, beside the case-blind keys: two names that differ only in case (a
// case-sensitive folder holds both) have different ones. Never 0; ExactEntryKey(L"", n) ==
// ExactNameKey(n).
uint64_t ExactNameKey(std::wstring_view name);
uint64_t ExactEntryKey(std::wstring_view relativeFolder, std::wstring_view name);

// The place's folder, or empty when the system has none.
std::wstring KnownPlaceLocation(KnownPlace place);

} // namespace Zembra::Explorer
