// Scratch folders and files on the Windows side of the test machine.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace TestSupport {

// A new, empty folder under the temporary folder, removed with everything in it at the end of the
// scope.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::wstring& Path() const { return path_; }
    // Creates folders on the way (relative to the scratch folder) and returns the full path.
    std::wstring MakeFolder(std::wstring_view relative) const;
    // Creates a file with the given UTF-8 content (folders on the way too); returns the full path.
    std::wstring MakeFile(std::wstring_view relative, std::string_view content = {}) const;
    std::wstring PathOf(std::wstring_view relative) const;

private:
    std::wstring path_;
};

// Removes a folder tree; true when it is gone.
bool RemoveTree(const std::wstring& path);

// The names in the folder other than "." and "..", in the order the folder lists them.
std::vector<std::wstring> NamesIn(const std::wstring& folder);

} // namespace TestSupport
