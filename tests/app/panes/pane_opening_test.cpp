// What opening several items does, without a pane: the files up to the limit when any is chosen,
// else the folders up to the limit, the first of them where the pane goes.
#include "app/panes/pane_opening.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace App;
using Zembra::Explorer::EntryKind;
using Names = std::vector<std::wstring>;

namespace {

std::vector<OpenTarget> Targets(int files, int folders, int drives = 0) {
    std::vector<OpenTarget> targets;
    // Interleaved, so an order kept by kind shows.
    for (int i = 0; i < std::max({files, folders, drives}); ++i) {
        if (i < folders) targets.push_back({L"folder" + std::to_wstring(i), EntryKind::Folder});
        if (i < files) targets.push_back({L"file" + std::to_wstring(i), EntryKind::File});
        if (i < drives) targets.push_back({std::wstring(1, wchar_t(L'C' + i)) + L":\\", EntryKind::Drive});
    }
    return targets;
}

Names Numbered(const wchar_t* stem, int count) {
    Names names;
    for (int i = 0; i < count; ++i)
        names.push_back(stem + std::to_wstring(i));
    return names;
}

} // namespace

TEST(PaneOpening, FilesWinOverFoldersAndEachKindStopsAtTheLimit) {
    const struct {
        const char* what;
        std::vector<OpenTarget> targets;
        Names files;
        Names folders;
    } cases[] = {
        {"nothing", {}, {}, {}},
        {"files and folders", Targets(3, 2), Numbered(L"file", 3), {}},
        {"many files", Targets(20, 0), Numbered(L"file", 15), {}},
        {"many folders", Targets(0, 20), {}, Numbered(L"folder", 15)},
        {"many folders and one file", Targets(1, 20), {L"file0"}, {}},
        {"drives count as folders", Targets(0, 1, 2), {}, {L"folder0", L"C:\\", L"D:\\"}},
    };
    for (const auto& c : cases) {
        const OpenPlan plan = PlanOpening(c.targets, 15);
        EXPECT_EQ(plan.files, c.files) << c.what;
        EXPECT_EQ(plan.folders, c.folders) << c.what;
    }
}
