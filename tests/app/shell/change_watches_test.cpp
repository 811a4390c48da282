// Change notifications of watched folders, announced the way the program announces its own changes.
#include "app/shell/change_watches.h"
#include "support/temp_dir.h"
#include "support/ui_loop.h"

#include <gtest/gtest.h>

#include <shlobj.h>

#include <functional>
#include <vector>

using App::Shell::ChangeWatches;

namespace {

struct Received {
    int slot;
    long event;
};
std::vector<Received>* received = nullptr;

LRESULT CALLBACK Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    const int slot = ChangeWatches::SlotOfMessage(message);
    if (slot >= 0 && received) {
        received->push_back({slot, ChangeWatches::TakeNotification(wParam, lParam)});
        return 0;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

class ChangeWatchesTest : public testing::Test {
protected:
    void SetUp() override {
        WNDCLASSW wc{};
        wc.lpfnWndProc = Procedure;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"ChangeWatchesTest";
        RegisterClassW(&wc);
        window = CreateWindowExW(0, wc.lpszClassName, L"", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr,
                                 wc.hInstance, nullptr);
        ASSERT_TRUE(window);
        received = &events;
    }
    void TearDown() override {
        received = nullptr;
        DestroyWindow(window);
    }
    // Announces a change of a folder's contents and lets the notifications arrive. The folder
    // itself is named: under the compatibility layer a watch that is not recursive hears only
    // events of the folder it names, not of its items.
    void Announce(const std::wstring& folder) {
        SHChangeNotify(SHCNE_UPDATEDIR, SHCNF_PATHW | SHCNF_FLUSH, folder.c_str(), nullptr);
        for (int i = 0; i < 20; ++i) {
            MSG msg;
            while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
                DispatchMessageW(&msg);
            Sleep(10);
        }
    }
    HWND window = nullptr;
    std::vector<Received> events;
};

} // namespace

TEST_F(ChangeWatchesTest, EachSlotHearsItsOwnFolderOnce) {
    TestSupport::TempDir dir;
    const std::wstring a = dir.MakeFolder(L"a"), b = dir.MakeFolder(L"b");
    ChangeWatches watches(window);
    ASSERT_TRUE(watches.Watch(3, a));
    ASSERT_TRUE(watches.Watch(3, a)) << "the same folder again";
    ASSERT_TRUE(watches.Watch(5, b));
    Announce(a);
    ASSERT_EQ(events.size(), 1u) << "one registration, one message";
    EXPECT_EQ(events[0].slot, 3);
    EXPECT_EQ(events[0].event, SHCNE_UPDATEDIR);

    // Slot 3 moves to b: a is heard no more; b is heard by both slots.
    events.clear();
    ASSERT_TRUE(watches.Watch(3, b));
    EXPECT_EQ(watches.WatchedFolder(3), b);
    Announce(a);
    EXPECT_TRUE(events.empty());
    Announce(b);
    EXPECT_EQ(events.size(), 2u);

    events.clear();
    watches.UnwatchAll();
    EXPECT_EQ(watches.WatchedFolder(5), L"");
    Announce(b);
    EXPECT_TRUE(events.empty());
    EXPECT_FALSE(watches.Watch(12, a)) << "twelve slots";
    EXPECT_EQ(ChangeWatches::SlotOfMessage(WM_APP + 111), 11);
    EXPECT_EQ(ChangeWatches::SlotOfMessage(WM_APP + 112), -1);
}

TEST_F(ChangeWatchesTest, AFolderThatCouldNotBeWatchedIsTriedAgain) {
    TestSupport::TempDir dir;
    const std::wstring later = dir.PathOf(L"later");
    ChangeWatches watches(window);
    EXPECT_FALSE(watches.Watch(0, later));
    EXPECT_EQ(watches.WatchedFolder(0), L"") << "a failed registration is not remembered";
    dir.MakeFolder(L"later");
    ASSERT_TRUE(watches.Watch(0, later));
    Announce(later);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].slot, 0);
}

TEST_F(ChangeWatchesTest, AFolderWhoseNameEndsInADotIsWatchedWithoutItsLookAlike) {
    TestSupport::TempDir dir;
    // Only "lonely." exists: parsed as its look-alike, the name would stand for nothing.
    const std::wstring lonely = dir.PathOf(L"lonely.");
    ASSERT_TRUE(CreateDirectoryW((L"\\\\?\\" + lonely).c_str(), nullptr));
    ChangeWatches watches(window);
    EXPECT_TRUE(watches.Watch(1, lonely));
    EXPECT_EQ(watches.WatchedFolder(1), lonely);
}

namespace {

// Work given to "workers", held until the test runs it: the test decides when answers come.
std::vector<std::function<void()>> held;
void Hold(std::function<void()> work) {
    held.push_back(std::move(work));
}

} // namespace

TEST_F(ChangeWatchesTest, AWatchRegisteredOnAWorkerCountsOnlyWhileItsFolderIsStillWanted) {
    ASSERT_TRUE(TestSupport::InitTestApplication());
    TestSupport::TempDir dir;
    const std::wstring a = dir.MakeFolder(L"a"), b = dir.MakeFolder(L"b");
    ChangeWatches watches(window);
    held.clear();
    watches.WatchOnWorker(2, a, Hold);
    watches.WatchOnWorker(2, a, Hold);
    ASSERT_EQ(held.size(), 1u) << "a folder already being registered is not asked for again";
    EXPECT_EQ(watches.WatchedFolder(2), L"") << "nothing is watched before the worker answers";
    watches.WatchOnWorker(2, b, Hold); // the pane moved on before the answer for a came
    ASSERT_EQ(held.size(), 2u);
    for (auto& work : held)
        work();
    ASSERT_TRUE(TestSupport::RunPostedWork());
    EXPECT_EQ(watches.WatchedFolder(2), b);
    Announce(a);
    EXPECT_TRUE(events.empty()) << "the late answer for a was undone";
    Announce(b);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].slot, 2);

    // Ended before its answer came: the registration is undone as well.
    events.clear();
    held.clear();
    watches.WatchOnWorker(4, a, Hold);
    watches.Unwatch(4);
    held[0]();
    ASSERT_TRUE(TestSupport::RunPostedWork());
    EXPECT_EQ(watches.WatchedFolder(4), L"");
    Announce(a);
    EXPECT_TRUE(events.empty());
}
