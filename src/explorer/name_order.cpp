#include "explorer/name_order.h"

#include "explorer/filter.h"
#include "explorer/hidden_items.h"
#include "explorer/paths.h"

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <thread>

namespace Zembra::Explorer {

namespace {
constexpr DWORD NameFlags = LINGUISTIC_IGNORECASE | SORT_DIGITSASNUMBERS;
}

int CompareNames(std::wstring_view a, std::wstring_view b) {
    int result = CompareStringEx(nullptr, NameFlags, a.data(), static_cast<int>(a.size()), b.data(),
                                 static_cast<int>(b.size()), nullptr, nullptr, 0);
    if (result != 0) return result - CSTR_EQUAL;
    // The system could not compare: fall back to code unit order.
    int ordinal = a.compare(b);
    return ordinal < 0 ? -1 : ordinal > 0 ? 1 : 0;
}

bool NameSortKey(std::wstring_view name, std::vector<uint8_t>& buffer) {
    if (name.empty()) return false;
    const size_t start = buffer.size();
    const int length = static_cast<int>(name.size());
    int capacity = length * 5 + 32;
    buffer.resize(start + capacity);
    int written = LCMapStringEx(nullptr, LCMAP_SORTKEY | NameFlags, name.data(), length,
                                reinterpret_cast<LPWSTR>(buffer.data() + start), capacity, nullptr, nullptr, 0);
    if (written == 0 && GetLastError() == ERROR_INSUFFICIENT_BUFFER) {
        capacity = LCMapStringEx(nullptr, LCMAP_SORTKEY | NameFlags, name.data(), length, nullptr, 0, nullptr,
                                 nullptr, 0);
        if (capacity > 0) {
            buffer.resize(start + capacity);
            written = LCMapStringEx(nullptr, LCMAP_SORTKEY | NameFlags, name.data(), length,
                                    reinterpret_cast<LPWSTR>(buffer.data() + start), capacity, nullptr, nullptr, 0);
        }
    }
    if (written <= 0) {
        buffer.resize(start);
        return false;
    }
    buffer.resize(start + written);
    if (buffer.back() != 0) buffer.push_back(0);
    return true;
}

namespace {

// One row as the sort sees it: everything the comparison needs, packed together so that sorting
// touches one small contiguous array instead of the entries themselves.
struct SortRow {
    uint64_t primary; // the sort key's value, as an unsigned number
    uint32_t rank;    // the name's place in name order, when names are not compared directly
    uint32_t index;
    bool file;
};

// Rows from which the sort keys are made on several threads.
constexpr size_t ParallelKeyRows = 8192;

} // namespace

NameRanks NameRanks::Make(const std::vector<FileEntry>& entries) {
    if (entries.size() < SortKeyThreshold) return {};
    std::vector<uint32_t> all(entries.size());
    for (uint32_t i = 0; i < all.size(); ++i)
        all[i] = i;
    return Make(entries, all);
}

NameRanks NameRanks::Make(const std::vector<FileEntry>& entries, const std::vector<uint32_t>& which) {
    size_t threads = 1;
    if (which.size() >= ParallelKeyRows)
        threads = std::clamp<size_t>(std::thread::hardware_concurrency(), 1, 8);
    // Each thread fills a buffer of its own; the buffers live until the places are given.
    std::vector<std::vector<uint8_t>> buffers(threads);
    std::vector<std::vector<size_t>> offsets(threads);
    auto fill = [&](size_t t) {
        const size_t begin = which.size() * t / threads, end = which.size() * (t + 1) / threads;
        buffers[t].reserve((end - begin) * 64);
        offsets[t].reserve(end - begin);
        for (size_t k = begin; k < end; ++k) {
            const size_t at = buffers[t].size();
            offsets[t].push_back(NameSortKey(entries[which[k]].name, buffers[t]) ? at : SIZE_MAX);
        }
    };
    std::vector<std::thread> workers;
    try {
        for (size_t t = 1; t < threads; ++t) workers.emplace_back(fill, t);
    } catch (...) {
        // No thread to be had: this thread does the rest.
        for (size_t t = workers.size() + 1; t < threads; ++t) fill(t);
    }
    fill(0);
    for (auto& w : workers)
        w.join();

    // The buffers no longer grow: pointers into them stay valid.
    struct Keyed {
        uint64_t prefix;
        const uint8_t* key;
        uint32_t index;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(which.size());
    for (size_t t = 0; t < threads; ++t) {
        const size_t begin = which.size() * t / threads;
        for (size_t k = 0; k < offsets[t].size(); ++k) {
            if (offsets[t][k] == SIZE_MAX) continue;
            const uint8_t* key = buffers[t].data() + offsets[t][k];
            keyed.push_back({SortKeyPrefix(key), key, which[begin + k]});
        }
    }
    std::sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
        return CompareSortKeys(a.prefix, a.key, b.prefix, b.key) < 0;
    });
    NameRanks ranks;
    ranks.ranks_.assign(entries.size(), NoRank);
    uint32_t rank = 0;
    for (size_t k = 0; k < keyed.size(); ++k) {
        if (k > 0 &&
            CompareSortKeys(keyed[k - 1].prefix, keyed[k - 1].key, keyed[k].prefix, keyed[k].key) != 0)
            ++rank;
        ranks.ranks_[keyed[k].index] = rank;
    }
    return ranks;
}

uint64_t SortKeyPrefix(const uint8_t* key) {
    uint64_t prefix = 0;
    bool ended = false;
    for (int b = 0; b < 8; ++b) {
        uint8_t byte = ended ? 0 : key[b];
        ended = ended || byte == 0;
        prefix = (prefix << 8) | byte;
    }
    return prefix;
}

int CompareSortKeys(uint64_t prefixA, const uint8_t* keyA, uint64_t prefixB, const uint8_t* keyB) {
    if (prefixA != prefixB) return prefixA < prefixB ? -1 : 1;
    // Keys hold no 0 byte before their end: a 0 in the last prefix byte means both ended there.
    if ((prefixA & 0xff) == 0) return 0;
    return std::strcmp(reinterpret_cast<const char*>(keyA + 8), reinterpret_cast<const char*>(keyB + 8));
}

namespace {

bool Passes(const FileEntry& e, const Filter& filter, bool showHidden) {
    if (HiddenAndNotShown(e, showHidden)) return false;
    return filter.Matches(e.label.empty() ? e.name : e.label);
}

} // namespace

std::vector<uint32_t> VisibleRowsOfOrdered(const std::vector<FileEntry>& entries,
                                           const std::vector<uint32_t>& ordered, bool showHidden,
                                           std::wstring_view filterText) {
    const Filter filter = CompileFilter(filterText);
    std::vector<uint32_t> rows;
    rows.reserve(ordered.size());
    for (uint32_t i : ordered)
        if (i < entries.size() && Passes(entries[i], filter, showHidden)) rows.push_back(i);
    return rows;
}

std::vector<uint32_t> VisibleRows(const std::vector<FileEntry>& entries, SortOrder order, bool showHidden,
                                  std::wstring_view filterText, const NameRanks* ranks) {
    Filter filter = CompileFilter(filterText);
    std::vector<SortRow> rows;
    rows.reserve(entries.size());
    for (uint32_t i = 0; i < entries.size(); ++i) {
        const FileEntry& e = entries[i];
        if (!Passes(e, filter, showHidden)) continue;
        rows.push_back({0, 0, i, e.kind == EntryKind::File});
    }

    switch (order.key) {
    case SortKey::Name: break;
    case SortKey::Modified:
        // Signed times as unsigned numbers in the same order.
        for (SortRow& r : rows) r.primary = static_cast<uint64_t>(entries[r.index].modified) ^ (1ull << 63);
        break;
    case SortKey::Size:
        for (SortRow& r : rows) r.primary = entries[r.index].size;
        break;
    case SortKey::Type: {
        // Each file's extension becomes its rank among the extensions, in code unit order.
        std::vector<std::wstring> extensions(rows.size());
        std::vector<std::wstring> distinct;
        for (size_t k = 0; k < rows.size(); ++k)
            if (rows[k].file) distinct.push_back(extensions[k] = Extension(entries[rows[k].index].name));
        std::sort(distinct.begin(), distinct.end());
        distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
        for (size_t k = 0; k < rows.size(); ++k)
            if (rows[k].file)
                rows[k].primary = std::lower_bound(distinct.begin(), distinct.end(), extensions[k]) - distinct.begin();
        break;
    }
    }

    // Short lists compare names directly; long ones through their keys' places, when every row has
    // one.
    NameRanks made;
    bool useKeys = rows.size() >= SortKeyThreshold;
    if (useKeys && !(ranks && ranks->Covers(entries.size()))) {
        std::vector<uint32_t> which(rows.size());
        for (size_t k = 0; k < rows.size(); ++k)
            which[k] = rows[k].index;
        made = NameRanks::Make(entries, which);
        ranks = &made;
    }
    for (size_t k = 0; useKeys && k < rows.size(); ++k) {
        useKeys = ranks->Has(rows[k].index);
        if (useKeys) rows[k].rank = ranks->Rank(rows[k].index);
    }

    const bool nameDescending = order.key == SortKey::Name && !order.ascending;
    std::sort(rows.begin(), rows.end(), [&](const SortRow& a, const SortRow& b) {
        if (a.file != b.file) return b.file; // folders and drives lead in both directions
        if (a.primary != b.primary) return order.ascending ? a.primary < b.primary : a.primary > b.primary;
        const int name = useKeys ? int(a.rank > b.rank) - int(a.rank < b.rank)
                                 : CompareNames(entries[a.index].name, entries[b.index].name);
        if (name == 0) return a.index < b.index;
        return nameDescending ? name > 0 : name < 0;
    });

    std::vector<uint32_t> result(rows.size());
    for (size_t k = 0; k < rows.size(); ++k) result[k] = rows[k].index;
    return result;
}

} // namespace Zembra::Explorer
