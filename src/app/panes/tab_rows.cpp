/*
 * Keeps one tab's rules (sort, hidden-files switch, filter), the listing it adopted, and
 * everything derived from them in step: the full display order, the picked rows and the counts. A
 * load's worker calls Prepare. The UI thread then calls Adopt, which keeps the worker's rows only
 * if the rules still match and otherwise picks again from the worker's order. Each rule setter
 * ends in PickRows, which reuses ordered_ while its sort still holds and waits while a wanted
 * search is on screen, leaving rowsStale_ for StopSearch. Folder totals live in knownSizes_ by
 * name and are written into the entries; under a size sort only the leading folders are reordered.
 */
#include "app/panes/tab_rows.h"

#include "explorer/display_format.h"
#include "explorer/filter.h"
#include "explorer/hidden_items.h"
#include "explorer/paths.h"
#include "strings/app_strings.h"

#include <algorithm>

namespace App {

using Zembra::Explorer::FilterIsActive;
using Zembra::Explorer::FormatCount;
using Zembra::Explorer::SortKey;

namespace {

// Only the key and the direction decide whether two sort orders match.
bool SameOrder(Zembra::Explorer::SortOrder a, Zembra::Explorer::SortOrder b) {
    return a.key == b.key && a.ascending == b.ascending;
}

} // namespace

// The ranks are made first because the full order is sorted with them. That order takes every
// entry (hidden shown, no filter), so the UI thread can later apply a new filter or hidden-files
// switch without sorting.
void TabRows::Prepare(LoadResult& result, SortOrder sort, bool showHidden, const std::wstring& filter) {
    result.sort = sort;
    result.showHidden = showHidden;
    result.filter = filter;
    result.ranks = Zembra::Explorer::NameRanks::Make(result.listing.entries);
    result.ordered = Zembra::Explorer::VisibleRows(result.listing.entries, sort, true, L"", &result.ranks);
    result.rows =
        Zembra::Explorer::VisibleRowsOfOrdered(result.listing.entries, result.ordered, showHidden, filter);
}

bool TabRows::SetSort(SortOrder sort) {
    if (SameOrder(sort, sort_)) return false;
    sort_ = sort;
    PickRows();
    return true;
}

// The passing count depends on the hidden-files rule alone, so it is recounted here even when
// PickRows waits behind a shown search.
bool TabRows::SetShowHidden(bool showHidden) {
    if (showHidden == showHidden_) return false;
    showHidden_ = showHidden;
    CountPassing();
    PickRows();
    return true;
}

bool TabRows::SetFilter(const std::wstring& text) {
    if (text == filter_) return false;
    filter_ = text;
    // SearchWanted reads filterActive_, so it must be set before PickRows decides whether to wait.
    filterActive_ = FilterIsActive(filter_);
    PickRows();
    return true;
}

void TabRows::Adopt(LoadResult&& result) {
    // The result is this tab's alone once it arrived: its rows and entries move, not copy.
    listing_.location = std::move(result.listing.location);
    listing_.entries = std::move(result.listing.entries);
    listing_.error = result.listing.error;
    ordered_ = std::move(result.ordered);
    ranks_ = std::move(result.ranks);
    // orderedSort_ records the worker's sort, so MakeOrder and ReorderFolders can tell whether
    // ordered_ still fits sort_.
    orderedSort_ = result.sort;
    orderedValid_ = true;
    freeBytes_ = result.freeBytes;
    totalBytes_ = result.totalBytes;
    CountPassing();
    // The same folder listed again keeps the totals known so far until the next answer comes; the
    // worker ordered its folders without them.
    listing_.sizedFolders.clear();
    // Totals from another folder, or none at all, are dropped. Totals for the same folder listed
    // again are kept and written into the new entries.
    if (knownSizesOf_.empty() || !Zembra::Explorer::SameLocation(knownSizesOf_, listing_.location)) {
        knownSizes_.clear();
        knownSizesOf_.clear();
    }
    // sizedFolders was just cleared, so any folder with a known total counts as a change here.
    const bool sized = ApplyFolderSizes();
    // The worker's rows stand only when all three rules match and a size sort has no totals to
    // move folders by, since the worker ordered without them.
    const bool sameRules = SameOrder(result.sort, sort_) && result.showHidden == showHidden_ &&
                           result.filter == filter_ && !(sized && sort_.key == SortKey::Size);
    if (sameRules) {
        listing_.rows = std::move(result.rows);
        rowsStale_ = false;
        // While a search is shown, counts_.shown belongs to the search.
        if (!searchShown_) counts_.shown = listing_.rows.size();
    } else {
        // Reordering before PickRows lets MakeOrder find ordered_ still valid and keep the new
        // folder order instead of sorting everything.
        if (sized && sort_.key == SortKey::Size) ReorderFolders();
        // Set first, so that if PickRows waits behind a shown search, StopSearch still knows the
        // rows must be picked.
        rowsStale_ = true;
        PickRows();
    }
}

bool TabRows::SetFolderSizes(const std::vector<Zembra::Explorer::FolderSize>& sizes, bool complete) {
    // A complete answer, or one for another folder, replaces every known total; a partial answer
    // only adds or overwrites names. For example, after {A:10} a partial {B:20} leaves both A and
    // B known. The order is redone only when a size actually changed.
    if (complete || !Zembra::Explorer::SameLocation(knownSizesOf_, listing_.location)) knownSizes_.clear();
    for (const auto& s : sizes)
        knownSizes_[s.name] = s.bytes;
    knownSizesOf_ = listing_.location;
    return ApplyFolderSizes() && ReorderForSizes();
}

// Clears the running flag as well; ApplyFolderSizes then sets every folder back to size 0.
bool TabRows::ForgetFolderSizes() {
    knownSizes_.clear();
    knownSizesOf_.clear();
    folderSizesRunning_ = false;
    return ApplyFolderSizes() && ReorderForSizes();
}

bool TabRows::ApplyFolderSizes() {
    // Keeps one flag per entry, or none when no totals are known. The old flags are kept so that a
    // folder gaining or losing a total counts as a change even if its size stays 0.
    std::vector<uint8_t> before = std::move(listing_.sizedFolders);
    listing_.sizedFolders.clear();
    if (!knownSizes_.empty()) listing_.sizedFolders.assign(listing_.entries.size(), 0);
    bool changed = false;
    for (uint32_t i = 0; i < listing_.entries.size(); ++i) {
        auto& e = listing_.entries[i];
        if (e.kind != Zembra::Explorer::EntryKind::Folder) continue;
        const auto known = knownSizes_.find(e.name);
        const bool sized = known != knownSizes_.end();
        const uint64_t size = sized ? known->second : 0;
        // An old flag list that is shorter or empty, as after Adopt, counts as unsized.
        const bool wasSized = i < before.size() && before[i] != 0;
        changed = changed || sized != wasSized || size != e.size;
        // A folder with no known total gets 0.
        e.size = size;
        if (sized) listing_.sizedFolders[i] = 1;
    }
    return changed;
}

bool TabRows::ReorderForSizes() {
    // Only a size sort depends on the totals; any other sort keeps its rows.
    if (sort_.key != SortKey::Size) return false;
    ReorderFolders();
    PickRows();
    return true;
}

void TabRows::ReorderFolders() {
    const auto& entries = listing_.entries;
    // If ordered_ was not made for sort_ over exactly these entries, the order is marked invalid
    // instead, so the next MakeOrder sorts every entry afresh.
    if (!orderedValid_ || !SameOrder(orderedSort_, sort_) || ordered_.size() != entries.size()) {
        orderedValid_ = false;
        return;
    }
    // Folders lead the order and files keep theirs: only the folders are ordered again, so a folder
    // of many files costs the UI thread no new sort when their sizes come. They are taken in the
    // listing's order, so that ties fall as a whole sort lets them.
    size_t folders = 0;
    // Counts the leading run of entries that are not files.
    while (folders < ordered_.size() && entries[ordered_[folders]].kind != Zembra::Explorer::EntryKind::File)
        ++folders;
    // The folders' entry indexes are sorted into listing order and their entries copied into
    // front. Each order[k] then indexes listed and is mapped back to an entry index. For example,
    // listed {2,5,7} with order {1,0,2} puts 5, 2, 7 at the front of ordered_.
    std::vector<uint32_t> listed(ordered_.begin(), ordered_.begin() + ptrdiff_t(folders));
    std::sort(listed.begin(), listed.end());
    std::vector<Zembra::Explorer::FileEntry> front;
    front.reserve(folders);
    for (uint32_t i : listed)
        front.push_back(entries[i]);
    const std::vector<uint32_t> order = Zembra::Explorer::VisibleRows(front, sort_, true, L"");
    for (size_t k = 0; k < order.size(); ++k)
        ordered_[k] = listed[order[k]];
}

// The rules, the known folder totals and any shown search stay; only the listing and what is made
// from it go.
void TabRows::Clear() {
    listing_ = ListingState{};
    ordered_.clear();
    ranks_.Clear();
    orderedValid_ = false;
    rowsStale_ = false;
    freeBytes_ = totalBytes_ = 0;
    counts_.passing = 0;
    if (!searchShown_) counts_.shown = 0;
}

// The filter does not lower this count, so "3 of 12" sets the rows shown against the entries the
// hidden-files rule lets through.
void TabRows::CountPassing() {
    counts_.passing = 0;
    for (const auto& e : listing_.entries)
        counts_.passing += !Zembra::Explorer::HiddenAndNotShown(e, showHidden_);
}

void TabRows::MakeOrder() {
    // A filter or hidden-files change leaves the sort alone, so it costs one picking pass and no
    // sort.
    if (orderedValid_ && SameOrder(orderedSort_, sort_) && ordered_.size() == listing_.entries.size()) return;
    ordered_ = Zembra::Explorer::VisibleRows(listing_.entries, sort_, true, L"", &ranks_);
    orderedSort_ = sort_;
    orderedValid_ = true;
}

void TabRows::PickRows() {
    // While a search the new rules keep is shown, the folder's rows wait until it goes: a keystroke
    // in the filter then costs the search's restart alone.
    if (searchShown_ && SearchWanted()) {
        rowsStale_ = true;
        return;
    }
    MakeOrder();
    // Keeps ordered_'s order and drops the entries that fail the hidden-files rule or the filter.
    listing_.rows = Zembra::Explorer::VisibleRowsOfOrdered(listing_.entries, ordered_, showHidden_, filter_);
    rowsStale_ = false;
    if (!searchShown_) counts_.shown = listing_.rows.size();
}

bool TabRows::SearchWanted() const {
    // This PC and a folder that could not be read have nothing below them to search.
    return listing_.error == 0 && listing_.location != Zembra::Explorer::ThisPcLocation && filterActive_;
}

// A null result only updates the running flag, and the earlier result stays shown. The final
// answer drops any pending selection, so an item never found is not selected later.
void TabRows::SearchAnswered(std::shared_ptr<const TreeSearchResult> result, bool final) {
    searchRunning_ = !final;
    if (result) {
        // The result is shared, never copied: a hundred thousand rows change hands in one pointer.
        search_ = std::move(result);
        // The root is the folder listed when the answer arrives.
        searchRoot_ = listing_.location;
        searchShown_ = true;
        counts_.found = search_->found;
        counts_.considered = search_->considered;
        counts_.shown = search_->Size();
    }
    if (final) selectKey_ = selectExact_ = 0;
}

bool TabRows::StopSearch() {
    const bool wasShown = StopSearchShowing();
    // Rows that waited while the search was shown are picked now. StopSearchShowing does not pick
    // them itself, because Leave wants the rows left as they are.
    if (wasShown && rowsStale_) PickRows();
    return wasShown;
}

bool TabRows::StopSearchShowing() {
    // The running flag and a pending selection are cleared even when no results were shown.
    searchRunning_ = false;
    selectKey_ = selectExact_ = 0;
    if (!searchShown_) return false;
    search_.reset();
    searchRoot_.clear();
    counts_.found = counts_.considered = 0;
    searchShown_ = false;
    counts_.shown = listing_.rows.size();
    return true;
}

bool TabRows::Leave() {
    filter_.clear();
    filterActive_ = false;
    // Nothing is picked for the old folder now: its rows stay on screen as they are.
    rowsStale_ = true;
    return StopSearchShowing();
}

void TabRows::SelectWhenFound(uint64_t key, uint64_t exact) {
    selectKey_ = key;
    selectExact_ = exact;
}

// A direct child of the root is found by its name keys alone; a deeper item by its folder path
// below the root together with its name.
void TabRows::SelectInSearch(const std::wstring& path) {
    using namespace Zembra::Explorer;
    if (!searchShown_) return;
    const std::wstring parent = ParentLocation(path);
    const std::wstring leaf = LeafName(path);
    if (parent.empty() || leaf.empty()) return;
    if (SameLocation(parent, searchRoot_)) {
        SelectWhenFound(NameKey(leaf), ExactNameKey(leaf));
        return;
    }
    std::wstring prefix = searchRoot_;
    if (!prefix.empty() && prefix.back() != L'\\') prefix += L'\\';
    // A folder beside the root whose name starts like the root's ("work" and "workshop") is not
    // below it.
    if (parent.size() <= prefix.size() || parent[prefix.size() - 1] != L'\\' ||
        !SameLocation(parent.substr(0, prefix.size() - 1), searchRoot_))
        return;
    const std::wstring folder = parent.substr(prefix.size());
    SelectWhenFound(EntryKey(folder, leaf), ExactEntryKey(folder, leaf));
}

std::wstring TabRows::CountText() const {
    std::wstring text = Counted();
    // An index no watch follows answers as it was built: the user should know to reload.
    if (searchShown_ && search_ && search_->unwatched)
        text += L"  \u00B7  " + std::wstring(Text(Str::ResultsMayBeOutOfDate));
    return text;
}

// No filter gives a plain count. A filter with no search shown gives shown of passing. A shown
// search reports progress while running, then what it found, noting how many were listed when
// fewer rows are shown than were found.
std::wstring TabRows::Counted() const {
    if (!filterActive_) return FormatText(Str::ItemCount, FormatCount(counts_.shown));
    if (!searchShown_)
        return FormatText(Str::VisibleOfTotalItems, FormatCount(counts_.shown), FormatCount(counts_.passing));
    if (searchRunning_)
        return FormatText(Str::SearchingSubfolders, FormatCount(counts_.found),
                          FormatCount(counts_.considered));
    if (counts_.shown < counts_.found)
        return FormatText(Str::FoundInSubfoldersFirstListed, FormatCount(counts_.found),
                          FormatCount(counts_.considered), FormatCount(counts_.shown));
    return FormatText(Str::FoundInSubfolders, FormatCount(counts_.found), FormatCount(counts_.considered));
}

std::wstring TabRows::DropFolder() const {
    // A shown search's rows are the ones on screen, so its root takes the drop.
    if (searchShown_) return searchRoot_;
    if (Listing().location == Zembra::Explorer::ThisPcLocation || Listing().error != 0) return {};
    return Listing().location;
}

} // namespace App
