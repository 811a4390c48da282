// What one tab shows, without any widget: the folder's listing, every entry in display order, the
// rows that pass the hidden-files rule and the filter, the subfolder search's latest result, and the
// counts the status line reads. Each change works its rows and counts out once; queries only read.
#pragma once

#include "app/views/listing_state.h"
#include "explorer/folder_sizes.h"
#include "explorer/listing.h"
#include "explorer/name_order.h"
#include "explorer/tree_search.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace App {

// What a folder load hands back: the listing, ordered and picked on the worker by the rules the
// load was asked with.
struct LoadResult {
    Zembra::Explorer::Listing listing;
    std::vector<uint32_t> rows;    // the entries that pass the rules below, in display order
    std::vector<uint32_t> ordered; // every entry in display order: later filters only pick from it
    // The entries' places in name order, made here off the UI thread from their names' sort keys
    // and kept with the tab, so that a header click compares numbers already made.
    Zembra::Explorer::NameRanks ranks;
    Zembra::Explorer::SortOrder sort;
    bool showHidden = false;
    std::wstring filter;
    uint64_t freeBytes = 0;
    uint64_t totalBytes = 0;
};

class TabRows {
public:
    using SortOrder = Zembra::Explorer::SortOrder;
    using TreeSearchResult = Zembra::Explorer::TreeSearchResult;

    // On a load's worker: orders the fresh listing and picks its rows by these rules.
    static void Prepare(LoadResult& result, SortOrder sort, bool showHidden, const std::wstring& filter);

    // ---- Rules ----
    SortOrder Sort() const { return sort_; }
    bool ShowHidden() const { return showHidden_; }
    const std::wstring& Filter() const { return filter_; }
    bool FilterActive() const { return filterActive_; }
    // Each returns whether the rule changed. The rows follow at once, except while a search is shown
    // that the new rules keep: the folder's rows are not on screen then, and are made when the
    // search goes.
    bool SetSort(SortOrder sort);
    bool SetShowHidden(bool showHidden);
    bool SetFilter(const std::wstring& text);

    // ---- The folder ----
    // Takes a load's listing with its places in name order. Rows made on the worker count only
    // when they were made by the rules in force now; otherwise they are picked again from the order
    // the worker made.
    void Adopt(LoadResult&& result);
    // Nothing listed: the loading delay ran out before the listing came.
    void Clear();
    const ListingState& Listing() const { return listing_; }
    uint64_t FreeBytes() const { return freeBytes_; }
    uint64_t TotalBytes() const { return totalBytes_; }
    // The listed entries' kept places in name order (none for a short listing).
    const Zembra::Explorer::NameRanks& Ranks() const { return ranks_; }

    // ---- The subfolder search ----
    // The listing read without error, is a folder (not This PC) and the filter holds a word.
    bool SearchWanted() const;
    void SearchStarted() { searchRunning_ = true; }
    // A search's answer: a result (null when only the end is reported), and whether it is the last.
    void SearchAnswered(std::shared_ptr<const TreeSearchResult> result, bool final);
    // Stops showing and running the search; true when its results were shown until now.
    bool StopSearch();
    // The tab goes to another place: the filter and the search end, and the rows on screen stay as
    // they are until the new place's listing comes. True when a search's results were shown.
    bool Leave();
    bool SearchShown() const { return searchShown_; }
    bool SearchRunning() const { return searchRunning_; }
    const std::shared_ptr<const TreeSearchResult>& SearchResult() const { return search_; }
    // The folder the shown results lie below.
    const std::wstring& SearchRoot() const { return searchRoot_; }
    // Where a drop onto the rows, not onto one of them, goes: a shown search's root, else the listed
    // folder; nothing for This PC or a folder that could not be read.
    std::wstring DropFolder() const;
    // The row to select once a result lists it (its case-blind key and its exact identity).
    void SelectWhenFound(uint64_t key, uint64_t exact);
    // The item at path, once a shown search lists it; nothing when it lies outside the search root.
    void SelectInSearch(const std::wstring& path);
    uint64_t SelectKey() const { return selectKey_; }
    uint64_t SelectExact() const { return selectExact_; }
    void SelectedFound() { selectKey_ = selectExact_ = 0; }

    // ---- Folder sizes ----
    // The listed folders' totals as far as they are known: each folder named gets its total as its
    // size. When the answer is complete every other folder has none; otherwise the others keep
    // what an earlier answer gave them until a later one tells (a rebuilt index answers part by
    // part). A size sort then orders the folders by them; a folder without one counts as 0. Kept
    // for the next listing of the same folder. True when the rows' order changed.
    bool SetFolderSizes(const std::vector<Zembra::Explorer::FolderSize>& sizes, bool complete = true);
    // No folder has a size any more (the switch went off). True when the rows' order changed.
    bool ForgetFolderSizes();
    // The last answer for the listed folder left some totals to come.
    void SetFolderSizesRunning(bool running) { folderSizesRunning_ = running; }
    bool FolderSizesRunning() const { return folderSizesRunning_; }

    // ---- Counts ----
    struct Counts {
        uint64_t shown = 0;      // rows on screen: the search's when it is shown, else the folder's
        uint64_t passing = 0;    // the folder's entries that pass the hidden-files rule
        uint64_t found = 0;      // the search's matches, before any limit
        uint64_t considered = 0; // items the search looked at
    };
    const Counts& Count() const { return counts_; }
    // The status line's count: "12 items", "3 of 12 items", or what the search found so far.
    std::wstring CountText() const;

private:
    std::wstring Counted() const; // CountText without its notes
    void CountPassing();
    // Writes knownSizes_ into the listing's folders; true when a size changed.
    bool ApplyFolderSizes();
    // After folder sizes changed: a size sort orders the rows again. True when it did.
    bool ReorderForSizes();
    // Orders the folders at the front of the display order again by their sizes.
    void ReorderFolders();
    bool StopSearchShowing();
    void MakeOrder();
    void PickRows();

    SortOrder sort_;
    bool showHidden_ = false;
    std::wstring filter_;
    bool filterActive_ = false;

    ListingState listing_;
    // Every entry in the display order of orderedSort_, so that a new filter or a change of the
    // hidden-files switch picks rows in one pass instead of sorting again.
    std::vector<uint32_t> ordered_;
    // The listing's places in name order, made with it on the worker; they go with the entries they
    // were made for.
    Zembra::Explorer::NameRanks ranks_;
    SortOrder orderedSort_;
    bool orderedValid_ = false;
    bool rowsStale_ = false; // a rule changed while a search was shown
    uint64_t freeBytes_ = 0;
    uint64_t totalBytes_ = 0;

    // The search's latest result, shared with the search thread that made it.
    std::shared_ptr<const TreeSearchResult> search_;
    std::wstring searchRoot_;
    bool searchShown_ = false;
    bool searchRunning_ = false;
    uint64_t selectKey_ = 0; // 0: none
    uint64_t selectExact_ = 0;

    Counts counts_;

    // The listed folder's known folder totals, by exact name.
    std::unordered_map<std::wstring, uint64_t> knownSizes_;
    std::wstring knownSizesOf_; // the folder they belong to
    bool folderSizesRunning_ = false;
};

} // namespace App
