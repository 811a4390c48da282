#include "app/panes/tab_loads.h"

#include "explorer/filter.h"
#include "explorer/paths.h"
#include "platform/com.h"

#include <windows.h>

#include <chrono>
#include <cstdint>
#include <thread>

namespace App {

using Zembra::Explorer::FolderSizes;
using Zembra::Explorer::FolderTotals;
using Zembra::Explorer::IndexRef;
using Zembra::Explorer::SortOrder;
using Zembra::Explorer::ThisPcLocation;
using Zembra::Explorer::TreeIndex;
using Zembra::Explorer::TreeIndexCache;
using Zembra::Explorer::TreeSearchResult;

std::shared_ptr<LoadResult> ReadFolder(const std::wstring& location, SortOrder sort, bool showHidden,
                                       const std::wstring& filter) {
    auto result = std::make_shared<LoadResult>();
    {
        Zembra::ComScope com; // drive labels and type names ask the shell
        result->listing = Zembra::Explorer::ListLocation(location);
    }
    TabRows::Prepare(*result, sort, showHidden, filter);
    if (location != ThisPcLocation && result->listing.error == 0) {
        ULARGE_INTEGER available{}, total{};
        if (GetDiskFreeSpaceExW(Zembra::Explorer::ExtendedPath(location).c_str(), &available, &total,
                                nullptr)) {
            result->freeBytes = available.QuadPart;
            result->totalBytes = total.QuadPart;
        }
    }
    return result;
}

namespace {

using Posted = std::shared_ptr<const TreeSearchResult>;

} // namespace

bool SameAnswer(const TreeSearchResult& a, const TreeSearchResult& b) {
    if (a.found != b.found || a.unwatched != b.unwatched || a.complete != b.complete || a.Size() != b.Size())
        return false;
    for (size_t row = 0; row < a.Size(); ++row) {
        const Zembra::Explorer::TreeHit x = a.hits[row], y = b.hits[row];
        // A published record never changes: the same one is the same row.
        if (a.segments[x.segment] == b.segments[y.segment] && x.record == y.record) continue;
        const Zembra::Explorer::ItemRecord &p = a.Record(row), &q = b.Record(row);
        if (p.size != q.size || p.modified != q.modified || p.attributes != q.attributes ||
            a.Key(row) != b.Key(row) || a.Folder(row) != b.Folder(row) || a.Name(row) != b.Name(row))
            return false;
    }
    return true;
}

namespace {

// After the final answer: the index follows the disk, and every batch of changes it applies is
// searched again, on a thread of its own so that pane workers are not held. Only an answer that
// differs from the last one posted is posted: changes the filter does not match (a log written
// all day) cost the window nothing. An index that lost track of the disk is left to the pane,
// which asks the cache again (and so has it rebuilt).
void FollowChanges(const SearchJob& job, const Zembra::Explorer::Filter& filter,
                   std::shared_ptr<TreeIndex> index, uint64_t version, Posted shown) {
    auto current = [&] { return job.token->load() == job.generation; };
    bool unwatched = shown && shown->unwatched;
    while (current()) {
        index->WaitForChange(version, 1000);
        if (!current()) return;
        if (index->NeedsRebuild() || index->Cancelled()) {
            if (job.restart) job.restart();
            return;
        }
        const uint64_t now = index->Version();
        // A watch refused after the answer was posted: the answer is searched again to say so.
        if (now == version && index->Unwatched() == unwatched) continue;
        unwatched = index->Unwatched();
        auto result = std::make_shared<TreeSearchResult>(Zembra::Explorer::SearchTree(
            *index, filter, job.sort, job.showHidden, job.rowLimit, [&] { return !current(); }));
        if (!current()) return;
        version = now;
        if (shown && SameAnswer(*shown, *result)) continue;
        shown = result;
        job.post(std::move(result), true);
    }
}

void Follow(const SearchJob& job, const Zembra::Explorer::Filter& filter, std::shared_ptr<TreeIndex> index,
            uint64_t version, Posted shown) {
    try {
        std::thread([job, filter, index = std::move(index), version, shown = std::move(shown)] {
            FollowChanges(job, filter, index, version, shown);
        }).detach();
    } catch (...) {
        // No thread: the answer stays as it is until the filter changes or F5.
    }
}

} // namespace

void RunSearch(const SearchJob& job) {
    const Zembra::Explorer::Filter filter = Zembra::Explorer::CompileFilter(job.filter);
    auto current = [&] { return job.token->load() == job.generation; };
    std::shared_ptr<TreeIndex> last;
    Posted lastPosted;
    bool lastComplete = true;
    uint64_t lastIndexed = 0, lastVersion = 0;
    bool first = true;
    while (current()) {
        IndexRef ref = job.cache->Get(job.root, first ? job.fresh : TreeIndexCache::Fresh::AsIs);
        first = false;
        if (!ref.index) return;
        // Read before the search: changes applied meanwhile are searched again when followed.
        const uint64_t version = ref.index->Version();
        if (ref.index != last || !lastComplete || version != lastVersion) {
            auto result = std::make_shared<TreeSearchResult>(Zembra::Explorer::SearchTree(
                *ref.index, filter, job.sort, job.showHidden, job.rowLimit, [&] { return !current(); }));
            if (!current()) return;
            last = ref.index;
            lastComplete = result->complete;
            lastIndexed = result->indexed;
            lastVersion = version;
            const bool final = result->complete && ref.settled;
            lastPosted = result;
            job.post(std::move(result), final);
            if (final) {
                Follow(job, filter, std::move(last), version, std::move(lastPosted));
                return;
            }
        } else if (ref.settled) {
            job.post(nullptr, true);
            Follow(job, filter, std::move(last), version, std::move(lastPosted));
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(120));
        if (!current()) return;
        if (!lastComplete && last) last->WaitForMore(lastIndexed, 1000);
    }
}

void RunFolderSizes(const FolderSizesJob& job) {
    auto current = [&] { return job.token->load() == job.generation; };
    std::shared_ptr<TreeIndex> index;
    FolderTotals totals;
    std::wstring relative;
    size_t lastKnown = SIZE_MAX;
    bool first = true;
    // The location's own index answers: the user asked for fresh sizes (an index above would be
    // read again whole), or a complete index above the location does not hold it (it lies past a
    // link).
    bool ownIndex = job.fresh == TreeIndexCache::Fresh::Now;
    while (current()) {
        std::wstring root = job.location;
        const TreeIndexCache::Fresh fresh = first ? job.fresh : TreeIndexCache::Fresh::AsIs;
        IndexRef ref = ownIndex ? job.cache->Get(job.location, fresh)
                                : job.cache->GetContaining(job.location, fresh, root);
        first = false;
        if (!ref.index) return;
        if (ref.index != index) {
            index = ref.index;
            totals = FolderTotals();
            relative = Zembra::Explorer::PathBelow(job.location, root).value_or(L"");
            lastKnown = SIZE_MAX;
        }
        const bool complete = totals.Update(*index);
        auto sizes = std::make_shared<FolderSizes>(totals.SizesBelow(*index, relative));
        if (complete && !sizes->found && !ownIndex && !relative.empty()) {
            ownIndex = true;
            continue;
        }
        if (!current()) return;
        // An index still being built is the newest there is; a complete one may be rebuilt meanwhile.
        // A complete index that does not hold the folder has nothing more to tell either.
        const bool final = (sizes->complete || complete) && (ref.settled || !complete);
        if (sizes->sizes.size() != lastKnown || final) {
            lastKnown = sizes->sizes.size();
            job.post(std::move(sizes), final);
        }
        if (final) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(120));
        if (!current()) return;
        if (!complete) index->WaitForMore(index->Segments().total, 1000);
    }
}

} // namespace App
