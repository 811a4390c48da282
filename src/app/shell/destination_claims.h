// The older file-operation call writes wherever it is told without asking, so two fallback
// operations into one folder at once would overwrite each other's files: both decide their
// destinations before either has written anything. Each fallback operation therefore holds a claim
// on the places it writes while it runs, and one whose places overlap a running one's waits for it
// to end before it decides anything.
#pragma once

#include "app/shell/file_operation_backend.h"

#include <functional>
#include <string>
#include <vector>

namespace App::Shell {

// A place an operation writes: a folder's own entries, or a whole tree.
struct ClaimedPlace {
    std::wstring path;
    bool tree = false; // the folder and everything below it; otherwise only the folder's entries
};

// Where the operation writes: a copy or move the target folder's entries and the tree of each item's
// name there, a rename its folder's entries and the trees of the old and the new name; every kind
// the trees of its own items too, which a move, rename or delete takes away (and a copy reads).
std::vector<ClaimedPlace> PlacesWritten(const FileOperation& operation);

// Whether two operations would write to one place.
bool PlacesOverlap(const std::vector<ClaimedPlace>& a, const std::vector<ClaimedPlace>& b);

// Holds the operation's places from construction to destruction. Construction waits, as long as it
// takes, until no other claim overlaps them.
class DestinationClaim {
public:
    explicit DestinationClaim(const FileOperation& operation);
    ~DestinationClaim();
    DestinationClaim(const DestinationClaim&) = delete;
    DestinationClaim& operator=(const DestinationClaim&) = delete;

private:
    unsigned long long id_ = 0;
};

// Called, on the waiting thread, each time a claim starts to wait for another. Null removes it.
void SetClaimWaitObserverForTesting(std::function<void()> observer);

} // namespace App::Shell
