// The folder tree revealing a folder eight levels below its drive's root, in a real window, from a
// fresh tree (what F8 does) to the frame that shows the folder's row selected, against listing the
// eight folders on the way one after the other in the same run; also up to the row selected before
// the frame, and with the cost of an empty frame of the same size taken off.
// Usage: bench_folder_tree.exe TARGET
#include "frame_timing.h"
#include "app/tree/folder_tree.h"
#include "explorer/listing.h"
#include "explorer/paths.h"
#include "widget/core/application.h"
#include "widget/core/window.h"

#include <windows.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace Zembra::Widget;

using Bench::Median;
using Bench::Pump;
using Bench::NowMs;

namespace {

class BenchHost : public App::FolderTreeHost {
public:
    App::FolderTreeNavigation FolderTreeNavigator() override { return {}; }
    void FolderTreeOpenInNewTab(const std::wstring&) override {}
    void FolderTreeContextMenu(const std::wstring&, Point) override {}
    bool FolderTreeLeave() override { return false; }
    void FolderTreeFocused() override {}
    bool IsFolderTreeFocused() override { return false; }
    bool ShowHiddenFiles() override { return false; }
};

} // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 2) return 2;
    const std::wstring target = argv[1];
    // The folders a reveal reads on its way: the drive's root and every folder down to the target's
    // parent.
    std::vector<std::wstring> onTheWay;
    for (const Zembra::Explorer::PathPart& part : Zembra::Explorer::SplitPath(target))
        onTheWay.push_back(part.path);
    if (onTheWay.size() < 2) return 2;
    onTheWay.pop_back();

    ApplicationOptions options;
    options.className = L"FolderTreeBench";
    if (!Application::Instance().Init(options)) return 3;
    // The cost of a frame with nothing in it at the tree's size: clearing and presenting the window.
    const double blank = Bench::BlankFrameMs(320, 800);
    BenchHost host;
    Window window;
    auto made = std::make_unique<App::FolderTree>(host);
    App::FolderTree* tree = window.SetRoot(std::move(made));
    if (!Bench::MakeWindow(window, L"folder tree", 320, 800)) return 3;
    window.Paint();

    std::vector<double> listing, reveal, ready;
    for (int run = 0; run < 7; ++run) {
        double start = NowMs();
        for (const std::wstring& folder : onTheWay)
            if (Zembra::Explorer::ListFolder(folder).error) return 4;
        listing.push_back(NowMs() - start);

        start = NowMs();
        tree->Reset();
        tree->Follow(target);
        if (!Pump([&] { return Zembra::Explorer::SameLocation(tree->SelectedPath(), target); })) return 5;
        ready.push_back(NowMs() - start);
        window.Paint();
        reveal.push_back(NowMs() - start);
    }

    const double listMs = Median(listing), revealMs = Median(reveal);
    std::printf("folder_tree_reveal_levels: %zu\n", onTheWay.size());
    std::printf("folder_tree_reveal_ms: %.1f ms\n", revealMs);
    std::printf("list_folder_8_levels_ms: %.1f ms\n", listMs);
    std::printf("ratio_reveal_over_listing: %.2f x\n", listMs > 0 ? revealMs / listMs : 0);
    // The same reveal up to its row selected, before the frame, and with the empty frame taken off.
    std::printf("folder_tree_reveal_rows_ready_ms: %.1f ms\n", Median(ready));
    std::printf("blank_frame_320_ms: %.1f ms\n", blank);
    std::printf("folder_tree_reveal_above_blank_ms: %.1f ms\n", revealMs - blank);
    std::printf("ratio_reveal_above_blank_over_listing: %.2f x\n", listMs > 0 ? (revealMs - blank) / listMs : 0);
    return 0;
}
