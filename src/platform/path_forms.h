// The forms in which a path reaches the file system. The system's usual path parsing drops a
// trailing dot or space from every component, so "data." or "notes " would reach the look-alike
// "data" or "notes"; it also stops at 260 characters. The extended form ("\\?\") is taken verbatim.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace Zembra {

// The length of a network path's "\\server\share" root; 0 for anything else.
size_t UncRootLength(std::wstring_view path);

// A component of the path, other than "." and "..", ends in a dot or a space.
bool HasTrimmedComponent(std::wstring_view path);

// The form in which the path reaches exactly its own file: for a path of 240 characters or more, or
// one with a component ending in a dot or a space, "\\?\" before a drive path or "\\?\UNC\" in place
// of a network path's leading "\\", with backslashes only and "." and ".." resolved (the extended
// form is not parsed any further). Every other path comes back as it is: short plain paths, paths
// already extended, relative paths, "::pc".
std::wstring ExtendedPath(std::wstring_view path);

// An extended drive or network path without its prefix ("\\?\C:\a" is "C:\a", "\\?\UNC\s\x" is
// "\\s\x"); every other path as it is.
std::wstring PlainPath(std::wstring_view path);

} // namespace Zembra
