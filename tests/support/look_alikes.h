// Names that end in a dot or a space beside their look-alikes, the names the system's usual path
// parsing trims them to. Both are made through the extended form, which reaches each exactly.
#pragma once

#include <string>
#include <string_view>

namespace TestSupport {

// In folder (an existing drive path), each file with its content:
//   report "abc" and "report." "abcdefg"; notes "n" and "notes " "nn";
//   data\plain.txt "plain"; data.\dotted.txt "dotted" and the empty folder data.\inner.
// True when all of it was made.
bool MakeLookAlikes(const std::wstring& folder);

// One file with its content, or one folder, in folder under exactly that name (relative, backslashes
// between folders already there): made through the extended form.
bool MakeExactFile(const std::wstring& folder, std::wstring_view name, std::string_view content);
bool MakeExactFolder(const std::wstring& folder, std::wstring_view name);

} // namespace TestSupport
