// What the search index tests compare an index with: the paths a search found, and the bytes a
// plain walk of the disk adds up.
#pragma once

#include "explorer/paths.h"
#include "explorer/tree_index.h"
#include "explorer/tree_search.h"
#include "support/ui_loop.h"

#include <windows.h>

#include <cstdint>
#include <memory>
#include <set>
#include <string>

namespace IndexChecks {

// A complete index of root (with or without its watch of changes), built while the test waits.
inline std::shared_ptr<Zembra::Explorer::TreeIndex> Built(const std::wstring& root, bool watch) {
    auto index = Zembra::Explorer::TreeIndex::Start(root, watch);
    TestSupport::PumpUntil(
        [&] {
            index->WaitForMore(index->Segments().total, 50);
            return index->Complete();
        },
        30);
    return index;
}

// Every row's path below the root.
inline std::set<std::wstring> Paths(const Zembra::Explorer::TreeSearchResult& result) {
    std::set<std::wstring> paths;
    for (size_t row = 0; row < result.Size(); ++row)
        paths.insert(Zembra::Explorer::JoinPath(result.Folder(row), result.Name(row)));
    return paths;
}

// The bytes of every file below folder, by a walk of the disk that does not follow links.
inline uint64_t WalkBytes(const std::wstring& folder) {
    using Zembra::Explorer::JoinPath;
    uint64_t bytes = 0;
    WIN32_FIND_DATAW d;
    HANDLE find = FindFirstFileW(Zembra::Explorer::ExtendedPath(JoinPath(folder, L"*")).c_str(), &d);
    if (find == INVALID_HANDLE_VALUE) return 0;
    do {
        const std::wstring name = d.cFileName;
        if (name == L"." || name == L"..") continue;
        if (!(d.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            bytes += (uint64_t(d.nFileSizeHigh) << 32) | d.nFileSizeLow;
        else if (!(d.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
            bytes += WalkBytes(JoinPath(folder, name));
    } while (FindNextFileW(find, &d));
    FindClose(find);
    return bytes;
}

} // namespace IndexChecks
