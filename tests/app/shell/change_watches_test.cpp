// Change notifications of watched folders, announced the way the program announces its own changes.
#include "app/shell/change_watches.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <shlobj.h>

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
