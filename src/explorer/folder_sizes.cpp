#include "explorer/folder_sizes.h"

#include <algorithm>

namespace Zembra::Explorer {

namespace {

bool EqualFoldingAscii(std::wstring_view a, std::wstring_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        wchar_t x = a[i], y = b[i];
        if (x >= L'A' && x <= L'Z') x = wchar_t(x - L'A' + L'a');
        if (y >= L'A' && y <= L'Z') y = wchar_t(y - L'A' + L'a');
        if (x != y) return false;
    }
    return true;
}

std::wstring_view LeafOf(std::wstring_view relativePath) {
    const size_t cut = relativePath.rfind(L'\\');
    return cut == std::wstring_view::npos ? relativePath : relativePath.substr(cut + 1);
}

} // namespace

bool FolderTotals::Update(const TreeIndex& index) {
    const TreeIndex::Snapshot snapshot = index.Segments();
    // Records taken off the index since the last call are in totals already added up: all of it
    // is added up again.
    if (snapshot.removals != removalsSeen_ || snapshot.merges != mergesSeen_) {
        *this = FolderTotals();
        removalsSeen_ = snapshot.removals;
        mergesSeen_ = snapshot.merges;
    }
    if (snapshot.segments.size() == segmentsRead_) return snapshot.complete;
    auto grow = [this](uint32_t folder) {
        if (folder < direct_.size()) return;
        const size_t size = size_t(folder) + 1;
        direct_.resize(size, 0);
        parent_.resize(size, 0);
        subfolders_.resize(size, 0);
        read_.resize(size, 0);
    };
    for (size_t g = segmentsRead_; g < snapshot.segments.size(); ++g) {
        const Segment& segment = *snapshot.segments[g];
        // A folder's items and the note that it was read come in the same segment or the note later,
        // so the notes are taken after the items.
        const auto* removed = segment.RemovedMarks();
        segment.ForEachRun([&](uint32_t folder, uint32_t first, uint32_t end) {
            grow(folder);
            for (uint32_t k = first; k < end; ++k)
                if (!(removed && Segment::IsRemoved(removed, k, snapshot.version)))
                    direct_[folder] += segment.records[k].size;
        });
        for (const FolderRead& f : segment.folders) {
            grow(f.folder);
            read_[f.folder] = 1;
            subfolders_[f.folder] = f.subfolders;
            // A read folder's record was written before it was read: safe to look at now.
            parent_[f.folder] = index.Folder(f.folder).parent;
            readFolders_.push_back(f.folder);
        }
    }
    segmentsRead_ = snapshot.segments.size();
    AddUp();
    return snapshot.complete;
}

void FolderTotals::AddUp() {
    // A subfolder always has a larger number than its parent: one pass from the end adds every
    // subtree into its parent after the subtree itself is done.
    const size_t n = direct_.size();
    total_.assign(n, 0);
    std::vector<uint32_t> wholeChildren(n, 0);
    whole_.assign(n, 0);
    for (size_t f = n; f-- > 0;) {
        if (!read_[f]) continue;
        total_[f] += direct_[f];
        // Folders made since the folder was read count on top of those its reading found.
        whole_[f] = wholeChildren[f] >= subfolders_[f];
        if (f == 0) break;
        const uint32_t parent = parent_[f];
        total_[parent] += total_[f];
        wholeChildren[parent] += whole_[f];
    }
}

bool FolderTotals::Total(uint32_t folder, uint64_t& bytes) const {
    if (folder >= whole_.size() || !whole_[folder]) return false;
    bytes = total_[folder];
    return true;
}

int64_t FolderTotals::Find(const TreeIndex& index, std::wstring_view relativePath) const {
    int64_t folded = -1;
    for (uint32_t f : readFolders_) {
        if (FolderGone(index.Folder(f))) continue;
        const std::wstring_view path = index.Folder(f).relativePath;
        if (path == relativePath) return f;
        if (folded < 0 && EqualFoldingAscii(path, relativePath)) folded = f;
    }
    return folded;
}

FolderSizes FolderTotals::SizesBelow(const TreeIndex& index, std::wstring_view relativePath) const {
    FolderSizes out;
    const int64_t found = Find(index, relativePath);
    if (found < 0) return out;
    const uint32_t folder = uint32_t(found);
    out.found = true;
    out.complete = whole_[folder] != 0;
    for (uint32_t f : readFolders_) {
        if (f == 0 || parent_[f] != folder || !whole_[f] || FolderGone(index.Folder(f))) continue;
        out.sizes.push_back({std::wstring(LeafOf(index.Folder(f).relativePath)), total_[f]});
    }
    return out;
}

} // namespace Zembra::Explorer
