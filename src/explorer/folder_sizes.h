// How many bytes lie below each folder of a search index, added up from its records: every file in
// the folder's subtree, hidden ones included, links not followed. A folder's total is known once
// every folder below it has been read, so totals appear one subtree at a time while the index is
// still being built.
#pragma once

#include "explorer/tree_index.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Zembra::Explorer {

struct FolderSize {
    std::wstring name; // the subfolder's name, as the disk wrote it
    uint64_t bytes = 0;
};

// The known totals of a folder's subfolders.
struct FolderSizes {
    std::vector<FolderSize> sizes; // only the subfolders whose whole subtree has been read
    bool found = false;            // the folder has been read into the index
    bool complete = false;         // every subfolder's total is known
};

// The totals of one index, brought up to date by reading only what it published since.
class FolderTotals {
public:
    // Reads what the index published since the last call (all of it the first time). Returns
    // whether the index was complete in what was read. One object follows one index only.
    bool Update(const TreeIndex& index);

    // The subfolders of the folder at relativePath below the root ("" for the root itself); the
    // path's letters may differ in case from the disk's when no folder matches exactly.
    FolderSizes SizesBelow(const TreeIndex& index, std::wstring_view relativePath) const;

    // The total of one folder, and whether it is known yet.
    bool Total(uint32_t folder, uint64_t& bytes) const;
    // The folder's number for a path relative to the root, or -1 when it has not been read.
    int64_t Find(const TreeIndex& index, std::wstring_view relativePath) const;

private:
    void AddUp();

    size_t segmentsRead_ = 0;
    uint64_t removalsSeen_ = 0;
    uint64_t mergesSeen_ = 0;
    // By folder number; folders not read yet hold zeros.
    std::vector<uint64_t> direct_; // bytes of the files directly in the folder
    std::vector<uint32_t> parent_;
    std::vector<uint32_t> subfolders_; // subfolders to read before the total counts
    std::vector<uint8_t> read_;
    // Worked out from the above after every update.
    std::vector<uint64_t> total_;
    std::vector<uint8_t> whole_;        // the folder and everything below it have been read
    std::vector<uint32_t> readFolders_; // in the order they were read
};

} // namespace Zembra::Explorer
