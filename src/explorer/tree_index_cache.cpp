#include "explorer/tree_index_cache.h"

#include "explorer/paths.h"

#include <algorithm>
#include <chrono>

namespace Zembra::Explorer {

namespace {

constexpr int64_t Second = 1000000000;

int64_t SteadyNanos() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Only the cache holds the index: no pane is searching it.
bool Unused(const std::shared_ptr<TreeIndex>& index) {
    return !index || index.use_count() == 1;
}

} // namespace

TreeIndexCache::TreeIndexCache(Clock clock, Starter start)
    : clock_(clock ? std::move(clock) : Clock(SteadyNanos)),
      start_(start ? std::move(start)
                   : Starter([](const std::wstring& root) { return TreeIndex::Start(root); })) {}

TreeIndexCache& TreeIndexCache::Instance() {
    static TreeIndexCache* cache = new TreeIndexCache;
    return *cache;
}

size_t TreeIndexCache::EntryCountForTesting() const {
    std::lock_guard lock(mutex_);
    return entries_.size();
}

void TreeIndexCache::Promote(Entry& e, int64_t now) {
    if (e.building && e.building->Complete()) {
        e.current = std::move(e.building);
        e.builtAt = now;
    } else if (e.building && e.building->Cancelled()) {
        e.building.reset(); // it can never complete: let a new build take its place
    }
}

IndexRef TreeIndexCache::Get(const std::wstring& root, Fresh fresh) {
    std::lock_guard lock(mutex_);
    const int64_t now = clock_();
    auto it = std::find_if(entries_.begin(), entries_.end(),
                           [&](const Entry& e) { return SameLocation(e.root, root); });
    return Visit(it, root, fresh, now);
}

IndexRef TreeIndexCache::GetContaining(const std::wstring& location, Fresh fresh, std::wstring& root) {
    std::lock_guard lock(mutex_);
    const int64_t now = clock_();
    auto nearest = entries_.end();
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
        if (!IsSameOrInside(location, it->root)) continue;
        Promote(*it, now);
        // The longest root that holds the location is the nearest one: its index is the smallest.
        if (it->current && (nearest == entries_.end() || it->root.size() > nearest->root.size()))
            nearest = it;
    }
    root = nearest != entries_.end() ? nearest->root : location;
    if (nearest == entries_.end())
        nearest = std::find_if(entries_.begin(), entries_.end(),
                               [&](const Entry& e) { return SameLocation(e.root, location); });
    return Visit(nearest, root, fresh, now);
}

IndexRef TreeIndexCache::Visit(std::vector<Entry>::iterator it, const std::wstring& root, Fresh fresh,
                               int64_t now) {
    if (it == entries_.end()) {
        Entry added;
        added.root = root;
        entries_.push_back(std::move(added));
        it = entries_.end() - 1;
    }
    Entry& e = *it;
    e.lastAccess = now;
    Promote(e, now);

    // An index that lost track of the disk (its changes overflowed, or the root went away) is built
    // again like one the user refreshed.
    if (fresh == Fresh::Now || (e.current && !e.building && e.current->NeedsRebuild()) ||
        (fresh == Fresh::IfStale && !e.building && e.current && now - e.builtAt > 3 * Second))
        e.refreshRequested = true;

    bool build = !e.current && !e.building;
    if (!build && e.refreshRequested && !e.building) {
        double wait = std::clamp(e.current ? e.current->BuildSeconds() * 3 : 0.0, 0.5, 10.0);
        build = double(now - e.builtAt) / double(Second) >= wait;
    }
    if (build) {
        e.building = start_(root);
        e.refreshRequested = false;
    }

    IndexRef result{e.current ? e.current : e.building, !e.building && !e.refreshRequested};
    Evict(root);
    return result;
}

void TreeIndexCache::Evict(const std::wstring& keepRoot) {
    auto items = [](const Entry& e) {
        return (e.current ? e.current->ItemCount() : 0) + (e.building ? e.building->ItemCount() : 0);
    };
    for (;;) {
        uint64_t sum = 0;
        for (const Entry& e : entries_)
            sum += items(e);
        if (entries_.size() < 2 || (entries_.size() <= MaxRoots && sum <= MaxItems)) return;
        // An index a pane is still searching is never taken away: two panes filtering two large
        // folders would otherwise evict and restart each other without end. Settled entries go first.
        auto victim = entries_.end();
        for (auto it = entries_.begin(); it != entries_.end(); ++it) {
            if (SameLocation(it->root, keepRoot) || !Unused(it->current) || !Unused(it->building)) continue;
            bool settled = !it->building && !it->refreshRequested;
            if (victim == entries_.end()) {
                victim = it;
                continue;
            }
            bool victimSettled = !victim->building && !victim->refreshRequested;
            if (settled != victimSettled ? settled : it->lastAccess < victim->lastAccess) victim = it;
        }
        if (victim == entries_.end()) return;
        if (victim->building) victim->building->Cancel();
        entries_.erase(victim);
    }
}

} // namespace Zembra::Explorer
