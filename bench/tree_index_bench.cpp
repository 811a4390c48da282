// The subfolder search index over a tree of a million items (or more). Usage:
// bench_tree_index ROOT [SIZE [WIDE]], where SIZE names the tree's size in the figures' names ("1m"
// when not given) and WIDE is a folder holding a folder of 100,000 files ("big") and one of 100
// ("small"). Prints "name: value unit" lines; medians of several runs. The peers that run
// outside Wine are measured by tree_index.sh on the same tree.
#include "app/panes/tab_loads.h"
#include "app/views/file_list_source.h"
#include "explorer/filter.h"
#include "explorer/folder_sizes.h"
#include "explorer/name_order.h"
#include "explorer/tree_index.h"
#include "explorer/tree_index_cache.h"
#include "explorer/tree_search.h"

#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace Zembra::Explorer;

namespace {

// ZV_BENCH_RUNS shortens a run while the benchmark itself is being worked on.
int Runs() {
    wchar_t value[16] = {};
    int runs = GetEnvironmentVariableW(L"ZV_BENCH_RUNS", value, 16) ? _wtoi(value) : 0;
    return runs > 0 ? runs : 5;
}

double Now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The process's resident bytes, mapped files included.
size_t ResidentBytes() {
    PROCESS_MEMORY_COUNTERS counters = {};
    counters.cb = sizeof(counters);
    GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof(counters));
    return counters.WorkingSetSize;
}

// The process's private bytes: committed memory of its own, not the pages of mapped files (the
// system's sorting tables, for one, are paged in as names use them). The compatibility layer
// reports no such figure, so it is summed from the address space, as the system itself counts it.
size_t PrivateBytes() {
    size_t bytes = 0;
    MEMORY_BASIC_INFORMATION region;
    for (const char* address = nullptr; VirtualQuery(address, &region, sizeof(region)) == sizeof(region);
         address = static_cast<const char*>(region.BaseAddress) + region.RegionSize) {
        if (region.State == MEM_COMMIT && region.Type == MEM_PRIVATE) bytes += region.RegionSize;
    }
    return bytes;
}

// The platform's limit: the same depth-first walk with the same threads, keeping nothing.
uint64_t BareWalk(const std::wstring& root, int threads) {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::wstring> queue{root};
    int active = 0;
    std::atomic<uint64_t> items{0};
    auto worker = [&] {
        std::unique_lock lock(mutex);
        for (;;) {
            while (queue.empty() && active > 0)
                changed.wait(lock);
            if (queue.empty()) break;
            std::wstring folder = std::move(queue.back());
            queue.pop_back();
            ++active;
            lock.unlock();
            std::vector<std::wstring> found;
            WIN32_FIND_DATAW data;
            std::wstring pattern = L"\\\\?\\" + folder + L"\\*";
            HANDLE find = FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &data, FindExSearchNameMatch,
                                           nullptr, FIND_FIRST_EX_LARGE_FETCH);
            uint64_t count = 0;
            if (find != INVALID_HANDLE_VALUE) {
                do {
                    const wchar_t* n = data.cFileName;
                    if (n[0] == L'.' && (n[1] == 0 || (n[1] == L'.' && n[2] == 0))) continue;
                    ++count;
                    if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
                        !(data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
                        found.push_back(folder + L"\\" + n);
                } while (FindNextFileW(find, &data));
                FindClose(find);
            }
            items += count;
            lock.lock();
            for (auto& f : found)
                queue.push_back(std::move(f));
            --active;
            changed.notify_all();
        }
        changed.notify_all();
    };
    std::vector<std::thread> pool;
    for (int i = 1; i < threads; ++i)
        pool.emplace_back(worker);
    worker();
    for (auto& t : pool)
        t.join();
    return items;
}

// Rows a tall pane shows at once.
constexpr int64_t ScreenRows = 50;

// A search as the pane runs it, until its first screen can be drawn: the hits found and ordered,
// handed to the list's source, and the texts of the rows on screen read from it.
size_t SearchAndShow(const TreeIndex& index, const Filter& filter, App::FileListSource& source) {
    auto result = std::make_shared<TreeSearchResult>(SearchTree(index, filter, {}, false, 100000));
    source.SetSearchResult(result, index.Root());
    size_t units = 0;
    const int64_t rows = std::min<int64_t>(int64_t(source.RowCount()), ScreenRows);
    for (int64_t row = 0; row < rows; ++row) {
        for (int32_t column :
             {App::NameColumn, App::LocationColumn, App::DateColumn, App::TypeColumn, App::SizeColumn})
            units += source.CellText(row, column).size();
        units += source.KeyOfRow(row) & 1;
    }
    return units;
}

// Makes an empty file; true when it was made.
bool MakeEmptyFile(const std::wstring& path) {
    HANDLE file =
        CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    CloseHandle(file);
    return true;
}

// Whether a search of the index finds exactly count items named by the filter.
bool Finds(const TreeIndex& index, const Filter& filter, uint64_t count) {
    return SearchTree(index, filter, {}, true, 0).found == count;
}

// Waits for the index to find count items by the filter, searching again after every batch of
// changes it applies; false after 30 seconds.
bool WaitUntilFound(const TreeIndex& index, const Filter& filter, uint64_t count) {
    const double deadline = Now() + 30;
    for (uint64_t version = index.Version();; version = index.Version()) {
        if (Finds(index, filter, count)) return true;
        if (Now() > deadline) return false;
        index.WaitForChange(version, 100);
    }
}

// Changes on disk reaching a complete index through its watch, in a folder of the tree made for
// this and removed after: the time from a file's creation until a search finds it, the cost of
// reading changed paths again, and whether any of it made the index be built again.
void MeasureFreshness(const std::wstring& root, const std::shared_ptr<TreeIndex>& built) {
    int starts = 0;
    TreeIndexCache cache({}, [&](const std::wstring&) {
        ++starts;
        return built;
    });
    cache.Get(root, TreeIndexCache::Fresh::AsIs);
    const std::wstring folder = root + L"\\zv-fresh-bench";
    CreateDirectoryW(folder.c_str(), nullptr);
    const TreeIndex& index = *built;
    bool ok = WaitUntilFound(index, CompileFilter(L"zv-fresh-bench"), 1);

    std::vector<double> latencies;
    for (int run = 0; run < 7 && ok; ++run) {
        const std::wstring name = L"zvfresh" + std::to_wstring(run) + L"q.txt";
        const Filter filter = CompileFilter(name);
        const double start = Now();
        ok = MakeEmptyFile(folder + L"\\" + name) && WaitUntilFound(index, filter, 1);
        latencies.push_back(Now() - start);
        cache.Get(root, TreeIndexCache::Fresh::AsIs);
    }

    // A burst: a thousand files made, then renamed, then deleted, each step seen whole.
    constexpr int Burst = 1000;
    for (int i = 0; i < Burst && ok; ++i) {
        const std::wstring name = L"zvburst" + std::to_wstring(i) + L".dat";
        ok = MakeEmptyFile(folder + L"\\" + name);
    }
    ok = ok && WaitUntilFound(index, CompileFilter(L"zvburst"), Burst);
    for (int i = 0; i < Burst && ok; ++i) {
        const std::wstring from = folder + L"\\zvburst" + std::to_wstring(i) + L".dat";
        ok =
            MoveFileExW(from.c_str(), (folder + L"\\zvmoved" + std::to_wstring(i) + L".dat").c_str(), 0) != 0;
    }
    ok = ok && WaitUntilFound(index, CompileFilter(L"zvmoved"), Burst) &&
         Finds(index, CompileFilter(L"zvburst"), 0);
    cache.Get(root, TreeIndexCache::Fresh::AsIs);

    // Reading changed paths again, as the watch does for each one it is told of: the moved files'
    // old names (gone) and new ones (there), once the watch has nothing left to do.
    std::vector<std::wstring> told;
    for (int i = 0; i < Burst; ++i) {
        told.push_back(L"zv-fresh-bench\\zvburst" + std::to_wstring(i) + L".dat");
        told.push_back(L"zv-fresh-bench\\zvmoved" + std::to_wstring(i) + L".dat");
    }
    std::vector<double> updates;
    for (int run = 0; run < 5 && ok; ++run) {
        const double start = Now();
        built->ApplyChanges(told);
        updates.push_back((Now() - start) / double(told.size()));
    }

    // Of which: asking the disk about each path, which the index cannot do without.
    std::vector<double> reads;
    for (int run = 0; run < 5 && ok; ++run) {
        const double start = Now();
        for (const std::wstring& path : told) {
            WIN32_FIND_DATAW data;
            HANDLE find = FindFirstFileExW((root + L"\\" + path).c_str(), FindExInfoBasic, &data,
                                           FindExSearchNameMatch, nullptr, 0);
            if (find != INVALID_HANDLE_VALUE) FindClose(find);
        }
        reads.push_back((Now() - start) / double(told.size()));
    }

    for (int i = 0; i < Burst; ++i)
        DeleteFileW((folder + L"\\zvmoved" + std::to_wstring(i) + L".dat").c_str());
    ok = ok && WaitUntilFound(index, CompileFilter(L"zvmoved"), 0);
    for (int run = 0; run < 7; ++run)
        DeleteFileW((folder + L"\\zvfresh" + std::to_wstring(run) + L"q.txt").c_str());
    RemoveDirectoryW(folder.c_str());
    ok = ok && WaitUntilFound(index, CompileFilter(L"zv-fresh-bench"), 0);
    cache.Get(root, TreeIndexCache::Fresh::AsIs);
    if (!ok) {
        std::fprintf(stderr, "changes did not reach the index (rebuild asked: %d, version %llu)\n",
                     built->NeedsRebuild() ? 1 : 0, static_cast<unsigned long long>(built->Version()));
        std::printf("index_fresh_failed: 1 count\n");
        return;
    }
    std::printf("index_fresh_after_create_ms: %.1f ms\n", Median(latencies) * 1000.0);
    std::printf("index_update_us_per_change: %.1f us\n", Median(updates) * 1e6);
    std::printf("index_update_disk_read_us_per_change: %.1f us\n", Median(reads) * 1e6);
    std::printf("index_rebuilds_during_changes: %d count\n", starts - 1 + (built->NeedsRebuild() ? 1 : 0));
}

// Writes size bytes to a file, made if need be; true when written.
bool WriteFileOf(const std::wstring& path, size_t size) {
    HANDLE file =
        CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    const std::string bytes(size, 'x');
    DWORD written = 0;
    const bool ok = WriteFile(file, bytes.data(), DWORD(bytes.size()), &written, nullptr) && written == size;
    CloseHandle(file);
    return ok;
}

// The update's own work for a change to a file, the disk's answers left out, in a folder of 100,000
// entries and in one of 100 (folders "big" and "small" below root, made by tree_index.sh): each run
// writes the same 100 files of the folder anew, then times the index reading them again as one batch
// and, apart, the disk answering for them.
void MeasureWideFolders(const std::wstring& root) {
    auto index = TreeIndex::Start(root, false);
    while (!index->Complete())
        index->WaitForMore(index->Segments().total, 1000);
    constexpr int Changed = 100;
    for (const char* folder : {"big", "small"}) {
        const std::wstring relative(folder, folder + std::strlen(folder));
        std::vector<double> own;
        double first = 0;
        for (int run = 0; run < 7; ++run) {
            std::vector<std::wstring> told;
            for (int i = 0; i < Changed; ++i) {
                told.push_back(relative + L"\\f" + std::to_wstring(i * 997 % (relative == L"big" ? 100000 : 100)));
                if (!WriteFileOf(root + L"\\" + told.back(), size_t(run + 1))) {
                    std::fprintf(stderr, "could not write %ls\n", told.back().c_str());
                    return;
                }
            }
            const uint64_t version = index->Version();
            double start = Now();
            index->ApplyChanges(
                [&] {
                    std::vector<TreeIndex::PathChange> changes;
                    for (const std::wstring& path : told)
                        changes.push_back({path, TreeIndex::Change::Modified});
                    return changes;
                }());
            const double apply = Now() - start;
            start = Now();
            for (const std::wstring& path : told) {
                WIN32_FIND_DATAW data;
                HANDLE find = FindFirstFileExW((root + L"\\" + path).c_str(), FindExInfoBasic, &data,
                                               FindExSearchNameMatch, nullptr, 0);
                if (find != INVALID_HANDLE_VALUE) FindClose(find);
            }
            const double reads = Now() - start;
            if (index->Version() != version + 1) {
                std::fprintf(stderr, "the changes in %s made no batch\n", folder);
                return;
            }
            (run == 0 ? first : own.emplace_back()) = std::max(0.0, apply - reads) / Changed;
        }
        std::printf("index_update_own_us_per_change_%s_folder: %.1f us\n",
                    relative == L"big" ? "100k" : "100", Median(own) * 1e6);
        // The first batch in a folder also makes the folder's index of names.
        std::printf("index_update_own_first_batch_%s_folder_ms: %.1f ms\n",
                    relative == L"big" ? "100k" : "100", first * Changed * 1000.0);
    }
}

// A file written again and again (a log), faster than the watch would tell it: each write is told
// to the index as a batch of its own, as many as ten minutes of ten writes a second make, while a
// pane follows a search whose filter matches none of it. Counts the rebuilds it caused and the
// answers posted to that pane after its first.
void MeasureHotFile(const std::wstring& root, const std::shared_ptr<TreeIndex>& built) {
    int starts = 0;
    TreeIndexCache cache({}, [&](const std::wstring&) {
        ++starts;
        return built;
    });
    cache.Get(root, TreeIndexCache::Fresh::AsIs);
    const std::wstring folder = root + L"\\zv-hot-bench";
    CreateDirectoryW(folder.c_str(), nullptr);
    built->ApplyChanges({L"zv-hot-bench"});
    struct Posts {
        std::mutex mutex;
        int after = 0; // answers posted after the final one
        bool finished = false;
    };
    auto posts = std::make_shared<Posts>();
    App::SearchJob job;
    job.generation = 1;
    job.token = std::make_shared<std::atomic<int64_t>>(1);
    job.root = root;
    job.filter = L"photo";
    job.cache = &cache;
    job.rowLimit = 100000;
    job.post = [posts](std::shared_ptr<const TreeSearchResult> result, bool final) {
        std::lock_guard lock(posts->mutex);
        if (posts->finished && result) ++posts->after;
        posts->finished = posts->finished || final;
    };
    std::thread([job] { App::RunSearch(job); }).join();

    constexpr int Writes = 6000; // ten a second for ten minutes
    const std::wstring path = folder + L"\\hot.log";
    size_t mostSegments = 0;
    bool ok = true;
    const double start = Now();
    for (int write = 0; write < Writes && ok; ++write) {
        ok = WriteFileOf(path, size_t(write % 500 + 1));
        built->ApplyChanges({{L"zv-hot-bench\\hot.log", TreeIndex::Change::Modified}});
        const TreeIndex::Snapshot snapshot = built->Segments();
        mostSegments = std::max(mostSegments, snapshot.segments.size() - snapshot.ranked);
        if (write % 100 == 0) cache.Get(root, TreeIndexCache::Fresh::AsIs);
    }
    const double seconds = Now() - start;
    cache.Get(root, TreeIndexCache::Fresh::AsIs);
    Sleep(1500); // the follower's last search
    job.token->store(2);
    DeleteFileW(path.c_str());
    RemoveDirectoryW(folder.c_str());
    built->ApplyChanges(std::vector<std::wstring>{L"zv-hot-bench\\hot.log", L"zv-hot-bench"});
    if (!ok) {
        std::printf("index_hot_file_failed: 1 count\n");
        return;
    }
    std::lock_guard lock(posts->mutex);
    std::printf("index_hot_file_rebuilds_10min: %d count\n", starts - 1 + (built->NeedsRebuild() ? 1 : 0));
    std::printf("index_hot_file_posts_unmatched: %d count\n", posts->finished ? posts->after : -1);
    std::printf("index_hot_file_most_change_segments: %zu count\n", mostSegments);
    std::printf("index_hot_file_ms_per_write: %.2f ms\n", seconds * 1000.0 / Writes);
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_tree_index ROOT [SIZE]\n");
        return 2;
    }
    // Each figure goes out as it is measured: a long run cut short keeps what it measured.
    setvbuf(stdout, nullptr, _IONBF, 0);
    std::wstring root = argv[1];
    char size[16] = "1m";
    if (argc > 2) std::snprintf(size, sizeof(size), "%ls", argv[2]);
    const int threads = IndexBuildThreads();

    std::vector<double> walkTimes, buildTimes, finalizeTimes;
    uint64_t walked = 0, indexed = 0;
    size_t keptBytes = 0, residentBytes = 0, peakBytes = 0, accounted = 0;
    std::shared_ptr<TreeIndex> index;
    const int runs = Runs();
    for (int run = 0; run < runs; ++run) {
        double start = Now();
        walked = BareWalk(root, threads);
        walkTimes.push_back(Now() - start);

        // Memory is measured on the first build only: later ones reuse what the earlier index freed.
        // The system's sorting tables are loaded first, so that they do not count as the index's.
        index.reset();
        std::vector<uint8_t> warm;
        NameSortKey(L"warm up", warm);
        size_t before = PrivateBytes(), residentBefore = ResidentBytes();
        std::atomic<bool> building{run == 0};
        std::atomic<size_t> peak{before};
        std::thread monitor([&] {
            while (building) {
                peak = std::max(peak.load(), PrivateBytes());
                Sleep(2);
            }
        });
        start = Now();
        index = TreeIndex::Start(root);
        while (!index->Complete())
            index->WaitForMore(index->Segments().total, 1000);
        buildTimes.push_back(Now() - start);
        finalizeTimes.push_back(index->BuildSeconds() - index->ScanSeconds());
        building = false;
        monitor.join();
        indexed = index->Segments().total;
        if (run == 0) {
            keptBytes = PrivateBytes() - before;
            residentBytes = ResidentBytes() - residentBefore;
            peakBytes = std::max(peak.load(), PrivateBytes()) - before;
            accounted = index->MemoryBytes();
        }
    }
    // One build more without the watch of changes: what the watch costs the build.
    double unwatched = 0;
    {
        const double start = Now();
        auto plain = TreeIndex::Start(root, false);
        while (!plain->Complete())
            plain->WaitForMore(plain->Segments().total, 1000);
        unwatched = Now() - start;
    }
    double build = Median(buildTimes), walk = Median(walkTimes);
    std::printf("index_threads: %d count\n", threads);
    std::printf("index_items: %llu count\n", static_cast<unsigned long long>(indexed));
    std::printf("bare_walk_items: %llu count\n", static_cast<unsigned long long>(walked));
    std::printf("index_build_%s_s: %.2f s\n", size, build);
    std::printf("index_items_per_s: %.0f items/s\n", double(indexed) / build);
    std::printf("index_rank_%s_s: %.2f s\n", size, Median(finalizeTimes));
    std::printf("bare_walk_%s_s: %.2f s\n", size, walk);
    std::printf("ratio_bare_walk_over_index_build: %.2f x\n", walk / build);
    std::printf("index_build_unwatched_%s_s: %.2f s\n", size, unwatched);
    std::printf("index_bytes_per_item: %.1f bytes\n", double(keptBytes) / double(indexed));
    std::printf("index_resident_bytes_per_item: %.1f bytes\n", double(residentBytes) / double(indexed));
    std::printf("index_accounted_bytes_per_item: %.1f bytes\n", double(accounted) / double(indexed));
    std::printf("index_peak_bytes_per_item: %.1f bytes\n", double(peakBytes) / double(indexed));

    // The sizes of the root's folders once the index is complete: every record read and added up
    // into its folders, and the root's subfolders picked out, as a pane that opens the root asks.
    {
        std::vector<double> times;
        size_t folders = 0;
        for (int run = 0; run < 7; ++run) {
            double start = Now();
            FolderTotals totals;
            totals.Update(*index);
            folders = totals.SizesBelow(*index, L"").sizes.size();
            times.push_back(Now() - start);
        }
        std::printf("folder_sizes_top_level_%s_ms: %.1f ms\n", size, Median(times) * 1000.0);
        std::printf("folder_sizes_top_level_%s_folders: %zu count\n", size, folders);
    }

    struct Pattern {
        const char* label;
        const wchar_t* text;
    };
    const Pattern patterns[] = {{"photo", L"photo"},
                                {"rare", L"Ωmega1234"},
                                {"extension", L"*.jpg"},
                                {"wildcard", L"a*b*c"},
                                {"alternatives", L"photo | scan !.jpg"},
                                {"initials", L"ㅅㅈ"}};
    App::FileListSource source;
    size_t shown = 0; // kept, so that reading the rows' texts is not optimised away
    for (int searchThreads : {1, 2}) {
        SetSearchThreads(searchThreads);
        for (const Pattern& p : patterns) {
            Filter filter = CompileFilter(p.text);
            std::vector<double> times;
            for (int run = 0; run < 7; ++run) {
                double start = Now();
                shown += SearchAndShow(*index, filter, source);
                times.push_back(Now() - start);
            }
            const uint64_t found = source.SearchResult()->found;
            source.SetState(nullptr); // the last result goes before the scans are measured
            std::printf("search_%s_%s_%dt_ms: %.1f ms\n", size, p.label, searchThreads,
                        Median(times) * 1000.0);
            // The same search keeping no hits: what scanning the index costs.
            times.clear();
            for (int run = 0; run < 7; ++run) {
                double start = Now();
                SearchTree(*index, filter, {}, false, 0);
                times.push_back(Now() - start);
            }
            std::printf("search_%s_%s_%dt_scan_ms: %.1f ms\n", size, p.label, searchThreads,
                        Median(times) * 1000.0);
            std::printf("search_%s_%s_found: %llu count\n", size, p.label,
                        static_cast<unsigned long long>(found));
        }
    }
    std::fprintf(stderr, "(%zu units shown)\n", shown);
    SetSearchThreads(0);
    MeasureFreshness(root, index);
    MeasureHotFile(root, index);
    if (argc > 3) MeasureWideFolders(argv[3]);
    return 0;
}
