/*
 * Works out where a file operation writes and keeps a process-wide registry of running claims; a
 * new claim blocks on a condition variable until none of the registered claims overlaps its
 * places, and ending a claim wakes every waiter to check again.
 */
#include "app/shell/destination_claims.h"

#include "app/shell/path_nesting.h"
#include "explorer/paths.h"

#include <algorithm>
#include <condition_variable>
#include <list>
#include <mutex>
#include <utility>

namespace App::Shell {

namespace {

using Zembra::Explorer::JoinPath;
using Zembra::Explorer::LeafName;
using Zembra::Explorer::ParentLocation;

// A tree covers its path and everything under it, an entries place only its own path: two entries
// places meet only when each path is the same as or below the other.
bool Overlap(const ClaimedPlace& a, const ClaimedPlace& b) {
    if (a.tree && b.tree) return IsSameOrBelow(a.path, b.path) || IsSameOrBelow(b.path, a.path);
    if (a.tree) return IsSameOrBelow(b.path, a.path);
    if (b.tree) return IsSameOrBelow(a.path, b.path);
    return IsSameOrBelow(a.path, b.path) && IsSameOrBelow(b.path, a.path);
}

struct Claim {
    unsigned long long id;
    std::vector<ClaimedPlace> places;
};

// Shared by every worker thread. Never destroyed: a worker may still wait in it while the process
// ends.
struct Registry {
    std::mutex mutex;
    std::condition_variable released;
    std::list<Claim> claims;
    unsigned long long lastId = 0;
    std::function<void()> waitObserver;
};

Registry& Claims() {
    static Registry* registry = new Registry;
    return *registry;
}

} // namespace

// Moving C:\a\x.txt to D:\b gives the tree C:\a\x.txt, the entries of D:\b and the tree
// D:\b\x.txt.
std::vector<ClaimedPlace> PlacesWritten(const FileOperation& operation) {
    std::vector<ClaimedPlace> places;
    for (const std::wstring& item : operation.items)
        places.push_back({item, true});
    switch (operation.kind) {
    case FileOperationKind::Copy:
    case FileOperationKind::Move:
        places.push_back({operation.destination, false});
        for (const std::wstring& item : operation.items)
            places.push_back({JoinPath(operation.destination, LeafName(item)), true});
        break;
    case FileOperationKind::Rename:
        // A rename with no items writes nowhere, so its claim never waits.
        if (!operation.items.empty()) {
            std::wstring folder = ParentLocation(operation.items.front());
            places.push_back({folder, false});
            places.push_back({JoinPath(folder, operation.destination), true});
        }
        break;
    case FileOperationKind::Delete:
        break;
    }
    return places;
}

bool PlacesOverlap(const std::vector<ClaimedPlace>& a, const std::vector<ClaimedPlace>& b) {
    return std::any_of(a.begin(), a.end(), [&](const ClaimedPlace& mine) {
        return std::any_of(b.begin(), b.end(), [&](const ClaimedPlace& theirs) { return Overlap(mine, theirs); });
    });
}

DestinationClaim::DestinationClaim(const FileOperation& operation) {
    std::vector<ClaimedPlace> places = PlacesWritten(operation);
    Registry& registry = Claims();
    std::unique_lock<std::mutex> lock(registry.mutex);
    auto busy = [&] {
        return std::any_of(registry.claims.begin(), registry.claims.end(),
                           [&](const Claim& other) { return PlacesOverlap(places, other.places); });
    };
    // Checked again after every wake-up, since notify_all wakes all waiters and another one may
    // have taken an overlapping claim first.
    while (busy()) {
        if (registry.waitObserver) registry.waitObserver();
        registry.released.wait(lock);
    }
    // Ids grow with each claim, so the destructor removes exactly its own entry.
    id_ = ++registry.lastId;
    registry.claims.push_back({id_, std::move(places)});
}

DestinationClaim::~DestinationClaim() {
    Registry& registry = Claims();
    {
        std::lock_guard<std::mutex> lock(registry.mutex);
        registry.claims.remove_if([this](const Claim& claim) { return claim.id == id_; });
    }
    // Outside the lock, so woken waiters can take it at once.
    registry.released.notify_all();
}

void SetClaimWaitObserverForTesting(std::function<void()> observer) {
    Registry& registry = Claims();
    std::lock_guard<std::mutex> lock(registry.mutex);
    // Set under the mutex, so it never changes while a constructor is calling it.
    registry.waitObserver = std::move(observer);
}

} // namespace App::Shell
