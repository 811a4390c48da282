// Opening what a user chose in a pane: one item by its kind (a folder is navigated to, a shortcut
// followed, a file started); several, the files up to a limit, or else the folders, the first here
// and the others in new tabs.
#pragma once

#include "explorer/listing.h"

#include <cstdint>
#include <string>
#include <vector>

namespace App {

class PaneView;

struct OpenTarget {
    std::wstring path;
    Zembra::Explorer::EntryKind kind = Zembra::Explorer::EntryKind::File;
};

// What opening several items does: the files (at most limit) when there are any, else the folders
// (at most limit), the first of which the pane goes to.
struct OpenPlan {
    std::vector<std::wstring> files;
    std::vector<std::wstring> folders;
};
OpenPlan PlanOpening(const std::vector<OpenTarget>& targets, size_t limit);

class PaneOpening {
public:
    static constexpr size_t MaxAtOnce = 15;

    explicit PaneOpening(PaneView& pane) : pane(pane) {}

    void OpenRow(int64_t row);
    void OpenSelection();
    void OpenTargets(const std::vector<OpenTarget>& targets);

private:
    void OpenOne(const std::wstring& path, Zembra::Explorer::EntryKind kind);

    PaneView& pane; // owns this
};

} // namespace App
