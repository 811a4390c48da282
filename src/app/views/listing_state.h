// What a pane shows: the entries it listed (or found) and which of them are rows, in display order.
#pragma once

#include "explorer/listing.h"

#include <cstdint>
#include <string>
#include <vector>

namespace App {

struct ListingState {
    std::wstring location; // the folder listed, or the search root
    std::vector<Zembra::Explorer::FileEntry> entries;
    std::vector<uint32_t> rows; // indices into entries, sorted, filtered
    int error = 0;              // the listing's Win32 error, 0 on success
    // By entry: the folder's size holds the total of everything below it (empty: no folder's does).
    std::vector<uint8_t> sizedFolders;

    bool FolderSized(uint32_t entry) const { return entry < sizedFolders.size() && sizedFolders[entry] != 0; }
};

} // namespace App
