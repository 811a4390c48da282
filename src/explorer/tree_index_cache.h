// The few search indexes the process keeps, so that returning to a folder reuses its index.
#pragma once

#include "explorer/tree_index.h"

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Zembra::Explorer {

struct IndexRef {
    std::shared_ptr<TreeIndex> index; // the complete index in use, else the one being built
    bool settled = false;             // no build is running and none is requested
};

class TreeIndexCache {
public:
    enum class Fresh : int {
        AsIs = 0,    // use what there is; build only when there is nothing
        IfStale = 1, // also rebuild an index older than 3 seconds
        Now = 2,     // rebuild in any case
    };

    static constexpr size_t MaxRoots = 4;
    static constexpr uint64_t MaxItems = 4000000;

    // Nanoseconds of a steady clock; a test may pass its own.
    using Clock = std::function<int64_t()>;
    using Starter = std::function<std::shared_ptr<TreeIndex>(const std::wstring& root)>;

    explicit TreeIndexCache(Clock clock = {}, Starter start = {});
    static TreeIndexCache& Instance();

    // A requested rebuild waits three times the last build's duration after that build was
    // installed, at least 0.5 and at most 10 seconds.
    IndexRef Get(const std::wstring& root, Fresh fresh);
    // The complete index of the nearest root that holds location (location itself or a folder
    // above it), which then counts as used; when there is none, Get (location, fresh). The root
    // answered is stored in root.
    IndexRef GetContaining(const std::wstring& location, Fresh fresh, std::wstring& root);

    size_t EntryCountForTesting() const;

private:
    struct Entry {
        std::wstring root;
        std::shared_ptr<TreeIndex> current;
        std::shared_ptr<TreeIndex> building;
        int64_t builtAt = 0;
        int64_t lastAccess = 0;
        bool refreshRequested = false;
    };
    void Evict(const std::wstring& keepRoot);
    // Get's work on the root's entry, under the lock.
    IndexRef Visit(std::vector<Entry>::iterator it, const std::wstring& root, Fresh fresh, int64_t now);
    static void Promote(Entry& e, int64_t now);

    mutable std::mutex mutex_;
    std::vector<Entry> entries_;
    Clock clock_;
    Starter start_;
};

} // namespace Zembra::Explorer
