#include "app/panes/tab_loads.h"

#include "explorer/filter.h"
#include "explorer/paths.h"
#include "platform/com.h"

#include <windows.h>

#include <chrono>
#include <thread>

namespace App {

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

void RunSearch(const SearchJob& job) {
    const Zembra::Explorer::Filter filter = Zembra::Explorer::CompileFilter(job.filter);
    auto current = [&] { return job.token->load() == job.generation; };
    std::shared_ptr<TreeIndex> last;
    bool lastComplete = true;
    uint64_t lastIndexed = 0;
    bool first = true;
    while (current()) {
        IndexRef ref = job.cache->Get(job.root, first ? job.fresh : TreeIndexCache::Fresh::AsIs);
        first = false;
        if (!ref.index) return;
        if (ref.index != last || !lastComplete) {
            auto result = std::make_shared<TreeSearchResult>(
                Zembra::Explorer::SearchTree(*ref.index, filter, job.sort, job.showHidden,
                                             job.rowLimit, [&] { return !current(); }));
            if (!current()) return;
            last = ref.index;
            lastComplete = result->complete;
            lastIndexed = result->indexed;
            const bool final = result->complete && ref.settled;
            job.post(std::move(result), final);
            if (final) return;
        } else if (ref.settled) {
            job.post(nullptr, true);
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(120));
        if (!current()) return;
        if (!lastComplete && last) last->WaitForMore(lastIndexed, 1000);
    }
}

} // namespace App
