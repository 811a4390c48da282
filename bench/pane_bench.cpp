// A pane in a real window on a folder of 100,000 files: navigating to the first frame that shows
// rows (against listing the folder alone in the same run), a click on the Name column's header to
// the rows in the other order and to the frame that shows them, one more letter in the filter box to
// the frame with the new rows, the UI thread's share of one streamed search update of 100,000 rows,
// each frame also above an empty frame of the window's size, and
// with "memory" as the second argument, the private memory of twelve panes (and of the window alone
// before them). The open and the keystroke are also reported up to the moment their rows are
// ready, before the frame is painted, and the open once more with the folder sizes switch on, the
// folder's index complete, so that the sizes are added up beside it.
// Usage: bench_pane.exe FOLDER100K SMALLFOLDER [memory]
#include "frame_timing.h"
#include "bench_panes.h"
#include "app/panes/pane_view.h"
#include "app/panes/pane_workers.h"
#include "app/views/file_list_view.h"
#include "explorer/listing.h"
#include "explorer/tree_index.h"
#include "explorer/tree_search.h"
#include "widget/core/application.h"
#include "widget/core/window.h"

#include <psapi.h>
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

using namespace Zembra::Widget;
using App::PaneView;
using Bench::BenchHost;
using Bench::Panes;
using Bench::Settled;

using Bench::Median;
using Bench::NowMs;
using Bench::Pump;

int wmain(int argc, wchar_t** argv) {
    if (argc < 3) return 2;
    const std::wstring big = argv[1], small = argv[2];
    const bool memory = argc > 3 && std::wstring(argv[3]) == L"memory";
    ApplicationOptions options;
    options.className = L"ZuviroVodazezuBench";
    if (!Application::Instance().Init(options)) return 3;
    const double blank = memory ? 0 : Bench::BlankFrameMs(900, 700);
    BenchHost host;
    Window window;
    Panes* root = window.SetRoot(std::make_unique<Panes>());
    WindowOptions windowOptions;
    windowOptions.width = memory ? 1600 : 900;
    windowOptions.height = memory ? 900 : 700;
    windowOptions.backdrop = false;
    if (!window.Create(windowOptions)) return 3;
    window.Show(false);

    if (memory) {
        // Some systems leave PrivateUsage at 0 (Wine among them); the page-file usage counts the
        // same private commit.
        auto privateMb = [] {
            PROCESS_MEMORY_COUNTERS_EX counters{};
            counters.cb = sizeof(counters);
            GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters),
                                 sizeof(counters));
            const SIZE_T bytes = counters.PrivateUsage ? counters.PrivateUsage : counters.PagefileUsage;
            return double(bytes) / (1024.0 * 1024.0);
        };
        // The window and its graphics before any pane: what the panes themselves add is the rest.
        const double withoutPanes = privateMb();
        std::vector<PaneView*> panes;
        for (int i = 0; i < 12; ++i)
            panes.push_back(root->AddChild(std::make_unique<PaneView>(host)));
        for (int i = 0; i < 12; ++i)
            panes[size_t(i)]->Navigate(i == 0 ? big : small, L"");
        if (!Pump([&] {
                return std::all_of(panes.begin(), panes.end(), [](PaneView* p) { return Settled(*p); });
            }))
            return 4;
        window.Paint();
        std::printf("pane_private_mb_12: %.1f MB\n", privateMb());
        std::printf("pane_private_mb_no_panes: %.1f MB\n", withoutPanes);
        return 0;
    }

    // Subfolder searches go to an index of nothing, so that none competes with what is measured.
    Zembra::Explorer::TreeIndexCache emptyIndexes({}, [](const std::wstring& root) {
        return Zembra::Explorer::TreeIndex::FromItemsForTesting(root, {Zembra::Explorer::FolderRecord{}}, {},
                                                                true);
    });
    PaneView* pane = root->AddChild(std::make_unique<PaneView>(host));
    pane->SetIndexCacheForTesting(&emptyIndexes);
    if (!Pump([&] { return Settled(*pane); })) return 4;

    // The parts before the frame's painting, so that the pane's own work shows apart from drawing.
    std::vector<double> listing, open, openReady, keystroke, keystrokeReady, update, openSized;
    // From the small folder to the big one's first frame with rows; false when something failed.
    auto openBig = [&](std::vector<double>& painted, std::vector<double>* ready) {
        pane->Navigate(small, L"");
        // Nothing left on the workers either: the last open's sizes are not added up during this one.
        if (!Pump([&] { return Settled(*pane) && App::PaneWorkForTesting() == 0; })) return false;
        window.Paint();
        const double start = NowMs();
        pane->Navigate(big, L"");
        if (!Pump([&] { return Settled(*pane) && pane->Source().RowCount() > 0; })) return false;
        if (ready) ready->push_back(NowMs() - start);
        window.Paint();
        painted.push_back(NowMs() - start);
        return true;
    };
    for (int run = 0; run < 5; ++run) {
        double start = NowMs();
        Zembra::Explorer::Listing listed = Zembra::Explorer::ListLocation(big);
        listing.push_back(NowMs() - start);
        if (listed.entries.size() < 100000) return 5;
        if (!openBig(open, &openReady)) return 4;
    }

    // Clicks on the Name column's header, as the user makes them: through the window to the pane's
    // own sort of its 100,000 rows, then the frame. An even number, so the rows end as they began.
    std::vector<double> sortClick, sortFrame;
    {
        const Point header = pane->List()->PointToHost({100, 10});
        for (int run = 0; run < 8; ++run) {
            const bool ascending = pane->ActiveTab().rows.Sort().ascending;
            window.Paint();
            const double start = NowMs();
            window.PointerDown(PointerEvent{header, 1, 0, 1});
            window.PointerUp(PointerEvent{header, 1, 0, 0});
            sortClick.push_back(NowMs() - start);
            window.Paint();
            sortFrame.push_back(NowMs() - start);
            if (pane->ActiveTab().rows.Sort().ascending == ascending) return 6;
        }
    }

    // The filter: the first two letters of a name, typed one after the other.
    const std::wstring name = pane->Source().EntryAt(0)->name;
    for (int run = 0; run < 5; ++run) {
        pane->SetFilter(name.substr(0, 1));
        if (!Pump([&] { return Settled(*pane); })) return 4;
        window.Paint();
        const double start = NowMs();
        pane->SetFilter(name.substr(0, 2));
        keystrokeReady.push_back(NowMs() - start);
        window.Paint();
        keystroke.push_back(NowMs() - start);
        if (!Pump([&] { return Settled(*pane); })) return 4;
        pane->SetFilter(L"");
    }

    // One streamed update of 100,000 rows while a search runs.
    pane->SetFilter(name.substr(0, 1));
    if (!Pump([&] { return Settled(*pane); })) return 4;
    std::shared_ptr<Zembra::Explorer::TreeSearchResult> results[2];
    for (auto& result : results) {
        const auto& tab = pane->ActiveTab();
        std::vector<Zembra::Explorer::TreeIndex::TestItem> items;
        for (size_t i = 0; i < 100000; ++i) {
            const Zembra::Explorer::FileEntry& e =
                tab.rows.Listing().entries[i % tab.rows.Listing().entries.size()];
            items.push_back({e.name, 0, e.attributes, e.size, e.modified});
        }
        auto index = Zembra::Explorer::TreeIndex::FromItemsForTesting(tab.rows.Listing().location,
                                                                      {{L"", false}}, items, true);
        result = std::make_shared<Zembra::Explorer::TreeSearchResult>(
            Zembra::Explorer::SearchTree(*index, Zembra::Explorer::Filter{}, {}, true, 100000));
    }
    for (int run = 0; run < 6; ++run) {
        const App::Tab& tab = pane->ActiveTab();
        const double start = NowMs();
        pane->ApplySearchResult(tab.id, tab.searchGeneration, results[run % 2], false);
        update.push_back(NowMs() - start);
    }

    // The switch on, over a complete index of the big folder: each open adds up its folders' sizes
    // on a worker while the rows are shown.
    pane->SetFilter(L"");
    if (!Pump([&] { return Settled(*pane); })) return 4;
    Zembra::Explorer::TreeIndexCache indexes;
    for (auto ref = indexes.Get(big, Zembra::Explorer::TreeIndexCache::Fresh::AsIs); !ref.settled;
         ref = indexes.Get(big, Zembra::Explorer::TreeIndexCache::Fresh::AsIs))
        ref.index->WaitForMore(ref.index->Segments().total, 100);
    pane->SetIndexCacheForTesting(&indexes);
    host.folderSizes = true;
    pane->ReapplyFolderSizes();
    for (int run = 0; run < 5; ++run)
        if (!openBig(openSized, nullptr)) return 4;

    const double listMs = Median(listing), openMs = Median(open);
    std::printf("list_folder_100k_ms: %.1f ms\n", listMs);
    std::printf("pane_open_100k_ms: %.1f ms\n", openMs);
    std::printf("ratio_pane_open_over_listing: %.2f x\n", openMs / listMs);
    std::printf("pane_open_rows_ready_100k_ms: %.1f ms\n", Median(openReady));
    std::printf("pane_open_100k_folder_sizes_ms: %.1f ms\n", Median(openSized));
    std::printf("pane_filter_keystroke_100k_ms: %.1f ms\n", Median(keystroke));
    std::printf("pane_filter_keystroke_rows_ready_100k_ms: %.1f ms\n", Median(keystrokeReady));
    std::printf("pane_search_update_ui_ms: %.1f ms\n", Median(update));
    std::printf("list_sort_click_100k_ms: %.1f ms\n", Median(sortClick));
    std::printf("pane_sort_click_100k_frame_ms: %.1f ms\n", Median(sortFrame));
    std::printf("blank_frame_900_ms: %.1f ms\n", blank);
    Bench::PrintAboveBlank("pane_open_100k", openMs, blank);
    Bench::PrintAboveBlank("pane_open_100k_folder_sizes", Median(openSized), blank);
    Bench::PrintAboveBlank("pane_filter_keystroke_100k", Median(keystroke), blank);
    Bench::PrintAboveBlank("pane_sort_click_100k_frame", Median(sortFrame), blank);
    return 0;
}
