// Listing, ordering and filter matching over one folder of 100,000 files. Usage:
// bench_order_filter FOLDER. Prints "name: value unit" lines; medians of several runs.
#include "explorer/filter.h"
#include "explorer/listing.h"
#include "explorer/name_order.h"

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string_view>
#include <vector>

using namespace Zembra::Explorer;

namespace {

// Each figure is the median of this many timings; with an odd count, the middle of the sorted list
// is index size / 2, so for five runs it is the third.
constexpr int Runs = 5;

// Times one call of work on the steady clock and returns the elapsed time in seconds.
double Seconds(const std::function<void()>& work) {
    auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Runs work Runs times, keeps each time in milliseconds, sorts them and returns the middle one.
double MedianMs(const std::function<void()>& work) {
    std::vector<double> times;
    for (int i = 0; i < Runs; ++i) times.push_back(Seconds(work) * 1000.0);
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_order_filter FOLDER\n");
        return 2;
    }
    std::wstring folder = argv[1];
    Listing listing;
    // Each of the five runs lists the folder again, and the last listing stays in listing for
    // every measurement below.
    double listMs = MedianMs([&] { listing = ListFolder(folder); });
    // A failed listing, or one with fewer than 1000 entries, ends the run with exit code 1 before
    // any figure is printed.
    if (listing.error != 0 || listing.entries.size() < 1000) {
        std::fprintf(stderr, "cannot list the folder (error %d, %zu entries)\n", listing.error,
                     listing.entries.size());
        return 1;
    }
    std::printf("list_folder_100k_ms: %.1f ms\n", listMs);
    std::printf("listed_entries: %zu count\n", listing.entries.size());

    std::vector<uint8_t> keyBuffer;
    double keysMs = MedianMs([&] {
        // The buffer is emptied at the start of each run, so every run begins from the same state.
        keyBuffer.clear();
        for (const FileEntry& e : listing.entries) NameSortKey(e.name, keyBuffer);
    });
    std::printf("name_sort_keys_100k_ms: %.1f ms\n", keysMs);

    size_t kept = 0;
    struct Order {
        const char* label;
        SortKey key;
    };
    for (Order o : {Order{"name", SortKey::Name}, Order{"modified", SortKey::Modified}, Order{"size", SortKey::Size}}) {
        // kept is overwritten by every run; after the loop it holds the row count of the last run
        // of the size order, checked below.
        double ms = MedianMs([&] { kept = VisibleRows(listing.entries, {o.key, true}, false, L"").size(); });
        std::printf("visible_rows_100k_%s_ms: %.1f ms\n", o.label, ms);
    }
    if (kept == 0) return 1;

    struct Pattern {
        const char* label;
        const wchar_t* text;
    };
    const Pattern patterns[] = {{"word", L"photo"},
                                {"extension", L"*.jpg"},
                                {"wildcard", L"a*b*c"},
                                {"alternatives", L"photo | scan !.jpg"},
                                {"initials", L"ㅅㅈ"}};
    for (const Pattern& p : patterns) {
        Filter filter = CompileFilter(p.text);
        size_t matched = 0;
        constexpr int Passes = 5;
        // One timed run matches every name Passes times; matched adds up over all runs, so the
        // results of the calls are used.
        double ms = MedianMs([&] {
            for (int pass = 0; pass < Passes; ++pass)
                for (const FileEntry& e : listing.entries) matched += filter.Matches(e.name);
        });
        // This turns one run's milliseconds into nanoseconds per name: for example, 10 ms over 5
        // passes of 100,000 names is 10e6 / 500,000 = 20 ns.
        double ns = ms * 1e6 / (double(Passes) * double(listing.entries.size()));
        std::printf("filter_match_ns_per_name_%s: %.1f ns\n", p.label, ns);
        if (matched == 0 && std::string_view(p.label) == "word") return 1; // the data always holds "photo" names
    }
    return 0;
}
