// Whether one place lies in another, as the file system tells names apart.
#pragma once

#include <string_view>

namespace App::Shell {

// path is folder itself or lies anywhere below it. Names compare as the file system compares them:
// every letter without regard to case, a trailing or doubled separator and the extended-length
// prefix ignored, and only whole names count ("C:\AB" is not inside "C:\A"). Nothing is looked up
// on disk, so places that do not exist yet compare too.
bool IsSameOrBelow(std::wstring_view path, std::wstring_view folder);

} // namespace App::Shell
