// The order every list of the program uses for names: the user's language, case ignored, numbers
// in names compared by value.
#pragma once

#include "explorer/listing.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace Zembra::Explorer {

enum class SortKey : uint8_t { Name = 0, Modified = 1, Type = 2, Size = 3 };

struct SortOrder {
    SortKey key = SortKey::Name;
    bool ascending = true;
};

// Each entry's place in name order (the order of the names' sort keys; names whose keys are equal
// share a place), made once with a listing and kept with it: every later order of the same entries
// compares two numbers where it would compare two names.
class NameRanks {
public:
    // Places for every entry of a listing long enough to be sorted through keys; none for a
    // shorter one. The keys of a long listing are made on several threads.
    static NameRanks Make(const std::vector<FileEntry>& entries);
    // Places among the entries named by index only; the others have none.
    static NameRanks Make(const std::vector<FileEntry>& entries, const std::vector<uint32_t>& which);

    // Made for a listing of this many entries.
    bool Covers(size_t entryCount) const { return !ranks_.empty() && ranks_.size() == entryCount; }
    // False for an entry whose name has no key (an empty name, or the system made none).
    bool Has(uint32_t index) const { return index < ranks_.size() && ranks_[index] != NoRank; }
    uint32_t Rank(uint32_t index) const { return ranks_[index]; }
    void Clear() { ranks_ = {}; }

private:
    static constexpr uint32_t NoRank = UINT32_MAX;
    std::vector<uint32_t> ranks_; // one per entry
};

// The rows of a listing that pass the hidden-files rule and the filter, in display order: folders
// and drives first, then the sort key, then the name (ascending unless sorting by name
// descending), then the listing's own order. The same input always gives the same order. Places
// made for these entries are used as they are; without them the names' keys are made here.
std::vector<uint32_t> VisibleRows(const std::vector<FileEntry>& entries, SortOrder order, bool showHidden,
                                  std::wstring_view filterText, const NameRanks* ranks = nullptr);
// The same rows from every entry already in display order (VisibleRows with hidden entries shown and
// no filter): one pass, no sorting. The order comes out as VisibleRows gives it, since the display
// order is total.
std::vector<uint32_t> VisibleRowsOfOrdered(const std::vector<FileEntry>& entries,
                                           const std::vector<uint32_t>& ordered, bool showHidden,
                                           std::wstring_view filterText);

// The first 8 bytes of a sort key as one big-endian number (0 bytes after the key's end): most
// keys differ there, so comparing these settles most comparisons without touching the keys.
uint64_t SortKeyPrefix(const uint8_t* key);
// Compares two sort keys given with their prefixes, like comparing the whole keys byte by byte.
int CompareSortKeys(uint64_t prefixA, const uint8_t* keyA, uint64_t prefixB, const uint8_t* keyB);

// From this many rows on, names are compared through precomputed sort keys.
inline constexpr size_t SortKeyThreshold = 64;

// Negative, 0 or positive. file2 comes before file10, apple before Banana; case does not count.
int CompareNames(std::wstring_view a, std::wstring_view b);

// Appends the name's sort key (ending in a 0 byte) to buffer: comparing two keys byte by byte
// orders like CompareNames. False, with the buffer unchanged, for an empty name or when the system
// cannot produce a key.
bool NameSortKey(std::wstring_view name, std::vector<uint8_t>& buffer);

} // namespace Zembra::Explorer
