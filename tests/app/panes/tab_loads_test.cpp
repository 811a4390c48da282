// A pane's subfolder search following its index: once answered, it is searched again after every
// batch of changes, but only an answer that differs from the one shown is posted to the window.
#include "app/panes/tab_loads.h"

#include "explorer/index_checks.h"
#include "explorer/tree_index.h"
#include "explorer/tree_index_cache.h"
#include "explorer/tree_search.h"
#include "support/temp_dir.h"
#include "support/ui_loop.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace Zembra::Explorer;
using TestSupport::TempDir;

namespace {

TreeSearchResult Search(const TreeIndex& index, const wchar_t* filter) {
    return SearchTree(index, CompileFilter(filter), {SortKey::Name, true}, false, 1000);
}

void MakeTree(const TempDir& dir) {
    dir.MakeFile(L"docs\\report.txt", "first");
    dir.MakeFile(L"docs\\other.txt", "o");
    dir.MakeFile(L"logs\\app.log", "l");
}

} // namespace

TEST(TabLoads, AnAnswerIsTheSameOnlyWhileItsRowsAreUnchanged) {
    TempDir dir;
    MakeTree(dir);
    auto index = IndexChecks::Built(dir.Path(), false);
    ASSERT_TRUE(index->Complete());
    const TreeSearchResult before = Search(*index, L"report");
    ASSERT_EQ(before.Size(), 1u);
    struct Case {
        const char* what;
        const wchar_t* path;
        const char* content; // null: deleted
        bool same;
    };
    const Case cases[] = {
        {"a file the filter does not match", L"logs\\app.log", "written again", true},
        {"a new file the filter does not match", L"logs\\more.log", "m", true},
        {"the shown file written again", L"docs\\report.txt", "second!", false},
        {"a new file the filter matches", L"docs\\report2.txt", "r", false},
        {"the shown file deleted", L"docs\\report.txt", nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TreeSearchResult was = Search(*index, L"report");
        if (c.content)
            ASSERT_FALSE(dir.MakeFile(c.path, c.content).empty());
        else
            ASSERT_TRUE(DeleteFileW(dir.PathOf(c.path).c_str()));
        index->ApplyChanges({std::wstring(c.path)});
        EXPECT_EQ(App::SameAnswer(was, Search(*index, L"report")), c.same);
    }
    EXPECT_TRUE(App::SameAnswer(before, before));
}

// A log written again and again below the searched folder posts nothing while the filter matches
// none of it; the first change the filter matches is posted.
TEST(TabLoads, AFollowedSearchPostsOnlyAnswersThatChanged) {
    TempDir dir;
    MakeTree(dir);
    auto index = IndexChecks::Built(dir.Path(), false);
    ASSERT_TRUE(index->Complete());
    TreeIndexCache cache({}, [&](const std::wstring&) { return index; });
    // Shared with the follower's thread, which may wake once more after the test.
    struct Posts {
        std::mutex mutex;
        std::vector<std::shared_ptr<const TreeSearchResult>> after; // after the final answer
        bool finished = false;
    };
    auto posts = std::make_shared<Posts>();
    App::SearchJob job;
    job.generation = 1;
    job.token = std::make_shared<std::atomic<int64_t>>(1);
    job.root = dir.Path();
    job.filter = L"report";
    job.cache = &cache;
    job.rowLimit = 1000;
    job.post = [posts](std::shared_ptr<const TreeSearchResult> result, bool final) {
        std::lock_guard lock(posts->mutex);
        if (posts->finished && result) posts->after.push_back(std::move(result));
        posts->finished = posts->finished || final;
    };
    auto postedCount = [&] {
        std::lock_guard lock(posts->mutex);
        return posts->finished ? posts->after.size() : SIZE_MAX;
    };
    std::thread([job] { App::RunSearch(job); }).join();
    ASSERT_TRUE(TestSupport::PumpUntil([&] { return postedCount() == 0; }, 10));

    // Each write waits for its batch to be searched again before the next: a follower that posted
    // every answer would post each of them.
    for (int write = 1; write <= 5; ++write) {
        ASSERT_FALSE(dir.MakeFile(L"logs\\app.log", std::string(size_t(write) * 10, 'l')).empty());
        index->ApplyChanges({{L"logs\\app.log", TreeIndex::Change::Modified}});
        Sleep(100);
    }
    EXPECT_EQ(postedCount(), 0u);
    dir.MakeFile(L"docs\\report2.txt", "r");
    index->ApplyChanges({L"docs\\report2.txt"});
    ASSERT_TRUE(TestSupport::PumpUntil([&] { return postedCount() == 1; }, 10));
    {
        std::lock_guard lock(posts->mutex);
        EXPECT_EQ(posts->after.back()->Size(), 2u);
    }
    job.token->store(2); // the follower ends at its next wake
}
