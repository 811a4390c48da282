// Which items stay out of sight while hidden items are not shown. A folder's rows, its counts and a
// subfolder search all ask here, so they never disagree about what is hidden.
#pragma once

#include "explorer/listing.h"

#include <cstdint>

namespace Zembra::Explorer {

inline constexpr uint32_t HiddenAttribute = 0x2; // FILE_ATTRIBUTE_HIDDEN

// A file or folder hides when it carries the hidden attribute or, below a search root, lies inside
// a hidden folder.
constexpr bool IsHiddenItem(uint32_t attributes, bool inHiddenFolder = false) {
    return (attributes & HiddenAttribute) != 0 || inHiddenFolder;
}

// A drive never hides, whatever attributes its root reports.
inline bool IsHiddenItem(const FileEntry& e) {
    return e.kind != EntryKind::Drive && IsHiddenItem(e.attributes);
}

inline bool HiddenAndNotShown(const FileEntry& e, bool showHidden) {
    return !showHidden && IsHiddenItem(e);
}

constexpr bool HiddenAndNotShown(uint32_t attributes, bool inHiddenFolder, bool showHidden) {
    return !showHidden && IsHiddenItem(attributes, inHiddenFolder);
}

} // namespace Zembra::Explorer
