// File operations through the older file-operation call, for systems whose file-operation engine
// queues nothing. That call, left to itself, replaces an existing file without asking, nests a
// folder moved onto a folder of its name inside it, and lets the second of two items of one name
// overwrite the first. So every destination is decided here, before anything is touched, and the
// operation does not start while any of them is taken.
#pragma once

#include "app/shell/file_operation_backend.h"

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace App::Shell {

// Where each item of a copy, move or rename goes, and which of those destinations are taken: they
// exist already, or an earlier item of the same operation goes there.
struct FallbackPlan {
    std::vector<std::wstring> destinations; // full paths, one per item
    std::vector<std::wstring> taken;        // the leaf names of the taken destinations
};

// Both names stand for one file: a rename that changes only the case of letters.
bool SameFile(const std::wstring& a, const std::wstring& b);

// With rename-on-collision in the flags a taken destination gets a free "name - Copy" name instead.
FallbackPlan PlanDestinations(const FileOperation& operation);

// Tells the user that the operation did not start because of the taken names (owner owns the
// message; folder is where they are taken). Runs on the operation's worker thread.
using TakenNamesReport =
    std::function<void(HWND owner, const std::wstring& folder, const std::vector<std::wstring>& names)>;

// A message box with the names, from the program's own texts.
void ShowTakenNames(HWND owner, const std::wstring& folder, const std::vector<std::wstring>& names);

// Tells the user that a copy or move did not start because the item at path, or an item below it,
// has a name ending in a dot or a space, which the older call would copy or move as its look-alike.
// Runs on the operation's worker thread.
using ExactNameReport = std::function<void(HWND owner, const std::wstring& path)>;

// A message box naming the item, from the program's own texts.
void ShowExactNameRefused(HWND owner, const std::wstring& path);

// Performs the whole operation; false when any of it failed or was aborted. A copy or move with a
// name ending in a dot or a space anywhere in it (the destination, the items or anything below them)
// touches nothing: exactNamesReport is told the first such path and the result is false. Otherwise it
// waits while another operation writes where it would (see DestinationClaim), then decides the
// destinations. With a taken destination nothing is touched: report is told and the result is false.
// beforeTouching runs once the destinations are decided and free, right before the first change,
// while the places are still held. performed, when given, gets the items found done afterwards, also
// after a failure.
bool PerformWithFileOperationCall(const FileOperation& operation,
                                  const TakenNamesReport& report = ShowTakenNames,
                                  const std::function<void()>& beforeTouching = nullptr,
                                  std::vector<PerformedItem>* performed = nullptr,
                                  const ExactNameReport& exactNamesReport = ShowExactNameRefused);

} // namespace App::Shell
