// The real program on a folder whose file system answers every request only after 1.5 s, as a hung
// network share does: the window goes on at its pace and the program still closes at once.
#include "e2e/program_run.h"
#include "explorer/session_file.h"
#include "support/slow_share.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <windows.h>

namespace {

using E2E::Report;
using E2E::RunProgram;
using E2E::Value;
using TestSupport::ShareRequest;

constexpr double Delay = 1.5;
constexpr wchar_t ProgramName[] = L"ZuviroVodazezu";

double Seconds(const FILETIME& t) {
    return double(ULONGLONG(t.dwHighDateTime) << 32 | t.dwLowDateTime) / 1e7;
}

double WrittenAt(const std::wstring& path) {
    WIN32_FILE_ATTRIBUTE_DATA data = {};
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return 0;
    return Seconds(data.ftLastWriteTime);
}

bool ByProgram(const ShareRequest& r) {
    return r.processName.starts_with(ProgramName);
}

// Under the compatibility layer each program thread is a host thread, and the program's first
// thread, which runs its window, is the host's first thread of the process.
bool ByWindowThread(const ShareRequest& r) {
    return ByProgram(r) && r.thread == r.process;
}

bool BelowSlow(const ShareRequest& r) {
    return r.path == L"/slow" || r.path.starts_with(L"/slow/");
}

std::wstring Describe(const std::vector<ShareRequest>& requests) {
    std::wstring out;
    for (const ShareRequest& r : requests)
        out += L"  " + r.processName + L" " + std::to_wstring(r.process) + L"/" + std::to_wstring(r.thread) +
               L" " + r.operation + L" " + r.path + L"\n";
    return out;
}

class SlowShareE2E : public testing::Test {
protected:
    void SetUp() override {
        data = dir.MakeFolder(L"data");
        const std::wstring left = dir.MakeFolder(L"left"), right = dir.MakeFolder(L"right");
        backing = dir.MakeFolder(L"backing");
        dir.MakeFile(L"backing\\slow\\one.txt", "1");
        dir.MakeFile(L"backing\\slow\\two.txt", "22");
        dir.MakeFile(L"backing\\slow\\three.txt", "333");
        dir.MakeFile(L"backing\\slow\\sub\\deep\\four.txt", "4444");
        mount = dir.MakeFolder(L"mount");
        slow = mount + L"\\slow";
        Zembra::Explorer::SessionRecord r;
        r.layout = L"2h";
        r.panes = {{{{left}}, 0}, {{{right}}, 0}};
        ASSERT_TRUE(Zembra::Explorer::SaveSession(data + L"\\session.ini", r));
    }
    std::wstring Out(const wchar_t* name) const { return dir.PathOf(name); }
    // Mounts the share with requests below the slow folder taking `delay` seconds; empty, or why
    // this machine cannot mount it.
    std::string MountShare(double delay) {
        const std::wstring reason = share.Mount(backing, mount, L"slow", delay, ProgramName);
        return reason.empty() ? std::string() : "skipped: " + std::string(reason.begin(), reason.end());
    }
    // Every request the share was asked, once it is unmounted. Its log is copied for a look when
    // ZV_E2E_KEEP names a folder.
    std::vector<ShareRequest> TakeRequests() {
        std::vector<ShareRequest> requests = share.Requests();
        wchar_t keep[MAX_PATH];
        if (GetEnvironmentVariableW(L"ZV_E2E_KEEP", keep, MAX_PATH) != 0)
            CopyFileW(share.LogPath().c_str(), (std::wstring(keep) + L"\\slow-share.log").c_str(), FALSE);
        share.Unmount();
        return requests;
    }
    // The program's requests below the slow folder: those of the window's thread, and the others.
    void Split(const std::vector<ShareRequest>& requests, std::vector<ShareRequest>& window,
               std::vector<ShareRequest>& workers) const {
        for (const ShareRequest& r : requests) {
            if (!BelowSlow(r) || !ByProgram(r)) continue;
            (ByWindowThread(r) ? window : workers).push_back(r);
        }
    }

    TestSupport::TempDir dir;
    TestSupport::SlowShare share; // unmounted before the scratch folder goes
    std::wstring data, backing, mount, slow;
};

} // namespace

TEST_F(SlowShareE2E, TheWindowNeverAsksTheShareKeepsItsPaceAndClosesWhileAPaneWaits) {
    // The tree is shown and follows the pane: it reveals each folder the pane opens. The pane opens
    // the slow folder, refreshes it, and opens a tab on a folder below it, which is still being
    // listed when the script ends.
    // The first report is written onto the mount, beside the slow folder, by the window's thread:
    // the requests that write it tell that thread apart (others may read it while they list).
    const std::wstring firstReport = mount + L"\\first.txt";
    const std::wstring script = L"key=f8&state=" + firstReport + L";nav=" + slow + L";wait;key=f5;wait;tab=" +
                                slow + L"\\sub;wait;wait;wait;wait;wait;state=" + Out(L"last.txt");
    const int steps = 12;
    if (const std::string why = MountShare(Delay); !why.empty()) GTEST_SKIP() << why;
    FILETIME exited = {};
    const int code = RunProgram(data, script, L"", &exited, 60000);
    const std::vector<ShareRequest> requests = TakeRequests();
    EXPECT_EQ(code, 0) << "the program did not close by itself";

    std::vector<ShareRequest> window, workers;
    bool windowWroteReport = false, othersWroteReport = false;
    for (const ShareRequest& r : requests)
        if (ByProgram(r) && r.path.starts_with(L"/first.txt") && r.operation == L"write")
            (ByWindowThread(r) ? windowWroteReport : othersWroteReport) = true;
    Split(requests, window, workers);
    EXPECT_TRUE(windowWroteReport && !othersWroteReport) << "the window's thread is not the one told apart";
    EXPECT_TRUE(window.empty()) << "the window's thread asked the share:\n" << Describe(window);
    EXPECT_FALSE(workers.empty()) << "the share was never asked: the test proves nothing";

    // The steps keep their 0.6 s pace. The slack allows for a loaded machine and for one wait that
    // Windows would not have: under the compatibility layer a file the window creates (the reports
    // here) can wait for a lock that a worker's folder read of the share holds for one request.
    // The window asking the share even twice takes 3 s.
    const double first = WrittenAt(backing + L"\\first.txt"), last = WrittenAt(Out(L"last.txt"));
    ASSERT_GT(first, 0);
    ASSERT_GT(last, 0);
    EXPECT_LT(last - first, (steps - 1) * 0.6 + 2.5);
    const std::wstring lastReport = Report(Out(L"last.txt"));
    EXPECT_EQ(Value(lastReport, L"location"), slow + L"\\sub");
    EXPECT_EQ(Value(lastReport, L"rows"), L"0") << "the tab's folder is still being listed";
    // Over 2 s without an answer: the status line and the placeholder say what the pane waits for.
    EXPECT_EQ(Value(lastReport, L"status"), L"Waiting for " + slow + L"\\sub...");
    EXPECT_EQ(Value(lastReport, L"placeholder"), L"Waiting for " + slow + L"\\sub...");

    // The window closes 0.6 s after the last step; the program ends within 2 s of that, although a
    // worker still waits on the share.
    if (code == 0) {
        EXPECT_LT(Seconds(exited) - last, 0.6 + 2.0);
    }
}

TEST_F(SlowShareE2E, OnceTheSlowFolderIsListedTheWindowStillAsksItNothing) {
    // A shorter delay lets the listing answer within the script: what the window does with the
    // answer (the change watch, the status line, icons, the tree) must not ask the share either.
    if (const std::string why = MountShare(0.2); !why.empty()) GTEST_SKIP() << why;
    std::wstring script = L"key=f8;nav=" + slow;
    for (int i = 0; i < 24; ++i) script += L";wait";
    script += L";state=" + Out(L"listed.txt");
    const int code = RunProgram(data, script, L"", nullptr, 60000);
    const std::vector<ShareRequest> requests = TakeRequests();
    EXPECT_EQ(code, 0);
    const std::wstring listed = Report(Out(L"listed.txt"));
    ASSERT_EQ(E2E::Lines(listed, L"row=").size(), 4u) << "the listing did not answer in time:\n" << listed;
    std::vector<ShareRequest> window, workers;
    Split(requests, window, workers);
    EXPECT_TRUE(window.empty()) << "the window's thread asked the share:\n" << Describe(window);
}

TEST_F(SlowShareE2E, EscStopsWaitingAndTheAnswerThatComesLaterIsDropped) {
    // Each request takes 0.2 s: the listing answers some seconds after the pane has said it waits.
    if (const std::string why = MountShare(0.2); !why.empty()) GTEST_SKIP() << why;
    std::wstring script = L"nav=" + slow + L";wait;wait;wait;wait;state=" + Out(L"waiting.txt") +
                          L";key=esc;state=" + Out(L"stopped.txt");
    for (int i = 0; i < 16; ++i) script += L";wait";
    script += L";state=" + Out(L"after.txt");
    const int code = RunProgram(data, script, L"", nullptr, 60000);
    const std::vector<ShareRequest> requests = TakeRequests();
    EXPECT_EQ(code, 0);
    const std::wstring waiting = Report(Out(L"waiting.txt"));
    EXPECT_EQ(Value(waiting, L"status"), L"Waiting for " + slow + L"...") << waiting;
    const std::wstring stopped = Report(Out(L"stopped.txt"));
    EXPECT_EQ(Value(stopped, L"status"), L"Stopped waiting for " + slow + L" (F5 tries again)") << stopped;
    EXPECT_EQ(Value(stopped, L"placeholder"), Value(stopped, L"status"));
    // The listing did answer meanwhile; the pane, no longer waiting for it, shows none of it.
    std::vector<ShareRequest> window, workers;
    Split(requests, window, workers);
    bool listed = false;
    for (const ShareRequest& r : workers)
        listed = listed || r.path == L"/slow/two.txt";
    EXPECT_TRUE(listed) << "the listing never reached the last item: nothing came late";
    const std::wstring after = Report(Out(L"after.txt"));
    EXPECT_EQ(Value(after, L"location"), slow);
    EXPECT_EQ(Value(after, L"rows"), L"0") << after;
    EXPECT_EQ(Value(after, L"status"), Value(stopped, L"status"));
}
